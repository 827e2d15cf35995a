/*
 * Writes the generator's library as text and reads it back. write puts out the start and encoding
 * markers, the collections as key= and values= pairs, and an end line. It then writes one block
 * per preset from writeBlock, joined by separator lines. read finds the header, decodes only when
 * the encoding marker is there, and hands each block from splitIntoBlocks to readBlock.
 * checkRoundTrip reads a written text back and lets difference name the first collection or preset
 * field that changed.
 */
#include "generator/CollectionDataText.h"

#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "tools/LeadingNumbers.h"
#include "tools/StringTools.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
constexpr const char* endOfCollections = "EndOfCollectionData";
constexpr const char* startOfStates = "StartOfCalculatedStateStrings";
constexpr const char* endOfStates = "EndOfCalculatedStateStrings";
constexpr const char* blockSeparator = "-:-:-:-";
constexpr const char* scriptStart = "script=<<<";
constexpr const char* scriptEnd = ">>>";
// An empty item of a list ("" would be no item at all, or lost at the end of the list).
// No character encodes to it: the text of a string never holds a zero byte.
constexpr const char* emptyItem = "%00";

// UTF-8 lead and continuation bytes are all 0x80 or above, so escaping never splits a character of
// more than one byte.
bool isSpecialByte (char c) noexcept
{
    return c == '%' || c == ',' || c == '\n' || c == '\r';
}

void writeEscapedByte (juce::MemoryOutputStream& out, juce::uint8 byte)
{
    static const char hex[] = "0123456789ABCDEF";
    // Two uppercase hex digits per byte: "," becomes "%2C", "%" becomes "%25".
    const char escaped[] = { '%', hex[byte >> 4], hex[byte & 15] };
    out.write (escaped, sizeof (escaped));
}

int hexValue (char c) noexcept
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // -1 marks a non-hex character, which makes decodeValue keep the "%" as written.
    return -1;
}

// "=" ends a variable's name in the text, so a name escapes it too.
juce::String encodeName (const juce::String& name)
{
    // Values need no "=" escape because readers split a variable at its first "="; a name "a=b" is
    // written "a%3Db".
    return CollectionDataText::encodeValue (name).replace ("=", "%3D");
}

juce::String encodeList (const juce::StringArray& items)
{
    juce::StringArray encoded;

    for (const auto& item : items)
        encoded.add (item.isEmpty() ? juce::String (emptyItem) : CollectionDataText::encodeValue (item));

    // Example: items "" and "x" write "%00,x", and reading gives "" and "x" back, since
    // decodeValue drops zero bytes.
    return encoded.joinIntoString (",");
}

// The items of a list value; the older form ends an item at every ",".
juce::StringArray readList (const juce::String& value, bool encoded)
{
    // The encoded form cuts at every comma, as commas inside items are written escaped, then
    // decodes each piece.
    if (! encoded)
        return StringTools::getStringArrayFromString (value, ",", false);

    juce::StringArray items;

    for (const auto& piece : juce::StringArray::fromTokens (value, ",", ""))
        items.add (CollectionDataText::decodeValue (piece));

    return items;
}

// A script line that would end the script or the block, or that begins with the escape,
// gets a "%" before its first character that is not white space.
bool needsEscape (const juce::String& line)
{
    const auto trimmed = line.trim();
    // Compared after trimming, so "  >>>" is escaped too; a line already beginning with "%" must
    // be escaped because unescapeScriptLine takes one "%" from every such line.
    return trimmed == scriptEnd || trimmed == blockSeparator || trimmed.startsWithChar ('%');
}

juce::String escapeScriptLine (const juce::String& line)
{
    if (! needsEscape (line))
        return line;

    const auto body = line.trimStart();
    // Leading blanks stay in front of the escape: "  >>>" becomes "  %>>>", "%x" becomes "%%x".
    return line.substring (0, line.length() - body.length()) + "%" + body;
}

