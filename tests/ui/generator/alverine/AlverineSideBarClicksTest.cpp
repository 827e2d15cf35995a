/*
 * Tests of the other identity's side bar: its page labels, Settings menu, Export and logo, either
 * inside a full frame or as a bar alone. A helper finds a label by its text, and two accessors
 * read the current chord data string and the editor's reference string. Each test picks a page
 * with showPage, replaces confirmChordEditor with a recorder where needed, clicks, settles, and
 * checks the page index, the page messages, the reference string and which labels are lit. The
 * render-holding tests show that a click leading off the preset page waits for the run to end,
 * while Settings opens its menu at once.
 */
#include "ui/generator/alverine/AlverineFrameFixture.h"

#include "ui/generator/GeneratorViewWrapperComponent.h"
#include "ui/generator/editpage/ChordProgressionEditComponent.h"

using testenv::MessageRecorder;

class AlverineSideBarClicksTest : public AlverineFrameFixture
{
protected:
    // The five labels are searched by text. When none matches, the failure is recorded and
    // startLabel is returned so that the test can go on.
    ClickableLabelButtonWithActivityState& label (AlverineSideBarComponent& bar, const juce::String& text)
    {
        for (auto* l : { &bar.startLabel, &bar.chordsLabel, &bar.packagesLabel, &bar.exportLabel, &bar.settingsLabel })
            if (l->getButtonText() == text)
                return *l;

        ADD_FAILURE() << "no label " << text;
        return bar.startLabel;
    }

    juce::String chords() { return gen().chordProgressionModel.getChordProgressionDataString(); }
    // The reference is returned by reference so that tests can seed it and read it back.
    juce::String& editReference() { return gen().chordProgressionModel.referenceStringForEdit; }
};

TEST_F (AlverineSideBarClicksTest, EachLabelSwitchesThePageAndLeavesThePageShownAsItMust)
{
    enum class Reference { untouched, keptChords, cleared };

    struct Case
    {
        int from;
        const char* label;
        int to;
        Reference reference;
        bool editorConfirmed;
    };

    // The rules these cases show: clicking the label of the page already shown does nothing;
    // Chords from page 2 copies the chords into the reference; Home from page 1 clears it;
    // Packages from page 1 confirms the editor first.
    const Case cases[] = {
        { 0, "Home", 0, Reference::untouched, false },          // the page shown: nothing at all
        { 2, "Packages", 2, Reference::untouched, false },
        { 0, "Chords", 1, Reference::untouched, false },        // no edit reference from pages 0 and 3
        { 3, "Chords", 1, Reference::untouched, false },
        { 2, "Chords", 1, Reference::keptChords, false },       // the preset page's "Edit chords"
        { 1, "Home", 0, Reference::cleared, false },
        { 1, "Packages", 2, Reference::untouched, true },       // the editor's OK first
        { 2, "Home", 0, Reference::untouched, false },
        { 0, "Packages", 2, Reference::untouched, false },
        { 3, "Home", 0, Reference::untouched, false },
    };

    AlverineMainComponentHolder frame (plugin.get());
    frame.setSize (900, 510);
    auto& bar = frame.sideBarComponent;
    addPackagedPresets (4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.label) + " on page " + juce::String (c.from));
        showPage (c.from);
        // Seeding "before" lets an untouched reference be told apart from a cleared one or one
        // holding the chords.
        editReference() = "before";

        juce::Array<int> pagesAtConfirm;
        juce::Array<ChordProgressionEditComponent*> confirmed;
        // The replaced hook records the editor it is given and the page index at the moment of the
        // call.
        bar.confirmChordEditor = [&] (ChordProgressionEditComponent& editor)
        {
            confirmed.add (&editor);
            pagesAtConfirm.add (gen().currentPageIndex);
        };

        // The recorder is made after showPage, so it counts only the messages of the click.
        MessageRecorder messages (gen());
        viewharness::clickButton (label (bar, c.label));
        settle();
        settleRenders();

        EXPECT_EQ (gen().currentPageIndex, c.to);
        // A page message is sent exactly once when the page changes and never when it stays the
        // same.
        EXPECT_EQ (messages.count (GeneratorModel::pageIndexMessage), c.from == c.to ? 0 : 1);
        EXPECT_EQ (frame.generatorView->getViewedComponent() == &frame.generatorView->editorPage, c.to == 1);

        switch (c.reference)
        {
            case Reference::untouched:  EXPECT_EQ (editReference(), "before"); break;
            case Reference::keptChords: EXPECT_EQ (editReference(), chords()); EXPECT_TRUE (chords().isNotEmpty()); break;
            case Reference::cleared:    EXPECT_EQ (editReference(), ""); break;
        }

        if (c.editorConfirmed)
        {
            ASSERT_EQ (confirmed.size(), 1);
            EXPECT_EQ (confirmed[0], &frame.generatorView->editorPage);
            EXPECT_EQ (pagesAtConfirm[0], 1) << "confirmed before the preset page shows";
        }
        else
        {
            EXPECT_TRUE (confirmed.isEmpty());
        }

        // The label of the page shown is lit.
        EXPECT_EQ (bar.packagesLabel.activityState, c.to >= 2 ? 1 : 0);
        EXPECT_EQ (bar.exportLabel.isVisible(), c.to >= 2);
    }
}

