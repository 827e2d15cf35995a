#include "generator/GeneratorModel.h"

#include "generator/PatternTagAnalyser.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"

namespace
{
// Chip colours, handed out in this order as tags first appear.
constexpr juce::uint32 tagPalette[] = { 0xffe9325f, 0xfff58231, 0xffffe119, 0xffbfef45, 0xff3cb44b,
                                        0xff42d4f4, 0xff4363d8, 0xff911eb4, 0xfff032e6, 0xffa9a9a9 };
constexpr int tagPaletteSize = (int) (sizeof (tagPalette) / sizeof (tagPalette[0]));

// Dark text on bright chips, white on the others.
juce::Colour textColourFor (juce::Colour chip)
{
    const auto brightest = juce::jmax (chip.getRed(), chip.getGreen(), chip.getBlue());
    return brightest / 255.0f > 0.8f ? juce::Colour (0xff141414) : juce::Colours::white;
}

// The ";"-separated entries of a product variable, line feeds removed, that hold the
// separator; fn gets the trimmed text before its first occurrence and the trimmed rest.
template <typename Fn>
void forEachEntry (const juce::String& text, const char* separator, Fn&& fn)
{
    for (auto entry : juce::StringArray::fromTokens (text, ";", ""))
    {
        entry = entry.removeCharacters ("\n");

        if (entry.contains (separator))
            fn (entry.upToFirstOccurrenceOf (separator, false, false).trim(),
                entry.fromFirstOccurrenceOf (separator, false, false).trim());
    }
}

void addTagOnce (PatchModel& patch, const juce::String& tag)
{
    if (patch.allowToAddNewTags && ! patch.tags.contains (tag))
        patch.tags.add (tag);
}
}

juce::String GeneratorModel::getTagClusterKeyForTag (const juce::String& tag) const
{
    const auto keys = tagClusters.getAllKeys();

    for (const auto& key : keys)
        if (tagClusters[key].contains (tag + ","))
            return key;

    return {};
}

void GeneratorModel::prepareTags()
{
    const bool writeTagsFile = owner != nullptr && owner->getIntVariable ("generateTagsAndWriteThemToFile", 0) == 1;

    if (const auto rulesText = getVariable ("automaticTagsFromNames"); rulesText.isNotEmpty())
    {
        // A hash map on purpose: a preset gets its automatic tags in the map's order,
        // which decides their colours.
        juce::HashMap<juce::String, juce::StringArray> rules;

        forEachEntry (rulesText, "=", [&rules] (const juce::String& tag, const juce::String& parts)
        {
            // A trailing "," leaves an empty part, which every name contains.
            auto nameParts = juce::StringArray::fromTokens (parts, ",", "");
            nameParts.trim();
            rules.set (tag, nameParts);
        });

        for (auto* patch : patchModels)
        {
            for (juce::HashMap<juce::String, juce::StringArray>::Iterator rule (rules); rule.next();)
                for (const auto& part : rule.getValue())
                    if (patch->name.containsIgnoreCase (part))
                        addTagOnce (*patch, rule.getKey().trim());

            patch->removeTags (patch->getVariableFromScript ("Remove tags"));
        }
    }

    forEachEntry (getVariable ("tagClusters"), ":", [this] (const juce::String& key, const juce::String& list)
    {
        tagClusters.set (key, list + ", ");
    });

    const auto configuredKeys = tagClusters.getAllKeys();
    const auto generalName = owner != nullptr ? owner->getStringVariable ("generalTagName", "General")
                                              : juce::String ("General");
    int colourIndex = 0;

    for (auto* patch : patchModels)
    {
        patch->getIsFavorite (false);

        auto tags = patch->tags;

        // "favorite" gets its colour and cluster even while no preset is a favourite.
        if (patch == patchModels.getFirst())
            tags.add ("favorite");

        for (const auto& tag : tags)
        {
            if (tagColours.contains (tag))
                continue;

            const juce::Colour colour (tagPalette[colourIndex]);
            tagColours.set (tag, colour);
            tagTextColours.set (tag, textColourFor (colour));
            allTags.add (tag);
            colourIndex = (colourIndex + 1) % tagPaletteSize;

            auto clusterKey = generalName;

            for (const auto& key : configuredKeys)
            {
                if (tagClusters[key].contains (tag + ","))
                {
                    clusterKey = key;
                    break;
                }
            }

            if (clusterKey == generalName)
                tagClusters.set (generalName, tagClusters[generalName] + tag + ", ");
        }
    }

    allTags.sort (true);
    availableTags = allTags;

    if (! writeTagsFile)
        return;

    juce::String text;
    text << "// ------ start of Tags for name -------\r\n";

    for (auto* patch : patchModels)
    {
        auto sorted = patch->tags;
        sorted.sort (true);
        text << "Tags for name: " << patch->name << " = " << sorted.joinIntoString (", ") << "\r\n";
    }

    text << "// ------ end of Tags for name -------\r\n\r\n";

    // No byte-order mark; a failed write is not reported.
    const auto file = LoadSave::dataDirectory().getChildFile ("tagsForName.txt");
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::Colour GeneratorModel::getTagColour (const juce::String& tag) const
{
    return tagColours.contains (tag) ? tagColours[tag] : juce::Colours::aquamarine;
}

juce::Colour GeneratorModel::getTagTextColour (const juce::String& tag) const
{
    return tagTextColours.contains (tag) ? tagTextColours[tag] : juce::Colours::white;
}

void GeneratorModel::addAutomaticPatternTags (PatchModel& patch)
{
    if (owner == nullptr || renderModel == nullptr || patch.pages.isEmpty())
        return;

    auto& model = *owner;

    for (int k = 0; k < patch.pages.size() && k < model.getNumPages(); ++k)
    {
        model.setCurrentPageNumber (k, false);
        auto* page = model.getCurrentPage();
        auto* record = patch.pages[k];

        // Loaded the way a render loads it: the data string with its own octave shift,
        // then the record's pitch on top.
        if (record->getDataString().isEmpty())
            record->generateTvlStringEtcFromOriginalScript (*renderModel, nullptr);

        LoadSave::loadFirstPageDataString (page, record->getDataString());

        if (record->pitch != 0)
            page->setOctaveShift (page->octaveShift + record->pitch);

        page->muted = true;

        for (const auto& word : PatternTagAnalyser::tagsForPage (*page))
            addTagOnce (patch, word.trim());

        page->muted = false;
    }

    model.setCurrentPageNumber (0, false);
}
