#include <gtest/gtest.h>

#include "support/ViewHarness.h"
#include "ui/shared/EmbeddedIcons.h"

namespace
{
// The icon drawn at its own size (or fitted into the size given) on a clear image.
juce::Image drawIcon (const juce::Drawable& icon, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    icon.drawWithin (g, { 0.0f, 0.0f, (float) width, (float) height }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

// Every pixel with ink has this colour (antialiased edges only fade its alpha).
bool inkIsAll (const juce::Image& image, juce::Colour colour, int& inkPixels)
{
    inkPixels = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (c.getAlpha() < 0x80)
                continue;

            ++inkPixels;
            if (! viewharness::sameColourAndAlpha (c.withAlpha ((juce::uint8) 0xff), colour, 8))
                return false;
        }

    return true;
}
}

TEST (EmbeddedIcons, EveryIconReadsFitsItsViewBoxAndDrawsInItsColour)
{
    struct Case
    {
        const char* name;
        int width, height;  // the view box
        bool drawnBlack;    // black in the file, white once createWhite replaced it
    };

    const Case cases[] = {
        { EmbeddedIcons::loudspeaker, 384, 512, true },
        { EmbeddedIcons::loudspeakerMenu, 53, 25, true },
        { EmbeddedIcons::drag, 11, 11, false },
        { EmbeddedIcons::gear, 24, 24, false },
        { EmbeddedIcons::arrowLeft, 24, 24, false },
        { EmbeddedIcons::arrowRight, 24, 24, false },
        { EmbeddedIcons::clipboard, 24, 24, false },
        { EmbeddedIcons::folder, 24, 24, false },
        { EmbeddedIcons::power, 512, 512, false },
        { EmbeddedIcons::startHere, 512, 512, false },
        { EmbeddedIcons::link, 24, 12, false },
        { EmbeddedIcons::repeatNew, 22, 16, false },
        { EmbeddedIcons::repeatOnce, 22, 12, false },
        { EmbeddedIcons::repeatKeep, 22, 15, false },
    };

    for (const auto& c : cases)
    {
        const auto icon = EmbeddedIcons::create (c.name);
        ASSERT_NE (icon, nullptr) << c.name;

        const auto bounds = icon->getDrawableBounds();
        EXPECT_FALSE (bounds.isEmpty()) << c.name;
        EXPECT_TRUE (juce::Rectangle<float> (-1.0f, -1.0f, c.width + 2.0f, c.height + 2.0f).contains (bounds)) << c.name;

        int ink = 0;
        EXPECT_TRUE (inkIsAll (drawIcon (*icon, c.width, c.height), c.drawnBlack ? juce::Colours::black : juce::Colours::white, ink))
            << c.name;
        EXPECT_GT (ink, c.width * c.height / 10) << c.name;

        const auto white = EmbeddedIcons::createWhite (c.name);
        ASSERT_NE (white, nullptr) << c.name;
        EXPECT_TRUE (inkIsAll (drawIcon (*white, c.width, c.height), juce::Colours::white, ink)) << c.name;
    }

    // The drag icon fills its 11 x 11 box, so that it is drawn pixel for pixel.
    EXPECT_EQ (EmbeddedIcons::create (EmbeddedIcons::drag)->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 11.0f, 11.0f));
    EXPECT_EQ (EmbeddedIcons::create ("no_such_icon_svg"), nullptr);
}

TEST (EmbeddedIcons, ImagesFillTheirSizeWithTheViewBox)
{
    // The link icon's outline runs along the view box's left and right edges.
    const auto image = EmbeddedIcons::createImage (EmbeddedIcons::link, 24, 12, 2);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 48, 24));

    const auto ink = viewharness::inkOf (image, [] (juce::Colour c) { return c.getAlpha() > 0x80; });
    EXPECT_LE (ink.left, 1);
    EXPECT_GE (ink.right, 46);
    EXPECT_LE (ink.top, 4);
    EXPECT_GE (ink.bottom, 19);

    // The power icon leaves a margin inside its view box.
    const auto power = viewharness::inkOf (EmbeddedIcons::createImage (EmbeddedIcons::power, 32, 32, 1));
    EXPECT_GT (power.left, 1);
    EXPECT_LT (power.right, 30);

    EXPECT_FALSE (EmbeddedIcons::createImage ("no_such_icon_svg", 24, 12, 2).isValid());
    EXPECT_FALSE (EmbeddedIcons::createImage (EmbeddedIcons::link, 0, 12, 2).isValid());
}

TEST (EmbeddedIcons, EveryDrawableIsACopyOfItsOwn)
{
    // A button recolours the icon it is given; the next button must get it untouched.
    auto first = EmbeddedIcons::create (EmbeddedIcons::power);
    ASSERT_NE (first, nullptr);
    first->replaceColour (juce::Colours::white, juce::Colours::red);

    auto second = EmbeddedIcons::create (EmbeddedIcons::power);
    ASSERT_NE (second, nullptr);
    int ink = 0;
    EXPECT_TRUE (inkIsAll (drawIcon (*second, 64, 64), juce::Colours::white, ink));
    EXPECT_GT (ink, 100);
    EXPECT_TRUE (inkIsAll (drawIcon (*first, 64, 64), juce::Colours::red, ink));

    // Images of one size are drawn once and shared; another size is drawn anew.
    const auto a = EmbeddedIcons::createImage (EmbeddedIcons::link, 24, 12, 2);
    const auto b = EmbeddedIcons::createImage (EmbeddedIcons::link, 24, 12, 2);
    const auto c = EmbeddedIcons::createImage (EmbeddedIcons::link, 24, 12, 1);
    EXPECT_EQ (a, b);
    EXPECT_EQ (c.getWidth(), 24);
    EXPECT_EQ (a.getWidth(), 48);
}

// A pattern row's buttons take copies of the tinted icons: each icon is parsed and tinted
// once per colour, and every later use gets the same one back.
TEST (EmbeddedIcons, ATintedIconIsMadeOnceAndShared)
{
    const auto* red = EmbeddedIcons::tinted (EmbeddedIcons::power, juce::Colours::red);
    ASSERT_NE (red, nullptr);
    const int parses = EmbeddedIcons::parseCount();

    EXPECT_EQ (EmbeddedIcons::tinted (EmbeddedIcons::power, juce::Colours::red), red);
    const auto* blue = EmbeddedIcons::tinted (EmbeddedIcons::power, juce::Colours::blue);
    ASSERT_NE (blue, nullptr);
    EXPECT_NE (blue, red);
    EXPECT_EQ (EmbeddedIcons::tinted (EmbeddedIcons::power, juce::Colours::blue), blue);
    EXPECT_EQ (EmbeddedIcons::parseCount(), parses) << "the SVG is not parsed again";

    int inkPixels = 0;
    EXPECT_TRUE (inkIsAll (drawIcon (*red, 32, 32), juce::Colours::red, inkPixels));
    EXPECT_GT (inkPixels, 20);
    EXPECT_TRUE (inkIsAll (drawIcon (*blue, 32, 32), juce::Colours::blue, inkPixels));
    EXPECT_GT (inkPixels, 20);
    EXPECT_EQ (EmbeddedIcons::tinted ("no_such_icon_svg", juce::Colours::red), nullptr);
}
