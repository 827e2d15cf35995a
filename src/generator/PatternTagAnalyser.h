#pragma once

#include <juce_core/juce_core.h>

class PageModel;

// Words that describe the active patterns of a page ("chords", "syncopated", "staccato",
// "upwardMelody" ...), in a fixed order; empty when the page has no active top-level pattern.
namespace PatternTagAnalyser
{
juce::StringArray tagsForPage (PageModel& page);
}
