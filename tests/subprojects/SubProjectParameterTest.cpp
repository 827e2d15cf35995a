// Parameters of the sub-projects: per-page values, texts, messages, toggles and combo items.
#include "subprojects/SubProjectTestSupport.h"

#include <cmath>

using testenv::MessageRecorder;

namespace
{
// A build config of flavour "0"; its model is paired with the bare sub-project below.
const BuildConfig plainPlayer { "Tonalyx", "0" };

// Counts calculateDataString calls; the other overrides do nothing.
struct TestState : SubProjectStateComponent
{
    using SubProjectStateComponent::SubProjectStateComponent;
    int calculations = 0;
    void calculateDataString (int) override { ++calculations; }
    void performAction() override {}
    void triggerDrawing() override {}
};

// A bare sub-project whose generation counts itself.
struct TestSubProject : SubProject
{
    // generate only counts; it never calls beginGeneration, so no page is written.
    explicit TestSubProject (PluginModel* m) : SubProject (m->getSubProjectOwner()) {}
    juce::String getProjectName() const override { return "testProject"; }
    void generate() override { ++generations; }
    int generations = 0;
};

struct RecordingControl : SubProjectParameterControl
{
    // getString gives the checksum form "name: value; ", so the log shows exactly what the control
    // was asked to show.
    void showValue (SubProjectParameter& p) override { shown.add (p.getString (-1)); }
    void entriesChanged (SubProjectParameter&) override { ++entriesChanges; }
    juce::StringArray shown;
    int entriesChanges = 0;
};

struct SubProjectParameters : ::testing::Test
{
    // Declared before sub, which needs the model in its constructor.
    PluginModel model { plainPlayer };
    TestSubProject sub { &model };
};
}

TEST (SubProjectParameterTexts, DoublesUseSixSignificantDigits)
{
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0" }, { 0.5, "0.5" }, { 0.25, "0.25" }, { 0.123456789, "0.123457" }, { 1234567.0, "1.23457e+06" },
        { 123456.0, "123456" }, { 0.0001, "0.0001" }, { 0.00001, "1e-05" }, { -2.5, "-2.5" }, { 1.0, "1" } };

    // Six significant digits with an exponent outside a range: 1234567 gives "1.23457e+06" and
    // 0.00001 gives "1e-05", while 123456 and 0.0001 stay plain.
    for (const auto& [value, text] : cases)
        EXPECT_EQ (SubProjectParameterDouble::numberText (value), juce::String (text)) << value;
}

TEST_F (SubProjectParameters, ChecksumTextsOfTheKinds)
{
    SubProjectParameterDouble velocity (&sub, "velocity", "Velocity", 200, 25, 0, 0, 0.0, 1.0, 0.0);
    SubProjectParameterInt length (&sub, "maxLength", "Length", 200, 25, 0, 0, 3, 16, 12);
    SubProjectParameterString type (&sub, "type", "Type", 200, 25, 0, 0, { "A", "B" }, "A", "combobox");
    TestState state (&sub, "state", "State", 50, 20, 0, 0, "idle", "button");

    // The default 0.0 is written as "0".
    EXPECT_EQ (velocity.getString (-1), "velocity: 0; ");
    velocity.setValue (0.25, -1, false);
    EXPECT_EQ (velocity.getString (-1), "velocity: 0.25; ");
    velocity.setValue (0.1234567, -1, false);
    EXPECT_EQ (velocity.getString (-1), "velocity: 0.123457; ");

    length.setValue (-3, -1, false);
    EXPECT_EQ (length.getString (-1), "maxLength: -3; ");
    EXPECT_EQ (type.getString (-1), "type: A; ");
    EXPECT_EQ (state.getString (-1), "state: idle; ");

    // Pages beyond the stored values read as 0 or the empty text.
    EXPECT_EQ (velocity.getString (20), "velocity: 0; ");
    EXPECT_EQ (length.getString (20), "maxLength: 0; ");
    EXPECT_EQ (type.getString (20), "type: ; ");
    // A negative page other than -1 reads empty too.
    EXPECT_EQ (state.getString (-7), "state: ; ");

    EXPECT_EQ (velocity.getValueType(), "double");
    EXPECT_EQ (length.getValueType(), "int");
    EXPECT_EQ (type.getValueType(), "string");
    EXPECT_EQ (state.getValueType(), "stateComponent");
}

