// tonalyx-host: a VST3 host for tests. Loads a bundle, plays a MIDI file into it under
// a transport that it drives, writes the plug-in's MIDI and audio to files, and can
// show the plug-in's editor in a window for a while.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <csignal>
#include <iostream>
#include <optional>

#include "DisplayErrors.h"
#include "EditorWindow.h"
#include "HostOptions.h"
#include "HostState.h"
#include "InputSchedule.h"
#include "MidiSchedule.h"
#include "PluginSession.h"
#include "Renderer.h"
#include "TransportPlan.h"
#include "TransportPlayHead.h"
#include "core/StateRestoreRefusals.h"
#include "tools/CleanupOnSignal.h"
#include "tools/FileBytes.h"
#include "tools/OutputFile.h"
#include "tools/RunOutputs.h"
#include "tools/StandardStreams.h"

namespace
{
// The calling thread's CPU time: what a restore cost, whatever else the machine does.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

int fail (const juce::String& message)
{
    std::cerr << "tonalyx-host: " << message << std::endl;
    return 1;
}

juce::String decibels (double level)
{
    return level > 0.0 ? juce::String (20.0 * std::log10 (level), 1) + " dBFS" : juce::String ("-inf dBFS");
}

void printSummary (const RenderResult& result, juce::int64 samples, int blockSize)
{
    auto loads = result.blockLoads;
    std::sort (loads.begin(), loads.end());
    const auto median = loads.empty() ? 0.0 : loads[loads.size() / 2];
    const auto worst = loads.empty() ? 0.0 : loads.back();

    std::cout << "midiEventsIn: " << result.eventsIn << "\n"
              << "midiEventsOut: " << result.output.size() << "\n"
              << "samples: " << samples << "\n"
              << "peak: " << juce::String (result.peak, 6) << " (" << decibels (result.peak) << ")\n"
              << "rms: " << juce::String (result.rms, 6) << " (" << decibels (result.rms) << ")\n"
              << "processTime: median " << juce::String (median, 4) << " worst " << juce::String (worst, 4)
              << " of real time per block of " << blockSize << "\n";
}

// Below -120 dBFS nothing can be heard: the run was silent.
constexpr double silentPeak = 1.0e-6;

// A run over a number of bars that gave nothing at all is most often a generator that has
// no confirmed chord progression yet: say so, as the outputs alone do not. The generator is
// the plug-in whose declared name is its identity's followed by " Generator".
void warnWhenNothingCameOut (const RenderResult& result, const HostOptions& options, const juce::String& pluginName)
{
    if (options.bars <= 0 || ! result.output.empty() || result.peak >= silentPeak)
        return;

    std::cerr << "tonalyx-host: warning: the plug-in made no MIDI and no sound in " << options.bars
              << (options.bars == 1 ? " bar" : " bars");

    if (pluginName.endsWith (" Generator"))
        std::cerr << "; a generator plays only once a chord progression has been loaded or generated and"
                     " confirmed with OK (a state given with --state-xml or --state-in can hold one)";

    std::cerr << std::endl;
}

// The writer goes into output's stream, which it owns (stream points at it); the file is
// put in place with the run's other outputs once the writer is gone.
std::unique_ptr<juce::AudioFormatWriter> openWav (OutputFile& output, double sampleRate, int bits,
                                                  juce::FileOutputStream*& stream, juce::String& error)
{
    auto created = output.createStream();
    stream = created.get();

    if (created == nullptr)
    {
        error = output.getError();
        return nullptr;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (created.get(), sampleRate, 2, bits, {}, 0));

    if (writer == nullptr)
        error = "no WAV writer for this format";
    else
        created.release(); // the writer owns it now

    return writer;
}

// The writer's last buffered samples and its final header go out here, where a failure
// can still be seen: in the writer's destructor it would be lost.
juce::String finishWav (juce::AudioFormatWriter& writer, juce::FileOutputStream& stream)
{
    const bool headerWritten = writer.flush();

    if (const auto why = OutputFile::finishStream (stream); why.isNotEmpty())
        return why;

    return headerWritten ? juce::String() : juce::String ("the last write failed");
}

// What a run prints once its outputs are written: its summary and its state.
struct RunReport
{
    bool played = false;
    RenderResult result;
    juce::int64 samples = 0;
    juce::String pluginName;
    std::unique_ptr<juce::XmlElement> state;   // with --print-state
};

void printReport (const RunReport& report, const HostOptions& options)
{
    if (report.played)
    {
        printSummary (report.result, report.samples, options.blockSize);
        std::cout.flush();
        warnWhenNothingCameOut (report.result, options, report.pluginName);
    }

    if (report.state != nullptr)
        std::cout << report.state->toString();

    std::cout.flush();
}

// Plays the plan and writes its audio and MIDI into outputs, to be put in place with the
// run's other outputs.
int play (juce::AudioPluginInstance& plugin, const HostOptions& options, const InputMidi& input, const TransportPlan& plan,
          RunOutputs& outputs, RunReport& report)
{
    const auto& timeline = plan.timelinePlayed();
    const InputSchedule schedule (input, timeline, plan.mainEnd());

    if (auto error = useStereoOutputOnly (plugin); error.isNotEmpty())
        return fail ("cannot play " + options.plugin.getFullPathName() + ": " + error);

    juce::String error;
    auto& wavOutput = outputs.add (options.outWav, OutputFile::Fifo::waitForReader, options.outWav.getFullPathName());
    juce::FileOutputStream* wavStream = nullptr;
    auto wav = openWav (wavOutput, options.sampleRate, options.bitsPerSample, wavStream, error);
    if (wav == nullptr)
        return fail ("cannot write " + options.outWav.getFullPathName() + ": " + error);

    TransportPlayHead playHead (timeline, ! options.stopped);
    playHead.setPpqGrid (options.roundPpq);
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (options.sampleRate, options.blockSize);

    auto& result = report.result;
    result = render (plugin, playHead, schedule, plan, *wav, options.newThreadEvery);

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    // A write that failed during the blocks shows in the stream too, with its reason.
    const auto finishError = finishWav (*wav, *wavStream);
    wav.reset();

    if (result.error.isNotEmpty() || finishError.isNotEmpty())
        return fail ("cannot write " + options.outWav.getFullPathName() + ": " + (finishError.isNotEmpty() ? finishError : result.error));

    if (options.outMidi != juce::File())
    {
        auto& midiOutput = outputs.add (options.outMidi, OutputFile::Fifo::waitForReader, options.outMidi.getFullPathName());

        if (auto midiError = writeOutputMidi (midiOutput, result.output, timeline, plan.totalSamples(), options.outPpq); midiError.isNotEmpty())
            return fail ("cannot write " + options.outMidi.getFullPathName() + ": " + midiError);
    }

    report.played = true;
    report.samples = plan.totalSamples();
    report.pluginName = plugin.getName();
    return 0;
}

// plan: where the transport rolls and stands, when the run plays. The outputs are written
// into outputs, not yet in place; report gets what is printed once they are.
int run (const HostOptions& options, const InputMidi& input, const juce::MemoryBlock* stateIn, const TransportPlan* plan,
         RunOutputs& outputs, RunReport& report)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());

    juce::String error;
    auto plugin = loadPlugin (formats, options.plugin, options.sampleRate, options.blockSize, error);
    if (plugin == nullptr)
        return fail ("cannot load plug-in " + options.plugin.getFullPathName() + ": " + error);

    if (options.info)
        printPluginInfo (*plugin, std::cout);

    if (stateIn != nullptr)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = threadCpuSeconds();
        plugin->setStateInformation (stateIn->getData(), (int) stateIn->getSize());
        const auto cpuSeconds = threadCpuSeconds() - cpuStart;
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        std::cout << "stateRestoreSeconds: " << juce::String (seconds, 3) << "\n"
                  << "stateRestoreCpuSeconds: " << juce::String (cpuSeconds, 4) << "\n";

        if (holdsEmptyPluginState (*stateIn))
            std::cerr << StateRestoreRefusals::logPrefix << "The state is empty; nothing was restored." << std::endl;
    }

    if (options.opensEditor())
        if (const auto editorError = showEditorFor (*plugin, options.openEditorMs); editorError.isNotEmpty())
            return fail ("cannot open the editor of " + options.plugin.getFullPathName() + ": " + editorError);

    if (plan != nullptr)
        if (const auto status = play (*plugin, options, input, *plan, outputs, report); status != 0)
            return status;

    juce::MemoryBlock state;
    if (options.stateOut != juce::File() || options.printState)
        plugin->getStateInformation (state);

    if (options.stateOut != juce::File())
    {
        const auto what = "state file " + options.stateOut.getFullPathName();
        if (const auto stateError = outputs.add (options.stateOut, OutputFile::Fifo::waitForReader, what).stage (state.getData(), state.getSize());
            stateError.isNotEmpty())
            return fail ("cannot write " + what + ": " + stateError);
    }

    if (options.printState)
    {
        report.state = pluginStateXml (state, error);
        if (report.state == nullptr)
            return fail ("cannot print the state: " + error);
    }

    std::cout.flush();
    return 0;
}
}

