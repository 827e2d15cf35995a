#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The whole editor painted into an image, as the display would show it: at the editor's
// size times the scale of its own transform (set when the editor is zoomed).
class EditorPicture
{
public:
    EditorPicture() = delete;

    static juce::Image paint (juce::Component& editor);

    // Writes the image as PNG; returns an error text, empty on success.
    static juce::String writePng (const juce::Image& image, const juce::File& file);
};
