// What the row buttons of the chord-row sub-project do when clicked: Edit hands the row's
// pattern to the pattern page editor, CFX and Page CFX open the input transformation editor.
#include "ui/subprojects/RowButtonFixture.h"

#include "ui/shared/Palette.h"
#include "ui/subprojects/RowButtonActions.h"

using subtest::stepsOf;
using subtest::velocitiesOf;
using testenv::MessageRecorder;

namespace
{
// The whole pattern as text, from step 0 to its length. confirm compares this text with the
// reference.
juce::String textOf (const PatternModel& pattern) { return pattern.getPatternStringForArea (0, pattern.length); }

// Stands in for the pattern page editor behind EditorHooks::openPatternEditor and keeps
// its side of the contract: on leaving it restores the page from the backup, drops the
// cached state and switches page selection by notes on again; on confirm it reports the
// pattern text ("" when it equals the reference) and "OK".
struct FakePatternEditor
{
    // The hook captures this, so the fake must outlive every click that can open the editor. The
    // destructor clears the hook again.
    explicit FakePatternEditor (PluginModel& m) : model (m)
    {
        // Records what the editor was handed and snapshots the model at the moment of opening:
        // whether page switching was on, whether a cached state existed, and the backup text. It
        // returns true to its caller.
        model.editorHooks.openPatternEditor = [this] (PatternModel& p, const juce::String& reference, CallBackReceiver& r)
        {
            ++opened;
            pattern = &p;
            referenceText = reference;
            receiver = &r;
            shownText = textOf (p);
            pageSwitchingWhileOpen = model.pageSwitchingEnabled;
            cachedStateWhileOpen = model.stateXml.hasCachedXml();
            backupWhileOpen = model.pageBackupString;
            return true;
        };
    }

    ~FakePatternEditor() { model.editorHooks.openPatternEditor = nullptr; }

    // Applies the optional edit, then reports the text. Text equal to the reference becomes "".
    // For example, "own pattern edited back to the concept" ends with an empty own pattern and the
    // caption "Edit". The page is restored by leave before the receiver is called, so the receiver
    // acts on the restored page.
    void confirm (const std::function<void (PatternModel&)>& edit = {})
    {
        if (edit)
            edit (*pattern);

        auto text = textOf (*pattern);

        if (text == referenceText)
            text = {};

        auto* r = leave();
        r->callback (text);
        r->finalize ("OK");
    }

    // Leaves without calling the receiver, as a cancelled editor does.
    void cancel() { leave(); }

    // Puts the current page back from the backup, drops the cached state and re-enables page
    // switching, in that order, then runs whenLeft. std::exchange hands out the receiver and
    // clears it, so it is returned only once.
    CallBackReceiver* leave()
    {
        model.pasteToPage (model.getCurrentPage(), true);
        model.stateXml.deleteCachedXml();
        model.pageSwitchingEnabled = true;

        if (whenLeft)
            whenLeft();

        return std::exchange (receiver, nullptr);
    }

    // Called once the page is restored, before the receiver hears of the result.
    std::function<void()> whenLeft;

    PluginModel& model;
    // The number of times the hook ran; tests use it to check whether the editor was reached.
    int opened = 0;
    PatternModel* pattern = nullptr;
    CallBackReceiver* receiver = nullptr;
    juce::String referenceText, shownText, backupWhileOpen;
    // Defaults match a model with switching on and no cache, so a failed open reads as nothing
    // changed.
    bool pageSwitchingWhileOpen = true, cachedStateWhileOpen = false;
};

// Connects the row buttons with their default editor hooks. Tests that need a scripted transform
// editor connect again with one.
struct RowButtonActionsTest : rowbuttons::Fixture
{
    RowButtonActionsTest() { RowButtonActions::connect (sub, model); }

    // Writes to the current page (-1) without notification.
    static void set (SubProjectParameterString& p, const juce::String& value) { p.setValue (value, -1, false); }
};

// Answers the input transformation editor's calls from a script and records them.
struct ScriptedTransformEditor
{
    // One call to the transform editor: the data it was given, the trigger type flag, the parent
    // component and the model.
    struct Call
    {
        juce::String data;
        bool triggerTypeIs2 = false;
        juce::Component* parent = nullptr;
        PluginModel* model = nullptr;
    };

