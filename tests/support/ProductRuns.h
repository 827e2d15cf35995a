#pragma once

// A product played through tonalyx-host at a tempo, rate and block size, and the note-ons of
// its runs at their ticks: what the tests of the products in a host's transport share.
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "support/HostRunner.h"

#include <algorithm>
#include <bitset>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace producttest
{
using hosttest::Event;

// A product at a tempo, rate and block size.
struct Setting
{
    const char* flavour;
    double bpm;
    double rate;
    int block;
};

inline std::string describe (const Setting& s)
{
    return std::string ("flavour ") + s.flavour + ", " + juce::String (s.bpm).toStdString() + " bpm, "
           + juce::String (s.rate).toStdString() + " Hz, blocks of " + std::to_string (s.block);
}

inline void PrintTo (const Setting& s, std::ostream* out) { *out << describe (s); }

// A note-on at its tick (96 a quarter note) with its pitch.
struct On
{
    juce::int64 tick;
    int note;

    bool operator== (const On& o) const { return tick == o.tick && note == o.note; }
    bool operator< (const On& o) const { return std::tie (tick, note) < std::tie (o.tick, o.note); }
};

inline std::ostream& operator<< (std::ostream& out, const On& o) { return out << o.note << " @" << o.tick; }

inline bool isOn (const Event& e) { return (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0; }

// The note-ons from tick `from` on, before `to`, moved by `shift` ticks (rounded to a tick).
inline std::vector<On> noteOns (const std::vector<Event>& notes, double from, double to, double shift = 0.0)
{
    std::vector<On> ons;
    for (const auto& e : notes)
        if (isOn (e) && e.tick >= from && e.tick < to)
            ons.push_back ({ (juce::int64) std::llround (e.tick + shift), e.bytes[1] });
    std::sort (ons.begin(), ons.end());
    return ons;
}

// The notes struck before tick `at`; and those of them that no note-off at `at` ends: they
// sound on past it.
inline std::bitset<128> soundingBefore (const std::vector<Event>& notes, double at)
{
    std::bitset<128> sounding;
    for (const auto& e : notes)
        if (e.tick < at)
            sounding.set ((size_t) e.bytes[1], isOn (e));
    return sounding;
}

inline std::bitset<128> soundingPast (const std::vector<Event>& notes, double at)
{
    auto sounding = soundingBefore (notes, at);
    for (const auto& e : notes)
        if (e.tick == at && ! isOn (e))
            sounding.reset ((size_t) e.bytes[1]);
    return sounding;
}

// Runs of one product through the host, each in the test's own folder.
struct Runs
{
    explicit Runs (const Setting& s) : setting (s), dir (hosttest::workFolder())
    {
        if (generator())
            state = hosttest::activePresetState (dir);
    }

    // The generator plays its preset from each run's start; the others play their input at
    // its positions.
    bool generator() const { return std::string (setting.flavour) == "2"; }

    double samplesPerQuarter() const { return setting.rate * 60.0 / setting.bpm; }
    // The host sample of a position of a roll from 0, and the tick the output MIDI gives a host sample.
    juce::int64 sampleAt (double quarters) const { return (juce::int64) std::llround (quarters * samplesPerQuarter()); }
    double ticksAt (juce::int64 sample) const { return (double) sample * 96.0 / samplesPerQuarter(); }

    // The note events of a run with these options: the demo progression, or `midi` (the
    // generator gets it as well, and plays its own over the file's bars), or the generator's
    // four bars.
    std::vector<Event> play (const juce::StringArray& options, const juce::File& midi = {})
    {
        const auto out = dir.getChildFile ("out.mid");
        out.deleteFile();
        juce::StringArray args { "--plugin", hosttest::bundle (setting.flavour).getFullPathName(),
                                 "--bpm", juce::String (setting.bpm), "--rate", juce::String (setting.rate),
                                 "--block", juce::String (setting.block),
                                 "--out-midi", out.getFullPathName(), "--out-wav", dir.getChildFile ("out.wav").getFullPathName() };
        const juce::File demo (juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources/demo/progression.mid"));
        if (generator())
            args.addArray ({ "--state-xml", state.getFullPathName() });
        if (midi != juce::File())
            args.addArray ({ "--midi", midi.getFullPathName() });
        else if (generator())
            args.addArray ({ "--bars", "4", "--tail-ms", "100" });
        else
            args.addArray ({ "--midi", demo.getFullPathName() });
        args.addArray (options);

        const auto run = hosttest::runHost (args, 120);
        EXPECT_EQ (run.exitCode, 0) << args.joinIntoString (" ") << "\n" << run.output;
        const auto midiOut = hosttest::readMidi (out);
        EXPECT_TRUE (midiOut.readOk) << args.joinIntoString (" ");
        return midiOut.noteEvents();
    }

    Setting setting;
    juce::File dir;
    juce::File state;
};

}
