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