// A bar without a frame still changes the page, but it has no editor to confirm and no preset page
// side bar to run Export or keep the chords.
TEST_F (AlverineSideBarClicksTest, ABarOutsideAFrameStillSwitchesThePageButFindsNothingToRun)
{
    AlverineSideBarComponent bar (plugin.get());
    addPackagedPresets (2);
    int confirms = 0;
    bar.confirmChordEditor = [&confirms] (ChordProgressionEditComponent&) { ++confirms; };

    showPage (1);
    editReference() = "before";
    viewharness::clickButton (bar.packagesLabel);
    settle();
    EXPECT_EQ (gen().currentPageIndex, 2);
    EXPECT_EQ (confirms, 0);

    viewharness::clickButton (bar.chordsLabel);
    settle();
    EXPECT_EQ (gen().currentPageIndex, 1);
    EXPECT_EQ (editReference(), "before") << "no preset page side bar to keep the chords";

    // "Export" needs the preset page's side bar: nothing is asked of the user.
    showPage (2);
    viewharness::clickButton (bar.exportLabel);
    settle();
    // Export asked nothing of the user, since no file chooser was opened.
    EXPECT_TRUE (ui.choosers.isEmpty());
}

TEST_F (AlverineSideBarClicksTest, LeavingThePresetPageWhileARenderRunsReturnsAtOnceAndSwitchesAfterIt)
{
    struct Case
    {
        const char* label;
        int to;
        bool keepsChords;
    };

    for (const auto c : { Case { "Home", 0, false }, Case { "Chords", 1, true } })
    {
        SCOPED_TRACE (c.label);
        auto presets = addPackagedPresets (4);
        AlverineMainComponentHolder frame (plugin.get());
        frame.setSize (900, 510);
        showPage (2);

        // The latch is a manual-reset event that the previous case left signalled, so it must be
        // reset, together with held, before a new render can be held.
        release.reset();
        held = false;
        holdARender (presets);
        editReference() = "before";

        viewharness::clickButton (label (frame.sideBarComponent, c.label));
        MessageRecorder::pump (30);   // a fixed time: nothing switches while the render is held

        // The click came back with the render still held; nothing switched yet.
        EXPECT_TRUE (executor().isRunning());
        EXPECT_EQ (gen().currentPageIndex, 2);
        EXPECT_EQ (frame.generatorView->getViewedComponent(), &frame.generatorView->presetPage);
        EXPECT_EQ (editReference(), "before");

        release.signal();
        ASSERT_TRUE (pumpUntil ([&] { return gen().currentPageIndex == c.to; }));
        EXPECT_FALSE (executor().isRunning());
        // Chords keeps the chord string only once the deferred switch has run; Home leaves the
        // reference as seeded.
        EXPECT_EQ (editReference(), c.keepsChords ? chords() : juce::String ("before"));
        EXPECT_EQ (frame.sideBarComponent.packagesLabel.activityState, 0);

        // The renders started by the new page finish before the next case builds its frame.
        settleRenders();
    }
}

TEST_F (AlverineSideBarClicksTest, SettingsOpensTheMenuAtOnceEvenWhileARenderRuns)
{
    auto presets = addPackagedPresets (4);
    AlverineMainComponentHolder frame (plugin.get());
    frame.setSize (900, 510);
    showPage (2);
    settleRenders();
    holdARender (presets);

    // The scripted answer dismisses the menu, which the recorder logs as it is shown.
    ui.dismissMenu();
    viewharness::clickButton (frame.sideBarComponent.settingsLabel);

    ASSERT_EQ (ui.menus.size(), 1);
    EXPECT_TRUE (executor().isRunning()) << "the menu did not wait for the render";
    const auto& menu = ui.menus.getReference (0);
    EXPECT_TRUE (menu.modal);
    EXPECT_NE (menu.find ("UI scaling"), nullptr);
    // The menu offers UI scaling and package import, but not the sound source.
    EXPECT_EQ (menu.find ("Sound source"), nullptr) << "the sound source is the preset page's";
    EXPECT_NE (menu.find ("Add package"), nullptr) << "this identity imports packages";
}

