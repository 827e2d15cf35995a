#include "storage/LoadSaveDataStrings.h"

#include "tools/SafePaths.h"
#include "tools/TextInput.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
const juce::String startMarker ("tvls");
const juce::String endMarker ("tvle");
constexpr int blockLength = 16;

// Deflates into a zlib stream (level 9, 15-bit window, memory level 8, default strategy).
juce::MemoryBlock compress (const juce::String& text)
{
    juce::MemoryOutputStream compressed;

    {
        juce::GZIPCompressorOutputStream zipper (compressed, 9);
        const auto utf8 = text.toUTF8();
        zipper.write (utf8.getAddress(), utf8.sizeInBytes() - 1);
        zipper.flush();
    }

    return compressed.getMemoryBlock();
}

// Inflates a zlib stream, reading at most maxBytes + 1 bytes; false when the result
// would be bigger than maxBytes.
bool inflateCapped (const juce::MemoryBlock& compressed, juce::MemoryOutputStream& out, int maxBytes)
{
    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream unzipper (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);

    juce::HeapBlock<char> buffer (8192);
    juce::int64 total = 0;

    for (;;)
    {
        const int n = unzipper.read (buffer, 8192);

        if (n <= 0)
            break;

        total += n;

        if (total > maxBytes)
            return false;

        out.write (buffer, (size_t) n);
    }

    return true;
}

juce::String removeFileNameCharacters (const juce::String& name)
{
    return name.removeCharacters ("\"#@,;:<>*^|?");
}

// The text without any occurrence of what, scanned left to right as String::replace does,
// in one pass.
juce::String removeAll (const juce::String& text, const juce::String& what)
{
    const std::string source (text.toRawUTF8());
    const std::string pattern (what.toRawUTF8());

    if (pattern.empty())
        return text;

    std::string kept;
    kept.reserve (source.size());

    for (size_t from = 0;;)
    {
        const auto found = source.find (pattern, from);

        if (found == std::string::npos)
        {
            kept.append (source, from, std::string::npos);
            break;
        }

        kept.append (source, from, found - from);
        from = found + pattern.size();
    }

    return juce::String::fromUTF8 (kept.data(), (int) kept.size());
}

// String::indexOfIgnoreCase for a key that starts with an ASCII letter, without mapping
// the case of every character on the way: only that letter and characters outside ASCII
// can begin a match.
int indexOfKey (const juce::String& text, const char* key)
{
    const juce::StringRef needle (key);
    const int needleLength = needle.length();
    const auto first = (juce::juce_wchar) (key[0] | 0x20);
    int index = 0;

    for (auto p = text.getCharPointer();; ++index)
    {
        const auto c = *p;

        if ((c >= 0x80 || (c | 0x20) == first) && p.compareIgnoreCaseUpTo (needle.text, needleLength) == 0)
            return index;

        if (p.getAndAdvance() == 0)
            return -1;
    }
}

juce::String randomFileName (juce::Random& random, const juce::String& chunk)
{
    auto name = juce::String::toHexString ((juce::int64) (juce::uint32) random.nextInt());

    if (chunk.contains ("txp1") || chunk.contains ("emp1"))
        name << ".pge";
    else if (chunk.contains ("cps1"))
        name << ".cps";

    return name;
}
}

//==============================================================================
juce::String LoadSaveDataStrings::create2charCheckstringFromString (juce::String text)
{
    return juce::MD5 (text.toUTF8()).toHexString().substring (0, 2);
}

juce::String LoadSaveDataStrings::convertStringToDatastring (juce::String documentText, juce::String typeId)
{
    if (documentText.isEmpty())
        return {};

    const auto compressed = compress (documentText);
    const auto payload = juce::Base64::toBase64 (compressed.getData(), compressed.getSize()).replaceCharacter ('/', '-');
    const auto check = create2charCheckstringFromString (payload);

    // In one buffer, by bytes: the payload is ASCII, and appending to a String or taking
    // substrings by index would copy or walk it again for every block.
    const auto* bytes = payload.toRawUTF8();
    const auto numBytes = payload.getNumBytesAsUTF8();
    juce::MemoryOutputStream text;
    text.preallocate (numBytes + numBytes / blockLength + 64);
    text << startMarker << typeId << "_" << check;

    for (size_t i = 0; i < numBytes; i += blockLength)
    {
        if (i > 0)
            text.writeByte (' ');

        text.write (bytes + i, juce::jmin ((size_t) blockLength, numBytes - i));
    }

    text << "_" << typeId << endMarker;
    return text.toString();
}

juce::String LoadSaveDataStrings::getTypeIdFromDatastring (juce::String datastring)
{
    const auto trimmed = datastring.trim();

    if (! trimmed.startsWith (startMarker) || ! trimmed.endsWith (endMarker) || ! trimmed.containsChar ('_'))
        return {};

    const auto candidate = removeAll (trimmed.upToFirstOccurrenceOf ("_", false, false), startMarker);

    if (candidate.isEmpty() || ! trimmed.endsWith (candidate + endMarker))
        return {};

    return candidate;
}

