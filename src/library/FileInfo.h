#pragma once

#include <juce_core/juce_core.h>

#include "library/TagInfo.h"

// The database entry of one preset file.
struct FileInfo
{
    juce::String hashData;          // modification time text when the tags were made
    juce::Array<TagInfo> tags;      // in the tag generator's order
};