TEST_F (SubProjectParameters, PerPageValuesStoreAppendAndIgnoreNegativePages)
{
    SubProjectParameterInt count (&sub, "count", "Count", 200, 25, 0, 0, 1, 16, 4);

    // Every one of the twelve pages starts with the default 4.
    for (int page = 0; page < 12; ++page)
        EXPECT_EQ (count.getValue (page), 4);

    count.setValue (7, 3, false);
    EXPECT_EQ (count.getValue (3), 7);
    EXPECT_EQ (count.getValue (2), 4);

    // A store beyond the list appends at its end: page 20's value lands at index 12.
    count.setValue (9, 20, false);
    EXPECT_EQ (count.values.size(), 13);
    EXPECT_EQ (count.getValue (12), 9);
    EXPECT_EQ (count.getValue (20), 0);

    // A negative page other than -1 stores nothing, so the size stays 13.
    count.setValue (11, -5, false);
    EXPECT_EQ (count.values.size(), 13);

    // init stores only for pages 0 to 11.
    count.init (12);
    EXPECT_EQ (count.getValue (12), 9);
    count.init (3);
    EXPECT_EQ (count.getValue (3), 4);
}

TEST_F (SubProjectParameters, ValueChangeOnlyForTheCurrentPageWithNotification)
{
    SubProjectParameterDouble level (&sub, "level", "Level", 200, 25, 0, 0, 0.0, 1.0, 0.0);
    // Settling before attaching the recorder keeps messages from construction out of the count.
    subtest::settle (sub);
    MessageRecorder messages (level);

    level.setValue (0.5, -1, true);      // current page, notify
    level.setValue (0.5, -1, true);      // unchanged
    level.setValue (0.6, 4, true);       // another page
    level.setValue (0.7, -1, false);     // without notification
    level.setValue (std::nan (""), -1, true);
    level.setValue (std::nan (""), -1, true);   // NaN differs from everything, itself included
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // Of the six calls only three send valueChange: the first 0.5 and both NaNs; an unchanged
    // value, another page and notify = false send nothing.
    EXPECT_EQ (messages.count ("valueChange"), 3);
    EXPECT_EQ (messages.messages.size(), 3);
    // The store for page 4 happens even without a message.
    EXPECT_DOUBLE_EQ (level.getValue (4), 0.6);
}

TEST_F (SubProjectParameters, InitSendsItsMessageEvenForPagesItDoesNotStore)
{
    SubProjectParameterString shape (&sub, "shape", "Shape", 200, 25, 0, 0, { "Square", "Round" }, "Square", "combobox");
    subtest::settle (sub);
    shape.setValue ("Round", 5, false);
    MessageRecorder messages (shape);

    shape.init (12);
    shape.init (5);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // Both inits send the message, page 12's included, though only page 5 is put back to Square.
    EXPECT_EQ (messages.count ("valueChangeWithoutNewRndGenerate"), 2);
    EXPECT_EQ (shape.getValue (5), "Square");
}

TEST_F (SubProjectParameters, ToggleStatesFollowTheStyle)
{
    SubProjectParameterString inverted (&sub, "repeat", "Repeat", 50, 18, 0, 0, { "On", "Off" }, "On", "buttonInv");
    SubProjectParameterString plain (&sub, "solo", "S", 21, 21, 0, 0, { "On", "Off" }, "On", "button");

    // With "buttonInv" the first state is the second entry and the second state the first.
    EXPECT_EQ (inverted.firstState, "Off");
    EXPECT_EQ (inverted.secondState, "On");
    EXPECT_TRUE (inverted.isToggleOn());      // "buttonInv" shows on while the value is "On"
    EXPECT_FALSE (plain.isToggleOn());        // "button" shows on while the value is "Off"

    // A click flips each value to its other entry.
    inverted.toggleClicked();
    plain.toggleClicked();
    EXPECT_EQ (inverted.getValue (-1), "Off");
    EXPECT_FALSE (inverted.isToggleOn());
    EXPECT_EQ (plain.getValue (-1), "Off");
    EXPECT_TRUE (plain.isToggleOn());

    inverted.toggleClicked();
    EXPECT_EQ (inverted.getValue (-1), "On");

    // Fewer than two entries: both states empty, a click sets the empty text.
    SubProjectParameterString single (&sub, "single", "One", 21, 21, 0, 0, { "X" }, "X", "button");
    EXPECT_TRUE (single.firstState.isEmpty() && single.secondState.isEmpty());
    single.toggleClicked();
    EXPECT_EQ (single.getValue (-1), "");
}

