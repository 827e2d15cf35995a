#include <gtest/gtest.h>

#include <thread>

#include "core/PluginModel.h"
#include "library/TagBrowserDataModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/HostileXml.h"
#include "support/TestEnvironment.h"
#include "support/ThreadCpuTime.h"
#include "tools/MessageDispatch.h"

namespace
{
juce::File presetData (const juce::String& relativePath)
{
    return testenv::dataFolder().getChildFile ("presets").getChildFile (relativePath);
}

const juce::StringArray withoutAnything {
    "Rhythm:Without triplets", "Rhythm:Without stop symbols", "Rhythm:Without volume changes",
    "Rhythm:Without strum", "Melody:Without octave jumps", "Melody:Without melodic notes"
};

juce::StringArray join (std::initializer_list<juce::StringArray> parts)
{
    juce::StringArray all;
    for (const auto& p : parts)
        all.addArray (p);
    return all;
}
}

// A build without sub-project reads the "3.0" page files of tests/data/presets.
class LoadSaveTags : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        model = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "0" });
    }

    void TearDown() override
    {
        model.reset();
        FreshDocumentsFolder::TearDown();
    }

    juce::StringArray tagsOf (const juce::String& relativePath)
    {
        const auto file = presetData (relativePath);
        EXPECT_TRUE (file.existsAsFile()) << relativePath;
        return model->loadSave->generateTags (file, {});
    }

    std::unique_ptr<PluginModel> model;
};

