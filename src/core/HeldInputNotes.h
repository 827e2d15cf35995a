#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <cstddef>

class Sequencer;

// A held input note with the sequencer it started or joined.
struct InputNote
{
    Sequencer* sequencer = nullptr;
    int note = 0;
    juce::uint8 velocity = 0;
};

// The input notes held now, by note number (12 to 127), with the sequencers they started.
// Threads: the audio thread holds and releases notes (the message thread too, under the
// callback lock); views may read count() from the message thread at any time.
class HeldInputNotes
{
public:
    // `held` marks an entry of the map.
    struct Slot
    {
        bool held = false;
        InputNote entry;
        juce::uint32 addOrder = 0; // newer entries have larger numbers
    };

    bool isHeld (int note) const noexcept { return note >= 0 && note < 128 && slots[(size_t) note].held; }
    int count() const noexcept { return numHeld.load (std::memory_order_relaxed); }

    // Notes outside 0..127 are ignored.
    void hold (int note, juce::uint8 velocity);
    void release (int note);
    void clear();
    // Sets pending when a held note has no sequencer yet.
    void recomputePending();

    // Visits the slots of the held notes, in note order.
    template <typename Fn> void forEachHeldSlot (Fn&& fn);
    // Visits the held notes in the order the sequencer start relies on; fn returns false
    // to end the visit.
    template <typename Fn> void forEachInSlotOrder (Fn&& fn);

    std::array<Slot, 128> slots {};
    juce::uint32 addCounter = 0;
    // True while a held note waits for a sequencer.
    bool pending = false;
    std::atomic<int> numHeld { 0 };
    // The held notes as bits (note n is bit n % 64 of word n / 64), so that the per-tick
    // visits look at the held notes only.
    std::array<juce::uint64, 2> mask {};
};

template <typename Fn>
void HeldInputNotes::forEachHeldSlot (Fn&& fn)
{
    for (size_t word = 0; word < mask.size(); ++word)
        for (auto bits = mask[word]; bits != 0; bits &= bits - 1)
            fn (slots[word * 64 + (size_t) __builtin_ctzll (bits)]);
}

template <typename Fn>
void HeldInputNotes::forEachInSlotOrder (Fn&& fn)
{
    // The held-note map has 101 slots (note modulo 101); within a slot the newest entry
    // comes first.
    for (int slot = 0; slot < 101; ++slot)
    {
        int first = slot, second = slot + 101;

        if (second < 128 && slots[(size_t) second].addOrder > slots[(size_t) first].addOrder)
            std::swap (first, second);

        for (int note : { first, second })
            if (note < 128 && slots[(size_t) note].held)
                if (! fn (slots[(size_t) note].entry))
                    return;
    }
}
