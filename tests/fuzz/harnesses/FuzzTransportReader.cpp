// The reader of the host's transport, fed calls as any host might make them: positions carried
// on exactly or rounded to a grid, moved, jumped, stopped, of no samples, without a position or
// with only a time, loops of any length and positions and tempi of any value, NaN and
// infinity among them. Every plan it makes is walked: its steps lie in the call, in order
// (a wrap before a tick at its sample), no more of them than the call has room for, wraps only
// in a loop the host reports, and the ticks of a pass rise.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"

#include "core/TransportReader.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace
{
constexpr const char* harness = "transportReader";
constexpr size_t maxInputBytes = 4 * 1024;

void check (bool condition, const juce::String& what)
{
    if (! condition)
        fuzzsupport::fail (harness, what);
}

// Reads the input a byte, a word or a double at a time; zeros past its end.
struct Bytes
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool done() const noexcept { return at >= size; }
    uint8_t byte() noexcept { return at < size ? data[at++] : 0; }
    int word() noexcept { return byte() | (byte() << 8); }

    double real() noexcept
    {
        uint8_t raw[8] {};
        for (auto& b : raw)
            b = byte();
        double d;
        std::memcpy (&d, raw, sizeof d);
        return d;
    }
};
}

int fuzzTransportReader (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    Bytes in { data, size };
    const auto setup = in.byte();
    const double rates[] = { 44100.0, 48000.0, 96000.0, 8000.0, 192000.0, 22050.0, 88200.0, 32000.0 };
    const int grids[] = { 0, 480, 960, 1920, 3840, 7 };

    TransportReader reader;
    TransportReader::Rules rules;
    rules.samplesAfterFirstQuarter = (setup & 1) != 0;
    rules.takesInput = (setup & 16) == 0;
    reader.setRules (rules);
    reader.prepare (rates[(setup >> 1) & 7]);

    double bpm = 120.0, ppq = 0.0, loopStart = 0.0, loopEnd = 0.0;
    bool playing = true, looping = false;
    int grid = 0;

    while (! in.done())
    {
        const auto action = in.byte();
        int n = in.word() % 8193;
        bool positionGiven = true, ppqGiven = true;

        switch (action % 12)
        {
            case 0: playing = true; break;                                    // carried on
            case 1: grid = grids[in.byte() % 6]; playing = true; break;
            case 2: ppq = in.real(); playing = true; break;                    // anywhere, any value
            case 3: ppq += ((int) in.byte() - 128) / 256.0; playing = true; break;   // a move or a jump
            case 4: playing = false; break;
            case 5: n = 0; break;
            case 6: loopStart = in.word() / 64.0; loopEnd = loopStart + in.word() / 4096.0; looping = true; break;
            case 7: looping = false; break;
            case 8: bpm = (double) in.word() / 16.0; break;
            case 9: positionGiven = false; break;
            case 10: ppqGiven = false; break;
            default: bpm = in.real(); break;
        }

        std::optional<juce::AudioPlayHead::PositionInfo> given;
        if (positionGiven)
        {
            juce::AudioPlayHead::PositionInfo p;
            p.setBpm (bpm);
            p.setIsPlaying (playing);
            p.setIsLooping (looping);
            p.setLoopPoints (juce::AudioPlayHead::LoopPoints { loopStart, loopEnd });
            const double reported = grid > 0 && std::isfinite (ppq) ? std::round (ppq * grid) / grid : ppq;
            if (ppqGiven)
                p.setPpqPosition (reported);
            else
                p.setTimeInSamples ((juce::int64) (std::isfinite (ppq) ? juce::jlimit (-1.0e12, 1.0e12, ppq * 22050.0) : 0.0));
            given = p;
        }

        const auto& plan = reader.read (given.has_value() ? juce::Optional<juce::AudioPlayHead::PositionInfo> (*given)
                                                           : juce::Optional<juce::AudioPlayHead::PositionInfo>(),
                                        n);
        check (plan.numSamples() == n, "the plan's length is not the call's");

        int count = 0, lastSample = -1;
        bool lastWasTick = false;
        juce::int64 lastTick = 0;
        bool tickInPass = false;
        for (auto s = plan.steps(); ! s.done(); s.next())
        {
            const auto& step = s.step();
            check (++count <= 4 * n + 16, "more steps than the call has room for");
            check (step.sample >= 0 && step.sample < n, "a step at " + juce::String (step.sample) + " outside a call of "
                                                            + juce::String (n));
            check (step.sample >= lastSample, "steps out of order");
            check (! (step.wrap && lastWasTick && step.sample == lastSample), "a wrap after a tick at its sample");

            if (step.wrap)
            {
                check (plan.playing() && looping, "a wrap where no loop plays");
                tickInPass = false;
            }
            else
            {
                check (! tickInPass || step.tick > lastTick, "the ticks of a pass go back");
                lastTick = step.tick;
                tickInPass = true;
            }

            lastSample = step.sample;
            lastWasTick = ! step.wrap;
        }

        check (plan.joinSamples() >= 0 && plan.lateJoinEnd() >= 0, "a negative join window");

        if (std::isfinite (ppq) && std::isfinite (bpm) && bpm > 0.0)
            ppq += n * bpm / (60.0 * rates[(setup >> 1) & 7]);
    }

    return 0;
}
