#include "ui/presets/PackageBrowserComponent.h"

#include "BinaryData.h"
#include "storage/TagGenerator.h"
#include "tools/FolderListing.h"
#include "tools/PictureFile.h"
#include "tools/TextInput.h"

#include <cmath>

bool PackageBrowserComponent::NameOrder::operator() (const juce::String& a, const juce::String& b) const
{
    const auto natural = a.compareNatural (b);
    return natural != 0 ? natural < 0 : a.compare (b) < 0;
}

PackageBrowserComponent::PackageBrowserComponent() = default;

PackageBrowserComponent::~PackageBrowserComponent()
{
    deleteDisplayedImages();
}

juce::Image PackageBrowserComponent::allPackagesPicture()
{
    return juce::ImageCache::getFromMemory (BinaryData::allPackagesPicture_png, BinaryData::allPackagesPicture_pngSize);
}

juce::Image PackageBrowserComponent::noCoverPicture()
{
    return juce::ImageCache::getFromMemory (BinaryData::noCoverPicture_png, BinaryData::noCoverPicture_pngSize);
}

juce::ImageButton* PackageBrowserComponent::addButton (const juce::Image& picture, const juce::String& tag,
                                                       const juce::String& info)
{
    auto* button = new juce::ImageButton();
    const auto none = juce::Colours::transparentBlack;
    button->setImages (true, true, true, picture, 1.0f, none, picture, 1.0f, none, picture, 1.0f, none, 0.0f);
    button->onClick = [this, picture, tag, info]
    {
        clickedImage = picture;
        clickedTag = tag;
        clickedInfo = info;
        sendActionMessage (packageClickedMessage);
    };
    addAndMakeVisible (button);
    return button;
}

int PackageBrowserComponent::initAndReturnHeight (const juce::File& folder, TagGenerator* tagGenerator)
{
    const auto packageFolders = FolderListing::findChildFiles (folder, juce::File::findDirectories, false);

    deleteDisplayedImages();
    allPackagesButton.reset (addButton (allPackagesPicture(), {}, {}));

    for (const auto& packageFolder : packageFolders)
    {
        const auto tag = tagGenerator != nullptr ? tagGenerator->getPackageTagStringForFileOrDirectory (packageFolder)
                                                 : juce::String();
        juce::String info;
        TextInput::readFile (packageFolder.getChildFile ("info.txt"), info, maxInfoBytes);

        packageButtons[packageFolder.getFileName()].reset (addButton (coverOf (packageFolder), tag, info));
    }

    const auto rows = (int) std::ceil ((double) (packageButtons.size() + 1) / 2.0);
    return rows * (buttonHeight + buttonGap);
}

void PackageBrowserComponent::deleteDisplayedImages()
{
    for (auto& [name, button] : packageButtons)
        removeChildComponent (button.get());

    packageButtons.clear();

    if (allPackagesButton != nullptr)
    {
        removeChildComponent (allPackagesButton.get());
        allPackagesButton.reset();
    }
}

void PackageBrowserComponent::paint (juce::Graphics&)
{
    // The buttons and the browser's background show.
}

void PackageBrowserComponent::resized()
{
    const int x0 = (getWidth() - 2 * buttonWidth - columnGap) / 2;

    if (allPackagesButton != nullptr)
        allPackagesButton->setBounds (x0, buttonGap, buttonWidth, buttonHeight);

    int e = 1;

    for (auto& [name, button] : packageButtons)
    {
        const int x = e % 2 == 1 ? x0 + buttonWidth + columnGap : x0;
        button->setBounds (x, buttonGap + (e / 2) * (buttonHeight + buttonGap), buttonWidth, buttonHeight);
        ++e;
    }
}

// A package's cover through the image cache; a replaced cover (a new import of the
// package) is read again.
juce::Image PackageBrowserComponent::coverOf (const juce::File& packageFolder)
{
    const auto cover = packageFolder.getChildFile ("cover.png");

    if (! cover.existsAsFile())
        return noCoverPicture();

    return PictureFile::loadCached (cover);
}
