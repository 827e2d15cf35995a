/*
 * Builds a table of parameter ids, 16 channels by kCountCtrlNumber controllers, from the plug-in's
 * parameters titled "MIDI CC <channel>|<controller>". It answers the VST3 MIDI-mapping query from
 * that table. The constructor first sets every entry to kNoParamId, then parses each hosted
 * parameter's name into a slot. getMidiControllerAssignment checks the bounds and reads the slot.
 * queryInterface answers only for IMidiMapping on this object.
 */
#include "ControllerAssignments.h"

namespace
{
// "MIDI CC 3|74": channel 3 (from 0), controller 74.
bool readTitle (const juce::String& title, int& channel, int& controller)
{
    const juce::String prefix ("MIDI CC ");

    // A title without the prefix or without a '|' is not an assignment, whatever else it holds.
    if (! title.startsWith (prefix) || ! title.containsChar ('|'))
        return false;

    const auto numbers = title.substring (prefix.length());
    const auto channelText = numbers.upToFirstOccurrenceOf ("|", false, false);
    const auto controllerText = numbers.fromFirstOccurrenceOf ("|", false, false);

    // Digits only, both parts non-empty: "3|" fails, "-1|7" fails, and "3|7|4" fails because "7|4"
    // holds a '|'.
    if (! channelText.containsOnly ("0123456789") || ! controllerText.containsOnly ("0123456789")
        || channelText.isEmpty() || controllerText.isEmpty())
        return false;

    channel = channelText.getIntValue();
    controller = controllerText.getIntValue();
    // The parsed numbers are written to the out parameters even when the range check here fails,
    // but the caller only stores them when this returns true.
    return channel < 16 && controller < Steinberg::Vst::kCountCtrlNumber;
}
}

ControllerAssignments::ControllerAssignments (juce::AudioPluginInstance& plugin)
{
    for (auto& channel : channels)
        channel.assign (Steinberg::Vst::kCountCtrlNumber, Steinberg::Vst::kNoParamId);

    for (auto* parameter : plugin.getParameters())
    {
        auto* hosted = dynamic_cast<juce::AudioPluginInstance::HostedParameter*> (parameter);
        int channel = 0, controller = 0;

        if (hosted != nullptr && readTitle (hosted->getName (1024), channel, controller))
        {
            // A later parameter with the same title overwrites the slot, and assigned counts both
            // matches.
            channels[(size_t) channel][(size_t) controller] = (Steinberg::Vst::ParamID) hosted->getParameterID().getLargeIntValue();
            ++assigned;
        }
    }
}

Steinberg::tresult PLUGIN_API ControllerAssignments::getMidiControllerAssignment (Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                                                  Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                                                  Steinberg::Vst::ParamID& id)
{
    // Only bus 0 is mapped; any other bus, or a channel or controller out of range, has no
    // assignment.
    if (busIndex != 0 || channel < 0 || channel >= 16 || midiControllerNumber < 0
        || midiControllerNumber >= Steinberg::Vst::kCountCtrlNumber)
        return Steinberg::kResultFalse;

    id = channels[(size_t) channel][(size_t) midiControllerNumber];
    // id is written even for an empty slot; kResultFalse then tells the caller not to use it.
    return id == Steinberg::Vst::kNoParamId ? Steinberg::kResultFalse : Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API ControllerAssignments::queryInterface (const Steinberg::TUID iid, void** object)
{
    return answerQuery<Steinberg::Vst::IMidiMapping> (this, iid, object);
}
