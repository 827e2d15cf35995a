/*
 * Checks the panel that holds octave, swing, grid and speed controls, plus an optional second row
 * of input and velocity menus. Plugin variables and generator fields are written before each panel
 * is built. Tests then drive the controls by item text, value or raw mouse events and check what
 * the generator stores, which messages it records, and whether rendered output is invalidated or
 * kept. setDisplayFromModel carries model values back into the controls.
 */
#include "PanelFixture.h"

#include "ui/generator/panels/ModificatorPanel.h"
#include "ui/generator/panels/SwingAndOctavePanel.h"
#include "ui/shared/LabelComponent.h"

using namespace viewharness;
using testenv::MessageRecorder;

class SwingAndOctavePanelTest : public PanelFixture
{
protected:
    // The input-row flag is set before construction because the panel's height and the row's
    // visibility depend on it. The panel is sized to its own calculated height and then refreshed
    // so its controls show the model.
    std::unique_ptr<SwingAndOctavePanel> makePanel (bool inputRow, int width = 395)
    {
        plugin->variables.setInt ("showExternalInputChoiceField", inputRow ? 1 : 0);
        auto panel = std::make_unique<SwingAndOctavePanel> (plugin.get());
        panel->setSize (width, panel->getHeightCalculated());
        panel->setDisplayFromModel ({});
        return panel;
    }

    template <typename T>
    static T& child (juce::Component& parent, const juce::String& name)
    {
        // The failure names the child, so a missing control is identified in the output.
        auto* c = dynamic_cast<T*> (findChildNamed (parent, name));
        EXPECT_NE (c, nullptr) << name;
        return *c;
    }

    static juce::String labelText (juce::Component& panel, const juce::String& name)
    {
        return child<LabelComponent> (panel, name).getText();
    }

    // The item id of the entry with this text, as a user would find it in the list.
    static int idOf (juce::ComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                return box.getItemId (i);
        ADD_FAILURE() << "no item " << text;
        return 0;
    }

    void dragSwing (juce::Slider& slider, std::initializer_list<double> values, juce::StringArray* shown = nullptr)
    {
        // Each value becomes a pixel position along the slider at a fixed height of 6, so the
        // mouse lands where that value sits on the track.
        const auto at = [&] (double v) { return juce::Point<float> ((float) slider.getPositionOfValue (v), 6.0f); };
        auto it = values.begin();
        // The drag presses at the first value, moves through the rest and releases at the last.
        // The swing label is read after the press and after every drag step, while the panel shows
        // the live value.
        slider.mouseDown (mouseEventAt (slider, at (*it)));
        if (shown != nullptr)
            shown->add (labelText (*slider.getParentComponent(), "swingLabel"));

        for (++it; it != values.end(); ++it)
        {
            slider.mouseDrag (mouseEventAt (slider, at (*it)));
            if (shown != nullptr)
                shown->add (labelText (*slider.getParentComponent(), "swingLabel"));
        }

        // Empty modifiers mean no button is held, which ends the drag and is when the panel
        // commits the value.
        slider.mouseUp (mouseEventAt (slider, at (*(values.end() - 1)), juce::ModifierKeys()));
    }
};

TEST_F (SwingAndOctavePanelTest, ControlsSitAtTheirFixedPlaces)
{
    struct Case { bool inputRow; const char* name; juce::Rectangle<int> bounds; };
    // Bounds are checked on the panel with the input row. On the panel without it, the four
    // input-row controls are hidden and the rest stay visible.
    const Case cases[] = {
        { false, "octaveLabel", { 0, 4, 49, 12 } },
        { false, "octaveSlider", { 54, 4, 51, 13 } },
        { false, "swingLabel", { 120, 4, 42, 12 } },
        { false, "swingSlider", { 167, 4, 56, 13 } },
        { false, "speedBox", { 270, 2, 62, 17 } },
        { true, "inputLabel", { 41, 28, 40, 15 } },
        { true, "inputBox", { 81, 27, 145, 17 } },
        { true, "velocityLabel", { 238, 28, 50, 15 } },
        { true, "velocityBox", { 288, 27, 65, 17 } },
    };

    auto withRow = makePanel (true);
    auto without = makePanel (false);
    // The panel is 46 tall with the second row, whose controls lie between y 27 and 44, and 20
    // tall without it.
    EXPECT_EQ (withRow->getHeightCalculated(), 46);
    EXPECT_EQ (without->getHeightCalculated(), 20);

    for (const auto& c : cases)
    {
        EXPECT_EQ (findChildNamed (*withRow, c.name)->getBounds(), c.bounds) << c.name;
        EXPECT_TRUE (findChildNamed (*withRow, c.name)->isVisible()) << c.name;
        EXPECT_EQ (findChildNamed (*without, c.name)->isVisible(), ! c.inputRow) << c.name;
    }

    // The two 16-wide grid buttons sit side by side between the swing slider, which ends at 223,
    // and the speed box, which starts at 270.
    EXPECT_EQ (findButton (*withRow, "8")->getBounds(), juce::Rectangle<int> (226, 4, 16, 13));
    EXPECT_EQ (findButton (*withRow, "16")->getBounds(), juce::Rectangle<int> (242, 4, 16, 13));
}