int main (int argc, char* argv[])
{
    StandardStreams::claim();

    // A write past the file-size limit (ulimit -f) then fails with EFBIG and its reason,
    // and is cleaned up, instead of ending the program half-way through.
    std::signal (SIGXFSZ, SIG_IGN);
    CleanupOnSignal::install();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    HostOptions options;
    if (const auto error = parseHostOptions (args, options); error.isNotEmpty())
    {
        std::cerr << "tonalyx-host: " << error << "\n" << hostUsage() << std::endl;
        return 2;
    }

    if (options.help)
    {
        std::cout << hostUsage() << std::endl;
        return StandardStreams::finish ("tonalyx-host: ", 0);
    }

    // Inputs and outputs are checked before the plug-in is loaded, which takes a while.
    if (const auto why = options.files.check(); why.isNotEmpty())
        return fail (why);

    for (const auto& output : { options.outMidi, options.outWav, options.stateOut })
        if (output != juce::File())
            if (const auto target = OutputFile::inspect (output); target.refusal.isNotEmpty())
                return fail ("cannot write " + output.getFullPathName() + ": " + target.refusal);

    if (! options.plugin.exists())
        return fail ("cannot read plug-in bundle " + options.plugin.getFullPathName() + ": no such file or folder");

    InputMidi input;
    if (options.midi != juce::File())
        if (const auto error = readInputMidi (options.midi, input); error.isNotEmpty())
            return fail ("cannot read MIDI file " + options.midi.getFullPathName() + ": " + error);

    // Without --bpm the file's own tempo holds.
    if (! options.bpmGiven && input.bpm > 0.0)
        options.bpm = input.bpm;

    if (const auto error = refusalOfLength (options, input.numerator, input.denominator, input.lastEventQuarters()); error.isNotEmpty())
        return fail ("cannot play " + error);

    // Positions the transport cannot play from or reach are refused as bad option values.
    std::optional<TransportPlan> plan;
    if (options.plays())
    {
        plan.emplace (transportSettingsOf (options, input));
        if (plan->refusal().isNotEmpty())
        {
            std::cerr << "tonalyx-host: " << plan->refusal() << "\n" << hostUsage() << std::endl;
            return 2;
        }

        const auto quarters = (double) plan->mainEndSample() / plan->timelinePlayed().samplesPerQuarter();
        if (const auto error = refusalOfLength (options, input.numerator, input.denominator, input.lastEventQuarters(), quarters);
            error.isNotEmpty())
            return fail ("cannot play " + error);
    }

    juce::MemoryBlock stateIn;
    if (options.stateIn != juce::File())
    {
        // A host's state files hold hostile states of 50 MB and more in its own container.
        constexpr juce::int64 maxStateFileBytes = 256 * 1024 * 1024;

        if (! FileBytes::read (options.stateIn, stateIn, maxStateFileBytes))
            return fail ("cannot read state file " + options.stateIn.getFullPathName() + ": "
                         + FileBytes::whyNotRead (options.stateIn, maxStateFileBytes));

        if (const auto error = checkHostState (stateIn); error.isNotEmpty())
            return fail ("cannot read state file " + options.stateIn.getFullPathName() + ": " + error);
    }
    else if (options.stateXml != juce::File())
    {
        juce::String error;
        auto xml = readPluginXmlFile (options.stateXml, error);
        if (xml == nullptr)
            return fail ("cannot read state XML " + options.stateXml.getFullPathName() + ": " + error);

        stateIn = hostStateFromPluginXml (*xml);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Watches the display from before the plug-in is loaded (it opens a connection of
    // its own then) until the instance is gone. Also without the editor: the plug-in may
    // open a box of its own, from a restore for instance.
    std::unique_ptr<DisplayErrors> displayErrors;
    const auto displayName = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    if (options.opensEditor() || displayName.isNotEmpty())
    {
        displayErrors = std::make_unique<DisplayErrors>();
        if (options.opensEditor() && ! displayErrors->hasDisplay())
            return fail ("cannot open the editor: no display (DISPLAY is '" + displayName + "')");
    }

    // The plug-in instance lives and dies inside run(), before JUCE shuts down. Its outputs
    // are all written before any of them is put in place: a run that fails leaves each as
    // it was.
    RunOutputs outputs;
    RunReport report;
    const auto status = run (options, input, stateIn.isEmpty() ? nullptr : &stateIn, plan ? &*plan : nullptr, outputs, report);

    if (displayErrors != nullptr && displayErrors->count() > 0)
        return fail ("the display reported " + juce::String (displayErrors->count()) + " X error(s)");

    if (status != 0)
        return StandardStreams::finish ("tonalyx-host: ", status);

    // What goes through a device goes first, as the standard output does; the files last.
    if (const auto why = outputs.sendThrough(); why.isNotEmpty())
        return fail (why);

    printReport (report, options);

    if (const auto printed = StandardStreams::finish ("tonalyx-host: ", 0); printed != 0)
        return printed;

    if (const auto why = outputs.putInPlace(); why.isNotEmpty())
        return fail (why);

    return 0;
}
