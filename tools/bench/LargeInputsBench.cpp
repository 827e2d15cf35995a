/*
 * Times how input handling grows with size, and prints each pair's larger-to-smaller ratio beside
 * the factor that linear growth would give. The inputs are a 50 MB nesting that parsing must
 * refuse, both as text and as a state block; data-string files of 1 and 10 MB; progressions
 * written and read as text; MIDI files of unended note-ons; and state restores of many pages. Each
 * pair of sizes runs through timedInTurn, which alternates the two. Inputs are built before the
 * timed calls, so only the work itself is measured.
 */
#include "LargeInputsBench.h"
#include "BenchProcessor.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "core/PluginProcessor.h"
#include "converter/MidiConverterFileReader.h"
#include "storage/LoadSave.h"
#include "storage/MidiDataModel.h"
#include "tools/MessageDispatch.h"
#include "tools/MidiTools.h"
#include "storage/LoadSaveDataStrings.h"
#include "tools/XmlInput.h"
#include "tools/TextInput.h"

#include <atomic>
#include <functional>
#include <memory>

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
    // "<a></a>" is 7 characters per level. For 50 MB, 52,428,800 / 7 gives 7,489,828 levels, or
    // 52,428,796 characters plus the 19 of the root's tags.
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
    // Follows copyXmlToBinary's layout: a magic number, the text's UTF-8 byte count, the text, and
    // a terminating zero byte.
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
    // megabytes × 512 × 1024 lines of two bytes make exactly that many mebibytes. For example, 10
    // gives 5,242,880 lines and 10,485,760 bytes before the single page entry.
    file.replaceWithText (juce::String::repeatedString ("x\n", megabytes * 512 * 1024) + "File: page.pge\n" + page + "\n");
    return file;
}

// Reads the file and takes it apart as the page and preset commands do; the entries found.
int readAndTakeApart (const juce::File& file)
{
    juce::String text;
    TextInput::readFile (file, text);
    return LoadSaveDataStrings::getAllDatastringsAndFilenamesFromString (text, file.getParentDirectory()).size();
}

// a and b in turn, runs times each, so that a change in the machine's load falls on both alike.
std::pair<BlockTimer::Figures, BlockTimer::Figures> timedInTurn (int runs, const std::function<void()>& a,
                                                                 const std::function<void()>& b)
{
    // Each call of a or b is timed on its own, between begin and end, and the order is a, b, a, b.
    // A slowdown during the series therefore falls on both sizes.
    BlockTimer first (runs, false), second (runs, false);

    for (int i = 0; i < runs; ++i)
    {
        first.begin();
        a();
        first.end();

        second.begin();
        b();
        second.end();
    }

    return { first.figures(), second.figures() };
}

double milliseconds (double seconds) { return seconds * 1.0e3; }

constexpr int textRuns = 7;

// count notes of a quarter, one every two ticks, as the text form of a progression holds them.
juce::MidiMessageSequence manyNotes (int count)
{
    juce::MidiMessageSequence s;

    for (int i = 0; i < count; ++i)
    {
        // Pitches cycle through 60 to 71. Notes start every 2 ticks and last 96 ticks, so about 48
        // are held at any moment.
        s.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) 100).withTimeStamp (2.0 * i));
        s.addEvent (juce::MidiMessage::noteOff (1, 60 + i % 12, (juce::uint8) 0).withTimeStamp (2.0 * i + 96));
    }

    return s;
}

// The progression written as text, the way the generator's state and ".cps" files hold it.
std::function<void()> writing (int notes)
{
    auto data = std::make_shared<MidiDataModel>();
    data->sequence = manyNotes (notes);
    // The lambda shares ownership of the model, so it stays alive as long as the function. Only
    // the text conversion runs when the function is called.
    return [data] { juce::ignoreUnused (data->getString()); };
}

