#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TagGenerator;

// The strip of package buttons of the preset browser: a button for all packages, then one
// picture button per sub-folder of the presets folder (its "cover.png", else the no-cover
// picture), two to a row, by folder name. A click keeps the button's package tag, info
// text and picture in the clicked fields and sends packageClickedMessage.
// Message thread only.
class PackageBrowserComponent : public juce::Component,
                                public juce::ActionBroadcaster
{
public:
    static constexpr const char* packageClickedMessage = "packageClicked";
    // A package's "info.txt" is a short description; longer files are not read.
    static constexpr juce::int64 maxInfoBytes = 1024 * 1024;

    PackageBrowserComponent();
    ~PackageBrowserComponent() override;

    // Builds the buttons from the sub-folders of folder and returns the height they need.
    // Without a tag generator the package buttons carry empty tags. With
    // coversWhenPainted, the covers are decoded when the strip is first painted (or a
    // button clicked) rather than here: a browser built hidden decodes none.
    int initAndReturnHeight (const juce::File& folder, TagGenerator* tagGenerator);
    bool coversWhenPainted = false;
    // Removes and deletes every button.
    void deleteDisplayedImages();

    void paint (juce::Graphics&) override;
    void resized() override;

    // The built-in pictures (376 x 190): "View all packages" and "No cover available".
    static juce::Image allPackagesPicture();
    static juce::Image noCoverPicture();
    // A package folder's "cover.png" through the image cache (read again once the file
    // changes; an invalid image when it is no regular file, too large or no picture);
    // the "No cover available" picture when there is none.
    static juce::Image coverOf (const juce::File& packageFolder);

    // Folder names as people read them: letter case ignored, numbers by value; names
    // that differ only in case stay apart.
    struct NameOrder
    {
        bool operator() (const juce::String& a, const juce::String& b) const;
    };

    // One button per package folder, by the folder's name. Two folders can carry the same
    // tag (without a tag generator every tag is empty), so the tag is no key.
    std::map<juce::String, std::unique_ptr<juce::ImageButton>, NameOrder> packageButtons;
    juce::String clickedTag;
    juce::String clickedInfo;
    juce::Image clickedImage;
    std::unique_ptr<juce::ImageButton> allPackagesButton;
    int buttonHeight = 77;
    int buttonWidth = 150;
    int buttonGap = 9;
    int columnGap = 9;

private:
    juce::ImageButton* addButton (const juce::Image& picture, const juce::String& tag, const juce::String& info);
    static void showPicture (juce::ImageButton& button, const juce::Image& picture, bool resizeToPicture);
    // Gives the buttons built with coversWhenPainted their covers.
    void showPendingCovers();

    std::vector<std::pair<juce::ImageButton*, juce::File>> pendingCovers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackageBrowserComponent)
};
