#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

class PackageBrowserModel;

// One package of the generator's presets: its name as presets give it in "Package", its
// description, the preset families it holds, focus and visibility, and what its cover
// shows (the views make the picture: ui/generator/packages/PackageCoverPicture).
class PackageModel : public juce::ActionBroadcaster
{
public:
    static constexpr const char* setAsFocusedPackageMessage = "pmSetAsFocusedPackage";
    static constexpr const char* setIsVisibleMessage = "pmSetIsVisible";
    static constexpr int coverWidth = 534;
    static constexpr int coverHeight = 192;

    // The description is read here: "name.txt" in the browser's folder, else "info.txt"
    // in the package's folder of the presets folder.
    PackageModel (const juce::String& name, PackageBrowserModel* browser);
    ~PackageModel() override;

    // Flips the flag and says so (only on a change).
    void setIsFocused (bool focused);
    void setIsVisible (bool visible);

    // What a cover shows: the picture in a file, or one drawn from the name alone on a
    // gradient (with an overlay picture centred on it when the overlay file exists).
    struct Cover
    {
        juce::File pictureFile;          // when set, the cover is this file's picture
        juce::String name;               // the drawn cover's text
        juce::Colour gradientFrom;       // bottom left
        juce::Colour gradientTo;         // top right
        juce::File overlayFile;          // none when there is no overlay folder
    };

    // "name.jpg" in folder, else "cover.jpg" then "cover.png" in the package's folder of
    // the presets folder, else the drawn cover with its overlay beside the packages folder.
    Cover describeCover() const;
    // The cover drawn from the name alone, with the overlay "packageOverlay_<h mod 10>.png"
    // from overlayFolder (none when overlayFolder is none); the gradient is the table row
    // of the name's hash modulo 19.
    static Cover describeDrawnCover (const juce::String& name, const juce::File& overlayFolder);

    // Whether a package name may name a file: presets give the names, so one that is
    // empty, "." or "..", holds a separator or a control character looks nowhere.
    static bool isUsableAsFileName (const juce::String& name);

    PackageBrowserModel* packageBrowserModel = nullptr;
    bool isFocused = false;
    bool isVisible = true;
    juce::String name;
    juce::String description;
    juce::String presetFamiliesText;
    juce::File folder;

private:
    void sendMessageIfAllowed (const char* message);
    // A file in the package's own folder among the presets ("<presets>/<name>/fileName");
    // juce::File() for a name that may not name a folder.
    juce::File inPresetsSubFolder (const juce::String& fileName) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackageModel)
};