TEST_F (SubProjectParameters, ComboItemsAndReplacedValues)
{
    // ids are positions counted from 1, so "B" gets 3; "----" becomes a separator here.
    SubProjectParameterString box (&sub, "box", "Box", 200, 25, 0, 0, { "A", "----", "B" }, "A", "combobox");
    ASSERT_EQ (box.comboItems.size(), 3);
    EXPECT_EQ (box.comboItems[0].id, 1);
    EXPECT_FALSE (box.comboItems[0].isSeparator);
    EXPECT_TRUE (box.comboItems[1].isSeparator);
    EXPECT_EQ (box.comboItems[2].id, 3);
    EXPECT_EQ (box.comboItems[2].text, "B");

    auto* control = new RecordingControl();
    box.setControl (std::unique_ptr<SubProjectParameterControl> (control));
    box.setValue ("B", -1, false);

    // After the replacement "X" is 1, the empty entry is skipped but keeps its id 2, "----" is an
    // ordinary item with 3, and "Y" gets 4.
    box.replaceValues ({ "X", "", "----", "Y" });
    ASSERT_EQ (box.comboItems.size(), 3);   // the empty entry is skipped, "----" is an item here
    EXPECT_EQ (box.comboItems[0].id, 1);
    EXPECT_EQ (box.comboItems[1].id, 3);
    EXPECT_EQ (box.comboItems[1].text, "----");
    EXPECT_FALSE (box.comboItems[1].isSeparator);
    EXPECT_EQ (box.comboItems[2].id, 4);
    EXPECT_EQ (box.getValue (-1), "B");     // values are kept
    // The attached control is told once about the new entries.
    EXPECT_EQ (control->entriesChanges, 1);

    SubProjectParameterString button (&sub, "button", "Button", 50, 18, 0, 0, { "On", "Off" }, "On", "button");
    // A "button" parameter keeps its entries and builds no combo items.
    button.replaceValues ({ "P", "Q" });
    EXPECT_EQ (button.entries, juce::StringArray ({ "On", "Off" }));
    EXPECT_TRUE (button.comboItems.isEmpty());
}

TEST_F (SubProjectParameters, CaptionsShownByKindAndStyle)
{
    SubProjectParameterString box (&sub, "box", "Box", 200, 25, 0, 0, { "A" }, "A", "combobox");
    SubProjectParameterString button (&sub, "button", "Button", 50, 18, 0, 0, { "On", "Off" }, "On", "buttonInv");
    TestState stateButton (&sub, "state", "State", 50, 20, 0, 0, "", "button");
    TestState stateOther (&sub, "other", "Other", 50, 20, 0, 0, "", "none");

    // The casts give the initializer list a common element type.
    for (SubProjectParameter* p : { (SubProjectParameter*) &box, (SubProjectParameter*) &button,
                                    (SubProjectParameter*) &stateButton, (SubProjectParameter*) &stateOther })
        p->showDisplayName = true;

    // A combobox and a state component whose style is not "button" show their caption; the string
    // and state buttons do not.
    EXPECT_TRUE (box.showsDisplayName());
    EXPECT_FALSE (button.showsDisplayName());
    EXPECT_FALSE (stateButton.showsDisplayName());
    EXPECT_TRUE (stateOther.showsDisplayName());
}