juce::String unescapeScriptLine (const juce::String& line)
{
    const auto body = line.trimStart();

    if (! body.startsWithChar ('%'))
        return line;

    // Removes exactly one "%", so "  %%x" reads back as "  %x".
    return line.substring (0, line.length() - body.length()) + body.substring (1);
}

juce::StringArray nonBlankLines (const juce::String& text)
{
    // Write drops empty and whitespace-only script lines, so these never come back; difference
    // compares scripts the same way.
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.containsNonWhitespaceChars())
            lines.add (line);

    return lines;
}

// A zero is written "0" whatever its sign: the number reader does not keep the sign of
// every form of zero.
juce::String gainText (float gain)
{
    // -0.0f equals 0.0f, so both write "0".
    return StringTools::toGeneralNumberText (gain == 0.0f ? 0.0 : (double) gain);
}

void writeBlock (juce::MemoryOutputStream& out, const PatchModel& preset)
{
    juce::StringArray variables;

    // The map's lock is held until the block is written, over the whole iteration; variables come
    // out in the map's iteration order.
    const juce::ScopedLock lock (preset.variablesFromScript.getLock());

    for (PatchModel::VariableMap::Iterator it (preset.variablesFromScript); it.next();)
        variables.add (encodeName (it.getKey()) + "=" + CollectionDataText::encodeValue (it.getValue()));

    // Fields go out in one fixed order and the script always in the multi-line form, so the
    // single-line "script=" form is only ever read.
    out << "name=" << CollectionDataText::encodeValue (preset.name) << "\n"
        << "nameBase=" << CollectionDataText::encodeValue (preset.nameBase) << "\n"
        << "tags=" << encodeList (preset.tags) << "\n"
        << "soundName=" << CollectionDataText::encodeValue (preset.soundName) << "\n"
        << "afterFX=" << encodeList (preset.afterFX) << "\n"
        << "gainModificator=" << gainText (preset.gainModificator) << "\n"
        << "isAllowedToCalculateNumberOfBeatsRequiredByPatch=" << (preset.isAllowedToCalculateNumberOfBeatsRequiredByPatch ? "1" : "0") << "\n"
        << "allowToAddNewTags=" << (preset.allowToAddNewTags ? "1" : "0") << "\n"
        << "variablesFromScript=" << variables.joinIntoString (",") << "\n"
        << scriptStart << "\n";

    for (const auto& line : nonBlankLines (preset.script))
        out << escapeScriptLine (line) << "\n";

    out << scriptEnd << "\n";
}

float readGain (const juce::String& value)
{
    // Unlike the block-list reader, which clamps, an out-of-range factor here falls back to 1.
    const double gain = LeadingNumbers::readDouble (value);

    // A factor beyond a float's range would write as "inf" and read back as 0.
    if (! std::isfinite (gain) || std::abs (gain) > (double) std::numeric_limits<float>::max())
        return 1.0f;

    // A read -0 becomes +0, the same zero gainText writes.
    return gain == 0.0 ? 0.0f : (float) gain;
}

