#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GeneralPackageBrowserComponent;
class PackageModel;

// One cover of the package browser's column. A click focuses its package, a double click
// opens the package's presets. The cover is taken once, at construction; paint only draws
// it. Message thread only.
class GeneralPackageComponent : public juce::Component,
                                public juce::ActionListener
{
public:
    GeneralPackageComponent (PackageModel* package, GeneralPackageBrowserComponent* browser);
    ~GeneralPackageComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    // Any message of the package repaints the cover (its focus frame).
    void actionListenerCallback (const juce::String&) override;

    PackageModel* getPackage() const { return package; }
    const juce::Image& getCover() const { return cover; }

    // The bounds the column's layout gave this cover.
    juce::Rectangle<int> storedBounds;

private:
    PackageModel* package = nullptr;
    GeneralPackageBrowserComponent* browser = nullptr;
    juce::Image cover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralPackageComponent)
};
