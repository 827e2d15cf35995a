/*
 * Tests PatchModel, a preset built from a text script, both on its own (no render model, no
 * generator) and inside a generator-flavour PluginModel set up in a fresh documents folder. The
 * in-plugin tests follow one path: setModelFromScript turns the script into variables, tags,
 * after-effects and one PatchPageModel record per page section, and preparePages then loads those
 * records into the plugin's pages. Posted messages reach a MessageRecorder only when
 * testenv::deliverPostedMessages runs, so each check delivers first and reads afterwards. Further
 * groups cover unique names, loading from files, favourite marker files and writing the rendered
 * MIDI.
 */
#include <gtest/gtest.h>
#include <functional>

#include "core/PluginModel.h"
#include "generator/BuiltInPages.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "generator/PageScriptPages.h"
#include "generator/PatchPageModel.h"

#include <sys/stat.h>

using testenv::MessageRecorder;

TEST (PatchModelName, NameBaseDropsTrailingDigits)
{
    // Each case pairs a full name with the base name expected once a trailing run of digits and
    // the spaces before it are dropped. For example, "Bass 002" gives "Bass" and "123" gives the
    // empty base.
    struct Case { const char* name; const char* base; };
    const Case cases[] = {
        { "Strings 12", "Strings" },
        { "Warm Pad 2", "Warm Pad" },
        { "Bass 002", "Bass" },
        { "Chords", "Chords" },
        { "Piano2", "Piano" },
        { "4 Beats", "4 Beats" },
        { "123", "" },
        { "Lead 7 ", "Lead 7" },   // digits count only at the very end
    };

    // A new preset for each case means no base or name count carries over from an earlier case.
    for (const auto& c : cases)
    {
        // Name parsing needs neither a render model nor a generator, so both are null here.
        PatchModel preset (nullptr, nullptr);
        preset.setName (c.name);
        // The name itself is kept verbatim. Only nameBase is derived.
        EXPECT_EQ (preset.name, c.name);
        // Streaming the name into the failure message tells which row failed.
        EXPECT_EQ (preset.nameBase, c.base) << c.name;
    }
}

TEST (PatchModelVariables, InitFillsTheDefaults)
{
    // Without init there are no script variables, so each getter falls back to its own default.
    PatchModel preset (nullptr, nullptr);
    // With no variable at all the beat count is 1. This differs from the 0 given below by a
    // variable that is present but not a number.
    EXPECT_EQ (preset.getNumberOfBeats(), 1);          // no variables before init
    EXPECT_EQ (preset.getParentPackage(), "");
    EXPECT_EQ (preset.getVariableFromScript ("Package", "none"), "none");

    preset.setName ("Bass 3");
    // init takes the "Name" default from the name set just before it.
    preset.init();

    struct Case { const char* key; const char* value; };
    // These twelve keys and values are the whole default set, as the size check below confirms.
    const Case defaults[] = {
        { "Name", "Bass 3" }, { "Tags", "" }, { "Additional tags", "" }, { "Remove tags", "" },
        { "NumberOfBeats", "1" }, { "PostprocessingVelocityRnd", "0" }, { "PostprocessingPositionRnd", "0" },
        { "Type", "simple" }, { "Package", "General Collection" }, { "Info", "" }, { "PresetType", "" },
        { "Origin", "" },
    };

    for (const auto& d : defaults)
        EXPECT_EQ (preset.getVariableFromScript (d.key, "missing"), d.value) << d.key;

    // Equal counts mean init adds no variable beyond this table.
    EXPECT_EQ (preset.variablesFromScript.size(), (int) std::size (defaults));
    // An unknown key still returns the caller's fallback after init.
    EXPECT_EQ (preset.getVariableFromScript ("Colour", "red"), "red");
    EXPECT_EQ (preset.getParentPackage(), "General Collection");

    struct Beats { const char* text; int beats; };
    // The beat count is read from the text's leading number. "16 beats" gives 16, while "x" and
    // the empty text give 0.
    for (const auto& b : { Beats { "4", 4 }, Beats { "16 beats", 16 }, Beats { "x", 0 }, Beats { "", 0 } })
    {
        preset.variablesFromScript.set ("NumberOfBeats", b.text);
        EXPECT_EQ (preset.getNumberOfBeats(), b.beats) << b.text;
    }
}

// Presets of a generator-flavour plug-in model.
class PatchModelInPlugin : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        // The generator-flavour build config is the one that creates generatorModel, which every
        // test in this group dereferences.
        model = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "2" });
    }

    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp, so the model goes before the folder it was
        // created in.
        model.reset();
        FreshDocumentsFolder::TearDown();
    }

    std::unique_ptr<PluginModel> model;
};

