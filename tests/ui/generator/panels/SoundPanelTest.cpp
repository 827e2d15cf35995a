/*
 * Checks the generator's sound panel. Each test writes sound names and the current sound into the
 * generator model, builds a fresh panel over them, and then reads back control bounds, combo box
 * entries, model fields and recorded messages. A choice flows from a control into the model. Where
 * a Relay is set up, the list the assertions see after settle() is the one rebuilt by the model's
 * refresh.
 */
#include "PanelFixture.h"

#include "sound/SynthAudioSource.h"
#include "ui/generator/panels/SoundPanel.h"

using namespace viewharness;
using testenv::MessageRecorder;

class SoundPanelTest : public PanelFixture
{
protected:
    // The model fields are written before the panel is built, and no refresh follows, so the new
    // panel already shows them. The default 523 by 44 size matches the first layout case.
    std::unique_ptr<SoundPanel> makePanel (juce::StringArray sounds, const juce::String& current, int w = 523, int h = 44)
    {
        gen().soundNames = sounds;
        gen().soundName = current;
        auto panel = std::make_unique<SoundPanel> (plugin.get(), false);
        panel->setSize (w, h);
        return panel;
    }

    static juce::ComboBox& soundBox (SoundPanel& panel) { return *dynamic_cast<juce::ComboBox*> (findChildNamed (panel, "soundBox")); }
    static juce::Slider& gainSlider (SoundPanel& panel) { return *dynamic_cast<juce::Slider*> (findChildNamed (panel, "gainSlider")); }

    // "text=id" per item, "---" per separator, "*" before the selected one.
    static juce::String entries (juce::ComboBox& box)
    {
        juce::StringArray out;
        // Walks the root menu rather than the box's item list, so separators, which carry no id,
        // appear in the string too.
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                out.add ("---");
            else
                out.add ((item.itemID == box.getSelectedId() ? "*" : "") + item.text + "=" + juce::String (item.itemID));
        }
        return out.joinIntoString (" ");
    }
};

TEST_F (SoundPanelTest, TheRowIsCentredInTheContent)
{
    // The row is 297 wide and 17 tall: label 48, box 130 at +48, gain label 40 at +186, slider 66
    // at +231. It is centred, so for 523 by 44, x0 = (523 - 297) / 2 = 113 and y0 = (44 - 17) / 2
    // = 13, rounded down. At width 251, x0 becomes -23, so the row overhangs both edges.
    struct Case { int w, h; int x0, y0; };
    const Case cases[] = {
        { 523, 44, 113, 13 },    // the bottom bar's sound frame
        { 297, 17, 0, 0 },
        { 251, 33, -23, 8 },     // narrower than the row: cut at both sides
    };

    for (const auto& c : cases)
    {
        auto panel = makePanel ({ "Automatic" }, "Automatic", c.w, c.h);
        // The reported height stays 33 whatever size the panel is given.
        EXPECT_EQ (panel->getHeightCalculated(), 33);
        EXPECT_EQ (findChildNamed (*panel, "soundLabel")->getBounds(), juce::Rectangle<int> (c.x0, c.y0, 48, 17)) << c.w;
        EXPECT_EQ (findChildNamed (*panel, "soundBox")->getBounds(), juce::Rectangle<int> (c.x0 + 48, c.y0, 130, 17)) << c.w;
        EXPECT_EQ (findChildNamed (*panel, "gainLabel")->getBounds(), juce::Rectangle<int> (c.x0 + 186, c.y0, 40, 17)) << c.w;
        EXPECT_EQ (findChildNamed (*panel, "gainSlider")->getBounds(), juce::Rectangle<int> (c.x0 + 231, c.y0 + 2, 66, 13)) << c.w;
    }
}

TEST_F (SoundPanelTest, TheSoundListSelectsTheCurrentSoundOrAutomatic)
{
    // Both "---" and "--- more ---" become separators, and the other entries get ids 1, 2, ... in
    // order. A current sound missing from the list falls back to "Automatic" when it is present,
    // and to no selection otherwise. An empty list gives an empty box.
    struct Case { juce::StringArray sounds; const char* current; const char* expected; };
    const Case cases[] = {
        { { "Automatic", "---", "Piano", "Strings" }, "Organ", "*Automatic=1 --- Piano=2 Strings=3" },
        { { "Automatic", "---", "Piano", "Strings" }, "Strings", "Automatic=1 --- Piano=2 *Strings=3" },
        { { "Piano", "--- more ---", "Strings" }, "Organ", "Piano=1 --- Strings=2" },
        { {}, "Piano", "" },
    };

    for (const auto& c : cases)
    {
        auto panel = makePanel (c.sounds, c.current);
        EXPECT_EQ (entries (soundBox (*panel)), c.expected) << c.current;
    }
}

TEST_F (SoundPanelTest, ChoosingASoundGoesToTheGeneratorOnce)
{
    auto panel = makePanel ({ "Automatic", "---", "Piano", "Strings" }, "Automatic");
    Relay relay (gen(), *panel);
    MessageRecorder recorder (gen());
    auto& box = soundBox (*panel);

    box.setSelectedId (3, juce::sendNotificationSync);
    settle();
    EXPECT_EQ (gen().soundName, "Strings");
    EXPECT_EQ (recorder.messages, juce::StringArray { "gmSoundNameChange" });
    EXPECT_EQ (entries (box), "Automatic=1 --- Piano=2 *Strings=3");   // rebuilt by the refresh

    // Clearing the selection silently and then choosing id 3 again makes the box fire a change for
    // the sound that is already current. The count staying at 1 shows the panel sends nothing for
    // it.
    box.setSelectedId (0, juce::dontSendNotification);
    box.setSelectedId (3, juce::sendNotificationSync);
    settle();
    EXPECT_EQ (recorder.messages.size(), 1);
}

TEST_F (SoundPanelTest, AnEmptyListChoosesNothing)
{
    auto panel = makePanel ({}, "Piano");
    MessageRecorder recorder (gen());
    // Id 1 does not exist in an empty box, so neither the model's sound name nor the messages
    // change.
    soundBox (*panel).setSelectedId (1, juce::sendNotificationSync);
    settle();
    EXPECT_EQ (gen().soundName, "Piano");
    EXPECT_TRUE (recorder.messages.isEmpty());
}

TEST_F (SoundPanelTest, TheGainSliderSetsTheOutputGainTarget)
{
    auto& synth = *plugin->synthAudioSource;
    // previewGain gets a different value so the check shows the slider reads volumeGain, not
    // previewGain.
    synth.volumeGain = 0.4f;
    synth.previewGain = 0.5f;
    auto panel = makePanel ({ "Automatic" }, "Automatic");
    auto& slider = gainSlider (*panel);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.4);

    slider.setValue (0.8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (synth.volumeGain, 0.8f);

    synth.volumeGain = 0.3f;
    // After the model's gain is changed directly, a refresh pulls 0.3 into the slider.
    panel->setDisplayFromModel ({});
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.3);
}