TEST_F (AlverineSideBarClicksTest, ExportRunsThePresetPagesExport)
{
    addPackagedPresets (3);
    AlverineMainComponentHolder frame (plugin.get());
    frame.setSize (900, 510);
    showPage (2);
    settleRenders();

    // The chooser is scripted to cancel, so only the request is recorded and the page stays at 2.
    ui.cancelChooser();
    viewharness::clickButton (frame.sideBarComponent.exportLabel);
    settle();

    ASSERT_EQ (ui.choosers.size(), 1);
    EXPECT_EQ (ui.choosers.getReference (0).request.title, "Select MIDI export directory...");
    EXPECT_EQ (gen().currentPageIndex, 2);
}

// The export's progress window and its summary box carry this identity's name.
TEST_F (AlverineSideBarClicksTest, TheExportsWindowsNameThisIdentity)
{
    addPackagedPresets (2);
    AlverineMainComponentHolder frame (plugin.get());
    frame.setSize (900, 510);
    showPage (2);
    settleRenders();

    // A folder where the first preset's file should go: that file cannot be written.
    const auto exportFolder = home.getChildFile ("export");
    // A file made inside a folder named "Preset 1.mid" turns that name into a directory, so the
    // first preset's export cannot be written there.
    ASSERT_TRUE (exportFolder.getChildFile ("Preset 1.mid").getChildFile ("inside.txt").create().wasOk());
    MessageRecorder recorder (gen());
    ui.progressTitles.clear();
    ui.boxes.clear();

    ui.chooseFile (exportFolder);
    // "No" answers the export option box that comes before the export.
    ui.answerBox ("No");
    viewharness::clickButton (frame.sideBarComponent.exportLabel);
    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::renderTaskFinishedMessage) > 0; }));
    settle();

    EXPECT_EQ (ui.progressTitles, juce::StringArray ("Alverine: Generating new content..."));
    // The two boxes are the option question and the summary, which names the file that failed; the
    // second preset is still written.
    ASSERT_EQ (ui.boxes.size(), 2);
    EXPECT_EQ (ui.boxes[0].title, "Export option");
    EXPECT_EQ (ui.boxes[1].title, "Alverine: Export");
    EXPECT_TRUE (ui.boxes[1].message.contains ("Preset 1.mid")) << ui.boxes[1].message;
    EXPECT_TRUE (exportFolder.getChildFile ("Preset 2.mid").existsAsFile());
}

TEST_F (AlverineSideBarClicksTest, TheLogoShowsTheAboutBoxOfThisBuild)
{
    struct Case
    {
        bool vst3, audioUnit;
        const char* type;
    };

    // The last flag that applies names the format.
    const Case cases[] = {
        { false, false, "VST2" },
        { false, true, "AU" },
        { true, false, "VST3" },
        { true, true, "VST3" },
    };

    juce::Component editor;
    // The editor hook makes the local component the owner of the about box.
    plugin->editorHooks.editor = &editor;
    AlverineSideBarComponent bar (plugin.get());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        plugin->isVst3Wrapper = c.vst3;
        plugin->isAudioUnitWrapper = c.audioUnit;
        ui.boxes.clear();

        viewharness::clickButton (bar.logoButton);

        ASSERT_EQ (ui.boxes.size(), 1);
        const auto& box = ui.boxes.getReference (0);
        EXPECT_EQ (box.kind, "message");
        EXPECT_FALSE (box.modal);
        EXPECT_EQ (box.icon, juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (box.title, "About Alverine v2.6.0");
        EXPECT_EQ (box.message, juce::String ("Build date: 2025-12-15\nPlug-in type: ") + c.type
                                    + "\n\nMade by Tavernel.\nhttps://tavernel.example/");
        EXPECT_EQ (box.buttons, juce::StringArray { "OK" });
        EXPECT_EQ (box.owner, &editor);
    }

    // The hook is cleared because the local editor is about to go out of scope.
    plugin->editorHooks.editor = nullptr;
}