    // Each call is recorded, then answered at once with answers[n-1] for the n-th call, so the
    // script needs one answer for every call it will get.
    RowButtonActions::TransformEditor editor()
    {
        return [this] (const juce::String& data, bool type2, juce::Component* parent, PluginModel* model,
                       std::function<void (const juce::String&)> onResult)
        {
            calls.add ({ data, type2, parent, model });
            onResult (answers[calls.size() - 1]);
        };
    }

    juce::StringArray answers;
    juce::Array<Call> calls;
};
}

//==============================================================================
// Edit

TEST_F (RowButtonActionsTest, EditHandsTheRowsPatternShapedByItsSettings)
{
    // Every row setting is changed, so that each can be checked on the pattern handed to the
    // editor.
    FakePatternEditor editor (model);
    sub.chords.velocity.setValue (0.5, -1, false);
    set (sub.chords.octave, "+1");
    set (sub.chords.speed, "0.5x");
    set (sub.chords.repeat, "Off");
    set (sub.chords.channel, "3");
    set (sub.chords.inputTransformData, "2,0,0,0,0,0,0_0");
    set (sub.operationMode, "Keep on running");
    // Generates after the settings, so the page holds the shaped pattern before Edit is clicked.
    sub.generate();

    // A known backup text and a clean state let the test see what opening the editor replaces.
    const auto pageBefore = pageText();
    model.pageBackupString = "earlier backup";
    ASSERT_TRUE (model.pageSwitchingEnabled);
    ASSERT_FALSE (model.stateXml.hasCachedXml());

    click (sub.chords.edit);
    ASSERT_EQ (editor.opened, 1);
    // The Edit button itself is the receiver of the editor's result.
    EXPECT_EQ (editor.receiver, &sub.chords.edit);

    // "04s beat" as the row plays it: the repeated stop left out, velocities brought to
    // full scale and halved, an octave up, half speed, no repeat, channel 3.
    const auto& p = *editor.pattern;
    EXPECT_EQ (p.pageModel, &page);
    EXPECT_EQ (stepsOf (p), "0|-|1|-|#|-|2|-");
    EXPECT_EQ (velocitiesOf (p), juce::Array<double> ({ 0.5, 0.25, 0.5 }));
    EXPECT_EQ (p.octShift, 1);
    EXPECT_EQ (p.noteLength, 48);
    EXPECT_EQ (p.repeat, -1);
    EXPECT_EQ (p.channel, 3);
    EXPECT_EQ (p.inputTransformer.dataString, sub.chords.inputTransformData.getValue (-1));
    // In "Keep on running" mode the page's trigger type is 2.
    EXPECT_EQ (page.patternTriggerType, 2);
    EXPECT_EQ (subtest::activePatterns (page).size(), 1);
    EXPECT_EQ (editor.referenceText, editor.shownText);

    // While it is open: the page kept for the editor's return, the state frozen for the
    // host, and no page switch by notes.
    EXPECT_EQ (juce::parseXML (editor.backupWhileOpen)->toString(), pageBefore);
    EXPECT_TRUE (editor.cachedStateWhileOpen);
    EXPECT_FALSE (editor.pageSwitchingWhileOpen);

    std::unique_ptr<MessageRecorder> messages;
    // The recorder is made only once the page is restored. It therefore counts the receiver's
    // reaction and not messages from the restoring paste.
    editor.whenLeft = [&] { messages = std::make_unique<MessageRecorder> (sub.chords.edit); };
    editor.cancel();
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (pageText(), pageBefore);
    EXPECT_TRUE (sub.chords.ownPattern.getValue (-1).isEmpty());
    // A cancel sends no valueChangeWithoutNewSeed and leaves the own pattern empty.
    EXPECT_EQ (messages->count (SubProjectParameter::valueChangeWithoutNewSeedMessage), 0);
}

