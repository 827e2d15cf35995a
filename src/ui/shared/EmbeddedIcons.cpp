/*
 * Parses embedded SVG icons once per resource name and hands out copies, tinted versions and drawn
 * images from a process-wide cache. create fills the parsed map and copies from it. createWhite
 * and tinted recolour a fresh copy, and tinted keeps its result under a name-and-colour key.
 * createImage draws a copy into an image that is cached under name, size and scale. The cache is a
 * framework singleton deleted at shutdown, and create, tinted, parseCount and createImage assert
 * the message thread.
 */
#include "ui/shared/EmbeddedIcons.h"

#include <map>

#include "BinaryData.h"
#include "ui/shared/GraphicTools.h"

namespace
{
// Parsed icons and drawn images, kept until the framework shuts down (drawables are
// components and must go before it does).
struct IconCache : juce::DeletedAtShutdown
{
    // Clearing the singleton pointer makes a later getInstance build a new cache instead of
    // returning this deleted one.
    ~IconCache() override { clearSingletonInstance(); }

    std::map<juce::String, std::unique_ptr<juce::Drawable>> parsed;
    std::map<juce::String, std::unique_ptr<juce::Drawable>> tinted;
    std::map<juce::String, juce::Image> drawn;
    int parses = 0;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (IconCache)
};

JUCE_IMPLEMENT_SINGLETON (IconCache)

std::unique_ptr<juce::Drawable> parse (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);

    if (data == nullptr || size <= 0)
        return nullptr;

    // The resource is not zero-terminated.
    const auto text = juce::String::fromUTF8 (data, size);
    return GraphicTools::createDrawableFromSVG (text.toRawUTF8());
}
}

std::unique_ptr<juce::Drawable> EmbeddedIcons::create (const char* resourceName)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& drawable = IconCache::getInstance()->parsed[juce::String (resourceName)];

    // A resource that fails to parse leaves its entry null, so every later call parses it again
    // and counts it again.
    if (drawable == nullptr)
    {
        drawable = parse (resourceName);
        ++IconCache::getInstance()->parses;
    }

    // The caller owns the copy; the cached original stays in the map.
    return drawable != nullptr ? drawable->createCopy() : nullptr;
}

const juce::Drawable* EmbeddedIcons::tinted (const char* resourceName, juce::Colour colour)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& drawable = IconCache::getInstance()->tinted[juce::String (resourceName) + " " + colour.toString()];

    // The key joins the name and the colour's hex string, so each colour gets its own entry. A
    // failed read stays null and is tried again on the next call. The returned pointer stays owned
    // here.
    if (drawable == nullptr)
        if ((drawable = create (resourceName)) != nullptr)
            drawable->replaceColour (juce::Colours::white, colour);

    return drawable.get();
}

int EmbeddedIcons::parseCount()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return IconCache::getInstance()->parses;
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
    JUCE_ASSERT_MESSAGE_THREAD
    auto& drawn = IconCache::getInstance()->drawn;
    // Example: gear_svg at 24 x 24 and scale 2 is keyed "gear_svg 24x24x2" and drawn into a 48 x
    // 48 image.
    const auto key = juce::String (resourceName) + " " + juce::String (width) + "x" + juce::String (height) + "x" + juce::String (scale);

    if (auto found = drawn.find (key); found != drawn.end())
        return found->second;

    const auto drawable = create (resourceName);

    // An unreadable icon or a size or scale that is not positive returns an empty image, which is
    // not cached.
    if (drawable == nullptr || width <= 0 || height <= 0 || scale <= 0)
        return {};

    // The view box fills the image, so that icons drawn on a pixel grid stay on it.
    auto area = drawable->getDrawableBounds();
    // A composite's content area is its view box; any other drawable falls back to the bounds of
    // what it draws.
    if (auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get()))
        area = composite->getContentArea();

    // The last argument clears the image to transparent, so only the icon's shapes show.
    juce::Image image (juce::Image::ARGB, width * scale, height * scale, true);
    juce::Graphics g (image);
    // stretchToFit maps the area onto the whole image, even where the aspect ratios differ.
    drawable->draw (g, 1.0f, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                 .getTransformToFit (area, image.getBounds().toFloat()));

    // Shared by every button that shows it; nothing draws into it again.
    drawn[key] = image;
    return image;
}
