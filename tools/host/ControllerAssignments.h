#pragma once

#include "Vst3Interfaces.h"

#include <array>
#include <vector>

// Which parameter each MIDI controller, pitch bend and channel pressure of each channel
// is sent as. JUCE's hosting keeps the controller's own table to itself, so the table is
// read from the parameters a JUCE-made plug-in publishes for them ("MIDI CC <channel>|<number>",
// channels from 0), which are exactly that table's entries; a controller without one is
// not sent, as for a plug-in that maps none.
class ControllerAssignments : public Steinberg::Vst::IMidiMapping
{
public:
    explicit ControllerAssignments (juce::AudioPluginInstance& plugin);
    virtual ~ControllerAssignments() = default;

    int numAssigned() const { return assigned; }

    Steinberg::tresult PLUGIN_API getMidiControllerAssignment (Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                               Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                               Steinberg::Vst::ParamID& id) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::array<std::vector<Steinberg::Vst::ParamID>, 16> channels;
    int assigned = 0;
};