// Every "pm" message goes out on a change only, and only while the generator lets
// messages out.
TEST_F (PatchModelInPlugin, MessagesGoOutOnChangesWhileEnabled)
{
    // Each case is a change made to a fresh preset and the one message that change should post.
    struct Case
    {
        const char* name;
        std::function<void (PatchModel&)> change;
        const char* message;   // nullptr: nothing is sent
    };

    // The cases come in pairs: the first changes a value, and the second sets the value the preset
    // already holds. A silent setIsDataGenerated (second argument true) posts nothing even though
    // it changes the flag.
    const Case cases[] = {
        { "name", [] (PatchModel& p) { p.setName ("Keys 2"); }, PatchModel::newNameMessage },
        { "same name", [] (PatchModel& p) { p.setName ("Keys"); }, nullptr },
        { "script", [] (PatchModel& p) { p.setModelFromScript ("simple: x"); }, PatchModel::newScriptMessage },
        { "same script", [] (PatchModel& p) { p.setModelFromScript ("Name: Keys"); }, nullptr },
        { "not showing", [] (PatchModel& p) { p.setIsShowing (false); }, PatchModel::showingChangedMessage },
        { "still showing", [] (PatchModel& p) { p.setIsShowing (true); }, nullptr },
        { "not available", [] (PatchModel& p) { p.setIsCurrentlyAvailable (false); }, PatchModel::availabilityChangedMessage },
        { "still available", [] (PatchModel& p) { p.setIsCurrentlyAvailable (true); }, nullptr },
        { "not generated", [] (PatchModel& p) { p.setIsDataGenerated (false, false); }, PatchModel::generatedDataChangedMessage },
        { "not generated, silent", [] (PatchModel& p) { p.setIsDataGenerated (false, true); }, nullptr },
        { "still generated", [] (PatchModel& p) { p.setIsDataGenerated (true, false); }, nullptr },
    };

    // All cases run twice, once with generator messages let out and once with them held back.
    for (bool enabled : { true, false })
    {
        for (const auto& c : cases)
        {
            auto& generator = *model->generatorModel;
            // Messages stay enabled during setup, so setup's own messages are posted and then
            // delivered before recording starts.
            generator.messagesEnabled = true;
            // Without this reset, the second case's "Name: Keys" would become "Keys 002". The
            // "same name" case would then be a real change and would post a message.
            generator.resetNameCounts();   // each case reads "Name: Keys" into a library of its own
            PatchModel preset (&model->getRenderModel(), &generator);
            preset.setName ("Keys");
            preset.setModelFromScript ("Name: Keys");
            EXPECT_TRUE (testenv::deliverPostedMessages());

            // The recorder is attached only after setup's messages are delivered, so it sees
            // nothing but the change.
            MessageRecorder messages (preset);
            // Messages are off only around the change itself and are back on before delivery. This
            // shows the choice is made when the change happens, not when the message is delivered.
            generator.messagesEnabled = enabled;
            c.change (preset);
            generator.messagesEnabled = true;
            EXPECT_TRUE (testenv::deliverPostedMessages());

            // A case that posts must post exactly its one message, and only when messages were
            // enabled at the change.
            if (c.message != nullptr && enabled)
                EXPECT_EQ (messages.messages, juce::StringArray (c.message)) << c.name;
            else
                EXPECT_TRUE (messages.messages.isEmpty()) << c.name << " enabled " << (int) enabled;
        }
    }
}

TEST_F (PatchModelInPlugin, FlagsFollowTheirSetters)
{
    // A new preset starts generated, showing and available.
    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    EXPECT_TRUE (preset.isDataGenerated);
    EXPECT_TRUE (preset.isShowing);
    EXPECT_TRUE (preset.isCurrentlyAvailable);

    // The silent variant still clears the flag.
    preset.setIsDataGenerated (false, true);
    preset.setIsShowing (false);
    preset.setIsCurrentlyAvailable (false);
    EXPECT_FALSE (preset.isDataGenerated);
    EXPECT_FALSE (preset.isShowing);
    EXPECT_FALSE (preset.isCurrentlyAvailable);

    // Messages off change the flags all the same.
    model->generatorModel->messagesEnabled = false;
    // The non-silent variant is used here, so the flag and message paths are both exercised while
    // messages are off.
    preset.setIsDataGenerated (true, false);
    preset.setIsShowing (true);
    preset.setIsCurrentlyAvailable (true);
    EXPECT_TRUE (preset.isDataGenerated);
    EXPECT_TRUE (preset.isShowing);
    EXPECT_TRUE (preset.isCurrentlyAvailable);
}

