#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

class PackageBrowserModel;

// One package of the generator's presets: its name as presets give it in "Package", its
// description, the preset families it holds, focus and visibility, and its cover.
class PackageModel : public juce::ActionBroadcaster
{
public:
    static constexpr const char* setAsFocusedPackageMessage = "pmSetAsFocusedPackage";
    static constexpr const char* setIsVisibleMessage = "pmSetIsVisible";
    static constexpr int coverWidth = 534;
    static constexpr int coverHeight = 192;

    PackageModel (const juce::String& name, PackageBrowserModel* browser);
    ~PackageModel() override;

    // Flips the flag and says so (only on a change).
    void setIsFocused (bool focused);
    void setIsVisible (bool visible);

    // The cover file, the package's cover in the presets folder, or one drawn from the name.
    juce::Image getImage() const;
    // The cover drawn from the name alone (overlays from overlayFolder when it has them).
    static juce::Image drawCover (const juce::String& name, const juce::File& overlayFolder);

    PackageBrowserModel* packageBrowserModel = nullptr;
    bool isFocused = false;
    bool isVisible = true;
    juce::String name;
    juce::String description;
    juce::String presetFamiliesText;
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackageModel)
};