TEST_F (RowButtonActionsTest, ConfirmingTheEditorSetsOrClearsTheOwnPattern)
{
    // An empty function means the editor confirms the pattern exactly as it was handed over.
    const std::function<void (PatternModel&)> noEdit;
    const auto newNotes = [] (PatternModel& p) { p.setFromPatternString ("5|-|5|-"); };
    FakePatternEditor* current = nullptr;
    // Reads the reference of the editor of the current iteration, which is set just after that
    // editor is built.
    const auto backToTheConcept = [&current] (PatternModel& p) { p.setFromPatternString (current->referenceText); };

    struct Case
    {
        const char* what;
        double velocity;
        const char* ownBefore;
        std::function<void (PatternModel&)> edit;
        const char* ownAfter;   // "edited": the text the editor held
        const char* caption;
    };

    // The caption carries stars exactly when an own pattern remains after confirming. Velocity
    // cases check that a half-velocity row still matches its own reference.
    const Case cases[] = {
        { "unchanged", 1.0, "", noEdit, "", "Edit" },
        { "unchanged at half velocity", 0.5, "", noEdit, "", "Edit" },
        { "changed", 1.0, "", newNotes, "edited", "* Edit *" },
        { "changed at half velocity", 0.5, "", newNotes, "edited", "* Edit *" },
        { "own pattern kept", 1.0, "0|0|-|-", noEdit, "0|0|-|-", "* Edit *" },
        { "own pattern edited back to the concept", 1.0, "0|0|-|-", backToTheConcept, "", "Edit" },
    };

    for (const auto& c : cases)
    {
        FakePatternEditor editor (model);
        current = &editor;
        sub.chords.velocity.setValue (c.velocity, -1, false);
        sub.chords.ownPattern.setValue (c.ownBefore, -1, false);
        // Redraws the button so its caption reflects ownBefore before the click.
        sub.chords.edit.triggerDrawing();

        std::unique_ptr<MessageRecorder> messages;
        editor.whenLeft = [&] { messages = std::make_unique<MessageRecorder> (sub.chords.edit); };
        click (sub.chords.edit);
        ASSERT_EQ (editor.opened, 1) << c.what;

        juce::String edited;
        // The edit wrapper keeps the text the editor held, for cases that expect "edited".
        editor.confirm ([&] (PatternModel& p)
                        {
                            if (c.edit)
                                c.edit (p);
                            edited = textOf (p);
                        });
        EXPECT_TRUE (testenv::deliverPostedMessages());

        // "edited" is a marker for the captured text, not a literal value.
        const juce::String expected = juce::String (c.ownAfter) == "edited" ? edited : juce::String (c.ownAfter);
        EXPECT_EQ (sub.chords.ownPattern.getValue (-1), expected) << c.what;
        EXPECT_EQ (buttonOf (sub.chords.edit).getButtonText(), juce::String (c.caption)) << c.what;
        // Every confirm sends one valueChangeWithoutNewSeed, even when nothing changed.
        EXPECT_EQ (messages->count (SubProjectParameter::valueChangeWithoutNewSeedMessage), 1) << c.what;
        EXPECT_FALSE (model.stateXml.hasCachedXml()) << c.what;
        EXPECT_TRUE (model.pageSwitchingEnabled) << c.what;
    }
}

TEST_F (RowButtonActionsTest, TheEditedPatternIsWhatTheRowPlaysAfterwards)
{
    FakePatternEditor editor (model);
    click (sub.chords.edit);
    editor.confirm ([] (PatternModel& p) { p.setFromPatternString ("3|-|3|-"); });

    // Waits until regeneration has put the edited steps on the page.
    subtest::pumpUntil ([&] { return stepsOf (*subtest::activePatterns (page)[0]) == "3|-|3|-"; });
    EXPECT_EQ (stepsOf (*subtest::activePatterns (page)[0]), "3|-|3|-");
    EXPECT_EQ (buttonOf (sub.chords.edit).getButtonText(), "* Edit *");
}

TEST_F (RowButtonActionsTest, AnOwnPatternIsScaledByTheRowsVelocityOnceHoweverOftenItIsConfirmed)
{
    // Generation makes the loudest note full before the row's velocity scales the pattern,
    // so an own pattern keeps its dynamics and confirming it again changes nothing heard.
    sub.chords.velocity.setValue (0.5, -1, false);

    // The velocities of steps 0 and 2, the two notes of "3|-|3|-".
    const auto playedVelocities = [&]
    {
        auto* played = subtest::activePatterns (page)[0];
        return std::make_pair (played->steps[0]->velocity, played->steps[2]->velocity);
    };

    FakePatternEditor first (model);
    click (sub.chords.edit);
    ASSERT_EQ (first.opened, 1);
    // 0.8 is brought to full scale and then scaled by 0.5, giving 0.5. 0.4 keeps its ratio to it,
    // giving 0.25.
    first.confirm ([&] (PatternModel& p)
                   {
                       p.setFromPatternString ("3|-|3|-");
                       p.steps[0]->setVelocityD (0.8);
                       p.steps[2]->setVelocityD (0.4);
                   });
    subtest::pumpUntil ([&] { return stepsOf (*subtest::activePatterns (page)[0]) == "3|-|3|-"; });

    // Each unchanged confirmation is followed by regeneration. The played velocities must stay 0.5
    // and 0.25 every time, not shrink further.
    for (int confirmation = 0; confirmation < 3; ++confirmation)
    {
        const auto [loud, soft] = playedVelocities();
        EXPECT_NEAR (loud, 0.5, 0.01) << confirmation;
        EXPECT_NEAR (soft, 0.25, 0.01) << confirmation;

        FakePatternEditor again (model);
        click (sub.chords.edit);
        ASSERT_EQ (again.opened, 1);
        again.confirm ([] (PatternModel&) {});
        subtest::settle (sub);   // past the sub-project's parameter timer: the page is generated again
    }
}

