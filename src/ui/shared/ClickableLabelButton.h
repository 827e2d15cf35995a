#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button that looks like a line of text (links, small text commands): only the text
// is drawn, in the default label font and colour, without background or hover state.
class ClickableLabelButton : public juce::TextButton
{
public:
    // The flag does not change the button.
    explicit ClickableLabelButton (bool unused);
    ~ClickableLabelButton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool underline = false;
    int fontHeightOffset = 0;                                   // added to the label font's height
    juce::Justification justification { juce::Justification::centred };
};

// The same with an active and an inactive colour, for a row of switches of which one
// at a time is active.
class ClickableLabelButtonWithActivityState : public juce::TextButton
{
public:
    // The flag does not change the button.
    explicit ClickableLabelButtonWithActivityState (bool unused);
    ~ClickableLabelButtonWithActivityState() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // 1 is active; anything else draws in the inactive colour. Repaints on a change.
    void setActivityState (int state);

    bool underline = false;
    int activityState = 0;
    int fontHeightOffset = 0;
    juce::Justification justification { juce::Justification::centred };
    juce::Colour inactiveColour { 0xff9a9a9a };
    juce::Colour activeColour;                                  // the default label text colour
};
