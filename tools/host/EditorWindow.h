#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Opens a plug-in's editor in a top-level window on the display, runs the message loop
// for a while and closes it again: the window goes first, then the editor, so that the
// instance outlives both. Message thread only. Returns an error text, empty when the
// editor was shown.
juce::String showEditorFor (juce::AudioPluginInstance& plugin, int milliseconds);
