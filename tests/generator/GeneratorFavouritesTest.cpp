/*
 * Tests how the generator keeps each preset's favourite mark in step with marker files in a
 * favourites folder that belongs to the product identity. A preset counts as marked when that
 * folder holds a file named after its package and its name, joined by one blank. The fixture
 * empties the generator's preset list, builds presets with addPreset and makes markers with mark,
 * the way a user would by hand. Some tests let the folder watcher report changes and pump messages
 * until a flag flips. Others remove the watched folders and call folderChanged, fileChanged or
 * recheckFavourites themselves. MessageRecorder collects what each preset sends, and fixed pumps
 * of checkDoneMs show that nothing more arrives.
 */
#include "generator/GeneratorFixture.h"

#include <functional>

namespace
{
using testenv::MessageRecorder;

using testenv::pumpUntil;

// Long enough for a pending check of the favourites to have run.
constexpr int checkDoneMs = GeneratorModel::favouritesRecheckDelayMs + 200;

class GeneratorFavourites : public GeneratorFixture
{
protected:
    void SetUp() override
    {
        // The base setup runs first, because the clear below acts on the generator that gen()
        // returns.
        GeneratorFixture::SetUp();
        // Only the presets a test adds.
        gen().patchModels.clear (true);
        // The same path the first test expects for the identity "Tonalyx":
        // <tavernel>/Tonalyx/data/fav.
        fav = tavernel().getChildFile ("Tonalyx").getChildFile ("data").getChildFile ("fav");
    }

    // With askedBefore true the preset is asked once, so its state is settled to 0 or 1 at once;
    // presets never asked keep -1, and later tests show these send nothing when a marker appears.
    PatchModel* addPreset (const juce::String& package, const juce::String& name, bool askedBefore = true)
    {
        auto* patch = addPatch (name);
        // The marker name is built from this Package value, a blank and the preset name, so an
        // empty package gives " Warm Pad 2".
        patch->variablesFromScript.set ("Package", package);

        if (askedBefore)
            patch->getIsFavorite (false);

        return patch;
    }

    // What the user does by hand in the favourites folder.
    juce::File mark (const juce::String& fileName)
    {
        const auto marker = fav.getChildFile (fileName);
        // A marker that already exists also counts as ok, so marking twice does not fail the test.
        EXPECT_TRUE (marker.create().wasOk());
        return marker;
    }

    // The favourites folder of the "Tonalyx" identity, set in SetUp and used by every helper and
    // test.
    juce::File fav;
};
}

TEST_F (GeneratorFavourites, TheFavouritesFolderIsMadeAndWatchedForTheProductIdentity)
{
    struct Case { const char* identity; };

    // Each identity builds its own PluginModel, so the folder name is shown to follow the identity
    // string and not a fixed name.
    for (const auto& c : { Case { "Tonalyx" }, Case { "Alverine" } })
    {
        PluginModel model (BuildConfig { c.identity, "2" });
        ASSERT_NE (model.generatorModel, nullptr);
        auto& generator = *model.generatorModel;
        const auto expected = tavernel().getChildFile (c.identity).getChildFile ("data").getChildFile ("fav");

        EXPECT_TRUE (expected.isDirectory()) << c.identity;
        EXPECT_EQ (generator.getFavouritesFolder(), expected) << c.identity;
        // Exactly one folder is watched, and it is the favourites folder itself.
        EXPECT_EQ (generator.favouritesWatcher.getWatchedFolders(), juce::Array<juce::File> { expected }) << c.identity;
    }
}

TEST_F (GeneratorFavourites, AMarkerMadeByHandMarksThePresetWithinASecondAndDeletingItUnmarks)
{
    auto* preset = addPreset ("General Collection", "Warm Pad 2");
    auto* other = addPreset ("General Collection", "Warm Pad 3");
    // The preset was asked in addPreset and has no marker yet, so its state is 0 and not the
    // unknown -1.
    ASSERT_EQ (preset->isFavorite, 0);
    MessageRecorder messages (*preset), otherMessages (*other);

    const auto marker = mark ("General Collection Warm Pad 2");
    // pumpUntil runs the message loop until the condition holds; the watcher needs no manual call
    // here.
    EXPECT_TRUE (pumpUntil ([&] { return preset->tags.contains ("favorite"); }));
    EXPECT_EQ (preset->isFavorite, 1);

    ASSERT_TRUE (marker.deleteFile());
    EXPECT_TRUE (pumpUntil ([&] { return ! preset->tags.contains ("favorite"); }));
    EXPECT_EQ (preset->isFavorite, 0);

    // Two messages in all, one for marking and one for unmarking; the other preset shares the
    // package but not the name, so it hears nothing.
    MessageRecorder::pump (checkDoneMs);   // a fixed time: no further message comes
    EXPECT_EQ (messages.messages, juce::StringArray ({ PatchModel::favoriteChangedMessage, PatchModel::favoriteChangedMessage }));
    EXPECT_TRUE (otherMessages.messages.isEmpty());
    EXPECT_EQ (other->isFavorite, 0);
}