// A "cps1" data string of note-ons without note-offs, decoded, read and paired.
std::function<void()> readingNoteOns (int notes)
{
    juce::MemoryOutputStream text;
    text << "bpm:120;mt:4;mb:4;tpq:96;data:";

    // Pitches cycle through 48 to 71 at ticks 0, 2, 4 and so on, and no "n" entry ends any of
    // them.
    for (int i = 0; i < notes; ++i)
        text << "N" << 48 + i % 24 << ",100:" << 2 * i << "|";

    text << ";";
    // The string is encoded once, here. Each call decodes it, parses it into a fresh model and
    // pairs the resulting sequence.
    const auto dataString = LoadSaveDataStrings::convertStringToDatastring (text.toString(), "cps1").removeCharacters (" ");

    return [dataString]
    {
        MidiDataModel data;
        data.setFromString (LoadSaveDataStrings::convertDatastringToString (dataString));
        juce::ignoreUnused (MidiTools::withMatchedPairs (std::move (data.sequence)));
    };
}

// A MIDI file of note-ons that no note-off ends, read by the converter.
std::function<void()> unendedNotes (int notes)
{
    juce::MidiMessageSequence track;

    for (int i = 0; i < notes; ++i)
        track.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100).withTimeStamp (i / 2));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    // The file's bytes are written once and shared with the lambda. Each call reads them from
    // memory with a new reader.
    auto bytes = std::make_shared<juce::MemoryOutputStream>();
    file.writeTo (*bytes);

    return [bytes]
    {
        MidiConverterFileReader reader;
        reader.read (bytes->getData(), bytes->getDataSize());
    };
}

// A state block of the root and "general" of state with `count` page elements after them,
// taken from pages in turn.
juce::MemoryBlock stateWithPages (const juce::XmlElement& state, const juce::Array<const juce::XmlElement*>& pages, int count)
{
    // Only the root's tag name is taken, not its attributes. Then come "general", if present, and
    // count pages.
    juce::XmlElement repeated (state.getTagName());

    if (auto* general = state.getChildByName ("general"))
        repeated.addChildElement (new juce::XmlElement (*general));

    // Pages repeat in turn. With the bench's twelve real pages and a count of 1,200, each appears
    // 100 times.
    for (int i = 0; i < count; ++i)
        repeated.addChildElement (new juce::XmlElement (*pages[i % pages.size()]));

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (repeated, block);
    return block;
}

// Restores block, then runs the message loop until what the restore sent has come through,
// as a host's next call that holds the message thread waits for it.
std::function<void()> restoringAndDelivering (ArdentixAudioProcessor& processor, const juce::MemoryBlock& block)
{
    // Both are held by reference, so the processor and the block must outlive the returned
    // function.
    return [&processor, &block]
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        MessageDispatch::deliverPosted();
    };
}

constexpr int restoreRuns = 3;

void runStateRestores (const ReportTable& table)
{
    auto processor = benchprocessor::create();
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    // realPages points into this parsed state, which stays alive for the whole function.
    const auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    juce::Array<const juce::XmlElement*> realPages;

    for (auto* child : state->getChildWithTagNameIterator ("page"))
        realPages.add (child);

    // The empty page is a "page" element with index 0 and nothing else, the same for every copy.
    const juce::XmlElement emptyPage = [] { juce::XmlElement e ("page"); e.setAttribute ("index", 0); return e; }();
    const auto empty10k = stateWithPages (*state, { &emptyPage }, 10000);
    const auto empty20k = stateWithPages (*state, { &emptyPage }, 20000);
    const auto real1k = stateWithPages (*state, realPages, 1200);
    const auto real2k = stateWithPages (*state, realPages, 2400);

    // The real pages are the bench's, of some 23 KB each: 2,400 stay below the 64 MB that a
    // state may have. What earlier sections left queued is delivered before the clock starts.
    restoringAndDelivering (*processor, saved)();

    struct Rows
    {
        const char* smaller;
        const char* larger;
        const char* ratio;
        const char* wall;
        // References to the locals above, so the rows copy no blocks.
        const juce::MemoryBlock& smallerState;
        const juce::MemoryBlock& largerState;
    };

    const Rows rows[] = {
        { "17. state of 10,000 empty pages restored", "    the same, 20,000 empty pages",
          "    ratio 20,000 to 10,000 (linear: 2x)", "    20,000 empty pages, wall clock", empty10k, empty20k },
        { "18. state of 1,200 real pages restored", "    the same, 2,400 real pages",
          "    ratio 2,400 to 1,200 (linear: 2x)", "    2,400 real pages, wall clock", real1k, real2k },
    };

    for (const auto& r : rows)
    {
        // The smaller and the larger state are restored alternately, three times each, into the
        // same processor.
        const auto [smaller, larger] = timedInTurn (restoreRuns, restoringAndDelivering (*processor, r.smallerState),
                                                    restoringAndDelivering (*processor, r.largerState));
        table.printRow (r.smaller, smaller);
        table.printRow (r.larger, larger);
        table.printRatio (r.ratio, larger, smaller);
        table.printWallRow (r.wall, larger);
    }

    table.printNote ("    %d restores each into the page player, every message they sent delivered; the empty pages all\n"
                     "    page 0 (%d and %d bytes), the real pages the bench's twelve in turn (%.1f and %.1f MB)",
                     restoreRuns, (int) empty10k.getSize(), (int) empty20k.getSize(),
                     (double) real1k.getSize() / 1.0e6, (double) real2k.getSize() / 1.0e6);
}
}

