// The calls the host makes of a plug-in along its time line: a preroll before each roll (of
// one call or of several), a start elsewhere than 0 (past a loop's end too), stops, relocates,
// jumps, calls of 0 samples and loop wraps that run a preroll past the loop's end, as a host
// that compensates latency makes them, at every block size with its preroll, at tempi whose
// quarter is a whole number of samples and at tempi whose is not. Loops between quarter notes
// too, wraps that run their own number of samples past the end, and uncut calls that run over
// one wrap or several.
#include <gtest/gtest.h>

#include "host/RecordingPlugin.h"
#include "host/Renderer.h"
#include "host/TransportPlayHead.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

namespace
{
// What the host is expected to do, in order. Positions are played quarter notes: a loop's
// passes unrolled (a position in pass k lies k loops further on), so that a roll over a wrap
// runs on.
struct Step
{
    enum class Kind { roll, stop, relocate, jump };

    Kind kind = Kind::roll;
    double from = 0.0;
    double to = -1.0;    // a roll's end; below 0: the end of the run, and on through the tail
    double ms = 0.0;     // a stop's time
};

Step roll (double from, double to = -1.0) { return { Step::Kind::roll, from, to, 0.0 }; }
Step stopFor (double ms) { return { Step::Kind::stop, 0.0, -1.0, ms }; }
Step relocation() { return { Step::Kind::relocate, 0.0, -1.0, 0.0 }; }
// No call of its own: the roll after it has no preroll and goes on in the same blocks.
Step jumped() { return { Step::Kind::jump, 0.0, -1.0, 0.0 }; }

TransportChange stopPlay (double at, double ms)
{
    TransportChange change;
    change.given = "--stop-play " + juce::String (at) + ":" + juce::String (ms);
    change.at = at;
    change.stopMs = ms;
    return change;
}

TransportChange relocate (double at, double to)
{
    TransportChange change;
    change.given = "--relocate " + juce::String (at) + ":" + juce::String (to);
    change.at = at;
    change.to = to;
    return change;
}

TransportChange jump (double at, double to)
{
    auto change = relocate (at, to);
    change.given = "--jump " + juce::String (at) + ":" + juce::String (to);
    change.jump = true;
    return change;
}

// A loop by its points (quarter notes), with the samples a wrap's call runs past its end
// (below 0: the preroll's), or with calls not cut at its end.
struct Loop
{
    double from = 0.0, to = 0.0;
    int runPast = -1;
    bool uncut = false;
};

Loop loopOf (double from, double to) { return { from, to, -1, false }; }
Loop runningPast (double from, double to, int samples) { return { from, to, samples, false }; }
Loop uncutLoop (double from, double to) { return { from, to, -1, true }; }

struct TransportCase
{
    const char* name;
    int loopBars;        // of 4/4; 0: no loop, or the loop by its points
    double startAt;
    double endQuarters;
    std::vector<TransportChange> changes;
    std::vector<Step> steps;
    bool zeroCallAtStarts = false;  // a call of 0 samples before the first call of every start
    int zeroCallEvery = 0;          // ... before the first call and every Nth after it
    Loop loop {};                   // with loopBars: only whether it is uncut
    bool largeBlocks = false;       // also at blocks of 4096 and 8192

