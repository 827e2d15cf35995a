// Build tool: reads TrueType files and writes each as the framework's serialised typeface
// (CustomTypeface::writeToStream), with the glyphs of the character ranges the views use.
// The glyphs come through the same FreeType path the framework draws system fonts with, so
// text set in the written typeface has the same outlines, advances and kerning.
//
// Usage: tonalyx-typefaces FONT.ttf OUT.typeface [FONT.ttf OUT.typeface]...
#include <juce_graphics/juce_graphics.h>
#include <cstdio>

namespace
{
// What the views write and what preset, package and file names mostly hold: Latin
// letters with their accents, punctuation and currency signs. Every other character is
// loaded from the installed font when text first needs it; fewer glyphs here are read
// faster when the first window opens.
const juce::Range<juce::juce_wchar> ranges[] = {
    { 0x20, 0x7f }, { 0xa0, 0x180 }, { 0x2000, 0x2070 }, { 0x20a0, 0x20c0 },
};

bool serialise (const juce::File& font, const juce::File& out)
{
    juce::MemoryBlock bytes;
    if (! font.loadFileAsData (bytes))
    {
        std::fprintf (stderr, "cannot read %s\n", font.getFullPathName().toRawUTF8());
        return false;
    }

    auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
    auto* custom = dynamic_cast<juce::CustomTypeface*> (typeface.get());

    if (custom == nullptr || typeface->getName().isEmpty())
    {
        std::fprintf (stderr, "not a typeface: %s\n", font.getFullPathName().toRawUTF8());
        return false;
    }

    // Measuring a character loads its glyph with its kerning against every other one.
    for (const auto& range : ranges)
        for (auto c = range.getStart(); c < range.getEnd(); ++c)
            typeface->getStringWidth (juce::String::charToString (c));

    juce::MemoryOutputStream stream;
    custom->writeToStream (stream);

    if (! out.getParentDirectory().createDirectory() || ! out.replaceWithData (stream.getData(), stream.getDataSize()))
    {
        std::fprintf (stderr, "cannot write %s\n", out.getFullPathName().toRawUTF8());
        return false;
    }

    return true;
}
}

int main (int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0)
    {
        std::fprintf (stderr, "Usage: tonalyx-typefaces FONT.ttf OUT.typeface [FONT.ttf OUT.typeface]...\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    for (int i = 1; i + 1 < argc; i += 2)
        if (! serialise (juce::File (juce::String (argv[i])), juce::File (juce::String (argv[i + 1]))))
            return 1;

    return 0;
}