TEST_F (PatchModelInPlugin, NewScriptResetsTheVariables)
{
    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    preset.setName ("Keys");
    // The setup script is followed by hand changes to a variable and to the gain, so a reset would
    // be visible.
    preset.setModelFromScript ("one");
    preset.variablesFromScript.set ("Package", "Drums");
    preset.gainModificator = 0.5f;

    // Setting the same script again is no change: the hand-set Package survives.
    preset.setModelFromScript ("one");
    EXPECT_EQ (preset.getParentPackage(), "Drums");   // the same script changes nothing

    // A different script resets the variables to their defaults and gainModificator to 1. Name
    // comes back from the preset's name.
    preset.setModelFromScript ("two");
    EXPECT_EQ (preset.script, "two");
    EXPECT_EQ (preset.getParentPackage(), "General Collection");
    EXPECT_EQ (preset.getVariableFromScript ("Name"), "Keys");
    EXPECT_FLOAT_EQ (preset.gainModificator, 1.0f);
}

// A "simple:" script is one page: preparing it makes page 0 current and loads the page
// data string that the script carries, without asking or telling the user anything.
TEST_F (PatchModelInPlugin, SimpleScriptLoadsItsPageIntoPageZero)
{
    struct Case { const char* name; juce::String script; bool loads; };
    // Only the first two cases carry a page data string after a "simple:" marker. The marker may
    // be in any case and on its own line among other lines.
    const Case cases[] = {
        { "simple", "simple: " + BuiltInPages::chordsWithoutBass(), true },
        { "any case, other lines", "Name: Keys\nSIMPLE:\n" + BuiltInPages::chordsWithoutBass() + "\n", true },
        { "no simple", BuiltInPages::chordsWithoutBass(), false },
        { "simple without data", "simple: nothing here", false },
    };

    for (const auto& c : cases)
    {
        // The scripted interaction records any message box, and the check at the end expects none.
        testenv::ScriptedUserInteraction ui;
        auto& page0 = *model->pages[0];
        // Page 0 is reset to its initial pattern, and the current page is moved to 3, so loading
        // and the switch to page 0 both show.
        page0.init (true, true);
        model->setCurrentPageNumber (3, false);

        PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
        preset.setModelFromScript (c.script);
        preset.preparePages();

        auto* pattern = model->getPatternModelForId (page0.patternIds[0]);
        // A loaded page leaves its first pattern active and in mode 2 with the script's data
        // string. A page that was not loaded keeps the values init gave it.
        EXPECT_EQ (pattern->active, c.loads ? 1 : 0) << c.name;
        EXPECT_EQ (pattern->mode, c.loads ? 2 : 1) << c.name;
        EXPECT_EQ (pattern->inputTransformer.dataString, c.loads ? "20,1,0,0,0,0,0_0" : "") << c.name;
        // The current page switches to 0 whenever the script has a "simple:" marker, even when no
        // data was loaded. The "no simple" case stays on page 3.
        EXPECT_EQ (model->currentPageNumber.load(), c.loads || c.script.containsIgnoreCase ("simple:") ? 0 : 3) << c.name;

        // Delivery comes before the box check, so a box posted for later would already be
        // recorded.
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_TRUE (ui.boxes.isEmpty()) << c.name;
    }
}

//==============================================================================
// The patch script

TEST_F (PatchModelInPlugin, ScriptGivesVariablesTagsEffectsAndPages)
{
    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    // The script mixes "\r\n", "\r" and "\n" line ends. It adds "Default" prefixes, a key outside
    // the defaults, and AfterFX lines both before and inside a page section.
    preset.setModelFromScript ("Name: Soft Keys\r\n"
                               "Tags: keys, soft\r"
                               "Default NumberOfBeats: 4\n"
                               "Colour: red\n"
                               "AfterFX: velocityRnd(10)\n"
                               "Page 1\n"
                               "Action setOctave: 1\n"
                               "  Default Package :  Drums  \n"
                               "AfterFX: velocityRnd(10)\n"
                               "Page 2\n"
                               "Action shiftSteps: 2\n");

    EXPECT_EQ (preset.nameBase, "Soft Keys");
    EXPECT_EQ (preset.name, "Soft Keys");
    EXPECT_EQ (preset.tags, juce::StringArray ({ "keys", "soft" }));
    EXPECT_EQ (preset.getNumberOfBeats(), 4);
    // The indented line inside page 1, with spaces around both key and value, is trimmed and still
    // sets Package.
    EXPECT_EQ (preset.getParentPackage(), "Drums");   // a page's line sets variables too
    // "Colour: red" leaves no variable behind.
    EXPECT_FALSE (preset.variablesFromScript.contains ("Colour"));
    // Every AfterFX line is kept in script order, duplicates included.
    EXPECT_EQ (preset.afterFX, juce::StringArray ({ "velocityRnd(10)", "velocityRnd(10)" }));
    EXPECT_TRUE (preset.isAllowedToCalculateNumberOfBeatsRequiredByPatch);

    ASSERT_EQ (preset.pages.size(), 2);
    // A page's original script runs from its own page line through the next page line. The last
    // page runs to the end of the script.
    EXPECT_EQ (preset.pages[0]->originalScript, "Page 1\nAction setOctave: 1\n  Default Package :  Drums  \n"
                                                "AfterFX: velocityRnd(10)\nPage 2\n");
    EXPECT_EQ (preset.pages[1]->originalScript, "Page 2\nAction shiftSteps: 2\n");

    // Each record starts with the same values and points back to its preset. Its index counts from
    // 0, not from the number on its page line.
    for (int i = 0; i < 2; ++i)
    {
        const auto* record = preset.pages[i];
        EXPECT_EQ (record->pageIndex, i);
        EXPECT_EQ (record->pitch, 0);
        EXPECT_EQ (record->velocity, "fixed 100");
        EXPECT_EQ (record->input, "chords");
        EXPECT_FALSE (record->isFixed);
        EXPECT_EQ (record->patchModel, &preset);
    }
}