TEST_F (SubProjectParameters, ListenerShowsTheValueDrawsSeedsAndStartsTheTimer)
{
    SubProjectParameterDouble seeded (&sub, "seeded", "Seeded", 200, 25, 0, 0, 0.0, 1.0, 0.0);
    SubProjectParameterDouble unseeded (&sub, "unseeded", "Unseeded", 200, 25, 0, 0, 0.0, 1.0, 0.0);
    unseeded.newSeedOnValueChange = false;
    auto* control = new RecordingControl();
    seeded.setControl (std::unique_ptr<SubProjectParameterControl> (control));
    subtest::settle (sub);

    // Without respondsToParameterChanges nothing starts the timer.
    seeded.setValue (0.3, -1, true);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_FALSE (sub.isTimerRunning());
    EXPECT_EQ (control->shown.strings.getLast(), "seeded: 0.3; ");
    EXPECT_NE (sub.getSeedForPage (0), 42);

    sub.respondsToParameterChanges = true;
    const int seed = sub.getSeedForPage (0);
    // newSeedOnValueChange = false keeps the seed, while the timer now starts because the
    // sub-project responds to changes.
    unseeded.setValue (0.4, -1, true);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (sub.getSeedForPage (0), seed);
    EXPECT_TRUE (sub.isTimerRunning());
}

TEST_F (SubProjectParameters, StateComponentStoresSilently)
{
    TestState state (&sub, "state", "State", 50, 20, 0, 0, "", "button");
    sub.respondsToParameterChanges = true;
    subtest::settle (sub);
    // Stopped so that a timer left over from setup cannot pass for one started by the state's
    // store.
    sub.stopTimer();
    MessageRecorder messages (state);

    // A state component stores the value but sends nothing, draws no seed and starts no timer.
    state.setValue ("changed", -1, true);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (state.getValue (-1), "changed");
    EXPECT_TRUE (messages.messages.isEmpty());
    EXPECT_FALSE (sub.isTimerRunning());
    EXPECT_EQ (sub.getSeedForPage (0), 42);

    // Its own messages only recompute the state, and only when it has a control.
    state.sendActionMessage ("valueChange");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    // Without a control its own valueChange computes nothing; with one it computes the state once.
    EXPECT_EQ (state.calculations, 0);
    state.setControl (std::make_unique<RecordingControl>());
    state.sendActionMessage ("valueChange");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (state.calculations, 1);
    EXPECT_FALSE (sub.isTimerRunning());
}

TEST_F (SubProjectParameters, CaptionClickResetsAndDrawsASeedButTheCheckFindsNoChange)
{
    SubProjectParameterDouble level (&sub, "level", "Level", 200, 25, 0, 0, 0.0, 1.0, 0.0);
    sub.respondsToParameterChanges = true;
    sub.parameterChangeDelayMs = 30;
    subtest::settle (sub);
    MessageRecorder subMessages (sub);
    // The page's last generation had these parameter values.
    sub.generate();
    auto xml = sub.getXmlForPage (0);
    xml->setAttribute ("parametersChecksum", sub.getChecksumForParameters (0));
    // Loading the element makes its checksum the page's last generated one, so it matches the
    // current values.
    sub.setFromXml (*xml, 0);
    subtest::settle (sub);
    subMessages.messages.clear();
    const int generations = sub.generations;

    // The click resets level to its default (which it already holds) and draws a seed, yet the
    // check finds the checksum unchanged and does not generate.
    level.captionClicked();   // the value already is the default
    subtest::waitForRegenerationVerdict (subMessages);

    EXPECT_NE (sub.getSeedForPage (0), 42);
    EXPECT_EQ (subMessages.count (SubProject::noChangedParametersMessage), 1);
    EXPECT_EQ (subMessages.count (SubProject::changedParametersMessage), 0);
    EXPECT_EQ (sub.generations, generations);

    // With the reset switched off a click does nothing.
    level.setValue (0.8, -1, false);
    level.resetOnCaptionClick = false;
    level.captionClicked();
    // With resetOnCaptionClick off, the 0.8 stays.
    EXPECT_DOUBLE_EQ (level.getValue (-1), 0.8);
}