TEST_F (RowButtonActionsTest, AConceptGoneSinceTheRefreshIsNotEdited)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> spoil;
    };

    // Either the file is removed, or it is left as text that no longer parses as a page.
    const Case cases[] = {
        { "deleted", [] (const juce::File& f) { ASSERT_TRUE (f.deleteFile()); } },
        { "no longer a page", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("<page")); } },
    };

    for (const auto& c : cases)
    {
        FakePatternEditor editor (model);
        const auto file = concepts.getChildFile ("chords/Slow.pge");
        // The concept is copied into the fixture's concepts folder, so it can be spoiled without
        // touching the test data.
        ASSERT_TRUE (testenv::dataFolder().getChildFile ("concepts/chords/Slow.pge").copyFileTo (file));
        set (sub.chords.pattern, "Slow");
        // Edit is enabled while the concept still exists, and it stays enabled after the file is
        // spoiled.
        sub.checkTheEditAndInputTransformButtons();
        ASSERT_TRUE (buttonOf (sub.chords.edit).isEnabled()) << c.what;
        sub.chords.ownPattern.setValue ("0|0|-|-", -1, false);
        sub.generate();
        const auto stepsBefore = activeSteps();
        ASSERT_EQ (stepsBefore, juce::StringArray ("0: 0|0|-|-")) << c.what;

        c.spoil (file);
        const auto pageBefore = pageText();
        const auto stateBefore = sub.chords.edit.getValue (-1);
        // A known backup and an empty list of message boxes make any change by the click visible.
        model.pageBackupString = "earlier backup";
        ui.boxes.clear();

        click (sub.chords.edit);
        EXPECT_TRUE (testenv::deliverPostedMessages());

        // The editor is never opened. Instead, one message box names the concept and says that it
        // cannot be edited.
        EXPECT_EQ (editor.opened, 0) << c.what;
        ASSERT_EQ (ui.boxes.size(), 1) << c.what;
        EXPECT_TRUE (ui.boxes[0].message.contains ("\"Slow\"")) << ui.boxes[0].message;
        EXPECT_TRUE (ui.boxes[0].message.contains ("cannot be edited")) << ui.boxes[0].message;

        // Nothing changed.
        EXPECT_EQ (activeSteps(), stepsBefore) << c.what;
        EXPECT_EQ (pageText(), pageBefore) << c.what;
        EXPECT_EQ (model.pageBackupString, "earlier backup") << c.what;
        EXPECT_FALSE (model.stateXml.hasCachedXml()) << c.what;
        EXPECT_TRUE (model.pageSwitchingEnabled) << c.what;
        EXPECT_EQ (sub.chords.ownPattern.getValue (-1), "0|0|-|-") << c.what;
        EXPECT_EQ (sub.chords.edit.getValue (-1), stateBefore) << c.what;
    }
}

TEST_F (RowButtonActionsTest, WithoutAPatternEditorEditDoesNothing)
{
    ASSERT_FALSE (model.editorHooks.openPatternEditor);
    // A cached state from earlier must survive a click when no pattern editor is installed.
    model.stateXml.setCachedXml (std::make_unique<juce::XmlElement> ("earlierState"));
    model.pageBackupString = "earlier backup";
    const auto pageBefore = pageText();

    click (sub.chords.edit);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (pageText(), pageBefore);
    EXPECT_EQ (model.pageBackupString, "earlier backup");
    EXPECT_TRUE (model.stateXml.getXml()->hasTagName ("earlierState"));
    EXPECT_TRUE (model.pageSwitchingEnabled);
    EXPECT_TRUE (ui.boxes.isEmpty());
    // Removes the cached state set above, so the model is left without one.
    model.stateXml.deleteCachedXml();
}

