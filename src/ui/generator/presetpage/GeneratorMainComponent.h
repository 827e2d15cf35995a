#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>

#include "ui/generator/presetpage/PatchComponent.h"
#include "ui/generator/sidebar/ModificatorComponentsHolder.h"

class GeneratorModel;
class PluginModel;

// The tall list inside the preset page's viewport: one tile per preset, those the filter
// lets through stacked in one column (PresetTileColumn), and the generator side bar at its
// left edge. It decides which presets count as showing (their tile lies in the visible
// window, or they are the active preset), which is what makes the generator render a
// preset only when its tile comes into view. Draws nothing itself.
//
// Message thread only; the renders it asks for may run on the generator's thread, which
// reads only the flags the list set before asking.
class GeneratorMainComponent : public juce::Component,
                               public juce::ActionListener
{
public:
    explicit GeneratorMainComponent (PluginModel* pluginModel);
    ~GeneratorMainComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    // Marks every preset showing or not by the visible window and asks the generator to
    // render what shows and is not rendered (debounced, in the background).
    void flagVisiblePatchesAndGenerate (bool background);

    // The window (list coordinates) in which a tile counts as seen; the side bar follows
    // its top. Lays nothing else out.
    void setVisibleWindow (int top, int height);

    // The tile showing this preset; null when there is none.
    PatchComponent* findTile (const PatchModel* patch) const;

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    int visibleTop = 0;
    int visibleHeight = 0;
    // y of every tile whose preset is available; rebuilt by each layout and visibility pass.
    std::map<const PatchComponent*, int> tileYByComponent;
    juce::OwnedArray<PatchComponent> tiles;
    ModificatorComponentsHolder sideBar;

private:
    void addTilesForEveryPreset();
    // Shows exactly the tiles of available presets; true when one changed.
    bool showTilesOfAvailablePresets();
    void computeTilePositions();
    juce::Rectangle<int> sideBarBounds() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneratorMainComponent)
};
