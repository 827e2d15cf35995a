#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GeneralPackageBrowserComponent;
class PackageModel;

// One cover of the package browser's column. A click focuses its package, a double click
// opens the package's presets. The cover is taken once: at construction, or with coverNow
// false when takeCover is first called (the page being shown); paint only draws it.
// Message thread only.
class GeneralPackageComponent : public juce::Component,
                                public juce::ActionListener
{
public:
    GeneralPackageComponent (PackageModel* package, GeneralPackageBrowserComponent* browser, bool coverNow = true);
    ~GeneralPackageComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    // Any message of the package repaints the cover (its focus frame).
    void actionListenerCallback (const juce::String&) override;

    PackageModel* getPackage() const { return package; }
    // Invalid while the cover is not taken yet.
    const juce::Image& getCover() const { return cover; }
    // Takes the cover unless it was taken already.
    void takeCover();

    // The bounds the column's layout gave this cover.
    juce::Rectangle<int> storedBounds;

private:
    PackageModel* package = nullptr;
    GeneralPackageBrowserComponent* browser = nullptr;
    juce::Image cover;
    bool coverTaken = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralPackageComponent)
};
