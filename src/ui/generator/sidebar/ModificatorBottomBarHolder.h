#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;
class GeneratorModel;
class ModificatorPanel;

// The bar along the bottom of the preset page in the other identity: the tag search on
// the left, the settings and the sound frames on the right. A click on the title strip
// of either upper frame sends "mbbToggleHeight" (the page frame folds or unfolds the
// bar). Outside that identity it stays empty and inert. Message thread only.
class ModificatorBottomBarHolder : public juce::Component,
                                   public juce::ActionListener,
                                   public juce::ActionBroadcaster
{
public:
    static constexpr const char* toggleHeightMessage = "mbbToggleHeight";
    static constexpr int fullHeight = 158;
    static constexpr int foldedHeight = 33;
    static constexpr int searchWidth = 435;
    static constexpr int searchHeight = 157;
    static constexpr int rightX = 437;
    static constexpr int settingsHeight = 96;
    static constexpr int soundY = 98;
    static constexpr int rightPanelsWidth = 200;
    static constexpr int titleStripHeight = 22;
    // Added to the radio groups of this bar's settings copy, so they form groups of their own.
    static constexpr int radioGroupOffset = 100000;

    explicit ModificatorBottomBarHolder (PluginModel* model);
    ~ModificatorBottomBarHolder() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    bool isAlverineIdentity = false;
    std::unique_ptr<ModificatorPanel> searchPanel;
    std::unique_ptr<ModificatorPanel> settingsPanel;
    std::unique_ptr<ModificatorPanel> soundPanel;
    bool pressedOnSearchStrip = false;
    bool pressedOnSettingsStrip = false;

private:
    // Whether the event lies on the frame's title strip (0 <= y < 22 in its coordinates).
    static bool isOnStrip (const juce::MouseEvent& e, ModificatorPanel* panel);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModificatorBottomBarHolder)
};
