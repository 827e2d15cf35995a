#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ui/generator/presetpage/PatchModelMidiDragDropComponent.h"
#include "ui/generator/presetpage/PatchTagLabel.h"

class PluginModel;
class GeneratorModel;
class PatchModel;
class PatternModel;

// One tile of the preset page: the preset's name, its tags as chips, the favourite star,
// the preset-type and info icons, the MIDI drag field with a busy bar under it while the
// preset renders. A click makes the preset the active one and previews it; in developer
// mode a right click then opens a menu that copies the preset's pattern and curve data.
//
// The tile follows its preset's messages (setDisplayFromModel); name, chips, icons and
// tooltips are fixed when it is made. Paint draws from what is there: the background
// texture comes from the framework's image cache, the star images are drawn once per
// tile. Message thread only; the preset outlives the tile.
class PatchComponent : public juce::Component,
                       public juce::ActionListener
{
public:
    static constexpr const char* backgroundResource = "bgPatch_png";
    static constexpr int starImageSize = 26;

    PatchComponent (PluginModel* pluginModel, PatchModel* patch);
    ~PatchComponent() override;

    void setDisplayFromModel();
    void actionListenerCallback (const juce::String& message) override;

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    // What a click on the star does: the favourite mark, its marker file and the tag
    // "favorite" follow the opposite of the current state.
    void toggleFavourite();

    PatchModel* getPatchModel() const noexcept { return patch; }

    // The items of the developer menu, by id.
    enum DeveloperItem
    {
        get32ndPattern = 1,
        get16thPattern,
        getCurveVariation1,
        getCurveVariation2,
        noteAverage,
        getVelocityCurve,
        getDeveloperInfoString
    };

    juce::Label nameLabel;
    // Outside 0 ... 1, so the busy bar shows its running animation.
    double busyProgress = 2.0;
    std::unique_ptr<PatchModelMidiDragDropComponent> midiDragField;
    juce::OwnedArray<PatchTagLabel> tagLabels;
    juce::ImageButton favouriteButton;
    juce::DrawableButton presetTypeButton { "presetTypeButton", juce::DrawableButton::ImageStretched };
    juce::DrawableButton infoButton { "infoButton", juce::DrawableButton::ImageStretched };
    juce::ProgressBar progressBar { busyProgress };

private:
    // Loads the preset's first page into the current page and opens the menu on its first
    // active pattern; nothing when there is no such page or pattern.
    void showDeveloperMenu (const juce::MouseEvent& e);
    // The text an item copies, after changing pattern as the item says.
    juce::String developerItemText (int item, PatternModel& pattern) const;

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generator = nullptr;
    PatchModel* patch = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchComponent)
};
