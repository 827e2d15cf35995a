/*
 * Keeps one parameter's points of a call in a vector, which the plug-in reads by index through
 * getPoint and the host through lastValue; reset binds the queue to another id and empties it for
 * reuse in a later call.
 */
#include "HostParameterQueue.h"

HostParameterQueue::HostParameterQueue()
{
    // Resizing and then clearing leaves the vector empty but with room for pointRoom points, so
    // the first adds in a call do not allocate.
    points.resize (pointRoom);
    points.clear();
}

void HostParameterQueue::reset (Steinberg::Vst::ParamID id)
{
    parameterId = id;
    points.clear();
}

bool HostParameterQueue::lastValue (Steinberg::Vst::ParamValue& value) const
{
    if (points.empty())
        return false;

    value = points.back().value;
    return true;
}

Steinberg::tresult PLUGIN_API HostParameterQueue::getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                            Steinberg::Vst::ParamValue& value)
{
    if (index < 0 || (size_t) index >= points.size())
        return Steinberg::kResultFalse;

    sampleOffset = points[(size_t) index].sampleOffset;
    value = points[(size_t) index].value;
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API HostParameterQueue::addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                                            Steinberg::int32& index)
{
    // Points are appended in the order given, not sorted by sample offset; the index returned is
    // the new point's place.
    index = (Steinberg::int32) points.size();
    points.push_back ({ sampleOffset, value });
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API HostParameterQueue::queryInterface (const Steinberg::TUID iid, void** object)
{
    return answerQuery<Steinberg::Vst::IParamValueQueue> (this, iid, object);
}