TEST_F (GeneratorFavourites, ABurstOfChangesSendsOnlyForPresetsWhoseMarkChanged)
{
    auto* becomes = addPreset ("Bass", "Walk");
    auto* stays = addPreset ("Bass", "Root");
    // Neither of these two is asked in addPreset; the Octave preset is asked two lines below, and
    // the Fifth preset never is.
    auto* staysMarked = addPreset ("Bass", "Octave", false);
    auto* neverAsked = addPreset ("Bass", "Fifth", false);
    mark ("Bass Octave");
    mark ("Bass Fifth");
    // Asking now, with its marker already present, settles staysMarked to 1 before any recorder
    // listens.
    EXPECT_TRUE (staysMarked->getIsFavorite (false));
    MessageRecorder::pump (checkDoneMs);   // lets the check of these marks run before the recorders listen

    MessageRecorder becomesHeard (*becomes), staysHeard (*stays), markedHeard (*staysMarked), neverHeard (*neverAsked);

    // Twenty unrelated markers and one real one arrive in one burst, and only the one preset whose
    // mark changed may send.
    for (int i = 0; i < 20; ++i)
        mark ("unrelated " + juce::String (i));
    mark ("Bass Walk");

    EXPECT_TRUE (pumpUntil ([&] { return becomes->isFavorite == 1; }));
    MessageRecorder::pump (checkDoneMs);   // a fixed time: no other preset hears of it

    EXPECT_EQ (becomesHeard.messages, juce::StringArray ({ PatchModel::favoriteChangedMessage }));
    EXPECT_TRUE (staysHeard.messages.isEmpty());
    EXPECT_TRUE (markedHeard.messages.isEmpty());
    EXPECT_TRUE (neverHeard.messages.isEmpty());
    EXPECT_EQ (stays->isFavorite, 0);
    EXPECT_EQ (staysMarked->isFavorite, 1);
    EXPECT_TRUE (staysMarked->tags.contains ("favorite"));
    // A marker exists, yet the state stays unknown, and it gets no tag because nothing asked for
    // it.
    EXPECT_EQ (neverAsked->isFavorite, -1);   // settled only when something asks
    EXPECT_FALSE (neverAsked->tags.contains ("favorite"));
}

TEST_F (GeneratorFavourites, OnlyTheFavouritesFolderIgnoringCaseStartsACheckAfterTheDelay)
{
    // With no folder watched, only the calls below reach folderChanged and fileChanged.
    gen().favouritesWatcher.removeAllFolders();   // the test reports the changes itself
    auto* preset = addPreset ("Keys", "Stab");
    MessageRecorder heard (*preset);
    mark ("Keys Stab");

    // A sibling folder and the parent folder do not match the favourites folder, so no check is
    // scheduled.
    gen().folderChanged (fav.getSiblingFile ("other"));
    gen().folderChanged (fav.getParentDirectory());
    MessageRecorder::pump (checkDoneMs);   // a fixed time: no check of other folders
    EXPECT_EQ (preset->isFavorite, 0);

    // The path in upper case still matches, so the folder comparison ignores case; the check then
    // waits for favouritesRecheckDelayMs instead of running inside the call.
    gen().folderChanged (juce::File (fav.getFullPathName().toUpperCase()));
    EXPECT_EQ (preset->isFavorite, 0);   // not at once
    EXPECT_TRUE (pumpUntil ([&] { return preset->isFavorite == 1; }));
    // A short wait shows that the one scheduled check sends one message and is not repeated.
    MessageRecorder::pump (50);   // a fixed time: no second message
    EXPECT_EQ (heard.messages.size(), 1);

    // File events alone change nothing.
    ASSERT_TRUE (fav.getChildFile ("Keys Stab").deleteFile());
    // A file event alone schedules nothing, so the deleted marker still reads as marked
    // afterwards.
    gen().fileChanged (fav.getChildFile ("Keys Stab"), FolderWatcher::FileSystemEvent::fileDeleted);
    MessageRecorder::pump (checkDoneMs);   // a fixed time: no check follows
    EXPECT_EQ (preset->isFavorite, 1);
}

