/*
 * Shows the focused package's name and description in two labels, with a load button that returns
 * to the presets through the browser page. It refreshes on any message from the browser model and
 * reads focusedPackage each time. calculateCurrentHeightOfInfoComponent also stores
 * descriptionHeight, and resized reads that value. The height must therefore be calculated before
 * layout for the description label to get its full height.
 */
#include "ui/generator/packages/GeneralPackageInfoComponent.h"

#include "generator/PackageBrowserModel.h"
#include "ui/generator/packages/GeneralPackageBrowserComponent.h"
#include "ui/shared/Palette.h"

GeneralPackageInfoComponent::GeneralPackageInfoComponent (PluginModel*, PackageBrowserModel* browserModel,
                                                          GeneralPackageBrowserComponent* browser)
    : packageBrowserModel (browserModel)
{
    titleLabel.setFont (juce::Font (22.0f));
    titleLabel.setJustificationType (juce::Justification::topLeft);
    descriptionLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (descriptionLabel);

    loadButtonLookAndFeel.leftColour = Palette::PackageViews::loadButtonLeft;
    loadButtonLookAndFeel.rightColour = Palette::PackageViews::loadButtonRight;
    loadButton.setColour (juce::TextButton::buttonColourId, Palette::PackageViews::loadButton);
    loadButton.setLookAndFeel (&loadButtonLookAndFeel);
    // The browser is captured by value; with a null browser the button does nothing.
    loadButton.onClick = [browser]
    {
        if (browser != nullptr)
            browser->exitBrowserView();
    };
    addAndMakeVisible (loadButton);

    packageBrowserModel->addActionListener (this);
    // Filled at once, so the panel is not blank before the first model message; without a focused
    // package the labels stay empty.
    setDisplayFromModel();
}

GeneralPackageInfoComponent::~GeneralPackageInfoComponent()
{
    packageBrowserModel->removeActionListener (this);
    // loadButtonLookAndFeel is declared after loadButton, so it is destroyed first; the button
    // must let go of it before then.
    loadButton.setLookAndFeel (nullptr);
}

void GeneralPackageInfoComponent::setDisplayFromModel()
{
    const auto* package = packageBrowserModel->focusedPackage;

    if (package == nullptr)
        return;

    // Trimming keeps blank lines at either end from pushing the text down; the families text
    // follows after one empty line.
    auto text = package->description.trim();

    if (package->presetFamiliesText.isNotEmpty())
        text << "\n\n" << package->presetFamiliesText;

    titleLabel.setText (package->name, juce::dontSendNotification);
    descriptionLabel.setText (text, juce::dontSendNotification);
}

int GeneralPackageInfoComponent::calculateCurrentHeightOfInfoComponent (int width)
{
    juce::AttributedString text;
    text.append (descriptionLabel.getText(), descriptionLabel.getFont());
    text.setJustification (descriptionLabel.getJustificationType());

    juce::TextLayout layout;
    // The 10000 height only caps the layout so the text can wrap freely, and the width is at least
    // 1. Example: width 524 lays the text out at 464 px; a 100 px text gives descriptionHeight 120
    // and a return of 260, with the description running from 130 to 250.
    layout.createLayout (text, (float) juce::jmax (1, width - 2 * margin), 10000.0f);

    descriptionHeight = (int) (layout.getHeight() + 20.0f);
    return descriptionHeight + 140;
}

void GeneralPackageInfoComponent::paint (juce::Graphics& g)
{
    if (paintsBackground)
        g.fillAll (Palette::PackageViews::infoPanel);
}

void GeneralPackageInfoComponent::resized()
{
    const int w = getWidth() - 2 * margin;
    // Title, button and description are stacked at fixed tops 30, 70 and 130; only the
    // description's height varies.
    titleLabel.setBounds (margin, titleTop, w, 30);
    loadButton.setBounds (margin, buttonTop, 200, 30);
    descriptionLabel.setBounds (margin, descriptionTop, w, descriptionHeight);
}

void GeneralPackageInfoComponent::actionListenerCallback (const juce::String&)
{
    setDisplayFromModel();
}
