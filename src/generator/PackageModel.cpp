#include "generator/PackageModel.h"

#include "generator/PackageBrowserModel.h"
#include "storage/LoadSave.h"
#include "tools/CityHash64.h"
#include "tools/PictureFile.h"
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

// The name band's colour: B's hue, less saturated and darker, half transparent.
juce::Colour bandColourFor (juce::Colour c)
{
    const int maxValue = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
    const int minValue = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());

    const float saturation = maxValue == 0 ? 0.0f : (float) (maxValue - minValue) / (float) maxValue;
    float lightness = (float) (maxValue + minValue) / 2.0f / 255.0f;

    if (lightness > 0.0f)
        lightness = juce::jlimit (0.1f, 0.9f, lightness - 0.35f);

    return juce::Colour::fromHSL (c.getHue(), juce::jlimit (0.0f, 1.0f, saturation - 0.2f), lightness, 1.0f)
        .withAlpha ((juce::uint8) 0x80);
}

juce::Image loadImageIfFile (const juce::File& file)
{
    return file.existsAsFile() ? PictureFile::loadCached (file) : juce::Image();
}
}

PackageModel::PackageModel (const juce::String& packageName, PackageBrowserModel* browser)
    : packageBrowserModel (browser), name (packageName)
{
    if (browser != nullptr)
        folder = browser->folder;

    if (! isUsableAsFileName (name))
        return;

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
    if (packageBrowserModel == nullptr || packageBrowserModel->canSendMessages())
        sendActionMessage (message);
}

juce::File PackageModel::inPresetsSubFolder (const juce::String& fileName) const
{
    const auto subFolder = isUsableAsFileName (name) ? SafePaths::childOf (LoadSave::presetsDirectory(), name) : juce::File();
    return subFolder != juce::File() ? subFolder.getChildFile (fileName) : juce::File();
}

juce::Image PackageModel::getImage() const
{
    if (isUsableAsFileName (name))
        for (const auto& file : { SafePaths::childOf (folder, name + ".jpg"), inPresetsSubFolder ("cover.jpg"),
                                  inPresetsSubFolder ("cover.png") })
            if (file.existsAsFile())
                return PictureFile::loadCached (file);   // decoded once for every view that shows it

    return drawCover (name, folder.getSiblingFile ("img"));
}

juce::Image PackageModel::drawCover (const juce::String& coverName, const juce::File& overlayFolder)
{
    juce::Image image (juce::Image::ARGB, coverWidth, coverHeight, true);
    juce::Graphics g (image);

    const auto h = CityHash::cityHash64 (coverName.toRawUTF8(), coverName.getNumBytesAsUTF8());
    const auto& pair = coverGradients[h % 19];
    const juce::Colour from (pair.from), to (pair.to);

    g.setGradientFill (juce::ColourGradient (from, 0.0f, (float) coverHeight, to, (float) coverWidth, 0.0f, false));
    g.fillAll();

    if (overlayFolder != juce::File())
    {
        const auto overlay = loadImageIfFile (overlayFolder.getChildFile ("packageOverlay_" + juce::String ((int) (h % 10)) + ".png"));

        if (overlay.isValid())
            g.drawImageAt (overlay, (coverWidth - overlay.getWidth()) / 2, (coverHeight - overlay.getHeight()) / 2);
    }

    constexpr int fh = 39;
    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), (float) fh, juce::Font::plain);
    g.setFont (font);

    g.setColour (bandColourFor (to));
    g.fillRect (juce::Rectangle<float> (0.0f, (float) (158 - fh), font.getStringWidthFloat (coverName) + 56.0f, (float) (fh + 8)));

    // A soft shadow of eight offset copies around the white name.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));

    for (int x : { 39, 42, 45 })
        for (int y : { 138 - fh, 141 - fh, 144 - fh })
            if (! (x == 42 && y == 141 - fh))
                g.drawText (coverName, x, y, 450, fh + 21, juce::Justification::bottomLeft, false);

    g.setColour (juce::Colours::white);
    g.drawText (coverName, 42, 141 - fh, 450, fh + 21, juce::Justification::bottomLeft, false);

    return image;
}
