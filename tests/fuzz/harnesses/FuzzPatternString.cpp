// Pattern strings: the text form of a pattern's steps with its data part and keywords,
// as the pattern editor, the converter and the generator hand it to PatternModel.
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"

namespace
{
// 512 steps of the longest tokens stay far below this.
constexpr size_t maxInputBytes = 64 * 1024;
constexpr int pageIndex = 3;

void checkShape (const PatternModel& pattern)
{
    if (pattern.length < 1 || pattern.length > PatternModel::maxLength)
        fuzzsupport::fail ("patternString", "length " + juce::String (pattern.length));

    if (pattern.steps.size() < pattern.length)
        fuzzsupport::fail ("patternString", "fewer steps than the length");
}
}

int fuzzPatternString (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    const auto text = fuzzsupport::textOf (data, size);
    auto& model = fuzzsupport::processor().pluginModel;
    auto& pattern = *model.getPatternModelForId (model.pages[pageIndex]->patternIds[0]);

    pattern.setFromPatternString (text);
    checkShape (pattern);

    // The steps written as a pattern string read back to the same steps.
    const PatternModel again (pattern.getPatternStringForArea (0, pattern.length), nullptr);

    if (again.length != pattern.length)
        fuzzsupport::fail ("patternString", "written steps read back as " + juce::String (again.length) + " steps");

    for (int i = 0; i < pattern.length; ++i)
        if (const auto difference = fuzzsupport::stepDifference (*pattern.steps[i], *again.steps[i]); difference.isNotEmpty())
            fuzzsupport::fail ("patternString", "written step " + juce::String (i) + " read back: " + difference);

    pattern.setToPositionFromPatternString ((int) (size % 64), text, true);
    checkShape (pattern);
    pattern.overwriteStepsWithCertainAspectsOfAnotherPatternString (text, true, true);
    pattern.getPatternStringForMarkedSteps ({ 1, 2, 3 });
    pattern.getAmountOfNotes (0.5);
    pattern.containsStopSymbols();
    pattern.needsAScale();
    pattern.removeDataPartFromPatternStringAndReturnMainString (text, false);

    pattern.init (false, true);
    fuzzsupport::deliverMessages();
    return 0;
}
