#include "LargeInputsBench.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "storage/LoadSave.h"
#include "storage/LoadSaveDataStrings.h"
#include "tools/XmlInput.h"
#include "tools/TextInput.h"

namespace largeinputsbench
{
namespace
{
constexpr int refusals = 5;
constexpr int reads = 5;
constexpr int nestedBytes = 50 * 1024 * 1024;

// Elements nested so deep that the text is about `bytes` long.
juce::String nestedDocument (int bytes)
{
    const int levels = bytes / 7;
    juce::MemoryOutputStream text;
    text << "<Embrosa>";

    for (int i = 0; i < levels; ++i)
        text << "<a>";

    for (int i = 0; i < levels; ++i)
        text << "</a>";

    text << "</Embrosa>";
    return text.toString();
}

// The bytes juce::AudioProcessor::copyXmlToBinary writes for a document of this text.
juce::MemoryBlock stateBlock (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return block;
}

// A data-string file: `megabytes` of two-byte lines, then one page.
juce::File writeDataStringFile (const juce::File& folder, int megabytes)
{
    const auto page = LoadSave::convertStringToDatastring ("<page index=\"0\"/>", "txp1");
    const auto file = folder.getChildFile ("big " + juce::String (megabytes) + ".tvl");
    file.replaceWithText (juce::String::repeatedString ("x\n", megabytes * 512 * 1024) + "File: page.pge\n" + page + "\n");
    return file;
}

// Reads the file and takes it apart as the page and preset commands do, `reads` times.
BlockTimer::Figures timeReads (const juce::File& file, int& entries)
{
    BlockTimer timer (reads, false);

    for (int i = 0; i < reads; ++i)
    {
        timer.begin();
        juce::String text;
        TextInput::readFile (file, text);
        const auto found = LoadSaveDataStrings::getAllDatastringsAndFilenamesFromString (text,
                                                                                         file.getParentDirectory());
        timer.end();
        entries = found.size();
    }

    return timer.figures();
}

double milliseconds (double seconds) { return seconds * 1.0e3; }
}

void run (const ReportTable& table)
{
    const auto text = nestedDocument (nestedBytes);
    const auto block = stateBlock (text);
    BlockTimer asText (refusals, false), asState (refusals, false);
    bool refused = true;

    for (int i = 0; i < refusals; ++i)
    {
        asText.begin();
        refused = XmlInput::parse (text) == nullptr && refused;
        asText.end();

        asState.begin();
        refused = XmlInput::parseStateBlock (block.getData(), block.getSize()) == nullptr && refused;
        asState.end();
    }

    const auto textFigures = asText.figures();
    const auto stateFigures = asState.figures();
    table.printRow ("8. 50 MB of nesting refused, XmlInput::parse", textFigures);
    table.printWallRow ("   the same refusals, wall clock", textFigures);
    table.printRow ("   as a state block, parseStateBlock", stateFigures);
    table.printNote ("   %d refusals each%s: text median %.2f ms, worst %.2f ms; state block median %.3f ms, worst %.3f ms (CPU)",
                     refusals, refused ? "" : " (NOT ALL REFUSED)", milliseconds (textFigures.cpu.median),
                     milliseconds (textFigures.cpu.worst), milliseconds (stateFigures.cpu.median),
                     milliseconds (stateFigures.cpu.worst));

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tonalyx-bench-inputs");
    folder.deleteRecursively();
    folder.createDirectory();

    int entriesSmall = 0, entriesLarge = 0;
    const auto small = timeReads (writeDataStringFile (folder, 1), entriesSmall);
    const auto large = timeReads (writeDataStringFile (folder, 10), entriesLarge);
    folder.deleteRecursively();

    table.printRow ("9. data-string file read and taken apart, 1 MB", small);
    table.printRow ("   the same, 10 MB", large);
    table.printRatio ("   ratio 10 MB to 1 MB (linear: 10x)", large, small);
    table.printWallRow ("   10 MB, wall clock", large);
    table.printNote ("   %d reads each, the page found %d and %d times: 1 MB median %.1f ms, 10 MB median %.1f ms (CPU)",
                     reads, entriesSmall, entriesLarge, milliseconds (small.cpu.median), milliseconds (large.cpu.median));
}
}
