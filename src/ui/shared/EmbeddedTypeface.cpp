/*
 * Reads the embedded regular and bold sans-serif typefaces from binary resources into
 * function-local statics, and fills in missing glyphs on demand. When a character is not in the
 * embedded data, an installed typeface is looked up once per typeface object. The outline and
 * advance of that character are then copied in with addGlyph.
 */
#include "ui/shared/EmbeddedTypeface.h"

#include "BinaryData.h"

namespace
{
juce::Typeface::Ptr read (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return nullptr;

    juce::MemoryInputStream stream (data, (size_t) size, false);
    juce::Typeface::Ptr typeface (new EmbeddedTypeface (stream));
    // A stream that yields no typeface name counts as unreadable, and get then returns null for
    // that weight.
    return typeface->getName().isNotEmpty() ? typeface : nullptr;
}
}

EmbeddedTypeface::EmbeddedTypeface (juce::InputStream& serialised)
    : juce::CustomTypeface (serialised)
{
}

juce::Typeface::Ptr EmbeddedTypeface::get (bool bold)
{
    // Each read on first use, from whichever thread measures text in it first.
    if (bold)
    {
        static const juce::Typeface::Ptr boldFace = read (BinaryData::sansBold_typeface, BinaryData::sansBold_typefaceSize);
        return boldFace;
    }

    static const juce::Typeface::Ptr regular = read (BinaryData::sansRegular_typeface, BinaryData::sansRegular_typefaceSize);
    return regular;
}

bool EmbeddedTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    if (! installedLooked)
    {
        installedLooked = true;
        const juce::Font own (getName(), getStyle(), 10.0f);
        // Prefers an installed font of the same name; otherwise it uses the platform's default
        // sans-serif in the same style.
        installed = juce::Font::findAllTypefaceNames().contains (getName())
                        ? juce::Font::getDefaultTypefaceForFont (own)
                        : juce::Font::getDefaultTypefaceForFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), getStyle(), 10.0f));
    }

    // When the lookup returns this very typeface, it is refused, so the typeface never asks itself
    // for the glyph it lacks.
    if (installed == nullptr || installed.get() == this)
        return false;

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    installed->getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

    juce::Path outline;
    // offsets holds one entry more than glyphs, so offsets[1] is the advance width of the first
    // glyph.
    if (glyphs.isEmpty() || offsets.size() < 2 || ! installed->getOutlineForGlyph (glyphs.getFirst(), outline))
        return false;

    addGlyph (character, outline, offsets[1]);
    return true;
}
