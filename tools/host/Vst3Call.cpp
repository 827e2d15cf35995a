/*
 * Runs a hosted VST3 plug-in's audio processor directly, one call at a time. Each ProcessData is
 * built from the JUCE buffer, the plug-in's play head, the MIDI buffer and the parameter changes
 * marked since the last call. create finds the IAudioProcessor through JUCE's extensions visitor,
 * and the constructor builds the parameter ID tables and bus layouts once. Each process call reads
 * the position, passes events and then parameter changes, calls the processor, hands its parameter
 * changes back and replaces the MIDI buffer with the plug-in's output events.
 */
#include "Vst3Call.h"

#include <algorithm>

namespace
{
Steinberg::Vst::IAudioProcessor* audioProcessorOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            // On success, queryInterface adds a reference to the processor, which the destructor
            // releases.
            if (auto* component = client.getIComponentPtr())
                if (component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk)
                    processor = nullptr;
        }

        Steinberg::Vst::IAudioProcessor* processor = nullptr;
    };

    Visitor visitor;
    plugin.getExtensions (visitor);
    return visitor.processor;
}

// Gives one mapping per bus, in bus order.
std::vector<juce::ChannelMapping> channelMappings (juce::AudioPluginInstance& plugin, bool isInput)
{
    std::vector<juce::ChannelMapping> result;

    for (int i = 0; i < plugin.getBusCount (isInput); ++i)
        result.emplace_back (*plugin.getBus (isInput, i));

    return result;
}
}

std::unique_ptr<Vst3Call> Vst3Call::create (juce::AudioPluginInstance& plugin, int maximumBlock,
                                           size_t inputRoom, size_t outputRoom)
{
    auto* processor = audioProcessorOf (plugin);

    // Null for a plug-in whose component has no IAudioProcessor, including one that is not VST3 at
    // all.
    if (processor == nullptr)
        return nullptr;

    return std::unique_ptr<Vst3Call> (new Vst3Call (plugin, *processor, maximumBlock, inputRoom, outputRoom));
}

Vst3Call::Vst3Call (juce::AudioPluginInstance& pluginToCall, Steinberg::Vst::IAudioProcessor& processorToCall, int maximumBlock,
                    size_t inputRoom, size_t outputRoom)
    : plugin (pluginToCall),
      processor (processorToCall),
      inputEvents (inputRoom),
      outputEvents (outputRoom),
      inputChanges ((size_t) pluginToCall.getParameters().size()),
      outputChanges ((size_t) pluginToCall.getParameters().size()),
      marks (pluginToCall.getParameters().size())
{
    for (auto* parameter : plugin.getParameters())
    {
        auto* hosted = dynamic_cast<juce::AudioPluginInstance::HostedParameter*> (parameter);
        // The VST3 ID is the hosted parameter's ID read as an integer. A parameter that is not a
        // HostedParameter gets kNoParamId and is never sent.
        const auto id = hosted != nullptr ? (Steinberg::Vst::ParamID) hosted->getParameterID().getLargeIntValue()
                                          : Steinberg::Vst::kNoParamId;
        idsByIndex.push_back (id);
        parametersById.emplace_back (id, parameter);
    }

    // Sorted by ID for the binary search in parameterFor; idsByIndex keeps the parameter-index
    // order.
    std::sort (parametersById.begin(), parametersById.end(),
               [] (const auto& a, const auto& b) { return a.first < b.first; });

    // The plug-in's MIDI controller assignments are read once here; passEvents uses them to turn
    // controllers into parameter changes.
    ControllerAssignments assignments (plugin);
    controllers.storeMappings (assignments);
    prepareBuses (maximumBlock);
}

Vst3Call::~Vst3Call()
{
    processor.release();
}

void Vst3Call::prepareBuses (int maximumBlock)
{
    inputBuses.prepare (channelMappings (plugin, true));
    outputBuses.prepare (channelMappings (plugin, false));

    // The bus tables get their room now, not in the first call.
    juce::AudioBuffer<float> probe (std::max (1, std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels())),
                                    std::max (1, maximumBlock));
    inputBuses.getVst3LayoutForJuceBuffer (probe);
    outputBuses.getVst3LayoutForJuceBuffer (probe);
}

juce::AudioProcessorParameter* Vst3Call::parameterFor (Steinberg::Vst::ParamID id) const
{
    const auto found = std::lower_bound (parametersById.begin(), parametersById.end(), id,
                                         [] (const auto& entry, Steinberg::Vst::ParamID key) { return entry.first < key; });
    // Null for an ID that no parameter has.
    return found != parametersById.end() && found->first == id ? found->second : nullptr;
}

