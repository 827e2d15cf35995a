#pragma once

#include "core/Sequencer.h"

// A fixed set of sequencers, so that starting and ending playbacks on the audio thread
// allocates nothing. acquire gives a reset sequencer, or null when all are in use (the
// caller then skips the start); release puts out its step lights and takes it back.
// Not thread-safe: one pool per model, used on the thread that runs its blocks.
class SequencerPool
{
public:
    static constexpr int capacity = 256;

    // Sequencers not made up front are made by acquire when first needed, up to capacity:
    // only for a pool whose blocks do not run on the audio thread (a render context's,
    // which seldom needs more than a few).
    explicit SequencerPool (int madeUpFront = capacity);
    ~SequencerPool();

    Sequencer* acquire (PluginModel* model, PageModel* page, int triggerType, juce::int64 startTick,
                        juce::uint8 velocity);
    void release (Sequencer* sequencer);
    // Makes the free list and the storage of every sequencer made so far resident
    // (Sequencer::makeStorageResident).
    void makeStorageResident();

    int getNumFree() const noexcept { return freeSequencers.size() + capacity - all.size(); }
    int getNumMade() const noexcept { return all.size(); }

private:
    juce::OwnedArray<Sequencer> all;
    FixedCapacityArray<Sequencer*, capacity> freeSequencers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerPool)
};
