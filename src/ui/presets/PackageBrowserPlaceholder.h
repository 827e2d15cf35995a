#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TagGenerator;

// Holds the place of the package strip in the preset browser until the strip itself is
// built in: the same size rule, click fields and "packageClicked" message, no buttons.
class PackageBrowserPlaceholder : public juce::Component,
                                  public juce::ActionBroadcaster
{
public:
    static constexpr const char* packageClickedMessage = "packageClicked";

    PackageBrowserPlaceholder() { setName ("packageBrowser"); }

    // The strip's height for the package folders of folder: two columns of 77 + 9 pixel
    // rows, the all-packages button counted.
    int initAndReturnHeight (const juce::File& folder, TagGenerator* tagGenerator);

    juce::String clickedTag, clickedInfo;
    juce::Image clickedImage;
};