void Vst3Call::process (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    using namespace Steinberg::Vst;
    const auto numSamples = audio.getNumSamples();

    ProcessData data;
    data.processMode = plugin.isNonRealtime() ? kOffline : kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numInputs = plugin.getBusCount (true);
    data.numOutputs = plugin.getBusCount (false);
    data.numSamples = (Steinberg::int32) numSamples;
    // The context is refilled from the play head on every call, before its address goes into data.
    readPosition();
    data.processContext = &context;

    // Channels past the plug-in's inputs are zeroed before the call, so an output channel that the
    // plug-in leaves unwritten comes out silent.
    for (int i = plugin.getTotalNumInputChannels(); i < audio.getNumChannels(); ++i)
        audio.clear (i, 0, numSamples);

    // Both layouts point into the same buffer, so the plug-in processes in place.
    data.inputs = inputBuses.getVst3LayoutForJuceBuffer (audio);
    data.outputs = outputBuses.getVst3LayoutForJuceBuffer (audio);
    // Events go first: a mapped controller in them marks its parameter, and passParameterChanges
    // then sends that change in this same call.
    passEvents (midi);
    data.inputEvents = &inputEvents;
    data.outputEvents = &outputEvents;
    passParameterChanges();
    data.inputParameterChanges = &inputChanges;
    data.outputParameterChanges = &outputChanges;

    processor.process (data);

    takeParameterChanges();
    midi.clear();
    juce::MidiEventList::toMidiBuffer (midi, outputEvents);
}

void Vst3Call::passEvents (juce::MidiBuffer& midi)
{
    inputEvents.clear();
    outputEvents.clear();

    // A plug-in without MIDI input gets no events, and both lists are still cleared for this call.
    if (! plugin.acceptsMidi())
        return;

    // A controller mapped to a parameter changes it as the host's automation would: the
    // host's view of it and the controller are told, the processor gets it in this call.
    juce::MidiEventList::hostToPluginEventList (inputEvents, midi, controllers, [this] (auto id, auto value)
    {
        if (auto* parameter = parameterFor (id))
        {
            parameter->setValueNotifyingHost ((float) value);
            marks.mark (parameter->getParameterIndex(), (float) value);
        }
    });
}

void Vst3Call::passParameterChanges()
{
    inputChanges.clear();
    outputChanges.clear();
    // Each marked parameter is sent once, with its value from takeMarked; a parameter without a
    // VST3 ID is dropped.
    marks.takeMarked ([this] (int index, float value)
    {
        if (idsByIndex[(size_t) index] != Steinberg::Vst::kNoParamId)
            inputChanges.set (idsByIndex[(size_t) index], value);
    });
}

void Vst3Call::takeParameterChanges()
{
    // What the processor changed goes to the controller (setValue hands it on).
    outputChanges.forEachLastValue ([this] (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value)
    {
        if (auto* parameter = parameterFor (id))
            parameter->setValue ((float) value);
    });
}

void Vst3Call::readPosition()
{
    using namespace Steinberg::Vst;
    // Without a play head or a position, the context carries only the sample rate and no state
    // flags, so the plug-in sees a stopped transport.
    context = {};
    context.sampleRate = plugin.getSampleRate();
    auto* playHead = plugin.getPlayHead();
    const auto position = playHead != nullptr ? playHead->getPosition() : juce::nullopt;

    if (! position.hasValue())
        return;

    if (const auto samples = position->getTimeInSamples())
        context.projectTimeSamples = *samples;

    if (const auto bpm = position->getBpm())
    {
        context.state |= ProcessContext::kTempoValid;
        context.tempo = *bpm;
    }

    if (const auto loop = position->getLoopPoints())
    {
        context.state |= ProcessContext::kCycleValid;
        context.cycleStartMusic = loop->ppqStart;
        context.cycleEndMusic = loop->ppqEnd;
    }

    if (const auto signature = position->getTimeSignature())
    {
        context.state |= ProcessContext::kTimeSigValid;
        context.timeSigNumerator = signature->numerator;
        context.timeSigDenominator = signature->denominator;
    }

    if (const auto ppq = position->getPpqPosition())
    {
        context.state |= ProcessContext::kProjectTimeMusicValid;
        context.projectTimeMusic = *ppq;
    }

    if (const auto barStart = position->getPpqPositionOfLastBarStart())
    {
        context.state |= ProcessContext::kBarPositionValid;
        context.barPositionMusic = *barStart;
    }

    if (const auto frameRate = position->getFrameRate())
        if (const auto origin = position->getEditOriginTime())
        {
            context.state |= ProcessContext::kSmpteValid;
            // At 80 subframes per frame, an edit origin of 2 s at 25 frames per second gives 4000.
            context.smpteOffsetSubframes = (Steinberg::int32) (80.0 * *origin * frameRate->getEffectiveRate());
            context.frameRate.framesPerSecond = (Steinberg::uint32) frameRate->getBaseRate();
            context.frameRate.flags = (Steinberg::uint32) ((frameRate->isDrop() ? FrameRate::kDropRate : 0)
                                                           | (frameRate->isPullDown() ? FrameRate::kPullDownRate : 0));
        }

    if (const auto hostTime = position->getHostTimeNs())
    {
        context.state |= ProcessContext::kSystemTimeValid;
        context.systemTime = (Steinberg::int64) *hostTime;
    }

    // Play, record and cycle states come from the position's flags whether or not the other fields
    // were given.
    if (position->getIsPlaying())
        context.state |= ProcessContext::kPlaying;
    if (position->getIsRecording())
        context.state |= ProcessContext::kRecording;
    if (position->getIsLooping())
        context.state |= ProcessContext::kCycleActive;
}
