/*
 * Reads the block-list collection text into a generator. read finds the header end line. If the
 * header carries the encoding marker, the whole text goes to CollectionDataText::read. Otherwise
 * key= and values= header lines fill the generator's collections, and readBlock builds one preset
 * from each block through setField and cutPages. Each preset goes to addPatchFromCollection with
 * true as its second argument when isListed rejects it.
 */
#include "generator/CollectionDataBlocks.h"

#include <cmath>
#include <limits>

#include "generator/CollectionDataText.h"
#include "generator/GeneratorModel.h"
#include "tools/LeadingNumbers.h"

namespace
{
constexpr const char* endOfHeader = "EndOfCollectionData";
constexpr const char* scriptStart = "script=<<<";
constexpr const char* scriptEnd = ">>>";

// Cut at every ","; the pieces keep their blanks.
juce::StringArray cutAtCommas (const juce::String& value)
{
    return juce::StringArray::fromTokens (value, ",", "");
}

// A value read as infinite or NaN gives 0; a finite one is clamped to the float range, so 1e40
// becomes about 3.4e38 and the cast stays finite.
float readGain (const juce::String& value)
{
    const auto gain = LeadingNumbers::readDouble (value);
    const auto limit = (double) std::numeric_limits<float>::max();
    return std::isfinite (gain) ? (float) juce::jlimit (-limit, limit, gain) : 0.0f;
}

// Only a preset named exactly aaaa_test after trimming is unlisted, and only outside developer
// mode.
bool isListed (const PatchModel& patch, bool devMode)
{
    return devMode || patch.name.trim() != "aaaa_test";
}

// Sets the field that key names; false when no field has that key.
bool setField (PatchModel& patch, const juce::String& key, const juce::String& value)
{
    // Keys match exactly and case-sensitively; the two flags are true only for the value "1", so
    // "true" gives false.
    if (key == "name")
        patch.name = value;
    else if (key == "nameBase")
        patch.nameBase = value;
    else if (key == "tags")
        patch.tags = cutAtCommas (value);
    else if (key == "soundName")
        patch.soundName = value;
    else if (key == "afterFX")
        patch.afterFX = cutAtCommas (value);
    else if (key == "gainModificator")
        patch.gainModificator = readGain (value);
    else if (key == "isAllowedToCalculateNumberOfBeatsRequiredByPatch")
        patch.isAllowedToCalculateNumberOfBeatsRequiredByPatch = value == "1";
    else if (key == "allowToAddNewTags")
        patch.allowToAddNewTags = value == "1";
    else if (key == "variablesFromScript")
    {
        // Cleared first, so a later variablesFromScript line replaces the earlier one rather than
        // adding to it.
        patch.variablesFromScript.clear();

        for (auto piece : cutAtCommas (value))
        {
            piece = piece.trim();

            // Pieces without "=" are dropped; only the first "=" splits, so "a = b=c" gives name
            // "a" and value "b=c".
            if (piece.containsChar ('='))
                patch.variablesFromScript.set (piece.upToFirstOccurrenceOf ("=", false, false).trim(),
                                               piece.fromFirstOccurrenceOf ("=", false, false).trim());
        }
    }
    else
        return false;

    return true;
}

// The page records: each page runs from its "Page " line (untrimmed) to the next one, both
// included; the last one to the block's last line. At most the plug-in's twelve pages.
void cutPages (PatchModel& patch, const juce::StringArray& block)
{
    // Lines before the first "Page " line start no page. Trace for name=x, Page 1, a, Page 2, b:
    // nothing is added at "Page 1", page 0 gets "Page 1\na\nPage 2\n" at "Page 2", and page 1 gets
    // "Page 2\nb\n" at the last line.
    juce::String pageText;
    bool seen = false;

    for (int k = 0; k < block.size(); ++k)
    {
        const auto& line = block.getReference (k);
        pageText << line << "\n";

        if (! line.startsWith ("Page ") && k != block.size() - 1)
            continue;

        if (seen && pageText.containsIgnoreCase ("page ") && patch.pages.size() < PatchModel::maxPages)
            patch.pages.add (new PatchPageModel (&patch, patch.pages.size(), pageText));

        pageText = line + "\n";
        seen = true;
    }
}

// One preset from the lines of a block; none when the block sets no field.
std::unique_ptr<PatchModel> readBlock (GeneratorModel& generator, const juce::StringArray& block)
{
    // init runs before the lines are read, so a field the block leaves out keeps init's value.
    auto patch = std::make_unique<PatchModel> (generator.renderModel, &generator);
    patch->init();
    bool anyField = false;

    for (int k = 0; k < block.size(); ++k)
    {
        const auto line = block[k].trim();

        if (line == scriptStart)
        {
            juce::StringArray script;

            // Script lines keep their blanks; a script with no closing line runs to the block's
            // end.
            while (++k < block.size() && block[k].trim() != scriptEnd)
                script.add (block[k]);

            patch->script = script.joinIntoString ("\n");
            anyField = true;
        }
        else if (line.startsWith ("script="))
        {
            patch->script = line.fromFirstOccurrenceOf ("script=", false, false);
            anyField = true;
        }
        else if (line.containsChar ('='))
        {
            // setField stands before "|| anyField" so it runs for every line; with the order
            // swapped, short-circuiting would skip every field after the first one set.
            anyField = setField (*patch, line.upToFirstOccurrenceOf ("=", false, false).trim(),
                                 line.fromFirstOccurrenceOf ("=", false, false).trim())
                       || anyField;
        }
    }

    // A block of unknown keys only makes no preset and cuts no pages.
    if (! anyField)
        return nullptr;

    cutPages (*patch, block);
    return patch;
}

bool isEncoded (const juce::StringArray& header)
{
    for (const auto& line : header)
        if (line.trim() == CollectionDataText::encodingMarker)
            return true;

    return false;
}

// The generator's own export: its reader knows the escapes.
void readEncoded (GeneratorModel& generator, const juce::String& text, bool devMode)
{
    PatternCollections read;
    juce::OwnedArray<PatchModel> presets;
    // read fills nothing unless the text begins with its start marker, and then no collection or
    // preset is added.
    CollectionDataText::read (text, read, presets, &generator);

    for (int i = 0; i < read.size(); ++i)
        generator.collections.set (read.getName (i), read.getValues (i));

    // removeAndReturn gives up each preset without deleting it and the unique_ptr takes it over,
    // so each preset keeps one owner on its way to the generator.
    while (! presets.isEmpty())
    {
        std::unique_ptr<PatchModel> patch (presets.removeAndReturn (0));
        const bool listed = isListed (*patch, devMode);
        generator.addPatchFromCollection (std::move (patch), ! listed);
    }
}
}

