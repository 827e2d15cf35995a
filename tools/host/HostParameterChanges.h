#pragma once

#include "HostParameterQueue.h"

#include <vector>

// The parameter changes of one process call, in or out: a queue for each parameter the
// plug-in has, made before the first call, handed out in the order the parameters are
// first changed in the call.
class HostParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    explicit HostParameterChanges (size_t numParameters);
    virtual ~HostParameterChanges() = default;

    void clear() { used = 0; }
    // One value at the call's start (a later one in the same call replaces it).
    void set (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);

    template <typename Callback>
    void forEachLastValue (Callback&& callback) const
    {
        for (size_t i = 0; i < used; ++i)
            if (Steinberg::Vst::ParamValue value; queues[i].lastValue (value))
                callback (queues[i].id(), value);
    }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) used; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<HostParameterQueue> queues;
    size_t used = 0;
};
