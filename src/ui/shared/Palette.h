#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour the views draw with, named once. The look and feel sets the framework's
// colour ids from these; views use findColour or a constant from here.
namespace Palette
{

    //==============================================================================
    // Caption label
    inline const juce::Colour captionBackground { 0xff1d1d1d };   // pill and arrow
    inline const juce::Colour captionText { 0xffa5a5a5 };
}
