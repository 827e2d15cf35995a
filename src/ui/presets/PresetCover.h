#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The cover picture and info text the browser shows for a chosen preset: "cover.png" and
// "info.txt" of the preset's folder, else of the folder above it (a preset one folder
// deeper inside its package), else the built-in cover and no text.
struct PresetCover
{
    juce::Image image;
    juce::String info;

    static PresetCover forPreset (const juce::File& preset);

    // The picture shown before a package is chosen: how to use the browser.
    static juce::Image helpPicture();
};
