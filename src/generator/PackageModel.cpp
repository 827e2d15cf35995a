/*
 * Describes one package from its name alone: the constructor reads its description from the first
 * existing candidate file, and describeCover returns the first existing picture or else a cover
 * drawn on a gradient chosen by a hash of the name. Every path built from the name is made only
 * after isUsableAsFileName accepts it. The flag setters announce only changes, and only while the
 * browser's message switch allows.
 */
#include "generator/PackageModel.h"

#include "generator/PackageBrowserModel.h"
#include "storage/LoadSave.h"
#include "tools/CityHash64.h"
#include "tools/SafePaths.h"
#include "tools/TextInput.h"

namespace
{
// A package's description is a few paragraphs.
constexpr juce::int64 maxDescriptionFileBytes = 1024 * 1024;

struct GradientPair
{
    juce::uint32 from;   // bottom left
    juce::uint32 to;     // top right
};

// Chosen by the name's hash modulo 19.
constexpr GradientPair coverGradients[19] = {
    { 0xffffa500, 0xff800080 }, { 0xff0077ff, 0xff40e0d0 }, { 0xff00c9ff, 0xff92fe9d }, { 0xfffbd062, 0xff22c1c3 },
    { 0xff1cb5e0, 0xff000851 }, { 0xff8360c3, 0xff2ebf91 }, { 0xff009fff, 0xffec2f4b }, { 0xfffdc830, 0xfff37335 },
    { 0xff005aa7, 0xfffffde4 }, { 0xffda4453, 0xff89216b }, { 0xffa8c0ff, 0xff3f2b96 }, { 0xff108dc7, 0xffef8e38 },
    { 0xfffc5c7d, 0xff6a82fb }, { 0xfffffbd5, 0xffb20a2c }, { 0xff22c1c3, 0xfffdbb2d }, { 0xfffa709a, 0xfffee140 },
    { 0xff84fab0, 0xff8fd3f4 }, { 0xfffccb90, 0xffd57eeb }, { 0xfff093fb, 0xfff5576c },
};
}

PackageModel::PackageModel (const juce::String& packageName, PackageBrowserModel* browser)
    : packageBrowserModel (browser), name (packageName)
{
    if (browser != nullptr)
        folder = browser->folder;

    // A name that may not name a file leaves the description empty.
    if (! isUsableAsFileName (name))
        return;

    // The browser folder's "name.txt" is tried before the presets sub-folder's "info.txt".
    for (const auto& file : { SafePaths::childOf (folder, name + ".txt"), inPresetsSubFolder ("info.txt") })
    {
        if (file.existsAsFile())
        {
            TextInput::readFile (file, description, maxDescriptionFileBytes);
            break;
        }
    }
}

PackageModel::~PackageModel() = default;

bool PackageModel::isUsableAsFileName (const juce::String& text)
{
    if (text.isEmpty() || text == "." || text == ".." || text.containsAnyOf ("/\\"))
        return false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // Rejects C0 controls, DEL and the C1 range; e.g. "Lo-Fi" passes, while a name holding a
        // tab fails.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            return false;
    }

    return true;
}

void PackageModel::setIsFocused (bool focused)
{
    if (focused == isFocused)
        return;
    isFocused = focused;
    sendMessageIfAllowed (setAsFocusedPackageMessage);
}

void PackageModel::setIsVisible (bool visible)
{
    if (visible == isVisible)
        return;
    isVisible = visible;
    sendMessageIfAllowed (setIsVisibleMessage);
}

void PackageModel::sendMessageIfAllowed (const char* message)
{
    // A package without a browser always sends.
    if (packageBrowserModel == nullptr || packageBrowserModel->canSendMessages())
        sendActionMessage (message);
}

juce::File PackageModel::inPresetsSubFolder (const juce::String& fileName) const
{
    const auto subFolder = isUsableAsFileName (name) ? SafePaths::childOf (LoadSave::presetsDirectory(), name) : juce::File();
    // A juce::File() from either step is returned as juce::File() instead of being used as a
    // folder.
    return subFolder != juce::File() ? subFolder.getChildFile (fileName) : juce::File();
}

PackageModel::Cover PackageModel::describeCover() const
{
    if (isUsableAsFileName (name))
        for (const auto& file : { SafePaths::childOf (folder, name + ".jpg"), inPresetsSubFolder ("cover.jpg"),
                                  inPresetsSubFolder ("cover.png") })
            if (file.existsAsFile())
                return { file, {}, {}, {}, {} };

    return describeDrawnCover (name, folder.getSiblingFile ("img"));
}

PackageModel::Cover PackageModel::describeDrawnCover (const juce::String& coverName, const juce::File& overlayFolder)
{
    // One hash of the UTF-8 bytes picks both the gradient row and the overlay, so a name always
    // gets the same cover; e.g. h = 57 gives row 0 (57 mod 19) and "packageOverlay_7.png" (57 mod
    // 10).
    const auto h = CityHash::cityHash64 (coverName.toRawUTF8(), coverName.getNumBytesAsUTF8());
    const auto& pair = coverGradients[h % 19];

    Cover cover;
    cover.name = coverName;
    cover.gradientFrom = juce::Colour (pair.from);
    cover.gradientTo = juce::Colour (pair.to);

    if (overlayFolder != juce::File())
        cover.overlayFile = overlayFolder.getChildFile ("packageOverlay_" + juce::String ((int) (h % 10)) + ".png");

    return cover;
}