TEST_F (SwingAndOctavePanelTest, ANarrowFrameCutsTheRowOff)
{
    plugin->variables.setInt ("showExternalInputChoiceField", 0);
    auto* panel = new SwingAndOctavePanel (plugin.get());
    ModificatorPanel frame (plugin.get(), "Octave settings, swing, and speed", 200, panel);
    // The frame is 38 taller than its content and resizes the panel to 160 wide. The speed box
    // still ends at 332, so the controls are not rearranged and anything past 160 is cut off.
    frame.setSize (200, frame.contentHeight + 38);

    EXPECT_EQ (panel->getWidth(), 160);
    EXPECT_EQ (findChildNamed (*panel, "speedBox")->getRight(), 332);
    EXPECT_EQ (frame.contentHeight, 20);
}

TEST_F (SwingAndOctavePanelTest, TheOctaveRangeFollowsIdentityAndPresetFolder)
{
    // The default range is -2 to 2. Either the alternative identity or a non-empty preset folder
    // widens it to -3 to 3, always in whole steps.
    struct Case { bool alverine; const char* folder; double lowest, highest; };
    const Case cases[] = {
        { false, "", -2, 2 },
        { true, "", -3, 3 },
        { false, "Extra presets", -3, 3 },
    };

    for (const auto& c : cases)
    {
        plugin->isAlverineIdentity = c.alverine;
        plugin->variables.setString ("loadPatchesInTvlDirectory", c.folder);
        auto panel = makePanel (false);
        auto& slider = child<juce::Slider> (*panel, "octaveSlider");
        EXPECT_EQ (slider.getMinimum(), c.lowest) << c.alverine << " " << c.folder;
        EXPECT_EQ (slider.getMaximum(), c.highest) << c.alverine << " " << c.folder;
        EXPECT_EQ (slider.getInterval(), 1.0);
    }
}

TEST_F (SwingAndOctavePanelTest, EachChoiceIsStoredAndAnnouncedOnceAndNotAgainUnchanged)
{
    // Turns on the 0.25x speed item so the speed box offers it.
    plugin->variables.setInt ("showTempoField025", 1);
    auto panel = makePanel (true);
    auto& g = gen();

    struct Case
    {
        const char* control;
        const char* item;
        std::function<double (GeneratorModel&)> stored;
        double expected;
        const char* message;
    };
    // Each row maps a menu item to a stored value. Velocity items store their number, with Auto
    // stored as 0. Input items store a code (12 and 6 here). Speed items store the factor itself.
    const Case cases[] = {
        { "velocityBox", "65", [] (GeneratorModel& m) { return (double) m.velocityInputChoice; }, 65, "gmVelocityChoiceChange" },
        { "velocityBox", "127", [] (GeneratorModel& m) { return (double) m.velocityInputChoice; }, 127, "gmVelocityChoiceChange" },
        { "velocityBox", "Auto", [] (GeneratorModel& m) { return (double) m.velocityInputChoice; }, 0, "gmVelocityChoiceChange" },
        { "inputBox", "Open chords without bass", [] (GeneratorModel& m) { return (double) m.externalInputChoice; }, 12, "gmExternalInputChoiceChange" },
        { "inputBox", "Three harmonic notes", [] (GeneratorModel& m) { return (double) m.externalInputChoice; }, 6, "gmExternalInputChoiceChange" },
        { "speedBox", "0.5x", [] (GeneratorModel& m) { return m.speedModificator; }, 0.5, "gmSpeedModificatorChange" },
        { "speedBox", "0.25x", [] (GeneratorModel& m) { return m.speedModificator; }, 0.25, "gmSpeedModificatorChange" },
        { "speedBox", "2.0x", [] (GeneratorModel& m) { return m.speedModificator; }, 2.0, "gmSpeedModificatorChange" },
    };

    for (const auto& c : cases)
    {
        // Each round starts from rendered output so the checks below can tell whether this choice
        // invalidates it.
        useRenderedLibrary();
        auto& box = child<juce::ComboBox> (*panel, c.control);
        MessageRecorder recorder (g);

        box.setSelectedId (idOf (box, c.item), juce::sendNotificationSync);
        settle();
        EXPECT_EQ (c.stored (g), c.expected) << c.item;
        EXPECT_EQ (recorder.messages, juce::StringArray { c.message }) << c.item;
        expectRendersInvalidated (c.item);

        // The same item again, after the refresh: nothing at all.
        panel->setDisplayFromModel ({});
        markRendered();
        // Clearing silently and reselecting the same item makes the box fire again for an
        // unchanged value. No second message and kept renders show that the panel ignores it.
        box.setSelectedId (0, juce::dontSendNotification);
        box.setSelectedId (idOf (box, c.item), juce::sendNotificationSync);
        settle();
        EXPECT_EQ (recorder.messages.size(), 1) << c.item;
        expectRendersKept (juce::String (c.item) + " again");
    }
}

