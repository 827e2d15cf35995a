#pragma once

#include <juce_core/juce_core.h>

// The one way outside bytes become text. Every buffer from a file, a state block, an
// inflated data string, the clipboard or a MIDI event goes through here, so that no
// invalid UTF-8 ever reaches juce::String (whose decoder reads past the end of a
// truncated sequence). Linear in the input; safe on any thread.
class TextInput
{
public:
    TextInput() = delete;

    // Files larger than this are not read as text.
    static constexpr juce::int64 defaultMaxFileBytes = 64 * 1024 * 1024;

    // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no NUL.
    static bool isValidUtf8 (const void* data, size_t numBytes);
    // The bytes a juce::String holds, which may be anything a framework call put there.
    static bool isValidUtf8 (const juce::String& text);

    // The text of the bytes; a leading byte-order mark is skipped, every invalid
    // sequence and every NUL becomes U+FFFD.
    static juce::String fromUtf8 (const void* data, size_t numBytes);
    static juce::String fromUtf8 (const juce::MemoryBlock& block);

    // UTF-16 when the bytes start with a UTF-16 byte-order mark (surrogate pairs joined;
    // lone surrogates, NULs and an odd last byte become U+FFFD), else fromUtf8.
    static juce::String fromUtf8OrUtf16 (const void* data, size_t numBytes);

    // The file's text, as fromUtf8OrUtf16 reads it. False (and text left empty) when the
    // file is missing, not a regular file, unreadable or bigger than maxBytes.
    static bool readFile (const juce::File& file, juce::String& text, juce::int64 maxBytes = defaultMaxFileBytes);
};