TEST_F (PatchModelInPlugin, PageSectionsAndTheirLimits)
{
    // Each of the fourteen sections is "Page i" followed by "Pitch: i".
    juce::String fourteenPages;
    for (int i = 1; i <= 14; ++i)
        fourteenPages << "Page " << i << "\nPitch: " << i << "\n";

    struct Case { const char* name; juce::String script; int pages; };
    // A page line with nothing after it starts no page. A page line must also start at the line's
    // first character and be spelled with a capital P. At most twelve pages are kept.
    const Case cases[] = {
        { "no page line", "Name: A\nAction target: 1\n", 0 },
        { "page line last", "Name: A\nAction target: 1\nPage 1", 0 },
        { "page line last after a page", "Page 1\nAction target: 1\nPage 2\n", 1 },
        { "indented page line", " Page 1\nAction target: 1\n", 0 },
        { "lower case", "page 1\nAction target: 1\n", 0 },
        { "more than twelve", fourteenPages, 12 },
    };

    for (const auto& c : cases)
    {
        PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
        preset.setModelFromScript (c.script);
        EXPECT_EQ (preset.pages.size(), c.pages) << c.name;
    }

    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    preset.setModelFromScript (fourteenPages);
    // The twelfth page's script still ends with the thirteenth page line, though that page itself
    // is dropped.
    EXPECT_EQ (preset.pages[11]->originalScript, "Page 12\nPitch: 12\nPage 13\n");
}

TEST_F (PatchModelInPlugin, IfEventLinesForbidMeasuringTheBeats)
{
    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    // A conditional IfEvent line anywhere in a page turns off measuring the beats the patch needs.
    preset.setModelFromScript ("Page 1\nIfEventChordChange_(0, 1, 0): NumberOfBeats: 8\n");
    EXPECT_FALSE (preset.isAllowedToCalculateNumberOfBeatsRequiredByPatch);
    // 1 is the value with no variable set, so the "NumberOfBeats: 8" after the condition was not
    // read.
    EXPECT_EQ (preset.getNumberOfBeats(), 1);   // the line is not read for variables
}

TEST_F (PatchModelInPlugin, NamesAreMadeUniqueWithinTheLibrary)
{
    // Name counts live in the generator and are shared by every preset made from it.
    auto& generator = *model->generatorModel;
    juce::StringArray names;

    for (int i = 0; i < 3; ++i)
    {
        PatchModel preset (&model->getRenderModel(), &generator);
        preset.setModelFromScript ("Name: Bass");
        names.add (preset.name);
        EXPECT_EQ (preset.nameBase, "Bass");
    }

    // The first preset keeps the plain name. Later ones get a count padded to three digits,
    // starting at 2.
    EXPECT_EQ (names, juce::StringArray ({ "Bass", "Bass 002", "Bass 003" }));

    struct Count { int count; const char* name; };
    for (const auto& c : { Count { 4, "Bass 004" }, Count { 10, "Bass 010" }, Count { 99, "Bass 099" },
                           Count { 100, "Bass 100" }, Count { 1000, "Bass 1000" } })
    {
        // A stored count of n - 1 makes the next name use n. For example, 98 stored gives "Bass
        // 099", and counts wider than three digits are not padded ("Bass 1000").
        generator.nameCounts["Bass"] = c.count - 1;
        EXPECT_EQ (generator.makeUniqueName ("Bass"), c.name);
    }

    generator.nameCounts["Lead"] = 0;   // a count of 0 counts as none
    EXPECT_EQ (generator.makeUniqueName ("Lead"), "Lead");

    // A reloaded library starts counting again.
    generator.resetNameCounts();
    PatchModel reloaded (&model->getRenderModel(), &generator);
    reloaded.setModelFromScript ("Name: Bass");
    EXPECT_EQ (reloaded.name, "Bass");
}

