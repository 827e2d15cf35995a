/*
 * Draws one tag chip as a button with three looks (selected, selectable, greyed) and toggles its
 * tag in the generator on a click. The chip only caches the selected and available flags.
 * setDisplayFromModel refreshes them from the generator, and paint and clicks use those cached
 * values. The favourites chip is special: it is always available, has white text when selected,
 * and draws a star followed by its own label instead of the tag name.
 */
#include "ui/generator/panels/TagLabel.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "ui/shared/EmbeddedTypeface.h"
#include "ui/shared/Palette.h"

namespace
{
// Shared by the width calculation and paint.
constexpr float fontHeight = 14.0f;

// A filled five-pointed star on a 576 x 512 view box.
const char* const starSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 576 512\">"
    "<path fill=\"#F4DB58\" d=\"M288 16 L354 190 L560 190 L393 302 L456 496 L288 380 L120 496 L183 302 L16 190 L222 190 Z\"/>"
    "</svg>";

// Returns null if parsing fails, and paintStar then draws nothing.
std::unique_ptr<juce::Drawable> makeStar()
{
    if (auto xml = juce::XmlDocument::parse (starSvg))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}
}

TagLabel::TagLabel (PluginModel* model, const juce::String& tagName, juce::Colour chipColour, juce::Colour chipTextColour)
    : juce::TextButton (juce::String()),
      pluginModel (model),
      generatorModel (model->generatorModel.get()),
      colour (chipColour),
      textColour (chipTextColour),
      tag (tagName)
{
    setName ("tagChip:" + tag);

    if (tag == favouriteTag)
    {
        // A selected favourites chip writes in white on its own colour.
        textColour = juce::Colours::white;
        // Only the favourites chip creates a star.
        star = makeStar();
    }

    // Both flags start false, so this first pass repaints only if one of them comes back true.
    setDisplayFromModel();
    onClick = [this] { chipClicked(); };
}

int TagLabel::widthFor (const juce::String& tag)
{
    // A fixed width of 96.
    if (tag == favouriteTag)
        return (int) (82.0f + 14.0f);

    // In the typeface the chip is drawn with, without asking the framework for the system's.
    const auto typeface = EmbeddedTypeface::get (false);
    // Falls back to the default font of the same height when no embedded typeface is available.
    const auto font = typeface != nullptr ? juce::Font (typeface).withHeight (fontHeight) : juce::Font (fontHeight);
    const float textWidth = font.getStringWidthFloat (tag);
    // For example, a text width of 40.6 gives 54.6, cut to 54.
    return (int) (textWidth + 14.0f);
}

bool TagLabel::setDisplayFromModel()
{
    const bool nowSelected = generatorModel->selectedTags.contains (tag);
    const bool nowAvailable = tag == favouriteTag || generatorModel->availableTags.contains (tag);
    const bool changed = nowSelected != selected || nowAvailable != available;
    selected = nowSelected;
    available = nowAvailable;

    // The cursor is set on every refresh, not only when the flags change.
    setMouseCursor (available ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    if (changed)
        repaint();

    return changed;
}

void TagLabel::chipClicked()
{
    // A selected chip that is no longer available can still be clicked to deselect it.
    if (! available && ! selected)
        return;

    // The new state comes from the generator's current list, not from the cached flag. The look
    // changes only after the generator's refresh arrives.
    generatorModel->selectTag (tag, ! generatorModel->selectedTags.contains (tag));
}

void TagLabel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const bool favourite = tag == favouriteTag;
    // An unselected chip uses the colour variable, fully opaque when available and at alpha 0x4c
    // otherwise.
    if (selected)
        g.fillAll (favourite ? Palette::GeneratorPanels::favouriteChipSelected : colour);
    else
        g.fillAll (pluginModel->getColourVariable ("cModificatorPanelTag").withAlpha ((juce::uint8) (available ? 0xff : 0x4c)));

    // An unselectable chip is drawn at 15 %.
    const auto ink = selected ? textColour
                              : (available ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 38));
    g.setColour (ink);
    g.setFont (juce::Font (fontHeight));

    if (favourite)
    {
        paintStar (g);
        g.setColour (ink);
        // The text starts 16 px in, leaving room for the star on the left.
        g.drawText ("Show fav.", 16, 0, w - 16, h, juce::Justification::centred, true);
        return;
    }

    g.drawText (tag, 0, 0, w, h, juce::Justification::centred, true);

    // A 2 px stripe in the tag's colour marks a chip that can be selected but isn't.
    if (! selected && available)
    {
        g.setColour (colour);
        g.fillRect (0, 0, 2, h);
    }
}

void TagLabel::paintStar (juce::Graphics& g)
{
    // A 10 x 10 square placed 37 px left of the centre. For example, a width of 96 puts it at x =
    // 11, and a height of 16 puts it at y = 3.
    if (star != nullptr)
        star->drawWithin (g, juce::Rectangle<int> (getWidth() / 2 - 37, (getHeight() - 10) / 2, 10, 10).toFloat(),
                          juce::RectanglePlacement::stretchToFit, 1.0f);
}
