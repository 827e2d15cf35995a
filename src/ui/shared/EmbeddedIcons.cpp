#include "ui/shared/EmbeddedIcons.h"

#include "BinaryData.h"
#include "tools/GraphicTools.h"

std::unique_ptr<juce::Drawable> EmbeddedIcons::create (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);

    if (data == nullptr || size <= 0)
        return nullptr;

    // The resource is not zero-terminated.
    const auto text = juce::String::fromUTF8 (data, size);
    return GraphicTools::createDrawableFromSVG (text.toRawUTF8());
}

std::unique_ptr<juce::Drawable> EmbeddedIcons::createWhite (const char* resourceName)
{
    auto drawable = create (resourceName);

    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, juce::Colours::white);

    return drawable;
}

juce::Image EmbeddedIcons::createImage (const char* resourceName, int width, int height, int scale)
{
    const auto drawable = create (resourceName);

    if (drawable == nullptr || width <= 0 || height <= 0 || scale <= 0)
        return {};

    // The view box fills the image, so that icons drawn on a pixel grid stay on it.
    auto area = drawable->getDrawableBounds();
    if (auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get()))
        area = composite->getContentArea();

    juce::Image image (juce::Image::ARGB, width * scale, height * scale, true);
    juce::Graphics g (image);
    drawable->draw (g, 1.0f, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                 .getTransformToFit (area, image.getBounds().toFloat()));
    return image;
}
