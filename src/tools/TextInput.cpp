/*
 * Turns outside bytes into juce::String only after checking them against strict UTF-8.
 * validSequenceLength is the single decoding step: isValidUtf8 and the repairing loop in fromUtf8
 * both walk the buffer by the length it returns, so they accept exactly the same sequences.
 * fromUtf8OrUtf16 sends anything without a UTF-16 byte-order mark to fromUtf8, and otherwise
 * re-encodes the code units as UTF-8 itself. readFile loads the bytes through FileBytes and hands
 * them to fromUtf8OrUtf16.
 */
#include "tools/TextInput.h"

#include "tools/FileBytes.h"

#include <cstring>

namespace
{
constexpr juce::uint8 bom[] = { 0xef, 0xbb, 0xbf };
const char replacementCharacter[] = "\xef\xbf\xbd";

// The length of the valid sequence that starts at data[i], or 0 when there is none.
size_t validSequenceLength (const juce::uint8* data, size_t i, size_t size)
{
    const auto first = data[i];

    // Every NUL byte is rejected here, so fromUtf8 replaces it like any other invalid byte.
    if (first == 0)
        return 0;

    if (first < 0x80)
        return 1;

    size_t length;
    juce::uint8 low = 0x80, high = 0xbf; // allowed range of the second byte

    // The lead byte fixes the length. Continuation bytes, the overlong leads 0xc0 and 0xc1, and
    // 0xf5 and above all fall to the else branch and are invalid. For example 0xe0 needs its
    // second byte in 0xa0..0xbf, which rules out overlong three-byte forms.
    if (first >= 0xc2 && first <= 0xdf)      { length = 2; }
    else if (first == 0xe0)                  { length = 3; low = 0xa0; }
    else if (first >= 0xe1 && first <= 0xec) { length = 3; }
    else if (first == 0xed)                  { length = 3; high = 0x9f; } // no surrogates
    else if (first >= 0xee && first <= 0xef) { length = 3; }
    else if (first == 0xf0)                  { length = 4; low = 0x90; }
    else if (first >= 0xf1 && first <= 0xf3) { length = 4; }
    else if (first == 0xf4)                  { length = 4; high = 0x8f; } // up to U+10FFFF
    else                                     { return 0; }

    // This is checked before any continuation byte is read, so a sequence cut off by the end of
    // the buffer is never read past. For example, 0xe2 with one byte after it gives size - i = 2 <
    // 3. Because i < size, the subtraction cannot wrap.
    if (size - i < length)
        return 0;

    // Only the second byte has a narrowed range; the later bytes need just the 10xxxxxx
    // continuation pattern.
    if (data[i + 1] < low || data[i + 1] > high)
        return 0;

    for (size_t k = 2; k < length; ++k)
        if ((data[i + k] & 0xc0) != 0x80)
            return 0;

    return length;
}
}

bool TextInput::isValidUtf8 (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    // i only advances by whole valid sequences, so it lands exactly on numBytes when every
    // sequence is valid.
    for (size_t i = 0; i < numBytes;)
    {
        const auto n = validSequenceLength (bytes, i, numBytes);

        if (n == 0)
            return false;

        i += n;
    }

    return true;
}

bool TextInput::isValidUtf8 (const juce::String& text)
{
    // strlen stops at the first NUL, so only the bytes before it are checked.
    const char* raw = text.toRawUTF8();
    return isValidUtf8 (raw, std::strlen (raw));
}

juce::String TextInput::fromUtf8 (const void* data, size_t numBytes)
{
    // Null data or a zero length gives the empty string before any byte is read.
    if (data == nullptr || numBytes == 0)
        return {};

    auto* bytes = static_cast<const juce::uint8*> (data);

    // The mark is dropped before validation, so it never appears in the text.
    if (numBytes >= 3 && std::memcmp (bytes, bom, 3) == 0)
    {
        bytes += 3;
        numBytes -= 3;
    }

    // juce::String takes its size as an int.
    numBytes = juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max() / 2);

    // Fast path: valid input goes straight to the framework decoder without building a repaired
    // copy.
    if (isValidUtf8 (bytes, numBytes))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) numBytes);

    // Repair path. The 16 extra bytes are only an initial capacity; the stream grows as each bad
    // byte expands to three.
    juce::MemoryOutputStream clean (numBytes + 16);

    for (size_t i = 0; i < numBytes;)
    {
        const auto n = validSequenceLength (bytes, i, numBytes);

        // Only one bad byte is replaced and skipped at a time, so decoding resumes on the very
        // next byte. For example, a truncated e2 82 at the end becomes two replacement characters.
        if (n == 0)
        {
            clean.write (replacementCharacter, 3);
            ++i;
            continue;
        }

        clean.write (bytes + i, n);
        i += n;
    }

    return juce::String::fromUTF8 (static_cast<const char*> (clean.getData()), (int) clean.getDataSize());
}

juce::String TextInput::fromUtf8 (const juce::MemoryBlock& block)
{
    return fromUtf8 (block.getData(), block.getSize());
}

juce::String TextInput::fromUtf8OrUtf16 (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    // The mark must be in the first two bytes; without it, the input is read as UTF-8 even if it
    // is UTF-16.
    const bool littleEndian = numBytes >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
    const bool bigEndian = numBytes >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff;

    if (! littleEndian && ! bigEndian)
        return fromUtf8 (data, numBytes);

    const auto unitAt = [&] (size_t i) -> juce::uint32
    {
        // Builds one 16-bit unit from the byte pair at i, in the order the mark chose. For
        // example, bytes 41 00 in little-endian read as 0x0041.
        return bigEndian ? (juce::uint32) ((bytes[i] << 8) | bytes[i + 1]) : (juce::uint32) ((bytes[i + 1] << 8) | bytes[i]);
    };

    const auto isHigh = [] (juce::uint32 u) { return u >= 0xd800 && u <= 0xdbff; };
    const auto isLow = [] (juce::uint32 u) { return u >= 0xdc00 && u <= 0xdfff; };

    juce::MemoryOutputStream utf8 (numBytes * 2);

    // Starts at 2 to skip the mark and steps one code unit at a time.
    for (size_t i = 2; i < numBytes; i += 2)
    {
        // An odd total length leaves one lone byte at the end; it becomes a single replacement
        // character and ends the loop.
        if (i + 1 == numBytes)
        {
            utf8.write (replacementCharacter, 3);
            break;
        }

        auto c = unitAt (i);

        // The check i + 3 < numBytes ensures both bytes of the next unit exist. Worked example:
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (isHigh (c) && i + 3 < numBytes && isLow (unitAt (i + 2)))
        {
            c = 0x10000 + ((c - 0xd800) << 10) + (unitAt (i + 2) - 0xdc00);
            // Together with the loop's own step, this consumes both units of the pair.
            i += 2;
        }
        else if (c == 0 || isHigh (c) || isLow (c))
        {
            // NUL and any unpaired surrogate become U+FFFD, matching how fromUtf8 treats invalid
            // input.
            c = 0xfffd;
        }

        utf8.appendUTF8Char ((juce::juce_wchar) c);
    }

    return juce::String::fromUTF8 (static_cast<const char*> (utf8.getData()), (int) utf8.getDataSize());
}

bool TextInput::readFile (const juce::File& file, juce::String& text, juce::int64 maxBytes)
{
    // Cleared first so that text is empty whenever false is returned.
    text = {};
    juce::MemoryBlock bytes;

    if (! FileBytes::read (file, bytes, maxBytes))
        return false;

    text = fromUtf8OrUtf16 (bytes.getData(), bytes.getSize());
    return true;
}
