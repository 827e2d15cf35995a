#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"

// Pages in and out of page data strings for the tests of presets and page scripts.
namespace pagescripttest
{
struct PatternSpec
{
    int slot;
    const char* text;
    bool active;
    int noteLength;
};

// The page data string ("emp1") of a page with the given patterns; every other slot as a
// new page has it.
inline juce::String makePageDataString (PluginModel& model, const std::vector<PatternSpec>& patterns, int octaveShift = 0)
{
    PageModel page (&model, 424242);

    for (const auto& spec : patterns)
    {
        auto* pattern = model.getPatternModelForId (page.patternIds[spec.slot]);
        pattern->setFromPatternString (spec.text);
        pattern->setNoteLength (spec.noteLength);
        pattern->setActive (spec.active ? 1 : 0, true);
    }

    page.setOctaveShift (octaveShift);
    const auto xml = model.loadSave->getXmlForPageModel (&page, 0, true);
    return LoadSave::convertStringToDatastring (xml->toString(), "emp1");
}

// "tokens @noteLength", with " o" and the octave shift when it is not 0.
inline juce::String describePattern (const PatternModel& pattern)
{
    auto text = pattern.getPatternStringForArea (0, pattern.length) + " @" + juce::String (pattern.noteLength);

    if (pattern.octShift != 0)
        text << " o" << pattern.octShift;

    return text;
}

// What a page data string holds, read into a page of its own.
struct DecodedPage
{
    bool loaded = false;
    juce::StringArray activePatterns;   // describePattern of each active pattern, in slot order
    int arpType = 0;
    int octaveShift = 0;
};

inline DecodedPage decodePage (PluginModel& model, const juce::String& dataString)
{
    DecodedPage decoded;
    PageModel page (&model, 424242);
    decoded.loaded = LoadSave::loadFirstPageDataString (&page, dataString);

    for (int id : page.patternIds)
        if (auto* pattern = model.getPatternModelForId (id); pattern != nullptr && pattern->active != 0)
            decoded.activePatterns.add (describePattern (*pattern));

    decoded.arpType = page.arpType;
    decoded.octaveShift = page.octaveShift;
    return decoded;
}
}
