#pragma once

#include <juce_graphics/juce_graphics.h>

// The views' sans-serif typeface, regular and bold, built into the binary (resources/fonts)
// and read once per process. Text measured and drawn in it needs none of the framework's
// scan of every installed font. A character it does not hold is loaded, on first use, from
// the installed font of its family (else the system's sans-serif font).
//
// Shared by every editor of the process. Its built-in glyphs never change, so any thread
// may measure text in them; a glyph loaded later is added without a lock, as the
// framework's own typefaces add theirs, which our views do on the message thread.
class EmbeddedTypeface : public juce::CustomTypeface
{
public:
    explicit EmbeddedTypeface (juce::InputStream& serialised);
    ~EmbeddedTypeface() override = default;

    // The shared typeface; null when the embedded data cannot be read.
    static juce::Typeface::Ptr get (bool bold);

    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    juce::Typeface::Ptr installed;
    bool installedLooked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedTypeface)
};
