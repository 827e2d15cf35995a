/*
 * Lays out a two-column grid of image buttons: an "all packages" button first, then one button per
 * package folder. The buttons are held in packageButtons under the folder name and placed in that
 * container's order. A click records the button's picture, tag and info.txt text, then sends
 * packageClickedMessage to action listeners. When coversWhenPainted is set, covers are not read at
 * creation. The buttons are kept in pendingCovers and get their pictures at the next paint or
 * click.
 */
#include "ui/presets/PackageBrowserComponent.h"

#include "BinaryData.h"
#include "storage/TagGenerator.h"
#include "tools/FolderListing.h"
#include "tools/PictureFile.h"
#include "tools/TextInput.h"

#include <cmath>

bool PackageBrowserComponent::NameOrder::operator() (const juce::String& a, const juce::String& b) const
{
    // Ties under natural order fall back to plain comparison, so two different names never compare
    // as equal.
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
    showPicture (*button, picture, true);
    button->onClick = [this, button, tag, info]
    {
        // Pending covers are loaded before the image is read, so a button still waiting for its
        // cover reports the real one.
        showPendingCovers();
        clickedImage = button->getNormalImage();
        clickedTag = tag;
        clickedInfo = info;
        sendActionMessage (packageClickedMessage);
    };
    addAndMakeVisible (button);
    return button;
}

void PackageBrowserComponent::showPicture (juce::ImageButton& button, const juce::Image& picture, bool resizeToPicture)
{
    const auto none = juce::Colours::transparentBlack;
    // The same picture is used for the normal, over and down states, at full opacity and with no
    // overlay colour.
    button.setImages (resizeToPicture, true, true, picture, 1.0f, none, picture, 1.0f, none, picture, 1.0f, none, 0.0f);
}

void PackageBrowserComponent::showPendingCovers()
{
    // The buttons have their bounds by now: only the pictures change.
    for (auto& [button, folder] : pendingCovers)
        showPicture (*button, coverOf (folder), false);

    pendingCovers.clear();
}

int PackageBrowserComponent::initAndReturnHeight (const juce::File& folder, TagGenerator* tagGenerator)
{
    const auto packageFolders = FolderListing::findChildFiles (folder, juce::File::findDirectories, false);

    // Old buttons are removed before new ones are added, so calling this again replaces the whole
    // grid.
    deleteDisplayedImages();
    allPackagesButton.reset (addButton (allPackagesPicture(), {}, {}));

    for (const auto& packageFolder : packageFolders)
    {
        const auto tag = tagGenerator != nullptr ? tagGenerator->getPackageTagStringForFileOrDirectory (packageFolder)
                                                 : juce::String();
        juce::String info;
        // At most maxInfoBytes of info.txt are read.
        TextInput::readFile (packageFolder.getChildFile ("info.txt"), info, maxInfoBytes);

        if (coversWhenPainted)
        {
            auto* button = addButton ({}, tag, info);
            packageButtons[packageFolder.getFileName()].reset (button);
            pendingCovers.emplace_back (button, packageFolder);
        }
        else
        {
            packageButtons[packageFolder.getFileName()].reset (addButton (coverOf (packageFolder), tag, info));
        }
    }

    // The row count includes the "all packages" button. For example, 5 packages make 6 buttons, so
    // 3 rows are needed.
    const auto rows = (int) std::ceil ((double) (packageButtons.size() + 1) / 2.0);
    return rows * (buttonHeight + buttonGap);
}

void PackageBrowserComponent::deleteDisplayedImages()
{
    // pendingCovers holds raw pointers to the buttons, so it is emptied before they are deleted.
    pendingCovers.clear();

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
    // The buttons, painted after this, and the browser's background show.
    showPendingCovers();
}

void PackageBrowserComponent::resized()
{
    const int x0 = (getWidth() - 2 * buttonWidth - columnGap) / 2;

    if (allPackagesButton != nullptr)
        allPackagesButton->setBounds (x0, buttonGap, buttonWidth, buttonHeight);

    // Slot 0 belongs to the "all packages" button. Odd slots go to the right column and the row is
    // e / 2, so slot 1 is on the right of row 0 and slot 2 on the left of row 1.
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

    // A package without cover.png shows the built-in no-cover picture.
    if (! cover.existsAsFile())
        return noCoverPicture();

    return PictureFile::loadCached (cover);
}