// One preset from the lines of a block; none when the block sets no field.
std::unique_ptr<PatchModel> readBlock (const juce::StringArray& lines, bool encoded, GeneratorModel* generatorModel)
{
    // With no generatorModel the preset gets no render model either, as in checkRoundTrip.
    auto preset = std::make_unique<PatchModel> (generatorModel != nullptr ? generatorModel->renderModel : nullptr,
                                                generatorModel);
    preset->init();
    bool anyField = false;
    const auto text = [encoded] (const juce::String& value) { return encoded ? CollectionDataText::decodeValue (value) : value; };

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();

        // Any line beginning "script=" counts as a field, even with nothing after it.
        if (line.startsWith ("script="))
        {
            anyField = true;

            if (line != scriptStart)
            {
                // The single-line form keeps the rest of the trimmed line, neither decoded nor
                // unescaped.
                preset->script = line.fromFirstOccurrenceOf ("script=", false, false);
                continue;
            }

            juce::StringArray scriptLines;

            // An unclosed script runs to the block's end; lines keep their leading blanks and, in
            // the encoded form, lose one escape "%".
            while (++i < lines.size() && lines[i].trim() != scriptEnd)
                scriptLines.add (encoded ? unescapeScriptLine (lines[i]) : lines[i]);

            preset->script = scriptLines.joinIntoString ("\n");
            continue;
        }

        if (! line.containsChar ('='))
            continue;

        const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();
        bool known = true;

        if (key == "name")
            preset->name = text (value);
        else if (key == "nameBase")
            preset->nameBase = text (value);
        else if (key == "tags")
            preset->tags = readList (value, encoded);
        else if (key == "soundName")
            preset->soundName = text (value);
        else if (key == "afterFX")
            preset->afterFX = readList (value, encoded);
        else if (key == "gainModificator")
            preset->gainModificator = readGain (value);
        else if (key == "isAllowedToCalculateNumberOfBeatsRequiredByPatch")
            preset->isAllowedToCalculateNumberOfBeatsRequiredByPatch = value == "1";
        else if (key == "allowToAddNewTags")
            preset->allowToAddNewTags = value == "1";
        else if (key == "variablesFromScript")
        {
            preset->variablesFromScript.clear();
            // Encoded pieces are cut at every raw comma, then split at the first raw "=" and both
            // sides decoded: "a%3Db=c=d" gives name "a=b" and value "c=d".
            const auto pieces = encoded ? juce::StringArray::fromTokens (value, ",", "")
                                        : StringTools::getStringArrayFromString (value, ",", false);

            for (const auto& piece : pieces)
                if (piece.containsChar ('='))
                    preset->variablesFromScript.set (text (piece.upToFirstOccurrenceOf ("=", false, false).trim()),
                                                     text (piece.fromFirstOccurrenceOf ("=", false, false).trim()));
        }
        else
            known = false;

        // Unknown keys neither set anything nor make the block count.
        anyField = anyField || known;
    }

    if (! anyField)
        return nullptr;

    // Runs once every line is read, so it sees the last script the block sets.
    preset->readPagesFromScript();
    return preset;
}

bool sameVariables (const PatchModel& a, const PatchModel& b)
{
    // Equal sizes plus every key of a found in b with the same value means the same variables in
    // any order.
    if (a.variablesFromScript.size() != b.variablesFromScript.size())
        return false;

    const juce::ScopedLock lock (a.variablesFromScript.getLock());

    for (PatchModel::VariableMap::Iterator it (a.variablesFromScript); it.next();)
        if (! b.variablesFromScript.contains (it.getKey()) || b.variablesFromScript[it.getKey()] != it.getValue())
            return false;

    return true;
}

juce::String presetDifference (const PatchModel& a, const PatchModel& b)
{
    // The first differing field in this order is reported; the gain is compared as gainText writes
    // it, so -0 and 0 match.
    const std::pair<const char*, bool> fields[] = {
        { "name", a.name == b.name },
        { "nameBase", a.nameBase == b.nameBase },
        { "tags", a.tags == b.tags },
        { "soundName", a.soundName == b.soundName },
        { "afterFX", a.afterFX == b.afterFX },
        { "gainModificator", gainText (a.gainModificator) == gainText (b.gainModificator) },
        { "isAllowedToCalculateNumberOfBeatsRequiredByPatch",
          a.isAllowedToCalculateNumberOfBeatsRequiredByPatch == b.isAllowedToCalculateNumberOfBeatsRequiredByPatch },
        { "allowToAddNewTags", a.allowToAddNewTags == b.allowToAddNewTags },
        { "variablesFromScript", sameVariables (a, b) },
        { "script", nonBlankLines (a.script) == nonBlankLines (b.script) },
    };

    for (const auto& [field, same] : fields)
        if (! same)
            return field;

    return {};
}
}