    double loopStart() const { return loopBars > 0 ? 0.0 : loop.from; }
    double loopEnd() const { return loopBars > 0 ? loopBars * 4.0 : loop.to; }
    bool loops() const { return loopEnd() > 0.0; }
    // Started at or past the loop's end, the transport shows the loop and never wraps.
    bool pastLoop() const { return loops() && startAt >= loopEnd(); }
    double wrappingQuarters() const { return pastLoop() ? 0.0 : loopEnd() - loopStart(); }
    // The input has a note at the loop's start (channel 3) to be found in every pass.
    bool marksLoopStart() const { return loop.to > 0.0; }
};

void PrintTo (const TransportCase& c, std::ostream* out) { *out << c.name; }

// A host's block size with the preroll it rolls at that size, a rate, a tempo and the grid it
// rounds the musical position to (0: exact).
struct Config
{
    int block, preroll;
    double rate, bpm;
    int grid;
};

// The samples that a wrap's call runs past the loop's end.
int runPastOf (const TransportCase& c, const Config& config)
{
    return c.loop.uncut ? 0 : c.loop.runPast >= 0 ? c.loop.runPast : config.preroll;
}

// Where the host plays a position: at the sample nearest it, or, in an uncut loop, at the
// first sample at or past it.
juce::int64 sampleOf (const TransportCase& c, double quarters, double samplesPerQuarter)
{
    if (c.loop.uncut)
        return (juce::int64) std::ceil ((quarters - 1.0e-9) * samplesPerQuarter);
    return (juce::int64) std::llround (quarters * samplesPerQuarter);
}

constexpr int markChannel = 3, markNote = 100;

constexpr juce::int64 tailSamples = 1000;

// Notes on every eighth, each held for three sixteenths, and a note on channel 2 held from
// quarter 1 to 6, over every change; and for a loop by its points, a note at its start.
InputMidi inputFor (const TransportCase& c)
{
    const auto quarters = c.endQuarters;
    InputMidi input;
    for (int k = 0; k * 0.5 < quarters; ++k)
    {
        input.events.emplace_back (k * 0.5, juce::MidiMessage::noteOn (1, 60 + k % 12, (juce::uint8) 100));
        input.events.emplace_back (k * 0.5 + 0.375, juce::MidiMessage::noteOff (1, 60 + k % 12));
    }
    input.events.emplace_back (1.0, juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90));
    input.events.emplace_back (6.0, juce::MidiMessage::noteOff (2, 40));
    if (c.marksLoopStart())
    {
        input.events.emplace_back (c.loop.from, juce::MidiMessage::noteOn (markChannel, markNote, (juce::uint8) 80));
        input.events.emplace_back (c.loop.from + std::min (0.125, (c.loop.to - c.loop.from) / 2.0),
                                   juce::MidiMessage::noteOff (markChannel, markNote));
    }
    std::stable_sort (input.events.begin(), input.events.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    return input;
}

struct Run
{
    std::vector<RecordingPlugin::Call> calls;
    std::vector<TimedMidi> output;
    juce::int64 planned = 0;
    juce::AudioBuffer<float> wav;
    juce::String error;
};

Run renderCase (const TransportCase& c, const Config& config, const InputMidi& input)
{
    TransportSettings settings;
    settings.timeline.sampleRate = config.rate;
    settings.timeline.bpm = config.bpm;
    settings.timeline.loopStartQuarters = c.loopStart();
    settings.timeline.loopQuarters = c.loopEnd() - c.loopStart();
    settings.timeline.uncut = c.loop.uncut;
    settings.loopRunPast = c.loop.runPast;
    settings.blockSize = config.block;
    settings.preroll = config.preroll;
    settings.startQuarters = c.startAt;
    settings.endQuarters = c.endQuarters;
    settings.tailSamples = tailSamples;
    settings.changes = c.changes;
    settings.zeroCallAtStarts = c.zeroCallAtStarts;
    settings.zeroCallEvery = c.zeroCallEvery;

    Run run;
    const TransportPlan plan (settings);
    run.error = plan.refusal();
    if (run.error.isNotEmpty())
        return run;

    const InputSchedule schedule (input, plan.timelinePlayed(), plan.mainEnd());
    RecordingPlugin plugin;
    TransportPlayHead playHead (plan.timelinePlayed(), true);
    playHead.setPpqGrid (config.grid);
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (config.rate, config.block);

    juce::MemoryBlock bytes;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                             config.rate, 2, 32, {}, 0));
    const auto result = render (plugin, playHead, schedule, plan, *writer);
    writer.reset();
    plugin.setPlayHead (nullptr);

    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    if (reader != nullptr)
    {
        run.wav.setSize (2, (int) reader->lengthInSamples);
        reader->read (&run.wav, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    run.calls = plugin.calls;
    run.output = result.output;
    run.planned = plan.totalSamples();
    run.error = result.error;
    return run;
}

// Walks the recorded calls along the expected steps, on the host's time line: blocks count
// from the first preroll's start and anew from every stop.
class CallChecker
{
public:
    CallChecker (const TransportCase& c, const Config& config, const std::vector<RecordingPlugin::Call>& recorded)
        : test (c), setup (config), calls (recorded), samplesPerQuarter (config.rate * 60.0 / config.bpm),
          loopStart (c.loopStart()), loopQuarters (c.wrappingQuarters()), runPast (runPastOf (c, config)),
          h (-config.preroll), grid (-config.preroll)
    {
    }

    juce::int64 samplesAt (double quarters) const { return sampleOf (test, quarters, samplesPerQuarter); }

    // Every call as the steps make them, and none more.
    ::testing::AssertionResult checkAll()
    {
        bool preroll = true;
        for (const auto& step : test.steps)
        {
            auto result = ::testing::AssertionSuccess();
            if (step.kind == Step::Kind::roll)
                result = checkRoll (step, preroll);
            else if (step.kind != Step::Kind::jump)
                result = checkStop (step);

            if (! result)
                return result;
            preroll = step.kind != Step::Kind::jump;
        }

        if (next != calls.size())
            return ::testing::AssertionFailure() << calls.size() - next << " calls more than expected, from call " << next;
        return ::testing::AssertionSuccess();
    }

    // The samples of the time line from 0 (the first preroll's before 0 aside), as the steps
    // walked it.
    juce::int64 expectedTotal() const { return h; }
    // The host samples where the rolls play the loop's start, each pass's first sample among them.
    const std::vector<juce::int64>& loopStartsPlayed() const { return loopStarts; }
    // The most wraps that one uncut call ran over.
    int mostWrapsInACall() const { return mostWraps; }

private:
    juce::int64 stopLength (const Step& step) const
    {
        if (step.kind == Step::Kind::relocate)
            return setup.block;
        const auto samples = (juce::int64) std::llround (step.ms * setup.rate / 1000.0);
        return (samples + setup.block - 1) / setup.block * setup.block;
    }

    // Passes start where their loop's start lies, as a timeline of their own; pass 0 at 0.
    juce::int64 passStart (juce::int64 pass) const
    {
        return pass == 0 ? 0 : samplesAt (loopStart + (double) pass * loopQuarters);
    }

    juce::int64 passOf (juce::int64 u) const
    {
        juce::int64 pass = 0;
        while (loopQuarters > 0.0 && passStart (pass + 1) <= u)
            ++pass;
        return pass;
    }

    // The position in samples at played sample u of pass k: the loop's start where a pass
    // starts, from where it runs on sample by sample; uncut, the played position less the
    // loops before it, exactly.
    double positionIn (juce::int64 pass, juce::int64 u) const
    {
        if (pass == 0)
            return (double) u;
        if (test.loop.uncut)
            return (double) u - (double) pass * loopQuarters * samplesPerQuarter;
        return loopStart * samplesPerQuarter + (double) (u - passStart (pass));
    }

    // The position a roll from played sample `from` gives at played sample u: after a wrap
    // that it crossed, the run-past's samples go on past the loop's end.
    double rollPosition (juce::int64 from, juce::int64 u) const
    {
        if (loopQuarters == 0.0)
            return (double) u;
        const auto pass = passOf (u);
        const auto within = u - passStart (pass);
        return pass > 0 && within < runPast && passStart (pass) > from ? positionIn (pass - 1, u) : positionIn (pass, u);
    }

    // Where a stop holds the position that the rolls reached at played quarter `to`.
    double loopedQuarters (double to) const
    {
        if (loopQuarters == 0.0 || to < loopStart + loopQuarters)
            return to;
        return loopStart + std::fmod (to - loopStart, loopQuarters);
    }

    juce::int64 blockEnd() const { return grid + ((h - grid) / setup.block + 1) * setup.block; }

    // One call of length samples at the position, and before it the call of 0 samples that
    // the case asks for there.
    ::testing::AssertionResult expectCall (juce::int64 length, double position, bool playing)
    {
        const bool zeroFirst = (test.zeroCallAtStarts && starting) || (test.zeroCallEvery > 0 && counted % test.zeroCallEvery == 0);
        if (zeroFirst)
            if (auto result = expectOneCall (0, position, playing); ! result)
                return result << " (the call of 0 samples before call " << counted << ")";

        starting = false;
        ++counted;
        h += length;
        return expectOneCall (length, position, playing);
    }

    ::testing::AssertionResult expectOneCall (juce::int64 length, double position, bool playing)
    {
        if (next >= calls.size())
            return ::testing::AssertionFailure() << "call " << next << " missing (" << length << " samples at " << position << ")";

        const auto& call = calls[next];
        const auto ppq = position / samplesPerQuarter;
        const auto tolerance = setup.grid > 0 ? 0.5 / setup.grid + 1.0e-9 : 1.0e-9;
        const bool loops = test.loops();

        if (call.length != length || call.playing != playing
            || call.timeInSamples != (juce::int64) std::llround (std::max (0.0, position))
            || std::abs (call.ppq - ppq) > tolerance || call.looping != loops
            || (loops && (call.loopStart != test.loopStart() || call.loopEnd != test.loopEnd())))
            return ::testing::AssertionFailure()
                   << "call " << next << ": " << call.length << " samples at " << call.timeInSamples << " (ppq " << call.ppq << "), "
                   << (call.playing ? "playing" : "stopped") << (call.looping ? ", looping " : "") << call.loopStart << ".."
                   << call.loopEnd << "; expected " << length << " samples at " << position << " (ppq " << ppq << "), "
                   << (playing ? "playing" : "stopped");

        ++next;
        return ::testing::AssertionSuccess();
    }

    // An uncut call from played sample u: the position read on from its first sample passes
    // the loop's end (going back by the loop's length each time) at each sample where the
    // host starts a pass, and nowhere else. A host that rounds the position is off by its
    // rounding at most.
    ::testing::AssertionResult expectWrapsRead (juce::int64 u)
    {
        const auto& call = calls[next - 1];
        std::vector<juce::int64> host;
        for (auto pass = passOf (u) + 1; passStart (pass) < u + call.length; ++pass)
            host.push_back (passStart (pass) - u);
        mostWraps = std::max (mostWraps, (int) host.size());

        // The sample where the position read on reaches the loop's end for the (m + 1)th time.
        const auto read = [&] (int m)
        {
            return (juce::int64) std::ceil ((test.loopEnd() + m * loopQuarters - call.ppq) * samplesPerQuarter - 1.0e-6);
        };
        const auto slack = setup.grid > 0 ? 0.5 / setup.grid * samplesPerQuarter + 1.0 : 0.0;

        bool same = read ((int) host.size()) >= call.length - slack;
        for (size_t m = 0; same && m < host.size(); ++m)
            same = std::abs ((double) (host[m] - read ((int) m))) <= slack;

        if (same)
            return ::testing::AssertionSuccess();

        auto failure = ::testing::AssertionFailure() << "call " << next - 1 << " of " << call.length << " at ppq " << call.ppq
                                                     << " wraps at";
        for (auto w : host)
            failure << " " << w;
        failure << "; read from its start at";
        for (int m = 0; m <= (int) host.size(); ++m)
            failure << " " << read (m);
        return failure;
    }

    // A preroll in blocks from its start, the last cut where the roll starts, the rest of that
    // block, then whole blocks, each cut where the loop wraps (a run past its end) unless
    // uncut, and where the roll ends. After a jump: no preroll, the blocks going on.
    ::testing::AssertionResult checkRoll (const Step& step, bool withPreroll)
    {
        const auto from = samplesAt (step.from);
        const auto to = step.to < 0.0 ? samplesAt (test.endQuarters) + tailSamples : samplesAt (step.to);
        const auto preroll = withPreroll ? (juce::int64) setup.preroll : 0;

        for (auto p = from - preroll; p < from;)
        {
            const auto end = std::min (p + blockEnd() - h, from);
            if (auto result = expectCall (end - p, rollPosition (from, from) - (double) (from - p), true); ! result)
                return result << " (the preroll of the roll from " << step.from << ")";
            p = end;
        }

        noteLoopStarts (from, step.to < 0.0 ? samplesAt (test.endQuarters) : to);

        for (auto u = from; u < to;)
        {
            auto end = std::min (u + blockEnd() - h, to);
            if (loopQuarters > 0.0 && ! test.loop.uncut)
            {
                // The first wrap after u of those the roll crossed: a pass start after its own.
                auto pass = passOf (from) + 1;
                while (passStart (pass) + runPast <= u)
                    ++pass;
                end = std::min (end, passStart (pass) + runPast);
            }

            if (auto result = expectCall (end - u, rollPosition (from, u), true); ! result)
                return result << " (in the roll from " << step.from << ")";
            if (loopQuarters > 0.0 && test.loop.uncut)
                if (auto result = expectWrapsRead (u); ! result)
                    return result << " (in the roll from " << step.from << ")";
            u = end;
        }

        lastTo = step.to;
        return ::testing::AssertionSuccess();
    }

    // The host samples where the roll from played sample `from` plays the loop's start before
    // `to`: in the first pass where it reaches it, and where every later pass starts.
    void noteLoopStarts (juce::int64 from, juce::int64 to)
    {
        if (! test.loops())
            return;

        std::vector<juce::int64> played { samplesAt (loopStart) };
        for (juce::int64 pass = 1; loopQuarters > 0.0 && passStart (pass) < to; ++pass)
            played.push_back (passStart (pass));

        for (const auto u : played)
            if (u >= from && u < to)
                loopStarts.push_back (h + (u - from));
    }

    // Stopped calls of whole blocks from the stop's start, the position held where the roll
    // before ended; the next call starts the transport again.
    ::testing::AssertionResult checkStop (const Step& step)
    {
        const auto position = (double) samplesAt (loopedQuarters (lastTo));
        grid = h;
        for (auto blocks = stopLength (step) / setup.block; blocks > 0; --blocks)
            if (auto result = expectCall (setup.block, position, false); ! result)
                return result << (step.kind == Step::Kind::stop ? " (in a stop)" : " (at a relocate)");
        starting = true;
        return ::testing::AssertionSuccess();
    }

    const TransportCase& test;
    const Config& setup;
    const std::vector<RecordingPlugin::Call>& calls;
    const double samplesPerQuarter;
    const double loopStart;     // where passes after the first start
    const double loopQuarters;  // of the loop that wraps; 0: none
    const int runPast;
    size_t next = 0;
    juce::int64 h;              // host sample of the next call
    juce::int64 grid;           // where blocks count from
    juce::int64 counted = 0;    // calls of samples so far
    bool starting = true;       // the next call starts the transport
    double lastTo = 0.0;
    std::vector<juce::int64> loopStarts;
    int mostWraps = 0;
};

// Each input note-on arrives in a playing call where the position is its own (a preroll past
// the loop's end counts as the next pass's start, and so does what an uncut call plays past
// it), as many as the rolls pass: those before the loop's start in its first pass only; every
// note held at a stop is released in the stop's first call, at its start; none is left held
// at the end. Where a quarter or the loop's start is no whole number of samples, a later
// pass's event may lie a sample off its place in the first pass, as the passes start at the
// sample nearest their quarter notes (the first at or past them, uncut).
void checkInput (const TransportCase& c, const Config& config, const InputMidi& input, const std::vector<RecordingPlugin::Call>& calls)
{
    const auto samplesPerQuarter = config.rate * 60.0 / config.bpm;
    const auto at = [&] (double quarters) { return sampleOf (c, quarters, samplesPerQuarter); };
    const auto wholeSamples = [&] (double quarters) { return quarters * samplesPerQuarter == std::floor (quarters * samplesPerQuarter); };
    const auto loopQuarters = c.wrappingQuarters();
    const auto loopStart = c.loopStart(), loopEnd = loopStart + loopQuarters;
    const auto loop = loopQuarters > 0.0 ? at (loopEnd) : 0;
    // What a wrap takes off the position: the samples between the passes' starts, or uncut
    // exactly the loop's length.
    const auto loopLength = c.loop.uncut ? loopQuarters * samplesPerQuarter : (double) (at (loopEnd) - at (loopStart));
    const juce::int64 slack = wholeSamples (1.0) && wholeSamples (loopStart) && wholeSamples (loopQuarters) ? 0 : 1;
    const auto passStart = [&] (juce::int64 pass) { return pass == 0 ? 0 : at (loopStart + (double) pass * loopQuarters); };

    std::map<std::pair<juce::int64, int>, int> onsAt, offsAt;   // (position, channel * 128 + note)
    for (const auto& [quarters, message] : input.events)
        if (loopQuarters == 0.0 || quarters < loopEnd)
            (message.isNoteOn() ? onsAt : offsAt)[{ at (quarters), message.getChannel() * 128 + message.getNoteNumber() }]++;

    const auto sentAt = [slack] (const std::map<std::pair<juce::int64, int>, int>& events, juce::int64 position, int key)
    {
        for (auto d = -slack; d <= slack; ++d)
            if (events.count ({ position + d, key }) > 0)
                return true;
        return false;
    };

    // The note-ons that the rolls pass: within each, a pass at a time (no event lies at the
    // end of the run, where the last roll would send it).
    int expectedOns = 0;
    for (const auto& step : c.steps)
        if (step.kind == Step::Kind::roll)
        {
            const auto from = at (step.from);
            const auto to = at (step.to < 0.0 ? c.endQuarters : step.to);
            for (const auto& [quarters, message] : input.events)
                if (message.isNoteOn() && (loopQuarters == 0.0 || quarters < loopEnd))
                    for (juce::int64 pass = 0; passStart (pass) <= to && (pass == 0 || (loop > 0 && quarters >= loopStart)); ++pass)
                        if (const auto u = at ((double) pass * loopQuarters + quarters); u >= from && u < to)
                            ++expectedOns;
        }

    std::map<int, int> held;
    int ons = 0;
    bool wasPlaying = true;

    for (size_t i = 0; i < calls.size(); ++i)
    {
        const auto& call = calls[i];
        for (const auto& [offset, message] : call.midi)
        {
            const auto key = message.getChannel() * 128 + message.getNoteNumber();
            // Past the loop's end, once for every wrap that the call ran over.
            auto exact = (double) (call.timeInSamples + offset);
            auto position = call.timeInSamples + offset;
            while (loop > 0 && position >= loop - slack && ! sentAt (message.isNoteOn() ? onsAt : offsAt, position, key))
            {
                exact -= loopLength;
                position = (juce::int64) std::llround (exact);
            }

            if (message.isNoteOn())
            {
                ++ons;
                ++held[key];
                EXPECT_TRUE (call.playing && sentAt (onsAt, position, key))
                    << "call " << i << ": note-on " << key << " at position " << position << (call.playing ? "" : ", stopped");
            }
            else if (held[key] > 0)
            {
                --held[key];
                if (! call.playing)
                    EXPECT_TRUE (wasPlaying && offset == 0) << "call " << i << ": a release within a stop, at " << offset;
            }
            else
            {
                // A note struck before the roll started ends at its own position.
                EXPECT_TRUE (call.playing && sentAt (offsAt, position, key))
                    << "call " << i << ": note-off " << key << " of no note, at position " << position;
            }
        }

        // Calls of 0 samples carry nothing and leave the play state as it was.
        if (call.length == 0)
        {
            EXPECT_TRUE (call.midi.empty()) << "call " << i << " of 0 samples carries MIDI";
            continue;
        }

        if (! call.playing)
            for (const auto& [key, count] : held)
                EXPECT_EQ (count, 0) << "call " << i << ": note " << key << " held in a stop";
        wasPlaying = call.playing;
    }

    EXPECT_EQ (ons, expectedOns);
    for (const auto& [key, count] : held)
        EXPECT_EQ (count, 0) << "note " << key << " held at the end";
}

// The audio of every call lies once on the time line, in order, from the first roll's start;
// what the plug-in sends lies where the call that sent it lies.
void checkTimeLine (const Config& config, const Run& run, juce::int64 expectedTotal)
{
    EXPECT_EQ (run.planned, expectedTotal);
    ASSERT_EQ (run.wav.getNumSamples(), expectedTotal);

    for (int ch = 0; ch < 2; ++ch)
        for (int t = 0; t < run.wav.getNumSamples(); ++t)
            if (run.wav.getSample (ch, t) != (float) (config.preroll + t + 1) * RecordingPlugin::rampStep)
            {
                ADD_FAILURE() << "sample " << t << " of channel " << ch << " is the call's sample "
                              << run.wav.getSample (ch, t) / RecordingPlugin::rampStep - 1.0f << ", not " << config.preroll + t;
                return;
            }

    size_t sent = 0;
    for (const auto& call : run.calls)
        for (const auto& [offset, message] : call.midi)
        {
            ASSERT_LT (sent, run.output.size());
            EXPECT_EQ (run.output[sent].sample, std::max<juce::int64> (0, call.firstSample - config.preroll + offset));
            ++sent;
        }
    EXPECT_EQ (sent, run.output.size());
}

const Config configs[] = {
    { 64, 32, 44100.0, 120.0, 0 },     { 128, 80, 48000.0, 120.0, 0 },   { 256, 176, 44100.0, 90.0, 1920 },
    { 512, 368, 48000.0, 90.0, 1920 }, { 1024, 752, 44100.0, 120.0, 1920 }, { 2048, 1520, 48000.0, 120.0, 0 },
    { 64, 32, 48000.0, 90.0, 1920 },   { 2048, 1520, 44100.0, 90.0, 0 },  { 512, 0, 44100.0, 120.0, 0 },
    // A preroll of a block or more, in several calls; quarters of no whole number of samples.
    { 64, 200, 44100.0, 120.0, 0 },    { 128, 256, 48000.0, 85.0, 0 },   { 256, 600, 48000.0, 174.0, 1920 },
    { 512, 0, 48000.0, 110.0, 0 },     { 1024, 0, 48000.0, 174.0, 960 },
};

// Blocks longer than a loop of a sixteenth (1837.5 samples at 44.1 kHz and 360 bpm, 3307.5
// at 200, 3801.7 at 174, 6000 at 48 kHz and 120), where an uncut call runs over more than one
// wrap: every call of 4096 at 360 bpm and of 8192 at 174 over two at least.
const Config largeBlockConfigs[] = {
    { 4096, 512, 44100.0, 360.0, 0 },  { 4096, 0, 44100.0, 200.0, 0 },   { 4096, 2048, 48000.0, 174.0, 0 },
    { 8192, 1000, 44100.0, 174.0, 0 }, { 8192, 0, 48000.0, 120.0, 1920 },
};

// The note at the loop's start arrives wherever the rolls play the loop's start, and only
// there: where they first reach it, and at the first sample of every later pass (in the call
// that runs past the loop's end, or in the middle of an uncut call); never past the loop.
void checkLoopStarts (const TransportCase& c, const Config& config, const std::vector<RecordingPlugin::Call>& calls,
                      const std::vector<juce::int64>& expected)
{
    std::vector<juce::int64> sent;
    for (const auto& call : calls)
        for (const auto& [offset, message] : call.midi)
            if (message.isNoteOn() && message.getChannel() == markChannel && message.getNoteNumber() == markNote)
                sent.push_back (call.firstSample - config.preroll + offset);

    EXPECT_EQ (expected.empty(), c.pastLoop());
    EXPECT_EQ (sent, expected) << "host samples of the note at the loop's start";
}

class TransportCallsTest : public ::testing::TestWithParam<TransportCase> {};
}