TEST_F (PatchModelInPlugin, TagsAreAddedOnceAndRemovedIgnoringCase)
{
    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    // Tags are split at commas and trimmed. Empty entries and repeats are dropped.
    preset.addTags ("keys, soft, keys,");
    EXPECT_EQ (preset.tags, juce::StringArray ({ "keys", "soft" }));

    // Removal matches tags ignoring case.
    preset.removeTags ("KEYS");
    EXPECT_EQ (preset.tags, juce::StringArray ({ "soft" }));

    // With new tags not allowed, addTags, removeTags and the script's tag lines all leave the tags
    // as they were.
    preset.allowToAddNewTags = false;
    preset.addTags ("pad");
    preset.removeTags ("soft");
    preset.setModelFromScript ("Name: Pad\nTags: pad\nAdditional tags: warm");
    EXPECT_EQ (preset.tags, juce::StringArray ({ "soft" }));

    preset.allowToAddNewTags = true;
    // Both "Tags" and "Additional tags" add tags, and "pad" appears once although both lines name
    // it.
    preset.setModelFromScript ("Name: Pad\nTags: pad\nAdditional tags: warm, pad");
    EXPECT_EQ (preset.tags, juce::StringArray ({ "soft", "pad", "warm" }));
}

TEST (PatchModelName, NameBaseForFamilies)
{
    struct Case { const char* nameBase; const char* input; const char* family; };
    // With no input, trailing digits are dropped and both kinds of slash become spaces. With an
    // input set, the digits are still dropped but the slash stays.
    const Case cases[] = {
        { "Warm Pad 2", "", "Warm Pad" },
        { "Drums/Kick 12", "", "Drums Kick" },
        { "Drums\\Kick", "", "Drums Kick" },
        { "Drums/Kick 12", "bass", "Drums/Kick" },
        { "808", "", "" },
    };

    for (const auto& c : cases)
    {
        PatchModel preset (nullptr, nullptr);
        preset.nameBase = c.nameBase;
        preset.input = c.input;
        EXPECT_EQ (preset.getNameBaseWithoutDigitsEtc(), c.family) << c.nameBase;
    }
}

//==============================================================================
// Preparing the pages

namespace
{
// Builds a page data string whose first pattern holds the given pattern string and is active, with
// the given octave shift.
juce::String pageWithFirstPattern (PluginModel& model, const char* pattern, int octaveShift = 0)
{
    return pagescripttest::makePageDataString (model, { { 0, pattern, true, 24 } }, octaveShift);
}

// Reads back, over its whole length, the first pattern of the plugin's page at the given index.
juce::String firstPatternOf (PluginModel& model, int page)
{
    auto* pattern = model.getPatternModelForId (model.pages[page]->patternIds[0]);
    return pattern->getPatternStringForArea (0, pattern->length);
}
}

// Each record's pitch shifts its own page once per render, however often the pages are
// prepared and over any number of renders.
TEST_F (PatchModelInPlugin, EachRecordShiftsItsOwnPageOncePerRender)
{
    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    // Pages 1 and 2 carry "Pitch: 1", and page 2's data string already has an octave shift of 2.
    // Page 3 has no pitch line.
    preset.setModelFromScript ("Name: Keys\n"
                               "Page 1\n" + pageWithFirstPattern (*model, "0|1|-|-") + "\nPitch: 1\n"
                               "Page 2\n" + pageWithFirstPattern (*model, "2|-|2|-", 2) + "\nPitch: 1\n"
                               "Page 3\n" + pageWithFirstPattern (*model, "3|3|3|3") + "\n");
    ASSERT_EQ (preset.pages.size(), 3);
    // Page 5 is made current, so the switch back to page 0 shows.
    model->setCurrentPageNumber (5, false);

    for (int render = 0; render < 3; ++render)
    {
        // Each render starts with the flag cleared, as a new render would.
        preset.octaveShiftApplied = false;
        preset.preparePages();
        preset.preparePages();   // measuring the beats prepares the pages twice in one render

        EXPECT_EQ (firstPatternOf (*model, 0), "0|1|-|-");
        EXPECT_EQ (firstPatternOf (*model, 1), "2|-|2|-");
        EXPECT_EQ (firstPatternOf (*model, 2), "3|3|3|3");
        // Each page's octave shift is its data's own shift plus its record's pitch, added once.
        // Page 0 gets 0 + 1 = 1, page 1 gets 2 + 1 = 3 and page 2 stays 0, for every render and
        // despite the double prepare.
        EXPECT_EQ (model->pages[0]->octaveShift, 1) << "render " << render;
        EXPECT_EQ (model->pages[1]->octaveShift, 3) << "render " << render;
        EXPECT_EQ (model->pages[2]->octaveShift, 0) << "render " << render;
        EXPECT_TRUE (preset.octaveShiftApplied);
        EXPECT_EQ (model->currentPageNumber.load(), 0);

        // After preparing, every record is fixed and holds no page model of its own.
        for (auto* record : preset.pages)
        {
            EXPECT_TRUE (record->isFixed);
            EXPECT_EQ (record->pageModel, nullptr);
        }
    }
}