TEST_F (RowButtonActionsTest, ADisabledEditIsNotClickable)
{
    FakePatternEditor editor (model);
    set (sub.chords.pattern, "Two chords");
    sub.checkTheEditAndInputTransformButtons();

    // A row whose pattern is "Two chords" has Edit disabled, so the click reaches neither the
    // editor nor a message box.
    click (sub.chords.edit);
    EXPECT_EQ (editor.opened, 0);
    EXPECT_TRUE (ui.boxes.isEmpty());
}

//==============================================================================
// CFX and Page CFX

TEST_F (RowButtonActionsTest, TransformButtonsStoreWhatTheEditorReturns)
{
    // Passed as the parent of the transform editor; the calls must carry this pointer.
    juce::Component fullScreen;
    model.editorHooks.mainContentComponent = &fullScreen;

    struct Case { InputTransformButton* button; SubProjectParameterString* data; };
    const Case cases[] = {
        { &sub.top.inputTransform, &sub.top.inputTransformData },
        { &sub.chords.inputTransform, &sub.chords.inputTransformData },
        { &sub.bottom.inputTransform, &sub.bottom.inputTransformData },
        { &sub.extra.inputTransform, &sub.extra.inputTransformData },
        { &sub.globalInputTransform, &sub.globalInputTransformData },
    };

    // One transformation text, used both as the editor's answer and as the value expected in
    // storage.
    const juce::String transformation ("2,0,0,0,0,0,0_0");

    // A row shows its CFX button only while it is in use; a soloed row is.
    for (auto* row : { &sub.top, &sub.chords, &sub.bottom, &sub.extra })
        set (row->solo, "On");

    for (const auto& c : cases)
    {
        ScriptedTransformEditor script;
        // The sequence is cancel, store, cancel. Any answer of "cancel" must leave the stored data
        // and the colour as they were.
        script.answers = { "cancel", transformation, "cancel" };
        // Connects again so each button opens the scripted editor instead of the default one.
        RowButtonActions::connect (sub, model, script.editor());
        MessageRecorder messages (*c.button);
        const auto key = c.button->key;

        // Cancelled: nothing changes.
        click (*c.button);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_TRUE (c.data->getValue (-1).isEmpty()) << key;
        EXPECT_EQ (colourOf (*c.button), Palette::rowButtonIdle) << key;
        EXPECT_EQ (messages.count (SubProjectParameter::valueChangeWithoutNewSeedMessage), 0) << key;

        // Stored, shown and regenerated with the page's seed.
        click (*c.button);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (c.data->getValue (-1), transformation) << key;
        EXPECT_EQ (colourOf (*c.button), Palette::rowButtonActive) << key;
        EXPECT_EQ (messages.count (SubProjectParameter::valueChangeWithoutNewSeedMessage), 1) << key;

        // Cancelled again: text and colour stay.
        click (*c.button);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (c.data->getValue (-1), transformation) << key;
        EXPECT_EQ (colourOf (*c.button), Palette::rowButtonActive) << key;
        EXPECT_EQ (messages.count (SubProjectParameter::valueChangeWithoutNewSeedMessage), 1) << key;

        ASSERT_EQ (script.calls.size(), 3) << key;
        // The editor starts from the stored data: empty on the first call, the saved
        // transformation on the third.
        EXPECT_EQ (script.calls[0].data, "") << key;
        EXPECT_EQ (script.calls[2].data, transformation) << key;
        EXPECT_EQ (script.calls[0].parent, &fullScreen) << key;
        EXPECT_EQ (script.calls[0].model, &model) << key;
    }

    // Clears the pointer to the local component before it goes out of scope.
    model.editorHooks.mainContentComponent = nullptr;
}

TEST_F (RowButtonActionsTest, TheTransformEditorLearnsThePagesTriggerType)
{
    ScriptedTransformEditor script;
    script.answers = { "cancel", "cancel" };
    RowButtonActions::connect (sub, model, script.editor());

    // The first click comes before "Keep on running" and generation. The trigger type is therefore
    // read at each click, not at connect time.
    click (sub.globalInputTransform);
    set (sub.operationMode, "Keep on running");
    sub.generate();
    ASSERT_EQ (page.patternTriggerType, 2);
    click (sub.globalInputTransform);

    ASSERT_EQ (script.calls.size(), 2);
    EXPECT_FALSE (script.calls[0].triggerTypeIs2);
    EXPECT_TRUE (script.calls[1].triggerTypeIs2);
}