TEST_F (LoadSaveTags, PresetTagsFollowThePageFilesOfTheLibrary)
{
    struct Case
    {
        const char* file;
        juce::StringArray expected;
    };

    const Case cases[] = {
        // Own tags first; one group, continuous trigger, plain chord steps; in a package.
        { "Piano Pack/soft chords.pge",
          join ({ { "piano", "soft", "Trigger:Chords (Sequence)", "Patterns:One pattern group", "Patterns:Only chords" },
                  withoutAnything,
                  { "Melody:Needs no scale", "Package:Piano Pack" } }) },

        // Two groups (the child pattern is no group), a melodic and a chord pattern, and
        // every kind of special step; two folders below the package.
        { "Piano Pack/sub/melodic.pge",
          { "Trigger:Single notes", "Patterns:Many pattern groups ", "Patterns:Mixed chords + melodic",
            "Rhythm:Contains triplets", "Rhythm:Contains stop symbols", "Rhythm:Contains volume changes",
            "Rhythm:Contains strum", "Melody:Contains octave jumps", "Melody:Contains melodic notes",
            "Melody:Needs no scale", "Package:Piano Pack" } },

        // Trigger type 3 has no tag; the special steps of an inactive pattern do not count,
        // but its need of a scale does. Directly in "presets": no package.
        { "trigger three.pge",
          join ({ { "Patterns:One pattern group", "Patterns:Only chords" }, withoutAnything, { "Melody:Needs a scale" } }) },

        // No active pattern: only the page's own tags, split at commas outside quotes,
        // untrimmed, empty pieces kept.
        { "own tags only.pge", { "piano", " \"soft,warm\"", "", "x" } },

        // Not a page: nothing.
        { "broken.pge", {} },
        { "pattern file.pge", {} },
        { "newer.pge", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tagsOf (c.file), c.expected) << c.file;
}

TEST_F (LoadSaveTags, HostilePresetFilesGetNoTagsQuickly)
{
    const auto file = home.getChildFile ("hostile.pge");

    for (const auto& d : hostilexml::documents ("page"))
    {
        ASSERT_TRUE (file.replaceWithText (d.text));
        juce::StringArray tags { "unset" };
        hostilexml::endsWithoutHanging (d.name, [&] { tags = model->loadSave->generateTags (file, {}); });
        EXPECT_EQ (tags, juce::StringArray()) << d.name;
    }
}

TEST_F (LoadSaveTags, TaggingLeavesTheInstanceAlone)
{
    model->clock = [] { return 1.0e6; };
    model->constructionTimeMs = 1.0e6 - 20000.0;   // the host would hear of changes
    const int counter = model->internalChangeNumber;
    auto* page = model->getCurrentPage();
    const auto before = model->loadSave->getXmlForPageModel (page, 0, true)->toString();
    const auto patterns = model->patternRegistry.size();

    for (auto* name : { "Piano Pack/soft chords.pge", "Piano Pack/sub/melodic.pge", "trigger three.pge" })
        EXPECT_FALSE (tagsOf (name).isEmpty()) << name;

    EXPECT_EQ (model->internalChangeNumber, counter);
    EXPECT_EQ (model->loadSave->getXmlForPageModel (page, 0, true)->toString(), before);
    // Each call read into a page of its own, which took its patterns with it.
    EXPECT_EQ (model->patternRegistry.size(), patterns);
}

// A scan's scratch page is made before it starts and serves all its files: tagging on a
// worker thread adds nothing to the model's pattern registry.
TEST_F (LoadSaveTags, AScanReadsEveryFileIntoItsOwnScratchPage)
{
    auto scratch = model->loadSave->makeScratch();
    ASSERT_NE (scratch, nullptr);
    const auto patterns = model->patternRegistry.size();
    const auto expected = tagsOf ("Piano Pack/sub/melodic.pge");

    juce::StringArray onWorker;
    std::thread worker ([&]
    {
        for (auto* name : { "Piano Pack/soft chords.pge", "Piano Pack/sub/melodic.pge" })
            onWorker = model->loadSave->generateTags (presetData (name), {}, scratch.get());
    });
    worker.join();

    EXPECT_EQ (onWorker, expected);
    EXPECT_EQ (model->patternRegistry.size(), patterns);
    scratch.reset();
    EXPECT_EQ (model->patternRegistry.size(), patterns - PageModel::numPatterns);
}

TEST_F (LoadSaveTags, PackageIsTheFolderBelowPresets)
{
    const auto presets = LoadSave::presetsDirectory();
    const auto pack = presets.getChildFile ("Piano Pack");
    ASSERT_TRUE (pack.getChildFile ("sub").createDirectory().wasOk());

    const auto elsewhere = home.getChildFile ("Presets").getChildFile ("Pack");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());

    struct Case
    {
        juce::File item;
        const char* expected;
    };

    const Case cases[] = {
        { pack.getChildFile ("a.pge"), "Package:Piano Pack" },                      // file in a package
        { pack.getChildFile ("sub").getChildFile ("b.pge"), "Package:Piano Pack" }, // one folder deeper
        { pack.getChildFile ("sub").getChildFile ("c").getChildFile ("d.pge"), "" }, // too deep
        { presets.getChildFile ("a.pge"), "" },                                      // directly in presets
        { pack, "Package:Piano Pack" },                                              // the package folder
        { pack.getChildFile ("sub"), "Package:Piano Pack" },                         // a folder inside it
        { presets, "" },
        { elsewhere.getChildFile ("a.pge"), "" },                                    // "Presets" is another name
    };

    for (const auto& c : cases)
        EXPECT_EQ (model->loadSave->getPackageTagStringForFileOrDirectory (c.item), juce::String (c.expected))
            << c.item.getFullPathName();
}

// A build with a sub-project reads "2.6.0" pages and refuses those of another product.
TEST (LoadSaveTagsWithSubProject, SubProjectElementDecidesOnlyWhetherThePresetIsReadable)
{
    PluginModel model (BuildConfig { "Tonalyx", "1" });

    EXPECT_EQ (model.loadSave->generateTags (presetData ("Piano Pack/with sub-project.pge"), {}),
               join ({ { "rows", "Trigger:Chords (Restart)", "Patterns:One pattern group", "Patterns:Only chords" },
                       withoutAnything,
                       { "Melody:Needs no scale", "Package:Piano Pack" } }));

    EXPECT_TRUE (model.loadSave->generateTags (presetData ("Piano Pack/other product.pge"), {}).isEmpty());
    EXPECT_TRUE (model.loadSave->generateTags (presetData ("Piano Pack/soft chords.pge"), {}).isEmpty()); // "3.0" is newer
}

