/*
 * Checks that a document is UTF-8, zero-free plain XML before the JUCE reader parses it, and reads
 * and writes JUCE's binary XML layout. Text is a cursor whose readers each accept one construct
 * and return false on anything else. plainDocument drives them across the whole input, tracking
 * the nesting depth and whether the root element has closed. parse runs that check and only then
 * builds the element. fromBinary unwraps the binary header into parse, and toBinary writes the
 * same header back.
 */
#include "PlainXml.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace
{
// The first four bytes of the binary layout, compared and written little-endian.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;

// A cursor over UTF-8 text; each reader moves it past what it accepts.
struct Text
{
    const char* s;
    size_t n;
    size_t i = 0;

    bool at (const char* word) const
    {
        const auto length = std::strlen (word);
        // i never passes n, so n - i cannot underflow; a word longer than the rest of the text is
        // simply not there.
        return n - i >= length && std::memcmp (s + i, word, length) == 0;
    }

    bool skip (const char* word)
    {
        if (! at (word))
            return false;

        i += std::strlen (word);
        return true;
    }

    // When end is absent, found is s + n, so i becomes min(n, n + length) = n and the cursor rests
    // at the end with false returned.
    bool skipPast (const char* end)
    {
        const auto length = std::strlen (end);
        const auto* found = std::search (s + i, s + n, end, end + length);
        i = std::min (n, (size_t) (found - s) + length);
        return found != s + n;
    }

    bool isSpace() const
    {
        // strchr would also match a zero byte against the set's terminator, so zero is excluded
        // separately.
        return i < n && std::strchr (" \t\r\n", s[i]) != nullptr && s[i] != 0;
    }

    void skipSpace()
    {
        while (isSpace())
            ++i;
    }

    // Bytes from 0x80 up pass, so a multi-byte UTF-8 name is taken whole; an empty name fails.
    bool name()
    {
        const auto start = i;

        for (; i < n; ++i)
        {
            const auto c = (unsigned char) s[i];

            if (! (std::isalnum (c) || c == '_' || c == '-' || c == ':' || c == '.' || c >= 0x80))
                break;
        }

        return i > start;
    }

    // Accepts the five named entities or a numeric one, such as "&#x41;", which reads hex digits 4
    // and 1 into 65 and then needs ';'.
    bool reference()
    {
        for (auto* entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            if (skip (entity))
                return true;

        if (! skip ("&#"))
            return false;

        const int base = skip ("x") ? 16 : 10;
        juce::int64 value = 0;
        int digits = 0;

        // At most eight digits are read, so value stays far inside int64; a ninth digit leaves no
        // ';' to skip and the reference fails.
        for (; i < n && s[i] != ';' && digits <= 7; ++i, ++digits)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) s[i]);

            if (digit < 0 || digit >= base)
                return false;

            value = value * base + digit;
        }

        // Zero, values past 0x10ffff and the surrogate range are refused; "&#55296;" is 0xd800 and
        // fails.
        return skip (";") && digits > 0 && value > 0 && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff);
    }

    bool quotedValue()
    {
        if (i >= n || (s[i] != '"' && s[i] != '\''))
            return false;

        const auto quote = s[i++];

        // A '&' inside a value must be a full reference; a value that reaches the end unclosed
        // fails at the final skip.
        while (i < n && s[i] != quote)
        {
            if (s[i] != '&')
                ++i;
            else if (! reference())
                return false;
        }

        return skip (quote == '"' ? "\"" : "'");
    }

    // From the '<' of a start tag; empty tells "/>" from ">".
    bool startTag (bool& empty)
    {
        // Steps over the '<' that the caller has already seen.
        ++i;

        if (! name())
            return false;

        // Each pass takes either the tag's end or one name="value" attribute, with optional space
        // around '='.
        for (;;)
        {
            skipSpace();

            empty = skip ("/>");

            if (empty || skip (">"))
                return true;

            if (! name())
                return false;

            skipSpace();

            if (! skip ("="))
                return false;

            skipSpace();

            if (! quotedValue())
                return false;
        }
    }

    bool plainDocument()
    {
        skipSpace();

        // The declaration must be spelled with a space after "xml"; anything else that begins with
        // "<?" fails later as a tag without a name.
        if (skip ("<?xml ") && ! skipPast ("?>"))
            return false;

        int depth = 0;
        bool rootDone = false;

        while (i < n)
        {
            bool ok = true;

            // Comments are accepted at any depth, before and after the root.
            if (skip ("<!--"))
            {
                ok = skipPast ("-->");
            }
            else if (depth > 0 && skip ("<![CDATA["))
            {
                ok = skipPast ("]]>");
            }
            else if (depth > 0 && skip ("</"))
            {
                ok = name();
                skipSpace();
                ok = ok && skip (">");
                // Reaching depth 0 here closes the root; the closing name is checked only for its
                // form.
                rootDone = --depth == 0;
            }
            else if (! rootDone && at ("<"))
            {
                bool empty = false;
                // A "<!" or "<?" inside an element arrives here and fails because no name follows
                // the '<', which is how document types and processing instructions are refused.
                ok = startTag (empty) && (empty || ++depth <= PlainXml::maxDepth);
                rootDone = empty && depth == 0;
            }
            else if (depth == 0 || at ("<"))
            {
                // Outside the root only white space may stand, so a second root element or stray
                // text refuses the document.
                ok = isSpace();
                ++i;
            }
            else if (at ("&"))
            {
                ok = reference();
            }
            else
            {
                ++i;
            }

            if (! ok)
                return false;
        }

        // The input ends without a closed root when rootDone is still false, as with an empty
        // input or "<a>".
        return rootDone;
    }
};
}

