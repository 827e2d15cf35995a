#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/shared/ClickableLabelButton.h"

class TvlUpdatesAndMessages;

// The news banner: the message the news service chose, with a button that opens its web
// address, a close button and a menu that switches the two kinds of messages on and off.
// It reads everything from the service, which outlives it. Starts hidden; the frame shows
// it. Message thread only.
class TvlUpdatesAndMessagesComponent : public juce::Component
{
public:
    explicit TvlUpdatesAndMessagesComponent (TvlUpdatesAndMessages* service);
    ~TvlUpdatesAndMessagesComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Fills the banner from the service's loaded message.
    void setDisplayFromModel();

    // The address the info button opens for what the message says, without any ".exe",
    // ".zip", ".dmg" or ".pkg" (any case): an https address with a host as it is (the
    // scheme in any case; blanks after the host as "%20").
    // Any other scheme, no host, or a control character anywhere gives the home page.
    static juce::String addressToOpen (const juce::String& messageUrl, const juce::String& homePage);

    static constexpr int headerHeight = 29;

    TvlUpdatesAndMessages* service = nullptr;
    juce::Colour backgroundColour;
    juce::Colour headerColour;
    juce::Label headline;
    juce::Label secondLine;
    juce::TextButton infoButton { "More info" };
    juce::DrawableButton closeButton { "exitButton", juce::DrawableButton::ImageStretched };
    ClickableLabelButton settingsLabel { false };

private:
    void openInformation();
    void dismiss();
    void showSettingsMenu();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TvlUpdatesAndMessagesComponent)
};
