#include <gtest/gtest.h>

#include "library/TagBrowserDataModel.h"
#include "support/TestEnvironment.h"
#include "ui/presets/PresetFilter.h"

namespace
{
// A database filled by hand: three tagged presets, one without tags.
struct Database
{
    Database()
    {
        add ("Pop/arp one.pge", { "Trigger:Single notes", "Rhythm:Contains triplets", "Package:Pop" });
        add ("Pop/Bass Line.pge", { "Trigger:Chords", "Package:Pop" });
        add ("keys.pge", { "Trigger:Single notes", "Rhythm:Contains triplets" });
        add ("Zed/untagged.pge", {});
        model.categories = { "Package", "Rhythm", "Trigger" };
        model.valuesByCategory.set ("Package", { "Pop" });
        model.valuesByCategory.set ("Rhythm", { "Contains triplets" });
        model.valuesByCategory.set ("Trigger", { "Chords", "Single notes" });
    }

    void add (const juce::String& key, const juce::StringArray& tags)
    {
        FileInfo info;
        for (const auto& t : tags)
            info.tags.add (TagInfo::fromString (t));
        model.files.set (key, info);
    }

    // The listed presets as relative paths.
    juce::StringArray listed()
    {
        juce::StringArray names;
        for (const auto& path : PresetFilter::filter (model))
            names.add (model.getStringWithoutBaseDirectory (path));
        return names;
    }

    juce::File folder = testenv::homeFolder().getChildFile ("filter presets");
    TagBrowserDataModel model { folder, "*.pge", "newPresetSelected", nullptr };
};
}

TEST (PresetFilter, SearchTextAndActiveTagsMustAllMatch)
{
    struct Case
    {
        const char* search;
        juce::StringArray activeTags;
        juce::StringArray listed;
    };

    const Case cases[] {
        // Everything, by relative path in code-point order ("B" before "a", "Z" before "k").
        { "", {}, { "Pop/Bass Line.pge", "Pop/arp one.pge", "Zed/untagged.pge", "keys.pge" } },
        // The search ignores letter case and sees folder names and the extension.
        { "BASS", {}, { "Pop/Bass Line.pge" } },
        { "pop/", {}, { "Pop/Bass Line.pge", "Pop/arp one.pge" } },
        { ".PGE", {}, { "Pop/Bass Line.pge", "Pop/arp one.pge", "Zed/untagged.pge", "keys.pge" } },
        { "nothing like it", {}, {} },
        // One tag; two tags of one category must both be carried; tags of two categories too.
        { "", { "Trigger:Single notes" }, { "Pop/arp one.pge", "keys.pge" } },
        { "", { "Trigger:Single notes", "Trigger:Chords" }, {} },
        { "", { "Trigger:Single notes", "Package:Pop" }, { "Pop/arp one.pge" } },
        { "", { "Rhythm:Contains triplets", "Trigger:Single notes" }, { "Pop/arp one.pge", "keys.pge" } },
        // A tag of a category the database does not know imposes nothing.
        { "", { "Mood:Calm" }, { "Pop/Bass Line.pge", "Pop/arp one.pge", "Zed/untagged.pge", "keys.pge" } },
        // Text and tags together.
        { "KEY", { "Trigger:Single notes" }, { "keys.pge" } },
        { "bass", { "Trigger:Single notes" }, {} },
    };

    for (const auto& c : cases)
    {
        Database db;
        db.model.searchString = c.search;
        for (const auto& t : c.activeTags)
            db.model.activeSearchTags.add (TagInfo::fromString (t));

        EXPECT_EQ (db.listed(), c.listed) << c.search << " / " << c.activeTags.joinIntoString (",");
    }
}

TEST (PresetFilter, AnUntaggedPresetPassesNoTagFilter)
{
    Database db;
    db.model.activeSearchTags.add ({ "Package", "Zed" });
    db.model.valuesByCategory.set ("Package", { "Pop", "Zed" });
    EXPECT_TRUE (db.listed().isEmpty());
}

TEST (PresetFilter, FullPathsStayInsideThePresetsFolder)
{
    Database db;
    const auto base = db.folder.getFullPathName();
    EXPECT_EQ (PresetFilter::fullPathOf (db.model, "Pop/arp one.pge"), base + "/Pop/arp one.pge");
    // A package folder named "~x" is not the home folder.
    EXPECT_EQ (PresetFilter::fullPathOf (db.model, "~x/a.pge"), base + "/~x/a.pge");
    EXPECT_EQ (PresetFilter::filter (db.model)[0], base + "/Pop/Bass Line.pge");
}
