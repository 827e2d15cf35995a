/*
 * Draws a help picture centred in the view and lays transparent overlay buttons over its link
 * areas. Each overlay opens a page on the maker's site through UserInteraction. A dimmed label
 * along the bottom tells the user what clicking does.
 */
#include "ui/mainscreen/MainScreenSettingsComponent.h"
#include "core/PluginModel.h"
#include "tools/UserInteraction.h"
#include "ui/shared/WindowBackground.h"
#include "BinaryData.h"

MainScreenSettingsComponent::MainScreenSettingsComponent (PluginModel* m) : model (m)
{
    // Each overlay is paired with the site path it opens, so the loop below can wire all four the
    // same way.
    const std::pair<OverlayComponent*, const char*> links[] { { &videoOverlay, quickstartPath },
                                                              { &quickstartOverlay, quickstartPath },
                                                              { &sequencesOverlay, sequencesPath },
                                                              { &manualOverlay, manualPath } };
    for (const auto& [overlay, path] : links)
    {
        // The full address is built once here and captured by value, so a click only has to open
        // it.
        overlay->onClick = [page = PluginModel::makerSiteUrl (path)] { UserInteraction::get().openUrl (juce::URL (page)); };
        addAndMakeVisible (*overlay);
    }

    infoLabel.setText ("Click the video or a link to open it in your web browser. "
                       "The \"More\" button above brings you back here.",
                       juce::dontSendNotification);
    infoLabel.setAlpha (0.5f);
    infoLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (infoLabel);
}

void MainScreenSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (windowBackgroundOf (*this));

    // ImageCache keeps the decoded picture, so later paints reuse it instead of decoding the
    // embedded bytes again.
    const auto picture = juce::ImageCache::getFromMemory (BinaryData::helpPicture_png, BinaryData::helpPicture_pngSize);
    g.drawImage (picture, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

void MainScreenSettingsComponent::resized()
{
    // Fixed places over the picture's link areas at its natural size.
    videoOverlay.setBounds (389, 38, 316, 344);
    quickstartOverlay.setBounds (29, 169, 294, 56);
    sequencesOverlay.setBounds (29, 245, 294, 56);
    manualOverlay.setBounds (29, 326, 294, 56);
    // Unlike the overlays, the label follows the view's size: it takes the bottom 89 pixels across
    // the full width.
    infoLabel.setBounds (0, getHeight() - 89, getWidth(), 89);
}
