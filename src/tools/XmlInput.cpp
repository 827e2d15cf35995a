#include "tools/XmlInput.h"

#include "tools/TextInput.h"

#include <algorithm>
#include <cstring>

namespace
{
// What juce::AudioProcessor::copyXmlToBinary writes first.
constexpr juce::uint32 stateBlockMagic = 0x21324356;

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The framework's name characters. Non-ASCII bytes count as name bytes: the framework
// either takes them into the name too or refuses the document.
bool isNameByte (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.' || (unsigned char) c >= 0x80;
}

bool startsWith (const char* s, size_t n, size_t pos, const char* prefix, bool ignoreCase = false)
{
    const auto length = std::strlen (prefix);

    if (n - pos < length)
        return false;

    for (size_t k = 0; k < length; ++k)
    {
        const auto c = s[pos + k];

        if (c != prefix[k] && ! (ignoreCase && c >= 'A' && c <= 'Z' && c - 'A' + 'a' == prefix[k]))
            return false;
    }

    return true;
}

// Moves pos past the next terminator; false when there is none.
bool skipPast (const char* s, size_t n, size_t& pos, const char* terminator)
{
    const auto length = std::strlen (terminator);
    const auto* found = std::search (s + pos, s + n, terminator, terminator + length);

    if (found == s + n)
        return false;

    pos = (size_t) (found - s) + length;
    return true;
}

size_t skipName (const char* s, size_t n, size_t pos)
{
    while (pos < n && isNameByte (s[pos]))
        ++pos;

    return pos;
}

size_t skipSpaces (const char* s, size_t n, size_t pos)
{
    while (pos < n && isSpace (s[pos]))
        ++pos;

    return pos;
}

// Moves pos past the reference at s[pos] == '&'. Only the five named entities (any
// case, as the framework reads them) and references to a character other than NUL and
// the surrogates pass, with no more digits than the framework reads (it skips one
// character too many past a longer one, and past the end of the text on a cut-off one).
bool skipReference (const char* s, size_t n, size_t& pos)
{
    for (auto* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
    {
        if (startsWith (s, n, pos + 1, name, true))
        {
            pos += 1 + std::strlen (name);
            return true;
        }
    }

    auto i = pos + 1;

    if (i >= n || s[i] != '#')
        return false;

    const bool hex = ++i < n && (s[i] == 'x' || s[i] == 'X');

    if (hex)
        ++i;

    const int base = hex ? 16 : 10;
    const int maxDigits = hex ? 8 : 12;
    juce::uint32 value = 0;
    int digits = 0;

    for (; i < n && s[i] != ';'; ++i)
    {
        const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) s[i])
                               : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);

        if (digit < 0 || ++digits > maxDigits)
            return false;

        value = value * (juce::uint32) base + (juce::uint32) digit;

        if (value > 0x10ffff)
            return false;
    }

    if (i >= n || value == 0 || (value >= 0xd800 && value <= 0xdfff))
        return false;

    pos = i + 1;
    return true;
}

enum class StartTag { refused, opening, empty };

// Moves pos past the start tag at s[pos] == '<' followed by a name byte.
StartTag skipStartTag (const char* s, size_t n, size_t& pos)
{
    auto i = skipName (s, n, pos + 1);

    for (;;)
    {
        i = skipSpaces (s, n, i);

        if (i >= n)
            return StartTag::refused;

        if (s[i] == '>')
        {
            pos = i + 1;
            return StartTag::opening;
        }

        if (s[i] == '/')
        {
            if (i + 1 >= n || s[i + 1] != '>')
                return StartTag::refused;

            pos = i + 2;
            return StartTag::empty;
        }

        if (! isNameByte (s[i]))
            return StartTag::refused;

        i = skipSpaces (s, n, skipName (s, n, i));

        if (i >= n || s[i] != '=')
            return StartTag::refused;

        i = skipSpaces (s, n, i + 1);

        if (i >= n || (s[i] != '"' && s[i] != '\''))
            return StartTag::refused;

        const auto quote = s[i++];

        while (i < n && s[i] != quote)
        {
            if (s[i] != '&')
                ++i;
            else if (! skipReference (s, n, i))
                return StartTag::refused;
        }

        if (i >= n)
            return StartTag::refused;

        ++i;
    }
}

// Moves pos past the end tag at s[pos] == '<', s[pos + 1] == '/'.
bool skipEndTag (const char* s, size_t n, size_t& pos)
{
    const auto nameEnd = skipName (s, n, pos + 2);

    if (nameEnd == pos + 2)
        return false;

    const auto i = skipSpaces (s, n, nameEnd);

    if (i >= n || s[i] != '>')
        return false;

    pos = i + 1;
    return true;
}