TEST_P (TransportCallsTest, AreTheCallsOfAHostThatCompensatesLatency)
{
    const auto& c = GetParam();
    const auto input = inputFor (c);

    std::vector<Config> setups (std::begin (configs), std::end (configs));
    if (c.largeBlocks)
        setups.insert (setups.end(), std::begin (largeBlockConfigs), std::end (largeBlockConfigs));

    for (const auto& config : setups)
    {
        SCOPED_TRACE (juce::String ("blocks of ") + juce::String (config.block) + ", preroll " + juce::String (config.preroll)
                      + ", " + juce::String (config.rate) + " Hz, " + juce::String (config.bpm) + " bpm, grid "
                      + juce::String (config.grid));

        const auto run = renderCase (c, config, input);
        ASSERT_TRUE (run.error.isEmpty()) << run.error;

        CallChecker checker (c, config, run.calls);
        EXPECT_TRUE (checker.checkAll());
        checkTimeLine (config, run, checker.expectedTotal());
        checkInput (c, config, input, run.calls);
        if (c.marksLoopStart())
            checkLoopStarts (c, config, run.calls, checker.loopStartsPlayed());

        // Every call of two passes' length or more runs over two wraps at least.
        const auto passSamples = std::ceil (c.wrappingQuarters() * config.rate * 60.0 / config.bpm);
        if (c.loop.uncut && c.wrappingQuarters() > 0.0 && 2.0 * passSamples < config.block)
            EXPECT_GE (checker.mostWrapsInACall(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, TransportCallsTest, ::testing::Values (
    TransportCase { "PrerollBeforeZero", 0, 0.0, 8.0, {}, { roll (0.0) } },
    TransportCase { "StartAt", 0, 2.5, 8.0, {}, { roll (2.5) } },
    TransportCase { "StopAndPlayOn", 0, 0.0, 8.0, { stopPlay (3.0, 250.0) }, { roll (0.0, 3.0), stopFor (250.0), roll (3.0) } },
    TransportCase { "RelocateBack", 0, 0.0, 8.0, { relocate (5.0, 1.0) }, { roll (0.0, 5.0), relocation(), roll (1.0) } },
    // Each change once, the nearest ahead first, whatever the order given.
    TransportCase { "StartStopAndRelocates", 0, 1.0, 8.0, { relocate (7.0, 0.5), relocate (6.0, 3.0), stopPlay (2.0, 50.0) },
                    { roll (1.0, 2.0), stopFor (50.0), roll (2.0, 6.0), relocation(), roll (3.0, 7.0), relocation(), roll (0.5) } },
    TransportCase { "LoopWraps", 1, 0.0, 12.0, {}, { roll (0.0) } },
    // Started past the stop's position, the loop reaches it in its second pass.
    TransportCase { "LoopStartedPastAStop", 1, 2.0, 12.0, { stopPlay (1.0, 100.0) }, { roll (2.0, 5.0), stopFor (100.0), roll (5.0) } },
    // Relocates within a pass: the nearer first; after it the other is reached over the
    // loop's end, in the next pass, where the transport goes back within that pass.
    TransportCase { "LoopRelocates", 1, 0.0, 12.0, { relocate (3.0, 0.25), relocate (2.0, 3.5) },
                    { roll (0.0, 2.0), relocation(), roll (3.5, 7.0), relocation(), roll (4.25) } },
    // A roll that starts at the loop's start crossed no wrap: its position runs from 0.
    TransportCase { "LoopRelocatesToItsStart", 1, 2.0, 12.0, { relocate (1.0, 0.0) },
                    { roll (2.0, 5.0), relocation(), roll (4.0) } },
    // Jumps while rolling, back by a fifth, two fifths and a bar of quarters and forward: the
    // call that reaches AT ends there, the next starts at TO, playing, in the same blocks.
    TransportCase { "JumpBackByAFifthOfAQuarter", 0, 0.0, 8.0, { jump (3.0, 2.8) }, { roll (0.0, 3.0), jumped(), roll (2.8) } },
    TransportCase { "JumpBackByABar", 0, 1.0, 8.0, { jump (6.0, 2.0) }, { roll (1.0, 6.0), jumped(), roll (2.0) } },
    TransportCase { "JumpsBackAndForward", 0, 0.0, 8.0, { jump (2.0, 1.6), jump (3.5, 7.0), jump (7.5, 3.5) },
                    { roll (0.0, 2.0), jumped(), roll (1.6, 3.5), jumped(), roll (7.0, 7.5), jumped(), roll (3.5) } },
    // After a stop the preroll comes back.
    TransportCase { "JumpThenStopAndRelocate", 0, 0.0, 8.0, { jump (2.0, 4.0), stopPlay (5.0, 50.0), relocate (6.0, 1.0) },
                    { roll (0.0, 2.0), jumped(), roll (4.0, 5.0), stopFor (50.0), roll (5.0, 6.0), relocation(), roll (1.0) } },
    // In a loop: the nearer first, the other reached in the next pass, over the wrap.
    TransportCase { "LoopJumps", 1, 0.0, 12.0, { jump (3.0, 0.5), jump (1.0, 3.75) },
                    { roll (0.0, 1.0), jumped(), roll (3.75, 7.0), jumped(), roll (4.5) } },
    // Started at the loop's end or past it, the transport shows the loop and plays on.
    TransportCase { "RollFromTheLoopsEnd", 1, 4.0, 12.0, {}, { roll (4.0) } },
    TransportCase { "RollFromPastTheLoopsEndWithChanges", 1, 5.5, 12.0, { stopPlay (7.0, 100.0), jump (9.0, 6.0), relocate (10.0, 4.5) },
                    { roll (5.5, 7.0), stopFor (100.0), roll (7.0, 9.0), jumped(), roll (6.0, 10.0), relocation(), roll (4.5) } },
    // Calls of 0 samples: before the first call of every start (not at a jump), or of every Nth.
    TransportCase { "ZeroLengthCallAtEachStart", 0, 0.0, 8.0, { stopPlay (3.0, 50.0), relocate (5.0, 1.0), jump (6.0, 6.5) },
                    { roll (0.0, 3.0), stopFor (50.0), roll (3.0, 5.0), relocation(), roll (1.0, 6.0), jumped(), roll (6.5) }, true },
    TransportCase { "ZeroLengthCallEveryThirdCall", 1, 0.0, 12.0, { relocate (2.0, 3.0) },
                    { roll (0.0, 2.0), relocation(), roll (3.0) }, false, 3 },
    TransportCase { "ZeroLengthCallBeforeEveryCall", 0, 1.0, 8.0, { stopPlay (2.0, 20.0) },
                    { roll (1.0, 2.0), stopFor (20.0), roll (2.0) }, false, 1 },
    // Loops between quarter notes: rolled into from before their start, where what lies
    // before it plays once, and from within them.
    TransportCase { "LoopBetweenQuarters", 0, 0.0, 11.9, {}, { roll (0.0) }, false, 0, loopOf (2.25, 4.25) },
    TransportCase { "LoopFromAnEighthRolledIntoFromBefore", 0, 0.75, 11.9, {}, { roll (0.75) }, false, 0, loopOf (1.5, 3.5) },
    TransportCase { "LoopBetweenQuartersStartedWithin", 0, 3.0, 11.9, {}, { roll (3.0) }, false, 0, loopOf (2.25, 4.25) },
    TransportCase { "LoopOfASixteenth", 0, 2.0, 6.1, {}, { roll (2.0) }, false, 0, loopOf (3.25, 3.5), true },
    // Changes before the loop (in its first time through), within it and out of it back
    // before it; one reached in the next pass after the start.
    TransportCase { "LoopBetweenQuartersWithChangesBeforeIt", 0, 0.0, 11.9,
                    { stopPlay (1.0, 50.0), relocate (3.5, 0.5), jump (4.0, 2.5) },
                    { roll (0.0, 1.0), stopFor (50.0), roll (1.0, 3.5), relocation(), roll (0.5, 4.0), jumped(), roll (2.5) },
                    false, 0, loopOf (2.25, 4.25) },
    TransportCase { "LoopBetweenQuartersStoppedInTheNextPassAndRelocatedBeforeIt", 0, 3.0, 11.9,
                    { stopPlay (2.5, 50.0), relocate (2.75, 1.0) },
                    { roll (3.0, 4.5), stopFor (50.0), roll (4.5, 4.75), relocation(), roll (1.0) }, false, 0, loopOf (2.25, 4.25) },
    TransportCase { "RollFromPastALoopBetweenQuarters", 0, 5.5, 11.9, { jump (7.0, 4.25) }, { roll (5.5, 7.0), jumped(), roll (4.25) },
                    false, 0, loopOf (2.25, 4.25) },
    // Wraps whose call runs past the loop's end by a number of its own, whatever the preroll,
    // the next pass resuming as far after the loop's start.
    TransportCase { "LoopRunningPastByItsOwn", 0, 0.0, 11.9, {}, { roll (0.0) }, false, 0, runningPast (2.25, 4.25, 300) },
    TransportCase { "LoopRunningPastNoneWithAPreroll", 0, 0.75, 11.9, {}, { roll (0.75) }, false, 0, runningPast (1.5, 3.5, 0) },
    TransportCase { "LoopOfASixteenthRunningPast", 0, 2.0, 6.1, {}, { roll (2.0) }, false, 0, runningPast (3.25, 3.5, 1000), true },
    TransportCase { "LoopRunningPastStoppedInTheNextPass", 0, 3.0, 11.9, { stopPlay (2.5, 50.0) },
                    { roll (3.0, 4.5), stopFor (50.0), roll (4.5) }, false, 0, runningPast (2.25, 4.25, 700) },
    // Uncut calls: over one wrap, or over several where the loop is shorter than the call.
    TransportCase { "UncutLoopBetweenQuarters", 0, 0.0, 11.9, {}, { roll (0.0) }, false, 0, uncutLoop (2.25, 4.25), true },
    TransportCase { "UncutLoopOfASixteenth", 0, 2.0, 6.1, {}, { roll (2.0) }, false, 0, uncutLoop (3.25, 3.5), true },
    TransportCase { "UncutLoopOfASixteenthFromZero", 0, 0.0, 2.1, {}, { roll (0.0) }, false, 0, uncutLoop (0.0, 0.25), true },
    TransportCase { "UncutLoopOfASixteenthWithAJumpAndAStop", 0, 1.0, 6.1, { stopPlay (3.375, 50.0), jump (3.3, 3.45) },
                    { roll (1.0, 3.3), jumped(), roll (3.45, 3.625), stopFor (50.0), roll (3.625) }, false, 0,
                    uncutLoop (3.25, 3.5), true },
    TransportCase { "UncutLoopOfABar", 1, 0.0, 12.0, { relocate (2.0, 3.0) }, { roll (0.0, 2.0), relocation(), roll (3.0) },
                    false, 0, uncutLoop (0.0, 0.0), true }),
    [] (const auto& info) { return std::string (info.param.name); });
