/*
 * Produces the picture for a package cover. When the description names a cover file, that file is
 * decoded through PictureFile's cache. Otherwise a picture is drawn at the package model's cover
 * size. The drawn cover is a diagonal gradient, an optional overlay centred on it, a translucent
 * band derived from the gradient's end colour, and the name in white over a soft dark shadow.
 */
#include "ui/generator/packages/PackageCoverPicture.h"

#include "tools/PictureFile.h"

namespace
{
constexpr int coverWidth = PackageModel::coverWidth;
constexpr int coverHeight = PackageModel::coverHeight;

// The name band's colour: B's hue, less saturated and darker, half transparent.
juce::Colour bandColourFor (juce::Colour c)
{
    const int maxValue = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
    const int minValue = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());

    // Example: channels 200, 100, 50 give saturation 0.75 and lightness 0.49; the band then uses
    // saturation 0.55 and lightness 0.14.
    const float saturation = maxValue == 0 ? 0.0f : (float) (maxValue - minValue) / (float) maxValue;
    float lightness = (float) (maxValue + minValue) / 2.0f / 255.0f;

    // Black stays at lightness 0; any other colour is darkened by 0.35 and kept within 0.1 to 0.9.
    if (lightness > 0.0f)
        lightness = juce::jlimit (0.1f, 0.9f, lightness - 0.35f);

    return juce::Colour::fromHSL (c.getHue(), juce::jlimit (0.0f, 1.0f, saturation - 0.2f), lightness, 1.0f)
        .withAlpha ((juce::uint8) 0x80);
}

juce::Image loadImageIfFile (const juce::File& file)
{
    // A missing overlay file yields an invalid image, which draw skips.
    return file.existsAsFile() ? PictureFile::loadCached (file) : juce::Image();
}
}

juce::Image PackageCoverPicture::make (const PackageModel::Cover& cover)
{
    // A default File means the description names no cover file.
    if (cover.pictureFile != juce::File())
        return PictureFile::loadCached (cover.pictureFile);   // decoded once for every view that shows it

    return draw (cover);
}

juce::Image PackageCoverPicture::draw (const PackageModel::Cover& cover)
{
    juce::Image image (juce::Image::ARGB, coverWidth, coverHeight, true);
    juce::Graphics g (image);

    const auto& coverName = cover.name;
    const auto from = cover.gradientFrom, to = cover.gradientTo;

    // The gradient runs from the bottom-left corner (from) to the top-right corner (to).
    g.setGradientFill (juce::ColourGradient (from, 0.0f, (float) coverHeight, to, (float) coverWidth, 0.0f, false));
    g.fillAll();

    if (cover.overlayFile != juce::File())
    {
        const auto overlay = loadImageIfFile (cover.overlayFile);

        if (overlay.isValid())
            g.drawImageAt (overlay, (coverWidth - overlay.getWidth()) / 2, (coverHeight - overlay.getHeight()) / 2);
    }

    constexpr int fh = 39;
    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), (float) fh, juce::Font::plain);
    g.setFont (font);

    g.setColour (bandColourFor (to));
    // The band starts at the left edge and ends 56 px past the name's width; with fh 39 it spans y
    // 119 to 166.
    g.fillRect (juce::Rectangle<float> (0.0f, (float) (158 - fh), font.getStringWidthFloat (coverName) + 56.0f, (float) (fh + 8)));

    // A soft shadow of eight offset copies around the white name.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));

    // Eight copies form the 3 by 3 grid of 3 px offsets minus its centre, where the white name is
    // drawn last.
    for (int x : { 39, 42, 45 })
        for (int y : { 138 - fh, 141 - fh, 144 - fh })
            if (! (x == 42 && y == 141 - fh))
                g.drawText (coverName, x, y, 450, fh + 21, juce::Justification::bottomLeft, false);

    g.setColour (juce::Colours::white);
    g.drawText (coverName, 42, 141 - fh, 450, fh + 21, juce::Justification::bottomLeft, false);

    return image;
}