void run (const ReportTable& table)
{
    // The document and its state block are built once, outside the timing.
    const auto text = nestedDocument (nestedBytes);
    const auto block = stateBlock (text);
    BlockTimer asText (refusals, false), asState (refusals, false);
    bool refused = true;

    for (int i = 0; i < refusals; ++i)
    {
        asText.begin();
        // The parse is written before the && so it runs on every pass even after a failure.
        // refused stays true only if every parse of both forms gave null.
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
    // Any folder left by an earlier run is removed first, so only this run's two files are read.
    folder.deleteRecursively();
    folder.createDirectory();

    int entriesSmall = 0, entriesLarge = 0;
    const auto smallFile = writeDataStringFile (folder, 1);
    const auto largeFile = writeDataStringFile (folder, 10);
    // The entry counts are those of each file's last read.
    const auto [small, large] = timedInTurn (reads, [&] { entriesSmall = readAndTakeApart (smallFile); },
                                             [&] { entriesLarge = readAndTakeApart (largeFile); });
    folder.deleteRecursively();

    table.printRow ("9. data-string file read and taken apart, 1 MB", small);
    table.printRow ("   the same, 10 MB", large);
    table.printRatio ("   ratio 10 MB to 1 MB (linear: 10x)", large, small);
    table.printWallRow ("   10 MB, wall clock", large);
    table.printNote ("   %d reads each, the page found %d and %d times: 1 MB median %.1f ms, 10 MB median %.1f ms (CPU)",
                     reads, entriesSmall, entriesLarge, milliseconds (small.cpu.median), milliseconds (large.cpu.median));

    // Writing times only the conversion to text; each sequence was built when writing was called.
    const auto [written50k, written100k] = timedInTurn (textRuns, writing (50000), writing (100000));
    table.printRow ("14. progression of 50k notes written as text", written50k);
    table.printRow ("    the same, 100k notes", written100k);
    table.printRatio ("    ratio 100k to 50k (linear: 2x)", written100k, written50k);

    const auto [read50k, read100k] = timedInTurn (textRuns, readingNoteOns (50000), readingNoteOns (100000));
    table.printRow ("15. \"cps1\" string of 50k note-ons read and paired", read50k);
    table.printRow ("    the same, 100k note-ons", read100k);
    table.printRatio ("    ratio 100k to 50k (linear: 2x)", read100k, read50k);

    const auto [unended200k, unended400k] = timedInTurn (textRuns, unendedNotes (200000), unendedNotes (400000));
    table.printRow ("16. MIDI file of 200k unended note-ons, converter", unended200k);
    table.printRow ("    the same, 400k note-ons", unended400k);
    table.printRatio ("    ratio 400k to 200k (linear: 2x)", unended400k, unended200k);

    // Comes last: it builds its own processor and states and reports rows 17 and 18.
    runStateRestores (table);
}
}
