#pragma once

// The VST3 interfaces and JUCE's conversions between its buffers and theirs, for the
// parts of the host that call a plug-in's audio processor themselves.
#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include <juce_audio_processors/format_types/juce_VST3Common.h>

// The answer of an object the host owns (never handed on, so not counted) to a question
// for its one interface or FUnknown.
template <typename Interface>
Steinberg::tresult answerQuery (Interface* self, const Steinberg::TUID iid, void** object)
{
    using namespace Steinberg;

    if (FUnknownPrivate::iidEqual (iid, Interface::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *object = self;
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}