// A scan may tag on a worker thread: a pattern the reader refuses is left out without
// words in errorText, which the message thread uses for its own refusals.
TEST_F (LoadSaveTags, APatternOfANewerVersionIsLeftOutWithoutWords)
{
    auto xml = model->loadSave->getXmlForPageModel (model->getCurrentPage(), 0, true);
    auto* first = xml->getChildByName ("pattern");
    ASSERT_NE (first, nullptr);
    ASSERT_GT (first->getNumAttributes(), 2);   // the model's first pattern is filled

    const auto file = home.getChildFile ("newer pattern.pge");
    xml->removeChildElement (first, false);
    ASSERT_TRUE (xml->writeTo (file));
    const auto withoutIt = model->loadSave->generateTags (file, {});

    first->setAttribute ("versionCode", "9.0");
    xml->prependChildElement (first);
    ASSERT_TRUE (xml->writeTo (file));
    model->loadSave->errorText = "earlier words";

    EXPECT_EQ (model->loadSave->generateTags (file, {}), withoutIt);
    EXPECT_EQ (model->loadSave->errorText, "earlier words");
}

// A first scan of twice the presets costs about twice as much, the delivery of what it
// queued for the message thread included: reading a preset into the scan's scratch page
// queues nothing, which would be delivered one message at a time, each moving the rest of
// the queue. The scan still stores the tags that tagging each file alone gives.
TEST_F (LoadSaveTags, AFirstScanOfTwiceThePresetsCostsAboutTwiceAsMuch)
{
    // Linear: 2x; the messages a scan used to queue per preset made it about 4x.
    constexpr double maxGrowthForTwiceThePresets = 3.0;
    const int counts[] = { 1000, 2000 };

    auto& page = *model->getCurrentPage();
    const auto patterns = page.getPatternModels();

    for (int i = 0; i < 4; ++i)
    {
        patterns[i]->setActive (1, true);
        patterns[i]->setFromPatternString (i % 2 == 0 ? "0|-|1|-|2|-|3|-" : "0|-|-|1|2|-|-|-|4");
    }

    auto deliverQueuedMessages = []
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        MessageDispatch::runUntil ([&] { return *delivered; });
    };

    juce::File folders[2];
    std::unique_ptr<TagBrowserDataModel> databases[2];

    for (int n = 0; n < 2; ++n)
    {
        folders[n] = home.getChildFile ("presets " + juce::String (counts[n]));

        for (int i = 0; i < counts[n]; ++i)
        {
            page.tags = "Style:style " + juce::String (i % 7);
            const auto file = folders[n].getChildFile ((i % 2 == 0 ? "Pack/" : "") + juce::String (i) + ".pge");
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (model->loadSave->getXmlForPageModel (&page, 0, true)->writeTo (file));
        }
    }

    deliverQueuedMessages();

    const auto scan = [&] (int n)
    {
        return [&, n]
        {
            folders[n].getChildFile (TagBrowserDataModel::databaseFileName).deleteFile();
            databases[n] = std::make_unique<TagBrowserDataModel> (folders[n], "*.pge", "newPresetSelected", model->loadSave.get());
            databases[n]->scanBaseDirectoryNonThreaded (nullptr);
            deliverQueuedMessages();
        };
    };

    const auto [smaller, larger] = testenv::leastThreadCpuSecondsByTurns (3, scan (0), scan (1));
    const double cost[2] { smaller, larger };

    for (int n = 0; n < 2; ++n)
    {
        SCOPED_TRACE (counts[n]);
        ASSERT_EQ (databases[n]->files.size(), counts[n]);

        for (const auto* key : { "Pack/0.pge", "1.pge" })
        {
            juce::StringArray stored, alone;
            for (const auto& tag : databases[n]->files[key].tags)
                stored.add (tag.category + "|" + tag.value);
            for (const auto& text : model->loadSave->generateTags (folders[n].getChildFile (key), {}))
                alone.add (TagInfo::fromString (text).category + "|" + TagInfo::fromString (text).value);
            EXPECT_GE (alone.size(), 10);
            EXPECT_EQ (stored, alone) << key;
        }
    }

    EXPECT_LT (testenv::costGrowth (cost[0], cost[1]), maxGrowthForTwiceThePresets) << cost[0] << " and " << cost[1];
}
