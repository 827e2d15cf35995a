/*
 * Tests EditorPicture, which paints a component into an image sized by the component's own
 * transform and writes an image to a PNG file, returning an empty string or a reason. Halves
 * paints its left half red and its right half blue, so the pixel checks show whether the drawing
 * was scaled.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/HostRunner.h"
#include "tonalyx/EditorPicture.h"

namespace
{
struct Halves : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::blue);
        // For a width of 100, x from 50 to 99 is blue.
        g.fillRect (getLocalBounds().removeFromRight (getWidth() / 2));
    }
};
}

TEST (EditorPicture, TheEditorsOwnZoomScalesThePicture)
{
    Halves editor;
    editor.setSize (100, 60);

    auto image = EditorPicture::paint (editor);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 100, 60));

    // At scale 1.5, 100x60 becomes 150x90 and the colour edge moves from 50 to 75, so x 70 is red
    // and x 80 is blue.
    editor.setTransform (juce::AffineTransform::scale (1.5f));
    image = EditorPicture::paint (editor);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 150, 90));
    EXPECT_EQ (image.getPixelAt (70, 45).getPixelARGB().getNativeARGB(), juce::Colours::red.getPixelARGB().getNativeARGB());
    EXPECT_EQ (image.getPixelAt (80, 45).getPixelARGB().getNativeARGB(), juce::Colours::blue.getPixelARGB().getNativeARGB());
}

TEST (EditorPicture, WritesAPngOrSaysWhyNot)
{
    Halves editor;
    editor.setSize (40, 30);
    const auto image = EditorPicture::paint (editor);
    const auto dir = hosttest::workFolder();

    // The "sub" folder does not exist yet, and the write is still expected to succeed.
    const auto file = dir.getChildFile ("sub/editor.png");
    ASSERT_EQ (EditorPicture::writePng (image, file), juce::String());
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getBounds(), image.getBounds());

    // A folder where the file should go.
    const auto blocked = dir.getChildFile ("blocked.png");
    // A child inside blocked.png makes it a folder, so writing a file there must fail and must
    // leave the folder in place.
    ASSERT_TRUE (blocked.getChildFile ("x").create().wasOk());
    EXPECT_NE (EditorPicture::writePng (image, blocked), juce::String());
    EXPECT_TRUE (blocked.isDirectory());
}