std::unique_ptr<juce::XmlElement> PlainXml::parse (const void* utf8, size_t size, juce::String& error)
{
    const auto* text = static_cast<const char*> (utf8);

    // The size must fit the int that the UTF-8 check and String::fromUTF8 take, and a zero byte is
    // refused before any Text reader sees the bytes.
    if (size > (size_t) std::numeric_limits<int>::max() || std::memchr (text, 0, size) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (text, (int) size))
    {
        error = "not UTF-8 text";
        return nullptr;
    }

    if (! Text { text, size }.plainDocument())
    {
        error = "not plain XML (the host reads no processing instructions, no document types, "
                "no nesting deeper than " + juce::String (maxDepth) + " and no unclosed markup)";
        return nullptr;
    }

    // Only a document that passed the check reaches the JUCE reader.
    auto xml = juce::XmlDocument (juce::String::fromUTF8 (text, (int) size)).getDocumentElement();

    if (xml == nullptr)
        error = "not an XML document";

    return xml;
}

std::unique_ptr<juce::XmlElement> PlainXml::fromBinary (const juce::MemoryBlock& block, juce::String& error)
{
    const auto* bytes = static_cast<const char*> (block.getData());

    // The header is eight bytes, so a block of eight or fewer holds no text to parse.
    if (block.getSize() <= 8 || juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
    {
        error = "not binary XML";
        return nullptr;
    }

    // As the framework reads it: up to the stated length or the first zero byte.
    const auto* text = bytes + 8;
    // The stated length is capped by the bytes actually present: a header stating 100 in a block
    // of 50 leaves at most 42 bytes of text.
    const auto* end = text + std::min ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 8);
    return parse (text, (size_t) (std::find (text, end, '\0') - text), error);
}

// Writes the magic, the UTF-8 byte count and the text, then a zero byte that the count leaves out.
juce::MemoryBlock PlainXml::toBinary (const juce::XmlElement& xml)
{
    // The default format has line breaks, which read back to the same elements.
    const auto text = xml.toString();
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt ((int) binaryXmlMagic);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return block;
}
