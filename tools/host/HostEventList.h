#pragma once

#include "Vst3Interfaces.h"

#include <vector>

// The host's list of events for one process call, in or out. Its room is made and
// touched when it is made, so a call that stays within it makes no heap call; a call
// with more events still keeps them all (the list grows).
class HostEventList : public Steinberg::Vst::IEventList
{
public:
    explicit HostEventList (size_t room);
    virtual ~HostEventList() = default;

    void clear() { events.clear(); }
    size_t room() const { return events.capacity(); }

    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event& e) override;

    // Owned by the host, never handed on: counting references has nothing to do.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<Steinberg::Vst::Event> events;
};
