#include "generator/PatternTagAnalyser.h"

#include "model/PageModel.h"

namespace PatternTagAnalyser
{
juce::StringArray tagsForPage (PageModel&) { return {}; }
}