TEST_F (PatchModelInPlugin, ChordsPresetsDropThePitchAfterApplyingIt)
{
    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    // The preset is named "chords", and its only page has a pitch of -1.
    preset.setModelFromScript ("Name: chords\nPage 1\n" + pageWithFirstPattern (*model, "0|1|2|-") + "\nPitch: -1\n");
    preset.preparePages();
    EXPECT_EQ (model->pages[0]->octaveShift, -1);
    // The pitch reached the page's octave shift and was then cleared on the record.
    EXPECT_EQ (preset.pages[0]->pitch, 0);
}

// A page text with several page data strings is read as its first page, without asking,
// telling or writing anything: renders run it on worker threads.
TEST_F (PatchModelInPlugin, PageTextWithSeveralDataStringsLoadsTheFirstSilently)
{
    testenv::ScriptedUserInteraction ui;
    // Counting everything under the presets folder before and after shows that loading wrote no
    // file there.
    const auto presetsBefore = LoadSave::presetsDirectory().findChildFiles (juce::File::findFilesAndDirectories, true).size();

    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    // One page section holds two page data strings, and only the first one's pattern should
    // appear.
    preset.setModelFromScript ("Name: Twice\nPage 1\n" + pageWithFirstPattern (*model, "4|-|4|-") + "\n"
                               + pageWithFirstPattern (*model, "5|5|-|-") + "\n");
    preset.preparePages();

    EXPECT_EQ (firstPatternOf (*model, 0), "4|-|4|-");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (ui.boxes.isEmpty());
    EXPECT_EQ (LoadSave::presetsDirectory().findChildFiles (juce::File::findFilesAndDirectories, true).size(), presetsBefore);
}

// "FromFile:" reads only a regular ".pge" file of at most 4 MB inside the presets folder
// or the product's preset folder, reached without a link.
TEST_F (PatchModelInPlugin, FromFileReadsOnlyPageFilesOfThePresetFolders)
{
    // Builds page XML from a temporary page whose first pattern is set and active. The page index
    // given to it is only a distinct number.
    auto pageXml = [this] (const char* pattern)
    {
        PageModel page (model.get(), 424242);
        auto* p = model->getPatternModelForId (page.patternIds[0]);
        p->setFromPatternString (pattern);
        p->setActive (1, true);
        return model->loadSave->getXmlForPageModel (&page, 0, true)->toString();
    };

    // Creates the file's folder if needed, writes the text and returns the full path for a case
    // row.
    auto write = [] (const juce::File& file, const juce::String& text)
    {
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (text));
        return file.getFullPathName();
    };

    const auto presets = LoadSave::presetsDirectory();
    const auto productFolder = LoadSave::getSubFolderFromTavernelDirectory ("Library/presets");
    // This variable names the product's preset subfolder, so files there count as inside a preset
    // folder.
    model->variables.setString ("loadPatchesInTvlDirectory", "Library/presets");
    // This file is valid page XML but lies in the home folder, outside both preset folders.
    const auto outside = write (home.getChildFile ("outside.pge"), pageXml ("9|9|9|9"));
    const auto xmlOutside = home.getChildFile ("outside.pge");

    const auto linkToOutside = presets.getChildFile ("pkg/link.pge");
    ASSERT_TRUE (linkToOutside.getParentDirectory().createDirectory().wasOk());
    // A link inside the presets folder points at the outside file, and a linked folder inside it
    // points at the home folder.
    ASSERT_TRUE (xmlOutside.createSymbolicLink (linkToOutside, true));
    const auto linkedFolder = presets.getChildFile ("linked");
    ASSERT_TRUE (home.createSymbolicLink (linkedFolder, true));
    const auto fifo = presets.getChildFile ("pkg/fifo.pge");
    // A named pipe carries the page extension but is not a regular file.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    juce::String big = pageXml ("8|8|8|8");
    // An XML comment of maxPageFileBytes characters keeps the page valid XML while pushing the
    // file over the size limit.
    big = big.replace ("</page>", "<!--" + juce::String::repeatedString ("x", (int) PatchModel::maxPageFileBytes) + "--></page>");

    struct Case { const char* name; juce::String path; bool loads; };
    // Only the first three cases load. Every other one breaks one rule: location, extension,
    // absolute path, links, file kind, size or content.
    const Case cases[] = {
        { "in the presets folder", write (presets.getChildFile ("pkg/a.pge"), pageXml ("1|-|1|-")), true },
        { "upper-case extension", write (presets.getChildFile ("B.PGE"), pageXml ("1|-|1|-")), true },
        { "in the product's folder", write (productFolder.getChildFile ("p.pge"), pageXml ("1|-|1|-")), true },
        { "outside", outside, false },
        { "climbing out", presets.getFullPathName() + "/../../../outside.pge", false },
        { "other extension", write (presets.getChildFile ("pkg/a.xml"), pageXml ("1|-|1|-")), false },
        { "relative", "pkg/a.pge", false },
        { "link to outside", linkToOutside.getFullPathName(), false },
        { "through a linked folder", linkedFolder.getChildFile ("outside.pge").getFullPathName(), false },
        { "device", "/dev/zero", false },
        { "fifo", fifo.getFullPathName(), false },
        { "folder", (presets.getChildFile ("dir.pge").createDirectory(), presets.getChildFile ("dir.pge").getFullPathName()), false },
        { "too big", write (presets.getChildFile ("big.pge"), big), false },
        { "not a page", write (presets.getChildFile ("note.pge"), "<note/>"), false },
    };

    for (const auto& c : cases)
    {
        // Page 0 is reset each time, so a failed load leaves its initial pattern "0|-|-|-".
        model->pages[0]->init (true, true);
        PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
        // The first FromFile line names a relative file that never loads. The case's path follows
        // it on an indented line with trailing spaces.
        preset.setModelFromScript ("Name: File\nFromFile: elsewhere.pge\n  FromFile: " + c.path + "  \n");
        preset.preparePages();
        EXPECT_EQ (firstPatternOf (*model, 0), c.loads ? "1|-|1|-" : "0|-|-|-") << c.name;
    }
}