// One linear pass over the UTF-8 text; true when the framework can read it safely.
bool isPlainDocument (const char* s, size_t n)
{
    auto pos = skipSpaces (s, n, 0);

    if (startsWith (s, n, pos, "<?xml") && pos + 5 < n && (isSpace (s[pos + 5]) || s[pos + 5] == '?'))
    {
        pos += 5;

        if (! skipPast (s, n, pos, "?>"))
            return false;
    }

    int depth = 0;
    bool rootDone = false;

    while (pos < n)
    {
        const auto c = s[pos];

        if (c == '<')
        {
            if (startsWith (s, n, pos, "<!--"))
            {
                pos += 4;

                if (! skipPast (s, n, pos, "-->"))
                    return false;
            }
            else if (depth > 0 && startsWith (s, n, pos, "<![CDATA["))
            {
                pos += 9;

                if (! skipPast (s, n, pos, "]]>"))
                    return false;
            }
            else if (depth > 0 && startsWith (s, n, pos, "</"))
            {
                if (! skipEndTag (s, n, pos))
                    return false;

                rootDone = --depth == 0;
            }
            else if (! rootDone && pos + 1 < n && isNameByte (s[pos + 1]))
            {
                switch (skipStartTag (s, n, pos))
                {
                    case StartTag::refused: return false;
                    case StartTag::opening: if (++depth > XmlInput::maxDepth) return false; break;
                    case StartTag::empty:   rootDone = depth == 0; break;
                }
            }
            else
            {
                // Processing instructions, document types and declarations, stray '<'.
                return false;
            }
        }
        else if (depth == 0)
        {
            if (! isSpace (c))
                return false;

            ++pos;
        }
        else if (c == '&')
        {
            if (! skipReference (s, n, pos))
                return false;
        }
        else
        {
            ++pos;
        }
    }

    return rootDone;
}

// The markup check reads bytes only, so it can come first: a hostile document is mostly
// refused long before its end.
bool isReadable (const char* utf8, size_t size)
{
    return size <= XmlInput::maxTextBytes && isPlainDocument (utf8, size) && TextInput::isValidUtf8 (utf8, size);
}
}

std::unique_ptr<juce::XmlElement> XmlInput::parse (const juce::String& text)
{
    if (! isReadable (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return nullptr;

    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> XmlInput::parseFile (const juce::File& file)
{
    juce::String text;

    if (! TextInput::readFile (file, text, (juce::int64) maxTextBytes))
        return nullptr;

    return parse (text);
}

std::unique_ptr<juce::XmlElement> XmlInput::parseStateBlock (const void* data, size_t numBytes, juce::String* refusal)
{
    constexpr size_t headerBytes = 8;
    const auto* bytes = static_cast<const char*> (data);

    const auto why = [&]() -> juce::String
    {
        if (data == nullptr || numBytes == 0)
            return "is empty";

        if (numBytes < 4 || juce::ByteOrder::littleEndianInt (bytes) != stateBlockMagic)
            return "is not a saved state (" + juce::String ((juce::int64) numBytes) + " bytes without a state's mark)";

        const auto expected = numBytes < headerBytes ? (juce::int64) headerBytes + 1
                                                     : (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 4) + (juce::int64) headerBytes + 1;

        if ((juce::int64) numBytes < expected)
            return "is cut short (" + juce::String ((juce::int64) numBytes) + " of its " + juce::String (expected) + " bytes)";

        if ((juce::int64) numBytes > expected || bytes[numBytes - 1] != 0)
            return "is broken (" + juce::String ((juce::int64) numBytes) + " bytes, where its header gives "
                   + juce::String (expected) + " ending in a zero byte)";

        return "holds text that is not plain XML in UTF-8";
    };

    if (data == nullptr || numBytes <= headerBytes + 1
        || juce::ByteOrder::littleEndianInt (bytes) != stateBlockMagic
        || (size_t) juce::ByteOrder::littleEndianInt (bytes + 4) != numBytes - headerBytes - 1
        || bytes[numBytes - 1] != 0
        || ! isReadable (bytes + headerBytes, numBytes - headerBytes - 1))
    {
        if (refusal != nullptr)
            *refusal = why();

        return nullptr;
    }

    // Checked before the text is copied into a String. Not TextInput::fromUtf8: the
    // writer puts no byte-order mark, so none is skipped.
    auto xml = juce::XmlDocument (juce::String::fromUTF8 (bytes + headerBytes, (int) (numBytes - headerBytes - 1))).getDocumentElement();

    if (xml == nullptr && refusal != nullptr)
        *refusal = why();

    return xml;
}