TEST_F (GeneratorFavourites, MarkEdgeCases)
{
    gen().favouritesWatcher.removeAllFolders();

    // Two presets of one package and name share a marker.
    auto* first = addPreset ("General Collection", "Warm Pad 2");
    // Same package and name as the preset above, so both depend on one marker file.
    auto* second = addPreset ("General Collection", "Warm Pad 2");
    // An empty package gives a marker name that begins with a blank.
    auto* noPackage = addPreset ("", "Warm Pad 2");
    // Fixed tags stay as they are whatever the mark.
    auto* fixed = addPreset ("Pads", "Glass");
    fixed->tags = juce::StringArray ({ "Pads", "Bright" });
    // With new tags not allowed, isFavorite still follows the marker, but the "favorite" tag is
    // never added or removed.
    fixed->allowToAddNewTags = false;

    EXPECT_EQ (noPackage->getFavoriteFile().getFileName(), " Warm Pad 2");
    MessageRecorder firstHeard (*first), secondHeard (*second), noPackageHeard (*noPackage), fixedHeard (*fixed);

    mark ("General Collection Warm Pad 2");
    // recheckFavourites returns how many presets changed their mark: the two presets sharing this
    // marker give 2, and the preset with no package needs its own marker.
    EXPECT_EQ (gen().recheckFavourites(), 2);
    EXPECT_TRUE (first->tags.contains ("favorite"));
    EXPECT_TRUE (second->tags.contains ("favorite"));
    EXPECT_EQ (noPackage->isFavorite, 0);

    mark (" Warm Pad 2");
    mark ("Pads Glass");
    // The preset with no package and the fixed-tag preset both become marked, so the count is 2.
    EXPECT_EQ (gen().recheckFavourites(), 2);
    EXPECT_EQ (noPackage->isFavorite, 1);
    EXPECT_TRUE (noPackage->tags.contains ("favorite"));
    EXPECT_EQ (fixed->isFavorite, 1);
    EXPECT_EQ (fixed->tags, juce::StringArray ({ "Pads", "Bright" }));

    ASSERT_TRUE (fav.getChildFile ("Pads Glass").deleteFile());
    // Only the fixed-tag preset loses its marker, so the count is 1.
    EXPECT_EQ (gen().recheckFavourites(), 1);
    EXPECT_EQ (fixed->isFavorite, 0);
    EXPECT_EQ (fixed->tags, juce::StringArray ({ "Pads", "Bright" }));

    // The change messages are posted and not sent directly, so they are delivered here before
    // counting; the fixed-tag preset was marked and then unmarked, so it heard 2.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (firstHeard.messages.size(), 1);
    EXPECT_EQ (secondHeard.messages.size(), 1);
    EXPECT_EQ (noPackageHeard.messages.size(), 1);
    EXPECT_EQ (fixedHeard.messages.size(), 2);
}

TEST_F (GeneratorFavourites, WithoutAKnownStateAChangeSendsNothing)
{
    struct Case { const char* name; int presets; };

    for (const auto& c : { Case { "no presets", 0 }, Case { "presets never asked", 3 } })
    {
        gen().patchModels.clear (true);
        // Each case starts from a fresh, empty folder, so markers from the case before cannot
        // carry over.
        fav.deleteRecursively();
        ASSERT_TRUE (fav.createDirectory().wasOk());
        juce::OwnedArray<MessageRecorder> heard;

        for (int i = 0; i < c.presets; ++i)
            heard.add (new MessageRecorder (*addPreset ("Drums", "Beat " + juce::String (i + 1), false)));

        MessageRecorder generatorHeard (gen());
        for (int i = 0; i < c.presets; ++i)
            mark ("Drums Beat " + juce::String (i + 1));

        // Waits out the watcher's merge window plus the check delay, so a check would have run if
        // any had been scheduled.
        MessageRecorder::pump (FolderWatcher::mergeWindowMs + checkDoneMs);   // a fixed time: nothing is sent
        // Every preset is still -1, so the manual check finds no change to count.
        EXPECT_EQ (gen().recheckFavourites(), 0) << c.name;
        EXPECT_TRUE (testenv::deliverPostedMessages());

        for (int i = 0; i < c.presets; ++i)
        {
            EXPECT_TRUE (heard[i]->messages.isEmpty()) << c.name;
            EXPECT_EQ (gen().patchModels[i]->isFavorite, -1) << c.name;
            EXPECT_TRUE (gen().patchModels[i]->tags.isEmpty()) << c.name;
        }

        // The generator itself sends nothing either, not just the presets.
        EXPECT_TRUE (generatorHeard.messages.isEmpty()) << c.name;
    }
}

TEST_F (GeneratorFavourites, WhileMessagesAreOffTheMarkChangesSilently)
{
    gen().favouritesWatcher.removeAllFolders();
    auto* preset = addPreset ("Keys", "Stab");
    MessageRecorder heard (*preset);
    mark ("Keys Stab");

    // The mark changes with messages off, and the later delivery shows that nothing was posted to
    // be sent afterwards.
    gen().messagesEnabled = false;
    EXPECT_EQ (gen().recheckFavourites(), 1);
    gen().messagesEnabled = true;
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (preset->isFavorite, 1);
    EXPECT_TRUE (heard.messages.isEmpty());
}

TEST_F (GeneratorFavourites, TheEditorBecomingVisibleRechecksTheMarks)
{
    gen().favouritesWatcher.removeAllFolders();
    auto* preset = addPreset ("Keys", "Stab");
    mark ("Keys Stab");

    // The recheck runs within this call: the preset is marked with no pumping in between.
    plugin->theUiOpensAndIsVisibleNow();
    EXPECT_EQ (preset->isFavorite, 1);
    EXPECT_TRUE (preset->tags.contains ("favorite"));
}
