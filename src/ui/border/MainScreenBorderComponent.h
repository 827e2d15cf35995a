#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class PluginModel;
class MidiDragDropComponent;

// The bar along the top of the main screen: the page buttons, the preview sound's
// loudspeaker and sound menu, the MIDI drag area, the main-screen page buttons and the
// version. A right click on the bar or the version offers to reset the UI scaling; a
// click on the version shows the About box.
//
// Threads: message thread only. It follows the model and the preview synthesiser through
// their messages; every refresh pulls everything from them (setDisplayFromModel).
class MainScreenBorderComponent : public juce::Component,
                                  public juce::ActionListener
{
public:
    explicit MainScreenBorderComponent (PluginModel* model);
    ~MainScreenBorderComponent() override;

    // Brings every control in line with the model; may be called any number of times.
    void setDisplayFromModel();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    static constexpr int pageRadioGroup = 34567;
    static constexpr int mainScreenRadioGroup = 98765;

private:
    void soundButtonClicked();
    void showSoundMenu();
    void soundChosen (const juce::String& name);
    void showSoundChangeHintOnce();
    void showScalingMenu();
    void showAboutBox();
    void setSoundIcon (bool withMenu);
    bool hasSoundFonts() const;

    PluginModel* model = nullptr;
    juce::OwnedArray<juce::TextButton> pageButtons;
    juce::DrawableButton soundButton { "soundButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::TextButton soundMenuButton { "..." };
    std::unique_ptr<MidiDragDropComponent> midiDragArea;
    juce::TextButton sequencerButton { "Sequencer" }, presetsButton { "Presets" }, moreButton { "More" };
    juce::Label versionLabel;
    int soundIconKind = -1;     // 0 plain loudspeaker, 1 with the menu chevron

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainScreenBorderComponent)
};