TEST_F (SwingAndOctavePanelTest, TheOctaveSliderStoresEachNewWholeValue)
{
    auto panel = makePanel (false);
    auto& slider = child<juce::Slider> (*panel, "octaveSlider");
    useRenderedLibrary();
    MessageRecorder recorder (gen());

    slider.setValue (1.0, juce::sendNotificationSync);
    settle();
    EXPECT_EQ (gen().octaveShift, 1);
    EXPECT_EQ (recorder.messages, juce::StringArray { "gmOctShiftChange" });
    expectRendersInvalidated ("octave 1");

    markRendered();
    // The second -2 adds nothing, so the count is 2: one message for 1 and one for -2.
    slider.setValue (-2.0, juce::sendNotificationSync);
    slider.setValue (-2.0, juce::sendNotificationSync);
    settle();
    EXPECT_EQ (gen().octaveShift, -2);
    EXPECT_EQ (recorder.count ("gmOctShiftChange"), 2);
}

TEST_F (SwingAndOctavePanelTest, SwingIsStoredOnceWhenTheDragEnds)
{
    // Swing is set before the panel is built so the slider starts at 0.55, the first point of the
    // drag.
    gen().swing = 0.55;
    auto panel = makePanel (false);
    auto& slider = child<juce::Slider> (*panel, "swingSlider");
    useRenderedLibrary();
    MessageRecorder recorder (gen());
    juce::StringArray shown;

    // Counts the slider's own change notifications so they can be compared with the single model
    // update.
    struct CountingSwing : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++changes; }
        int changes = 0;
    } changes;
    slider.addListener (&changes);
    dragSwing (slider, { 0.55, 0.58, 0.6, 0.62 }, &shown);
    slider.removeListener (&changes);
    settle();

    EXPECT_GE (changes.changes, 3);   // the slider moved step by step...
    EXPECT_EQ (shown, (juce::StringArray { "0.55", "0.58", "0.6", "0.62" }));
    EXPECT_DOUBLE_EQ (gen().swing, 0.62);   // ...and the model took only the end
    EXPECT_EQ (recorder.messages, juce::StringArray { "gmSwingChange" });
    EXPECT_EQ (labelText (*panel, "swingLabel"), "Swing");
    expectRendersInvalidated ("swing drag");

    // A drag that comes back to where it started sends nothing.
    markRendered();
    // This drag goes out to 0.7 and ends at 0.62, the value the model already holds.
    dragSwing (slider, { 0.62, 0.7, 0.62 });
    settle();
    EXPECT_EQ (recorder.messages.size(), 1);
    EXPECT_EQ (labelText (*panel, "swingLabel"), "Swing");
    expectRendersKept ("drag back");
}

TEST_F (SwingAndOctavePanelTest, GridButtonsGoThroughTheModelAndFollowItsRefresh)
{
    // With swingType 16, the first refresh turns the 16 button on and the 8 button off.
    gen().swingType = 16;
    auto panel = makePanel (false);
    Relay relay (gen(), *panel);
    auto& eight = *findButton (*panel, "8");
    auto& sixteen = *findButton (*panel, "16");
    EXPECT_TRUE (sixteen.getToggleState());
    EXPECT_FALSE (eight.getToggleState());
    MessageRecorder recorder (gen());

    // The toggle flips only when the relayed refresh arrives during settle(), after the model has
    // stored 8.
    eight.triggerClick();
    EXPECT_FALSE (eight.getToggleState()) << "a click alone does not switch";
    settle();
    EXPECT_EQ (gen().swingType, 8);
    EXPECT_TRUE (eight.getToggleState());
    EXPECT_FALSE (sixteen.getToggleState());
    EXPECT_EQ (recorder.messages, juce::StringArray { "gmSwingTypeChange" });

    // A second click on the grid that is already chosen sends no further message.
    clickButton (eight);
    settle();
    EXPECT_EQ (recorder.messages.size(), 1);

    // The grid is drawn in the accent where it is switched on.
    const auto image = paintComponent (*panel);
    // The look and feel shades the on-colour a little: green well above red and blue.
    const auto green = [] (juce::Colour c) { return c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 20; };
    // The 8 button must hold more than 50 green pixels and the 16 button none.
    EXPECT_GT (inkOf (image, eight.getBounds(), green).pixels, 50);
    EXPECT_EQ (inkOf (image, sixteen.getBounds(), green).pixels, 0);
}

