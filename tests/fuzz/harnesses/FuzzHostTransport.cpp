// The transport options of tonalyx-host, one argument a line (--start-at, --stop-play,
// --relocate, --jump, --loop-bars, --preroll, --bars, --block, --rate, --bpm, ... as typed), after
// a plug-in and a WAV output: read as the host reads them, checked as it checks them, and
// the host's time line planned from what it accepts. That time line covers the run without
// a gap, its blocks advance, and the input it sends comes in order, within the run, every
// note it strikes ended by the end.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "host/HostOptions.h"
#include "host/MidiSchedule.h"
#include "host/TransportPlan.h"

#include <bitset>

namespace
{
constexpr const char* harness = "hostTransport";
constexpr size_t maxInputBytes = 4 * 1024;
// Plans whose walk would take longer are only planned: a run of the longest length at the
// smallest block has millions of blocks.
constexpr juce::int64 maxBlocksWalked = 200000;

void check (bool condition, const juce::String& what)
{
    if (! condition)
        fuzzsupport::fail (harness, what);
}

// Two chords over two bars of 4/4, as --midi gives them.
const InputMidi& chords()
{
    static const InputMidi input = []
    {
        InputMidi midi;
        for (const auto& [start, end, notes] : { std::tuple<double, double, std::vector<int>> { 0.0, 3.5, { 60, 64, 67 } },
                                                 { 4.0, 8.0, { 57, 60, 64 } } })
        {
            for (int note : notes)
                midi.events.push_back ({ start, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });
            for (int note : notes)
                midi.events.push_back ({ end, juce::MidiMessage::noteOff (1, note) });
        }
        std::stable_sort (midi.events.begin(), midi.events.end(),
                          [] (const auto& a, const auto& b) { return a.first < b.first; });
        return midi;
    }();
    return input;
}
}

int fuzzHostTransport (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    static const auto folder = fuzzsupport::emptyFolder (harness);
    juce::StringArray args { "--plugin", folder.getChildFile ("absent.vst3").getFullPathName(),
                             "--out-wav", folder.getChildFile ("out.wav").getFullPathName() };
    args.addLines (fuzzsupport::textOf (data, size));
    // A last line end ends the last argument; it starts no empty one.
    if (args.size() > 4 && args[args.size() - 1].isEmpty())
        args.remove (args.size() - 1);

    HostOptions options;
    if (parseHostOptions (args, options).isNotEmpty() || options.help || ! options.plays())
        return 0;

    static const InputMidi none;
    const auto& input = options.midi != juce::File() ? chords() : none;

    // The checks of the host's main, in its order.
    if (refusalOfLength (options, input.numerator, input.denominator, input.lastEventQuarters()).isNotEmpty())
        return 0;

    const TransportPlan plan (transportSettingsOf (options, input));
    if (plan.refusal().isNotEmpty())
        return 0;

    const auto& timeline = plan.timelinePlayed();
    const auto quarters = (double) plan.mainEndSample() / timeline.samplesPerQuarter();
    if (refusalOfLength (options, input.numerator, input.denominator, input.lastEventQuarters(), quarters).isNotEmpty())
        return 0;

    // The spans follow each other without a gap to the run's end.
    const auto& spans = plan.spans();
    const auto total = plan.totalSamples();
    check (! spans.empty(), "an accepted run has no span");
    check (spans.front().start <= 0, "the first span starts after 0");
    for (size_t k = 0; k < spans.size(); ++k)
    {
        check (spans[k].length > 0, "span " + juce::String ((int) k) + " is empty");
        if (k > 0)
            check (spans[k].start == spans[k - 1].end(), "span " + juce::String ((int) k) + " does not follow the one before");
    }
    check (spans.back().end() == total, "the spans end at " + juce::String (spans.back().end()) + ", the run at "
                                            + juce::String (total));

    if (total - spans.front().start > maxBlocksWalked * (juce::int64) options.blockSize)
        return 0;

    // Each block ends after it starts, never past the run, and falls into a span.
    size_t span = 0;
    for (auto start = spans.front().start; start < total;)
    {
        const auto end = plan.blockEndAfter (start, total);
        check (end > start && end <= total, "a block from " + juce::String (start) + " ends at " + juce::String (end));
        check (end - start <= options.blockSize, "a block from " + juce::String (start) + " is longer than a block");
        span = plan.spanAt (start, span);
        check (spans[span].start <= start && start < spans[span].end(), "block start " + juce::String (start) + " is in no span");
        start = end;
    }

    // The input in order, within the run, every note struck ended.
    const InputSchedule schedule (input, timeline, plan.mainEnd());
    std::bitset<16 * 128> held;
    juce::int64 last = std::numeric_limits<juce::int64>::min();
    for (TransportPlan::Input next (plan, schedule); ! next.atEnd(); next.advance())
    {
        const auto sample = next.sample();
        check (sample >= last, "the input goes back from " + juce::String (last) + " to " + juce::String (sample));
        check (sample >= spans.front().start && sample <= total, "an input event at " + juce::String (sample)
                                                                      + " lies outside the run");
        last = sample;

        const auto& m = next.message();
        if (m.isNoteOnOrOff())
            held.set ((size_t) ((m.getChannel() - 1) * 128 + m.getNoteNumber()), m.isNoteOn());
    }
    check (held.none(), juce::String ((int) held.count()) + " input note(s) never ended");
    return 0;
}