//==============================================================================
// Favourites

TEST (PatchModelFavorites, FileNamesAreOneReversibleSafeComponent)
{
    // Each text is paired with its file name: "/", "\\", "%" and tab are percent-encoded, and so
    // is a name that is only dots. A leading dot in a longer name is kept.
    struct Case { const char* text; const char* encoded; };
    const Case cases[] = {
        { "General Collection Bass 002", "General Collection Bass 002" },
        { "Drums a/b", "Drums a%2Fb" },
        { "Drums a\\b", "Drums a%5Cb" },
        { "../../escape", "..%2F..%2Fescape" },
        { "100% Pad", "100%25 Pad" },
        { "tab\there", "tab%09here" },
        { "..", "%2E%2E" },
        { ".", "%2E" },
        { ".hidden", ".hidden" },
        { "", "" },
    };

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("fav");

    for (const auto& c : cases)
    {
        const auto encoded = PatchModel::encodeFavoriteFileName (c.text);
        EXPECT_EQ (encoded, c.encoded) << c.text;
        // Decoding gives back the original text in every case, the empty one included.
        EXPECT_EQ (PatchModel::decodeFavoriteFileName (encoded), c.text) << c.text;

        // Each non-empty encoded name is a direct child of the folder and never climbs out of it
        // or into a subfolder.
        if (encoded.isNotEmpty())
            EXPECT_EQ (folder.getChildFile (encoded).getParentDirectory(), folder) << c.text;
    }
}

