#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PackageModel;
class PluginModel;

// One cover of the package side list. A click focuses the package, makes it the
// generator's active package and previews one of its presets, leaving the list scrolled
// where it was. The cover is taken once: at construction, or with coverNow false (a list
// built to stay hidden) at the first paint.
// Message thread only.
class AlverinePackageItem : public juce::Component,
                            public juce::ActionListener
{
public:
    AlverinePackageItem (PluginModel* pluginModel, PackageModel* package, bool coverNow = true);
    ~AlverinePackageItem() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    // Any message of the package repaints the item (its focus frame).
    void actionListenerCallback (const juce::String&) override;

    PackageModel* getPackage() const { return package; }
    // Invalid while the cover is not taken yet.
    const juce::Image& getCover() const { return cover; }

    // The bounds the list's last layout gave this item (kept while the item is hidden).
    juce::Rectangle<int> storedBounds;

private:
    PluginModel* pluginModel = nullptr;
    PackageModel* package = nullptr;
    juce::Image cover;
    bool coverTaken = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlverinePackageItem)
};