namespace CollectionDataBlocks
{
void read (GeneratorModel& generator, const juce::String& text)
{
    const bool devMode = generator.owner != nullptr && generator.owner->isDevMode();
    const auto lines = juce::StringArray::fromLines (text);
    int end = 0;

    while (end < lines.size() && ! lines[end].trim().startsWith (endOfHeader))
        ++end;

    // Without the end line the header lines are read as blocks too.
    const bool hasHeaderEnd = end < lines.size();
    const int firstBlockLine = hasHeaderEnd ? end + 1 : 0;

    if (hasHeaderEnd && isEncoded (juce::StringArray (lines.strings.begin(), end)))
    {
        readEncoded (generator, text, devMode);
        return;
    }

    // A values= line uses the latest key= line's key and then clears it, so a second values=
    // without a new key is dropped. Example: key=Bass, values=a, b gives Bass with "a" and " b".
    juce::String key;

    for (int i = 0; i < end; ++i)
    {
        const auto line = lines[i].trim();

        if (line.startsWith ("key="))
        {
            key = line.substring (4).trim();
        }
        else if (line.startsWith ("values="))
        {
            if (key.isNotEmpty())
                generator.collections.set (key, cutAtCommas (line.substring (7).trim()));

            key.clear();
        }
    }

    for (const auto& blockLines : CollectionDataText::splitIntoBlocks (lines, firstBlockLine))
        if (auto patch = readBlock (generator, blockLines))
        {
            const bool listed = isListed (*patch, devMode);
            generator.addPatchFromCollection (std::move (patch), ! listed);
        }
}
}