TEST_F (SwingAndOctavePanelTest, TheRefreshShowsTheModelsValues)
{
    // Ids follow values. Speeds 0.25, 0.5, 1.0 and 2.0 map to ids 1 to 4. Input and velocity map
    // to value + 1, so 12 becomes 13, 65 becomes 66 and 127 becomes 128. A speed of 1.5 falls back
    // to id 3, "1.0x". Input 4 and velocity 7 have no item and leave id 0. Speed 0.25 without its
    // item selects nothing.
    struct Case { bool quarterSpeedItem; double speed; int input, velocity; int speedId; juce::String speedText; int inputId, velocityId; };
    const Case cases[] = {
        { true, 0.25, 0, 0, 1, "0.25x", 1, 1 },
        { false, 0.25, 0, 0, 0, "", 1, 1 },         // no such item: nothing shown
        { false, 0.5, 12, 65, 2, "0.5x", 13, 66 },
        { false, 1.0, 1, 127, 3, "1.0x", 2, 128 },
        { false, 1.5, 4, 7, 3, "1.0x", 0, 0 },      // unknown values: 1.0x, and empty boxes
        { false, 2.0, 11, 10, 4, "2.0x", 12, 11 },
    };

    for (const auto& c : cases)
    {
        plugin->variables.setInt ("showTempoField025", c.quarterSpeedItem ? 1 : 0);
        auto& g = gen();
        g.speedModificator = c.speed;
        g.externalInputChoice = c.input;
        g.velocityInputChoice = c.velocity;
        g.swing = 0.7;
        g.octaveShift = -1;
        auto panel = makePanel (true);

        auto& speed = child<juce::ComboBox> (*panel, "speedBox");
        EXPECT_EQ (speed.getSelectedId(), c.speedId) << c.speed;
        EXPECT_EQ (speed.getText(), c.speedText) << c.speed;
        EXPECT_EQ (child<juce::ComboBox> (*panel, "inputBox").getSelectedId(), c.inputId) << c.input;
        EXPECT_EQ (child<juce::ComboBox> (*panel, "velocityBox").getSelectedId(), c.velocityId) << c.velocity;
        EXPECT_DOUBLE_EQ (child<juce::Slider> (*panel, "swingSlider").getValue(), 0.7);
        EXPECT_DOUBLE_EQ (child<juce::Slider> (*panel, "octaveSlider").getValue(), -1.0);
    }
}

TEST_F (SwingAndOctavePanelTest, MenusListTheirItemsInOrder)
{
    plugin->variables.setInt ("showTempoField025", 0);
    auto panel = makePanel (true);

    // Items are read in list order, which is not id order for the input box: id 13 comes right
    // after id 4.
    const auto itemsOf = [] (juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));
        return items.joinIntoString (" ");
    };

    EXPECT_EQ (itemsOf (child<juce::ComboBox> (*panel, "speedBox")), "0.5x=2 1.0x=3 2.0x=4");
    EXPECT_EQ (itemsOf (child<juce::ComboBox> (*panel, "inputBox")),
               "Automatic=1 Chords with bass=2 Chords without bass=3 Open chords with bass=4 Open chords without bass=13 "
               "Three harmonic notes=7 Four harmonic notes=8 Five harmonic notes=9 "
               "Three dark notes=10 Four dark notes=11 Five dark notes=12");
    // Velocity ids are value + 1 with Auto at 1. Without the 0.25x setting, the speed list starts
    // at id 2.
    EXPECT_EQ (itemsOf (child<juce::ComboBox> (*panel, "velocityBox")),
               "Auto=1 10=11 20=21 30=31 40=41 50=51 60=61 65=66 70=71 75=76 80=81 85=86 90=91 95=96 100=101 "
               "105=106 110=111 115=116 120=121 125=126 127=128");
}
