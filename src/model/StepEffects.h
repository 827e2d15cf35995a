#pragma once

#include <juce_core/juce_core.h>

// The effects of one step: one-character keys, each with a list of integers whose first
// value is the chance in percent.
//
// Entries are visited in the order of a ten-slot hash map: slot = character code mod 10,
// and within a slot the most recently added key comes first. Replacing the list of a key
// keeps its place. The effects text relies on this order.
//
// Storage is reused: removing or clearing entries keeps their memory, so copying effects
// into a step that held as many before does not allocate (the audio thread does this).
class StepEffects
{
public:
    StepEffects() = default;
    StepEffects (const StepEffects&) = default;
    StepEffects& operator= (const StepEffects&) = default;
    StepEffects (StepEffects&&) noexcept = default;
    StepEffects& operator= (StepEffects&&) noexcept = default;

    //==============================================================================
    // Reading (safe on the audio thread; no allocation)
    bool isEmpty() const noexcept                                  { return numUsed == 0; }
    int size() const noexcept                                      { return numUsed; }
    bool contains (juce::juce_wchar key) const noexcept            { return findIndex (key) >= 0; }
    bool contains (const juce::String& key) const noexcept         { return contains (key[0]); }

    // The list of a key, or null. The pointer is valid until the effects change.
    const juce::Array<int>* find (juce::juce_wchar key) const noexcept;
    const juce::Array<int>* find (const juce::String& key) const noexcept { return find (key[0]); }

    // Number of values of a key (0 when absent) and one value (defaultValue when absent).
    int getNumValues (juce::juce_wchar key) const noexcept;
    int getValue (juce::juce_wchar key, int valueIndex, int defaultValue = 0) const noexcept;

    // A copy of the list of a key; empty when absent (message thread).
    juce::Array<int> operator[] (const juce::String& key) const;

    // Visits the entries in map order: fn (juce::juce_wchar key, const juce::Array<int>& values).
    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        for (int slot = 0; slot < numSlots; ++slot)
        {
            juce::uint32 below = 0xffffffffu;

            for (;;)
            {
                const int next = newestInSlotBelow (slot, below);

                if (next < 0)
                    break;

                const auto& e = entries.getReference (next);
                fn (e.key, e.values);
                below = e.order;
            }
        }
    }

    //==============================================================================
    // Changing
    // Stores the list under key: replaces the list of a present key in place, otherwise
    // adds the key at the head of its slot.
    void set (juce::juce_wchar key, const juce::Array<int>& values);
    // Returns true when the key was present.
    bool remove (juce::juce_wchar key) noexcept;
    void clear() noexcept;

    // Makes these effects hold what other's effects text would give when read back:
    // only the entries whose key is in keyAlphabet, whose list is not empty and whose
    // first value is not 0, added in other's map order. Reuses storage.
    // Returns the number of entries taken.
    int copyWrittenEntriesFrom (const StepEffects& other, const juce::String& keyAlphabet);

    // Room for a number of entries with a number of values each, so that later copies
    // of that size do not allocate.
    void reserve (int numEntries, int numValuesEach);

    bool operator== (const StepEffects& other) const noexcept;
    bool operator!= (const StepEffects& other) const noexcept { return ! operator== (other); }

    void swapWith (StepEffects& other) noexcept;

    static constexpr int numSlots = 10;

private:
    struct Entry
    {
        juce::juce_wchar key = 0;
        juce::Array<int> values;
        juce::uint32 order = 0;   // larger = added later
        bool used = false;
    };

    int findIndex (juce::juce_wchar key) const noexcept;
    int newestInSlotBelow (int slot, juce::uint32 below) const noexcept;
    static int slotOf (juce::juce_wchar key) noexcept { return (int) ((juce::uint32) key % (juce::uint32) numSlots); }

    juce::Array<Entry> entries;   // never shrinks; unused entries keep their value storage
    int numUsed = 0;
    juce::uint32 orderCounter = 0;
};
