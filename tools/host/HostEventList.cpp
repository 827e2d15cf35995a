#include "HostEventList.h"

HostEventList::HostEventList (size_t room)
{
    // Touched now, not in the first call that fills it.
    events.resize (room);
    events.clear();
}

Steinberg::int32 PLUGIN_API HostEventList::getEventCount()
{
    return (Steinberg::int32) events.size();
}

Steinberg::tresult PLUGIN_API HostEventList::getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e)
{
    // A plug-in may ask for an index out of range.
    if (index < 0 || (size_t) index >= events.size())
        return Steinberg::kResultFalse;

    e = events[(size_t) index];
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API HostEventList::addEvent (Steinberg::Vst::Event& e)
{
    events.push_back (e);
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API HostEventList::queryInterface (const Steinberg::TUID iid, void** object)
{
    return answerQuery<Steinberg::Vst::IEventList> (this, iid, object);
}
