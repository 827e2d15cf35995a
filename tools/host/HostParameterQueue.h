#pragma once

#include "Vst3Interfaces.h"

#include <vector>

// The changes of one parameter within a process call. Its room is made when it is made;
// a plug-in that adds more points than that still has them kept (the queue grows).
class HostParameterQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    static constexpr size_t pointRoom = 16;

    HostParameterQueue();
    virtual ~HostParameterQueue() = default;

    void reset (Steinberg::Vst::ParamID id);
    Steinberg::Vst::ParamID id() const { return parameterId; }
    // The last value given in the call, if any.
    bool lastValue (Steinberg::Vst::ParamValue& value) const;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return parameterId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                            Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                            Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Point
    {
        Steinberg::int32 sampleOffset;
        Steinberg::Vst::ParamValue value;
    };

    Steinberg::Vst::ParamID parameterId = Steinberg::Vst::kNoParamId;
    std::vector<Point> points;
};
