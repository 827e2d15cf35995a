/*
 * Hands the plug-in one HostParameterQueue per parameter it changes in a call. addParameterData
 * returns the queue already taken for an id, or takes the next free one, and getParameterData
 * reads them back by that index; set is the host's own way in, along the same path.
 */
#include "HostParameterChanges.h"

HostParameterChanges::HostParameterChanges (size_t numParameters)
    : queues (numParameters)
{
}

void HostParameterChanges::set (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value)
{
    Steinberg::int32 index = 0;

    // When every queue is taken, addParameterData returns null and nothing is set; otherwise reset
    // drops this id's earlier points in the call, leaving one point at offset 0.
    if (auto* queue = static_cast<HostParameterQueue*> (addParameterData (id, index)))
    {
        queue->reset (id);
        queue->addPoint (0, value, index);
    }
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::getParameterData (Steinberg::int32 index)
{
    return index >= 0 && (size_t) index < used ? &queues[(size_t) index] : nullptr;
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::addParameterData (const Steinberg::Vst::ParamID& id,
                                                                                     Steinberg::int32& index)
{
    for (size_t i = 0; i < used; ++i)
        if (queues[i].id() == id)
        {
            index = (Steinberg::int32) i;
            return &queues[i];
        }

    // One queue for each parameter: a plug-in that names more parameters in a call than
    // it has is refused the rest.
    if (used == queues.size())
        return nullptr;

    // The index handed out is the queue's place among those used, so getParameterData (index)
    // returns this same queue.
    index = (Steinberg::int32) used;
    queues[used].reset (id);
    return &queues[used++];
}

Steinberg::tresult PLUGIN_API HostParameterChanges::queryInterface (const Steinberg::TUID iid, void** object)
{
    return answerQuery<Steinberg::Vst::IParameterChanges> (this, iid, object);
}
