/*
 * Keeps each note's slot, the bit mask and the atomic count in step: hold and release change all
 * three for one note, and clear empties them together.
 */
#include "core/HeldInputNotes.h"

void HeldInputNotes::hold (int note, juce::uint8 velocity)
{
    if (note < 0 || note > 127)
        return;

    auto& slot = slots[(size_t) note];

    // Holding a note that is already held renews its velocity and order and drops its sequencer,
    // but counts it only once.
    if (! slot.held)
        numHeld.fetch_add (1, std::memory_order_relaxed);

    slot.held = true;
    slot.entry = { nullptr, note, velocity };
    slot.addOrder = ++addCounter;
    mask[(size_t) note / 64] |= (juce::uint64) 1 << (note % 64);
}

void HeldInputNotes::release (int note)
{
    if (note < 0 || note > 127)
        return;

    if (slots[(size_t) note].held)
        numHeld.fetch_sub (1, std::memory_order_relaxed);

    slots[(size_t) note] = {};
    mask[(size_t) note / 64] &= ~((juce::uint64) 1 << (note % 64));
}

void HeldInputNotes::clear()
{
    for (auto& slot : slots)
        slot = {};

    mask = {};
    numHeld.store (0, std::memory_order_relaxed);
}

void HeldInputNotes::recomputePending()
{
    pending = false;
    forEachHeldSlot ([this] (const Slot& slot)
    {
        if (slot.entry.sequencer == nullptr)
            pending = true;
    });
}