//==============================================================================
juce::String CollectionDataText::encodeValue (const juce::String& value)
{
    // The bytes of the blanks at either end, which a reader's trimming would take away.
    const auto* utf8 = value.toRawUTF8();
    const auto size = value.getNumBytesAsUTF8();
    const auto body = value.trim();
    // An all-blank value counts wholly as leading: "  " gives leading 2, trailing 0, and is
    // written "%20%20".
    const auto leading = value.getNumBytesAsUTF8() - value.trimStart().getNumBytesAsUTF8();
    const auto trailing = body.isEmpty() ? 0 : size - leading - body.getNumBytesAsUTF8();
    bool plain = leading == 0 && trailing == 0;

    for (size_t i = 0; plain && i < size; ++i)
        plain = ! isSpecialByte (utf8[i]);

    // A value with no special byte and no blank at either end comes back unchanged, such as "abc".
    if (plain)
        return value;

    juce::MemoryOutputStream out;

    for (size_t i = 0; i < size; ++i)
    {
        // Example: " a," has one leading blank and no trailing one, and writes "%20a%2C".
        if (i < leading || i >= size - trailing || isSpecialByte (utf8[i]))
            writeEscapedByte (out, (juce::uint8) utf8[i]);
        else
            out.writeByte (utf8[i]);
    }

    return out.toUTF8();
}

juce::String CollectionDataText::decodeValue (const juce::String& value)
{
    if (! value.containsChar ('%'))
        return value;

    const auto* utf8 = value.toRawUTF8();
    const auto size = value.getNumBytesAsUTF8();
    juce::MemoryOutputStream bytes;

    for (size_t i = 0; i < size; ++i)
    {
        // A "%" escapes only with two hex digits after it; "%4" at the end or "%zz" stays literal.
        const int high = utf8[i] == '%' && i + 2 < size ? hexValue (utf8[i + 1]) : -1;
        const int low = high >= 0 ? hexValue (utf8[i + 2]) : -1;

        if (low >= 0)
        {
            // Zero bytes are dropped, which is how emptyItem decodes to nothing.
            if (const auto byte = (char) (high * 16 + low); byte != 0)
                bytes.writeByte (byte);
            i += 2;
        }
        else
        {
            bytes.writeByte (utf8[i]);
        }
    }

    // Bytes that are no text in its one UTF-8 form (overlong forms, code points beyond
    // Unicode) are no encoding of this form: the value stands as written.
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto numBytes = bytes.getDataSize();

    // Nothing left, as from "%00": the empty string.
    if (numBytes == 0)
        return {};

    if (! juce::CharPointer_UTF8::isValidString (data, (int) numBytes))
        return value;

    // Going to UTF-32 and back writes the characters in their one UTF-8 form; any byte that
    // differs sends back the value as written.
    const juce::String decoded (juce::String::fromUTF8 (data, (int) numBytes).toUTF32());

    if (decoded.getNumBytesAsUTF8() != numBytes || std::memcmp (decoded.toRawUTF8(), data, numBytes) != 0)
        return value;

    return decoded;
}

juce::String CollectionDataText::write (const PatternCollections& collections, const juce::OwnedArray<PatchModel>& presets)
{
    juce::MemoryOutputStream out;
    // The encoding marker is always written, so read decodes every text write makes.
    out << startMarker << "\n" << encodingMarker << "\n";

    for (int i = 0; i < collections.size(); ++i)
        out << "key=" << encodeValue (collections.getName (i)) << "\n"
            << "values=" << encodeList (collections.getValues (i)) << "\n\n";

    out << endOfCollections << "\n" << startOfStates << "\n";

    for (int i = 0; i < presets.size(); ++i)
    {
        if (i > 0)
            out << blockSeparator << "\n";

        writeBlock (out, *presets.getUnchecked (i));
    }

    // The state start line falls into the first block and these closing lines into the last;
    // holding no "=", they set nothing, and with no presets they form a block that makes none.
    out << "\n\n" << endOfStates << "\n";
    return out.toUTF8();
}

