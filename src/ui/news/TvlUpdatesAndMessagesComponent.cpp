/*
 * Builds the news banner from the news service: two labels for the message's lines, an info
 * button, a close button and a settings link. setDisplayFromModel copies the message's texts from
 * the service and switches the banner from its before-display colours to its display colours. The
 * info button passes the message's url through addressToOpen, opens the result and then dismisses
 * the banner, just as the close button does; dismissing marks the message read in the service. The
 * settings menu toggles the service's two message flags and asks the service to store them.
 */
#include "ui/news/TvlUpdatesAndMessagesComponent.h"

#include "core/PluginModel.h"
#include "library/TvlUpdatesAndMessages.h"
#include "tools/UserInteraction.h"
#include "ui/shared/EmbeddedIcons.h"
#include "ui/shared/Palette.h"

namespace
{
constexpr const char* defaultButtonText = "More info";
constexpr const char* httpsPrefix = "https://";

// C0, DEL and C1: nothing an address needs, and line breaks or escapes in what is opened.
bool hasControlCharacter (const juce::String& text)
{
    // Walks whole code points, so a multi-byte character is tested once, by its value.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // Example: a tab (0x09) or a newline (0x0a) fails the first test, so the function returns
        // true.
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
            return true;
    }

    return false;
}

// A message links to a page, never straight to an installer or archive: these endings go
// wherever they stand, in any case, until none is left (".ex.exee" would leave one behind).
juce::String withoutDownloadEndings (juce::String address)
{
    static const char* const endings[] = { ".exe", ".zip", ".dmg", ".pkg" };

    // Each pass that shortens the text runs the loop again. For "a.ex.exee" the first pass leaves
    // "a.exe", the second leaves "a", and the third changes nothing, which ends the loop.
    for (bool removed = true; removed;)
    {
        removed = false;

        for (const auto* ending : endings)
        {
            // The last argument makes the match ignore case, so ".ZIP" and ".Exe" are removed too;
            // only a change in length shows that something was removed.
            const auto shorter = address.replace (ending, {}, true);
            removed = removed || shorter.length() != address.length();
            address = shorter;
        }
    }

    return address;
}

// Ids start at 1 because a popup menu result of 0 means nothing was chosen.
enum MenuItem
{
    productNewsItem = 1,
    generalNewsItem = 2
};
}

TvlUpdatesAndMessagesComponent::TvlUpdatesAndMessagesComponent (TvlUpdatesAndMessages* s)
    : service (s),
      backgroundColour (Palette::newsBannerBackgroundBeforeDisplay),
      headerColour (Palette::newsBannerHeaderBeforeDisplay)
{
    jassert (service != nullptr);

    for (auto* label : { &headline, &secondLine })
    {
        label->setColour (juce::Label::textColourId, Palette::newsBannerText);
        label->setBorderSize ({ 0, 2, 0, 2 });
        // A minimum scale of 1 stops the font from being squeezed, so text that does not fit is
        // shortened instead of narrowed.
        label->setMinimumHorizontalScale (1.0f);
        // Clicks on the labels pass through to the banner.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    headline.setFont (headline.getFont().boldened());

    infoButton.onClick = [this] { openInformation(); };
    addAndMakeVisible (infoButton);

    auto icon = EmbeddedIcons::create (EmbeddedIcons::close);
    std::unique_ptr<juce::Drawable> hoverIcon;
    // The hover copy at 80% opacity exists only when the close icon could be created.
    if (icon != nullptr)
    {
        hoverIcon = icon->createCopy();
        hoverIcon->setAlpha (0.8f);
    }
    closeButton.setImages (icon.get(), hoverIcon.get());
    closeButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    closeButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.onClick = [this] { dismiss(); };
    addAndMakeVisible (closeButton);

    settingsLabel.setName ("settingsLabel");
    settingsLabel.setButtonText (service->devMode ? "DEV !" : "Settings");
    settingsLabel.underline = true;
    settingsLabel.fontHeightOffset = -1;
    settingsLabel.onClick = [this] { showSettingsMenu(); };
    addAndMakeVisible (settingsLabel);

    setVisible (false);
}

TvlUpdatesAndMessagesComponent::~TvlUpdatesAndMessagesComponent() = default;

void TvlUpdatesAndMessagesComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    g.setColour (headerColour);
    // The header strip, headerHeight (29) pixels tall, is painted over the background before the
    // one-pixel frame is drawn around the whole banner.
    g.fillRect (0, 0, getWidth(), headerHeight);

    g.setColour (Palette::newsBannerFrame);
    g.drawRect (getLocalBounds(), 1);
}

void TvlUpdatesAndMessagesComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // Centres the 72-pixel block of two lines and a button in the space below the header. Example:
    // a height of 129 gives t = 29 + (129 - 29 - 72) / 2 = 43.
    const int t = headerHeight + (h - headerHeight - 72) / 2;
    // Centres a 20-pixel row inside the header: (29 - 20) / 2 = 4.
    const int s = (headerHeight - 20) / 2;

    headline.setBounds (15, t, w - 30, 15);
    secondLine.setBounds (15, t + 20, w - 30, 15);
    infoButton.setBounds (20, t + 47, 150, 25);
    closeButton.setBounds (w - 28, s + 1, 20, 20);
    settingsLabel.setBounds (w - 91, s + 4, 55, 14);
}

void TvlUpdatesAndMessagesComponent::setDisplayFromModel()
{
    headline.setText (service->getInformationData ("h1", {}), juce::dontSendNotification);
    secondLine.setText (service->getInformationData ("h2", {}), juce::dontSendNotification);

    // A message may give an empty button text on purpose.
    if (const auto text = service->getInformationData ("buttonText", defaultButtonText); text != infoButton.getButtonText())
        infoButton.setButtonText (text);

    // Replaces the before-display colours set in the constructor.
    backgroundColour = Palette::newsBannerBackground;
    headerColour = Palette::newsBannerHeader;
    infoButton.setColour (juce::TextButton::buttonColourId, Palette::newsBannerInfoButton);

    repaint();
    // Lays the children out again at the current size after their texts have changed.
    resized();
}

juce::String TvlUpdatesAndMessagesComponent::addressToOpen (const juce::String& messageUrl, const juce::String& homePage)
{
    // The download endings are removed before trimming and checking, so every check below sees the
    // text that will actually be opened.
    const auto address = withoutDownloadEndings (messageUrl).trim();
    const juce::String prefix (httpsPrefix);

    if (! address.startsWithIgnoreCase (prefix) || hasControlCharacter (address))
        return homePage;

    // The host lies between any user information and any port of the authority, which
    // ends at the first "/", "?" or "#".
    const auto rest = address.substring (prefix.length());
    const auto end = rest.indexOfAnyOf ("/?#");
    const auto authority = end < 0 ? rest : rest.substring (0, end);
    const auto host = authority.fromLastOccurrenceOf ("@", false, false).upToFirstOccurrenceOf (":", false, false);

    if (host.isEmpty() || authority.containsChar (' '))
        return homePage;

    // A blank further on is escaped as a browser's address bar does it, so that every
    // opener takes the same page; everything else goes as the message gives it.
    return address.replace (" ", "%20");
}

void TvlUpdatesAndMessagesComponent::openInformation()
{
    // The home page serves both as the fallback when the message has no url and as the answer for
    // any rejected address.
    const auto homePage = PluginModel::makerSiteUrl ({});
    const auto address = addressToOpen (service->getInformationData ("url", homePage), homePage);

    // Unparsed, so that the browser gets the address exactly as it was checked.
    UserInteraction::get().openUrl (juce::URL::createWithoutParsing (address));
    // Opening the information counts as reading it, so the banner hides just as it does on close.
    dismiss();
}

void TvlUpdatesAndMessagesComponent::dismiss()
{
    // The message's name is read from the service when dismissing, so the message currently loaded
    // is the one marked read.
    service->flagThisInformationAsRead (service->getCurrentInformationName());
    service->showInformation = false;
    setVisible (false);
}

void TvlUpdatesAndMessagesComponent::showSettingsMenu()
{
    juce::PopupMenu menu;
    // The word "product" in the item text is replaced by the service's product name. Each item's
    // tick shows the service flag that the item toggles.
    menu.addItem (productNewsItem, juce::String ("Show product news").replace ("product", service->productName),
                  true, service->workWithProductInformation);
    menu.addItem (generalNewsItem, "Show general Tavernel news", true, service->workWithGlobalInformation);

    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (100).withMousePosition();

    // The menu answers asynchronously. SafePointer turns null if the banner was deleted in the
    // meantime, and an id of 0 means the menu was dismissed without a choice.
    UserInteraction::get().showPopupMenuAsync (menu, options, [safeThis = SafePointer (this)] (int id)
    {
        if (safeThis == nullptr || id == 0)
            return;

        auto& news = *safeThis->service;
        if (id == productNewsItem)
            news.workWithProductInformation = ! news.workWithProductInformation;
        else if (id == generalNewsItem)
            news.workWithGlobalInformation = ! news.workWithGlobalInformation;

        // Both flags are stored after either one is toggled.
        news.storeSettingStates();
    });
}
