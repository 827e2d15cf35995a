/*
 * Keeps a fixed set of at most 256 sequencers: `all` owns every one made, and `freeSequencers` is
 * a stack of those not in use. `acquire` pops one from the stack and resets it, making a new one
 * only when the stack is empty and fewer than `capacity` exist. `release` ends the sequencer's
 * playback and pushes it back onto the stack.
 */
#include "core/SequencerPool.h"
#include "tools/ResidentMemory.h"

SequencerPool::SequencerPool (int madeUpFront)
{
    all.ensureStorageAllocated (capacity);
    freeSequencers.ensureStorageAllocated (capacity);

    // `madeUpFront` is clamped to 0 .. `capacity`, so a negative count makes none and a larger one
    // makes 256.
    for (int i = juce::jlimit (0, capacity, madeUpFront); --i >= 0;)
        freeSequencers.add (all.add (new Sequencer()));
}

SequencerPool::~SequencerPool() = default;

Sequencer* SequencerPool::acquire (PluginModel* model, PageModel* page, int triggerType, juce::int64 startTick,
                                   juce::uint8 velocity)
{
    if (freeSequencers.isEmpty())
    {
        if (all.size() >= capacity)
            return nullptr;

        freeSequencers.add (all.add (new Sequencer()));
    }

    // Takes from the end of the stack, so the sequencer released most recently is the one reused
    // first.
    auto* s = freeSequencers.removeAndReturn (freeSequencers.size() - 1);
    s->reset (model, page, triggerType, startTick, velocity);
    return s;
}

void SequencerPool::release (Sequencer* sequencer)
{
    // A null pointer, a sequencer of another pool, or one already on the free list is ignored, so
    // releasing twice cannot list it twice.
    if (sequencer == nullptr || ! all.contains (sequencer) || freeSequencers.contains (sequencer))
        return;

    sequencer->release();
    freeSequencers.add (sequencer);
}

void SequencerPool::makeStorageResident()
{
    ResidentMemory::reserve (freeSequencers, capacity);

    for (auto* sequencer : all)
        sequencer->makeStorageResident();
}
