#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "ui/shared/ClickableLabelButton.h"
#include "ui/generator/panels/PlaybackDisplayComponent.h"

class ChordProgressionEditComponent;
class GeneratorModel;
class GeneratorViewWrapperComponent;
class PluginModel;

// The side bar of the other identity's editor frame: the product logo (a click shows the
// About box), the labels "Home", "Chords" and "Packages" that switch the generator's
// pages 0, 1 and 2, "Export" (on the preset and package pages) and "Settings", and the
// preview's progress line along its top edge. The label of the page shown is lit.
//
// Message thread only. Nothing waits for a render: leaving the preset page is done by
// the generator once the running render has ended.
class AlverineSideBarComponent : public juce::Component,
                                 public juce::ActionListener
{
public:
    static constexpr int logoX = 30;
    static constexpr int logoY = 44;
    static constexpr int logoWidth = 122;
    static constexpr int labelsBelowLogo = 74;      // from the logo's top edge
    static constexpr int labelsTopWithoutLogo = 35;
    static constexpr int labelX = 30;
    static constexpr int labelWidth = 180;
    static constexpr int labelHeight = 22;
    static constexpr int labelStep = 32;
    static constexpr int exportFromBottom = 86;
    static constexpr int settingsFromBottom = 54;
    static constexpr int progressLineHeight = 2;

    explicit AlverineSideBarComponent (PluginModel* pluginModel);
    ~AlverineSideBarComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Follows "gmPageIndex" with the label states.
    void actionListenerCallback (const juce::String& message) override;

    // The embedded logo of a product identity: "logo" + identity + "_png".
    static juce::String logoResourceName (const juce::String& productIdentity);

    // A section label: switches to page target (0 home, 1 chords, 2 packages), first
    // letting the page shown finish (the preset page its render, the chord editor its OK).
    void labelClicked (int target);
    // "Export": the preset page's export of every preset.
    void exportClicked();
    // "Settings": the generator's settings menu, at once.
    void clickOnSettings();
    // The logo: the About box, without waiting for it.
    void showAboutBox();
    juce::String aboutTitle() const;
    juce::String aboutText() const;

    // Lights the label of the generator's page and shows "Export" from the preset page on.
    void setLabelStates();

    // How "Packages" leaves the chord editor: its OK, which keeps changed chords.
    std::function<void (ChordProgressionEditComponent&)> confirmChordEditor;

    // The first component of class T in a depth-first walk from start (itself first,
    // then its children in order); null for a null start.
    template <typename T>
    static T* findDescendantComponent (juce::Component* start)
    {
        if (start == nullptr)
            return nullptr;

        if (auto* found = dynamic_cast<T*> (start))
            return found;

        for (auto* child : start->getChildren())
            if (auto* found = findDescendantComponent<T> (child))
                return found;

        return nullptr;
    }

    // The generator view beside this bar: the first one among the children of its
    // ancestors, nearest ancestor first; null when there is none.
    GeneratorViewWrapperComponent* findGeneratorView() const;

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    PlaybackDisplayComponent playbackDisplay;
    juce::ImageButton logoButton { juce::String() };
    juce::Image logoImage;
    ClickableLabelButtonWithActivityState startLabel { false };
    ClickableLabelButtonWithActivityState chordsLabel { false };
    ClickableLabelButtonWithActivityState packagesLabel { false };
    ClickableLabelButtonWithActivityState exportLabel { false };
    ClickableLabelButtonWithActivityState settingsLabel { false };

private:
    void setUpLogo();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlverineSideBarComponent)
};
