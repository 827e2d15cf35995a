#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One tag chip of a preset tile: the tag's text after a bar in the tag's colour. Clicks go
// through to the tile. Message thread only.
class PatchTagLabel : public juce::TextButton
{
public:
    static constexpr float fontHeight = 14.0f;

    PatchTagLabel (const juce::String& text, juce::Colour colour);
    ~PatchTagLabel() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    // The chip's width in a row: its text in the chip font, plus 14.
    static int widthFor (const juce::String& text);

    juce::Colour tagColour;
    juce::Colour textColour;
    juce::String tagText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchTagLabel)
};