bool CollectionDataText::read (const juce::String& text, PatternCollections& collections,
                               juce::OwnedArray<PatchModel>& presets, GeneratorModel* generatorModel)
{
    // The marker must stand at the very start; a leading blank fails the check.
    if (! text.startsWith (startMarker))
        return false;

    const auto lines = juce::StringArray::fromLines (text);
    int end = 0;

    // Without an end line the whole text is header: blocks would start past the last line, so no
    // preset is read.
    while (end < lines.size() && ! lines[end].trim().startsWith (endOfCollections))
        ++end;

    bool encoded = false;

    for (int i = 0; i < end; ++i)
        encoded = encoded || lines[i].trim() == encodingMarker;

    const auto value = [encoded] (const juce::String& v) { return encoded ? decodeValue (v) : v; };
    juce::String name;
    bool hasName = false;

    for (int i = 0; i < end; ++i)
    {
        const auto line = lines[i].trim();

        // Unlike the block-list reader, an empty name is kept, so "key=" then "values=x" passes ""
        // to collections.set. A values= line with no key= before it is skipped.
        if (line.startsWith ("key="))
        {
            name = value (line.substring (4).trim());
            hasName = true;
        }
        else if (line.startsWith ("values=") && hasName)
        {
            collections.set (name, readList (line.substring (7).trim(), encoded));
            hasName = false;
        }
    }

    for (const auto& blockLines : splitIntoBlocks (lines, end + 1))
        if (auto preset = readBlock (blockLines, encoded, generatorModel))
            presets.add (preset.release());

    return true;
}

juce::Array<juce::StringArray> CollectionDataText::splitIntoBlocks (const juce::StringArray& lines, int firstLine)
{
    juce::Array<juce::StringArray> blocks;
    juce::StringArray block;

    // Separators are left out, so two in a row or one at either end add no empty block: a,
    // -:-:-:-, -:-:-:-, b gives [a] and [b].
    for (int i = firstLine; i < lines.size(); ++i)
    {
        if (lines[i].trim() == blockSeparator)
        {
            if (! block.isEmpty())
                blocks.add (block);

            block.clear();
        }
        else
        {
            block.add (lines[i]);
        }
    }

    if (! block.isEmpty())
        blocks.add (block);

    return blocks;
}

juce::String CollectionDataText::checkRoundTrip (const juce::String& text, const PatternCollections& collections,
                                                 const juce::OwnedArray<PatchModel>& presets)
{
    PatternCollections readCollections;
    juce::OwnedArray<PatchModel> readPresets;

    if (! read (text, readCollections, readPresets, nullptr))
        return "the text does not begin with " + juce::String (startMarker);

    return difference (collections, presets, readCollections, readPresets);
}

juce::String CollectionDataText::difference (const PatternCollections& collectionsA, const juce::OwnedArray<PatchModel>& presetsA,
                                             const PatternCollections& collectionsB, const juce::OwnedArray<PatchModel>& presetsB)
{
    if (collectionsA.size() != collectionsB.size())
        return "the number of collections";

    // Collections compare by position, so the same collections in another order differ.
    for (int i = 0; i < collectionsA.size(); ++i)
        if (collectionsA.getName (i) != collectionsB.getName (i) || collectionsA.getValues (i) != collectionsB.getValues (i))
            return "collection \"" + collectionsA.getName (i) + "\"";

    if (presetsA.size() != presetsB.size())
        return "the number of presets";

    // Presets compare by position; only the first differing preset and field is reported.
    for (int i = 0; i < presetsA.size(); ++i)
        if (const auto field = presetDifference (*presetsA.getUnchecked (i), *presetsB.getUnchecked (i)); field.isNotEmpty())
            return "preset \"" + presetsA.getUnchecked (i)->name + "\": " + field;

    return {};
}
