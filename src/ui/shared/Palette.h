#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour the views draw with, named once. The look and feel sets the framework's
// colour ids from these; views use findColour or a constant from here.
namespace Palette
{
}