TEST_F (PatchModelInPlugin, FavoriteMarkFilesOldAndNew)
{
    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    preset.init();
    preset.variablesFromScript.set ("Package", "Drums");
    // The favourites folder is "fav" under the data directory.
    const auto fav = preset.getFavoritesFolder();
    EXPECT_EQ (fav, LoadSave::dataDirectory().getChildFile ("fav"));
    ASSERT_TRUE (fav.createDirectory().wasOk());

    struct Case { const char* name; const char* file; bool favorite; };
    // A marker file is named by the Package variable, a space and the preset name. Older plain
    // names are still accepted where they make one file.
    const Case cases[] = {
        { "Kick", "Drums Kick", true },               // the old plain form is the new form
        { "a/b", "Drums a%2Fb", true },
        { "a/b", "Drums a/b", false },                // the old form of a name with "/" is no single file
        { "50% Snare", "Drums 50% Snare", true },     // the old plain form of a safe name
        { "50% Snare", "Drums 50%25 Snare", true },
        { "Hat", "Drums Kick", false },
    };

    for (const auto& c : cases)
    {
        // The folder is wiped for each case, so only that case's marker exists.
        fav.deleteRecursively();
        ASSERT_TRUE (fav.createDirectory().wasOk());
        const auto marker = fav.getChildFile (c.file);
        ASSERT_TRUE (marker.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (marker.create().wasOk());

        preset.name = c.name;
        preset.tags.clear();
        // Passing true makes the check look at the files, and a found mark adds the "favorite"
        // tag.
        EXPECT_EQ (preset.getIsFavorite (true), c.favorite) << c.name << " / " << c.file;
        EXPECT_EQ (preset.tags.contains ("favorite"), c.favorite) << c.name;
        // Whatever the name, the favourite file stays inside the favourites folder.
        EXPECT_TRUE (preset.getFavoriteFile().isAChildOf (fav)) << c.name;
    }

    // A name that tries to climb out is encoded into one direct child of the folder.
    preset.name = "../../x";
    EXPECT_EQ (preset.getFavoriteFile().getParentDirectory(), fav);

    // While tags may not change, the mark does not touch them either way.
    preset.name = "Kick";
    preset.tags = juce::StringArray ({ "drums" });
    preset.allowToAddNewTags = false;
    EXPECT_TRUE (preset.getIsFavorite (true));
    EXPECT_EQ (preset.tags, juce::StringArray ({ "drums" }));
    fav.getChildFile ("Drums Kick").deleteFile();
    preset.tags.add ("favorite");
    // The mark is gone, so this returns false while the tag added by hand stays.
    EXPECT_FALSE (preset.getIsFavorite (true));
    EXPECT_EQ (preset.tags, juce::StringArray ({ "drums", "favorite" }));
}

TEST_F (PatchModelInPlugin, ResetFavoriteRechecksAKnownStateOnly)
{
    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    preset.init();
    preset.name = "Bass";
    MessageRecorder messages (preset);

    // isFavorite -1 means the state was never read, and resetFavorite then neither rechecks nor
    // posts.
    preset.resetFavorite();   // never asked: nothing
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (messages.messages.isEmpty());
    EXPECT_EQ (preset.isFavorite, -1);

    EXPECT_FALSE (preset.getIsFavorite (false));
    // The marker is created after the state was cached as false.
    ASSERT_TRUE (preset.getFavoriteFile().create().wasOk());
    EXPECT_FALSE (preset.getIsFavorite (false));   // the cached state
    // Resetting rereads the files, caches 1, adds the tag and posts favoriteChangedMessage.
    preset.resetFavorite();
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (preset.isFavorite, 1);
    EXPECT_EQ (preset.tags, juce::StringArray ({ "favorite" }));
    EXPECT_EQ (messages.messages, juce::StringArray ({ PatchModel::favoriteChangedMessage }));

    // Another reset posts the message again, although the state did not change.
    preset.resetFavorite();   // unchanged state: the message all the same
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (messages.messages.size(), 2);
}

//==============================================================================
// The rendered MIDI

TEST_F (PatchModelInPlugin, MidiFileTracksAndWriting)
{
    PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
    juce::MidiMessageSequence track;
    // One track holds a note-on at tick 0 and its note-off at tick 95, with 96 ticks per quarter
    // note.
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 95);
    preset.midiFile.setTicksPerQuarterNote (96);
    preset.midiFile.addTrack (track);

    EXPECT_EQ (preset.getMidiMessageSequence (0).getNumEvents(), 2);
    // An index past the tracks, or a negative one, gives an empty sequence.
    EXPECT_EQ (preset.getMidiMessageSequence (1).getNumEvents(), 0);
    EXPECT_EQ (preset.getMidiMessageSequence (-1).getNumEvents(), 0);

    const auto target = home.getChildFile ("out.mid");
    // The target is filled with about 24,000 bytes first, so a small size afterwards shows it was
    // overwritten rather than appended to.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old content ", 2000)));
    // An empty result means the write succeeded. A missing folder below gives non-empty error
    // text.
    EXPECT_EQ (preset.writeMidiFileToFile (target), "");

    juce::FileInputStream in (target);
    juce::MidiFile read;
    int type = 0;
    ASSERT_TRUE (read.readFrom (in, true, &type));
    // The written file is type 1 with the same ticks per quarter note.
    EXPECT_EQ (type, 1);
    EXPECT_EQ (read.getTimeFormat(), 96);
    ASSERT_EQ (read.getNumTracks(), 1);
    EXPECT_EQ (read.getTrack (0)->getNumEvents(), 3);   // the notes and the end of track
    EXPECT_LT (target.getSize(), 100);                  // the old content is gone

    EXPECT_NE (preset.writeMidiFileToFile (home.getChildFile ("missing/out.mid")), "");
}

TEST_F (PatchModelInPlugin, TemporaryMidiFilesGoWithThePreset)
{
    // Three files are involved: one kept file, one temporary file that exists and one that was
    // never created.
    const auto kept = home.getChildFile ("kept.mid");
    const auto first = home.getChildFile ("midi-1.mid");
    const auto second = home.getChildFile ("midi-2.mid");
    ASSERT_TRUE (kept.create().wasOk());
    ASSERT_TRUE (first.create().wasOk());

    {
        PatchModel preset (&model->getRenderModel(), model->generatorModel.get());
        preset.temporaryMidiFiles.add (first);
        preset.temporaryMidiFiles.add (second);   // already gone
    }

    // The temporary file is deleted with the preset, the missing one causes no failure, and the
    // file it never listed is left alone.
    EXPECT_FALSE (first.exists());
    EXPECT_TRUE (kept.exists());
}
