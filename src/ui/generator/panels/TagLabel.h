#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GeneratorModel;
class PluginModel;

// One tag chip of the search panel: a click selects or deselects the tag in the
// generator; the chip's look follows only the refresh after the generator's message.
// The tag "favorite" is the favourites chip. Message thread only.
class TagLabel : public juce::TextButton
{
public:
    TagLabel (PluginModel* model, const juce::String& tag, juce::Colour colour, juce::Colour textColour);
    ~TagLabel() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    // Takes the flags from the generator; true when they changed (the chip repaints).
    bool setDisplayFromModel();

    static constexpr const char* favouriteTag = "favorite";
    // The width the chip needs: its text in a plain font of height 14 (82 for the
    // favourites chip) plus 14.
    static int widthFor (const juce::String& tag);

    PluginModel* const pluginModel;
    GeneratorModel* const generatorModel;
    const juce::Colour colour;
    juce::Colour textColour;
    const juce::String tag;
    bool selected = false;
    // Selectable: the favourites chip, or a tag of some preset that passes the filter.
    bool available = false;

private:
    void chipClicked();
    void paintStar (juce::Graphics& g);

    std::unique_ptr<juce::Drawable> star;   // the favourites chip's only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagLabel)
};
