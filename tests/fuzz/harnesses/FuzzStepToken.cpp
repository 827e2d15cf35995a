// Step tokens and step-effect blocks: the text of one step, as pattern strings, pattern
// XML and the step editor hand it to StepData.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "model/StepData.h"

namespace
{
constexpr size_t maxInputBytes = 16 * 1024;
}

int fuzzStepToken (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    const auto text = fuzzsupport::textOf (data, size);

    // A scratch step as tools make them: no pattern, not silent.
    StepData step (text, 0, nullptr, false);
    const auto token = step.getString();

    // A written token reads back to the same step.
    StepData again (token, 0, nullptr, false);

    if (const auto difference = fuzzsupport::stepDifference (step, again); difference.isNotEmpty())
        fuzzsupport::fail ("stepToken", "written token read back: " + difference);

    step.setExtraDataValuesFromString (text);
    const auto effects = step.getExtraDataString();
    again.setExtraDataValuesFromString (effects);

    if (fuzzsupport::withEffectsSorted (again.getExtraDataString()) != fuzzsupport::withEffectsSorted (effects))
        fuzzsupport::fail ("stepToken", "effects \"" + effects + "\" read back as \"" + again.getExtraDataString() + "\"");

    StepData::parseToken (text);
    StepData::readInteger (text);
    return 0;
}