LoadSaveDataStrings::CheckAndPayload LoadSaveDataStrings::splitCheckAndPayload (const juce::String& datastring)
{
    if (datastring.isEmpty())
        return {};

    const auto typeId = getTypeIdFromDatastring (datastring);

    if (typeId.isEmpty())
        return {};

    const auto rest = removeAll (removeAll (datastring, startMarker + typeId + "_"), "_" + typeId + endMarker);

    if (rest.length() < 3)
        return {};

    return { true, rest.substring (0, 2), rest.substring (2) };
}

bool LoadSaveDataStrings::isValidDatastring (juce::String datastring)
{
    const auto parts = splitCheckAndPayload (datastring);
    return parts.ok && parts.check == create2charCheckstringFromString (parts.payload);
}

juce::String LoadSaveDataStrings::convertDatastringToString (juce::String datastring)
{
    const auto parts = splitCheckAndPayload (datastring);

    if (! parts.ok || parts.check != create2charCheckstringFromString (parts.payload))
        return {};

    juce::MemoryOutputStream compressed;

    if (! juce::Base64::convertFromBase64 (compressed, parts.payload.replaceCharacter ('-', '/')))
        return {};

    juce::MemoryOutputStream document;

    if (! inflateCapped (compressed.getMemoryBlock(), document, maxDocumentBytes))
        return {};

    return TextInput::fromUtf8 (document.getData(), document.getDataSize());
}

juce::Array<FilenameAndDatastring> LoadSaveDataStrings::getAllDatastringsAndFilenamesFromString (juce::String text, juce::File baseFolder)
{
    juce::Array<FilenameAndDatastring> result;

    const char* raw = text.toRawUTF8();
    const auto numBytes = std::strlen (raw);

    if (numBytes > (size_t) maxContainerBytes)
        return result;

    // Every step below walks the text, so bytes that are not UTF-8 are repaired first.
    if (! TextInput::isValidUtf8 (raw, numBytes))
        text = TextInput::fromUtf8 (raw, numBytes);

    // Line breaks read as ";". Chunks end directly after each end marker; a non-empty rest
    // is a last chunk. They are cut at ASCII bytes, so each one is whole UTF-8.
    std::string bytes (text.toRawUTF8());
    std::replace (bytes.begin(), bytes.end(), '\n', ';');
    const std::string end (endMarker.toRawUTF8());

    juce::Random random;
    random.setSeedRandomly();

    juce::String currentFolder;
    bool folderTooLong = false;

    for (size_t from = 0; from < bytes.size();)
    {
        const auto found = bytes.find (end, from);
        const auto to = found == std::string::npos ? bytes.size() : found + end.size();
        const auto chunk = juce::String::fromUTF8 (bytes.data() + from, (int) (to - from));
        from = to;

        const int folderKey = indexOfKey (chunk, "Folder:");

        if (folderKey >= 0)
        {
            const int valueStart = folderKey + 7;
            const int lineEnd = chunk.indexOf (valueStart, ";");

            if (lineEnd >= 0)
            {
                currentFolder = chunk.substring (valueStart, lineEnd).trim();

                if (! currentFolder.endsWith ("/") && ! currentFolder.endsWith ("\\"))
                    currentFolder << "/";

                folderTooLong = currentFolder.getNumBytesAsUTF8() > (size_t) maxFolderBytes;
            }
        }

        const int start = chunk.indexOf (startMarker);

        if (start < 0 || folderTooLong)
            continue;

        juce::String name;
        const int fileKey = indexOfKey (chunk, "File:");

        // Trimmed again after cleaning: with "\r\n" line ends the "\r" sits before the
        // line-end ";" and would otherwise end up in the name.
        if (fileKey >= 0 && fileKey + 5 < start)
            name = removeFileNameCharacters (chunk.substring (fileKey + 5, start).trim()).trim();

        // "File:" alone on its line leaves only the line end, which cleaning removes.
        if (name.isEmpty())
            name = randomFileName (random, chunk);

        const auto target = SafePaths::resolveInside (baseFolder, currentFolder + name);

        if (target == juce::File())
            continue;

        auto datastring = chunk.substring (start).removeCharacters (" ");

        if (! datastring.contains (endMarker))
            datastring << endMarker;

        datastring = datastring.removeCharacters (";");

        FilenameAndDatastring entry { target.getFullPathName(), datastring, {}, 0 };

        if (isValidDatastring (entry.datastring))
        {
            entry.validity = 1;
            result.add (entry);
        }
    }

    return result;
}

juce::Array<FilenameAndDatastring> LoadSaveDataStrings::getOnlyACertainTypeOfDatastring (juce::Array<FilenameAndDatastring> entries,
                                                                                         juce::StringArray typeIds)
{
    juce::Array<FilenameAndDatastring> result;

    for (auto entry : entries)
    {
        if (entry.validity == 0)
            entry.validity = isValidDatastring (entry.datastring) ? 1 : -1;

        if (entry.validity == 1 && entry.typeId.isEmpty())
            entry.typeId = getTypeIdFromDatastring (entry.datastring);

        const auto typeId = entry.validity == 1 ? entry.typeId : juce::String();

        if (typeIds.contains (typeId, false))
            result.add (entry);
    }

    return result;
}
