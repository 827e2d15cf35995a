#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour the views draw with, named once. The look and feel sets the framework's
// colour ids from these; views use findColour or a constant from here.
namespace Palette
{
//==============================================================================
// Border bar of the main screen and its MIDI drag area
inline const juce::Colour borderBarBackground { 0xff3b3f40 };
inline const juce::Colour borderBarOutline { 0xff101010 };
inline const juce::Colour midiDragRecordingBox { 0xff313131 };
inline const juce::Colour midiDragReadyBox { 0xffb44567 };      // also the note bars while recording
inline const juce::Colour midiDragOutline { 0xff1c1c1c };
inline const juce::Colour midiDragText { 0xffffffff };
}
