#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "GeneratorFixture.h"
#include "generator/RenderContext.h"
#include "generator/RenderExecutor.h"
#include "support/MessageRecorder.h"

// A generator whose runs render through a function of the test (logged, from any thread),
// with presets made to order and a message loop pumped until something holds.
namespace renderruns
{
inline double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

using testenv::giveUpMs;

// What the renders of a test did, from any thread.
struct RenderLog
{
    void add (PatchModel& patch, const RenderSettings& settings)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++counts[&patch];
        runs.push_back ({ &settings, nowMs() });
        threads.insert (std::this_thread::get_id());
    }

    int count (PatchModel* patch)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return counts.count (patch) != 0 ? counts[patch] : 0;
    }

    int total()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return (int) runs.size();
    }

    struct Entry
    {
        const RenderSettings* settings;
        double time;
    };

    std::mutex mutex;
    std::map<PatchModel*, int> counts;
    std::vector<Entry> runs;
    std::set<std::thread::id> threads;
};

// A preset's MIDI: one quarter note whose pitch comes from the preset's name.
inline juce::MidiFile noteFor (const PatchModel& patch)
{
    juce::MidiMessageSequence track;
    const int note = 36 + (int) (patch.name.hashCode() & 63);
    track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (0));
    track.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (95));
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

class RenderRunFixture : public GeneratorFixture
{
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        gen().patchModels.clear();
        useRender ([] (PatchModel&, const CancellationToken&) { return true; });
    }

    void TearDown() override
    {
        gen().renderExecutor->cancelAndWait();
        GeneratorFixture::TearDown();
    }

    RenderExecutor& executor() { return *gen().renderExecutor; }

    // Renders through body (true: rendered), logging each call and giving the preset a note.
    void useRender (std::function<bool (PatchModel&, const CancellationToken&)> body)
    {
        executor().setRenderFunction ([this, body] (RenderContext&, PatchModel& patch, const RenderSettings& settings,
                                                    const CancellationToken& cancel, RenderResult& result)
                                      {
                                          log.add (patch, settings);

                                          if (! body (patch, cancel))
                                              return false;

                                          result.rendered = true;
                                          result.midiFile = noteFor (patch);
                                          return true;
                                      });
    }

    // Presets that are available and not generated; showing as asked.
    juce::Array<PatchModel*> addPresets (int count, bool showing = true, const juce::String& prefix = "Preset ")
    {
        juce::Array<PatchModel*> added;

        for (int i = 0; i < count; ++i)
        {
            auto* patch = addPatch (prefix + juce::String (i + 1));
            patch->nameBase = prefix.trim();
            patch->isDataGenerated = false;
            patch->isShowing = showing;
            added.add (patch);
        }

        return added;
    }

    static bool pumpUntil (const std::function<bool()>& done) { return testenv::pumpUntil (done); }

    bool allGenerated()
    {
        for (auto* patch : gen().patchModels)
            if (! patch->isDataGenerated)
                return false;

        return true;
    }

    RenderLog log;
};
}

