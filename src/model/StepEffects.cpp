/*
 * Stores the effect lists of one step in a flat array of entries that is searched linearly and
 * never shrinks. Removing or clearing only marks an entry unused, so a later set can reuse its
 * value storage. Each newly added key gets a rising order number. newestInSlotBelow uses that
 * number so that forEach can walk each slot from newest to oldest without a second list.
 */
#include "model/StepEffects.h"

int StepEffects::findIndex (juce::juce_wchar key) const noexcept
{
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries.getReference (i);

        if (e.used && e.key == key)
            return i;
    }

    return -1;
}

// Returns the used entry in the slot whose order is the largest one still under below, or -1 when
// there is none. forEach starts with below at the maximum and then passes each order it finds, so
// orders 7, 3 and 5 in one slot come out as 7, 5, 3.
int StepEffects::newestInSlotBelow (int slot, juce::uint32 below) const noexcept
{
    int best = -1;
    juce::uint32 bestOrder = 0;

    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries.getReference (i);

        if (e.used && slotOf (e.key) == slot && e.order < below && (best < 0 || e.order > bestOrder))
        {
            best = i;
            bestOrder = e.order;
        }
    }

    return best;
}

const juce::Array<int>* StepEffects::find (juce::juce_wchar key) const noexcept
{
    const int i = findIndex (key);
    // The pointer is into entries, so a later set that adds an entry can move the array and leave
    // it dangling.
    return i >= 0 ? &entries.getReference (i).values : nullptr;
}

int StepEffects::getNumValues (juce::juce_wchar key) const noexcept
{
    const auto* values = find (key);
    return values != nullptr ? values->size() : 0;
}

int StepEffects::getValue (juce::juce_wchar key, int valueIndex, int defaultValue) const noexcept
{
    const auto* values = find (key);

    if (values == nullptr || ! juce::isPositiveAndBelow (valueIndex, values->size()))
        return defaultValue;

    return values->getUnchecked (valueIndex);
}

juce::Array<int> StepEffects::operator[] (const juce::String& key) const
{
    const auto* values = find (key[0]);
    return values != nullptr ? *values : juce::Array<int>();
}

void StepEffects::set (juce::juce_wchar key, const juce::Array<int>& values)
{
    const int existing = findIndex (key);

    if (existing >= 0)
    {
        auto& e = entries.getReference (existing);

        // Setting a key to its own list, as returned by find, would clear the source before
        // copying it, so that case is skipped.
        if (&e.values == &values)
            return;

        e.values.clearQuick();
        e.values.addArray (values);
        return;
    }

    // A new key reuses the first unused entry and its allocated values before the array has to
    // grow.
    int slot = -1;

    for (int i = 0; i < entries.size(); ++i)
    {
        if (! entries.getReference (i).used)
        {
            slot = i;
            break;
        }
    }

    if (slot < 0)
    {
        entries.add (Entry());
        slot = entries.size() - 1;
    }

    auto& e = entries.getReference (slot);
    e.key = key;
    e.values.clearQuick();
    e.values.addArray (values);
    // The fresh order puts the key at the head of its slot in forEach. Replacing a present key
    // above keeps its old order, and so its place.
    e.order = ++orderCounter;
    e.used = true;
    ++numUsed;
}

bool StepEffects::remove (juce::juce_wchar key) noexcept
{
    const int i = findIndex (key);

    if (i < 0)
        return false;

    auto& e = entries.getReference (i);
    // The key and order stay behind, but with used false the entry is hidden from find, forEach
    // and equality.
    e.used = false;
    e.values.clearQuick();
    --numUsed;
    return true;
}

void StepEffects::clear() noexcept
{
    for (auto& e : entries)
    {
        e.used = false;
        e.values.clearQuick();
    }

    numUsed = 0;
}

int StepEffects::copyWrittenEntriesFrom (const StepEffects& other, const juce::String& keyAlphabet)
{
    // Copying from itself would clear other before reading it, so this case goes through a
    // temporary copy, which allocates.
    if (&other == this)
    {
        StepEffects copy (other);
        return copyWrittenEntriesFrom (copy, keyAlphabet);
    }

    clear();
    int numTaken = 0;

    other.forEach ([&] (juce::juce_wchar key, const juce::Array<int>& values)
    {
        if (keyAlphabet.containsChar (key) && ! values.isEmpty() && values.getUnchecked (0) != 0)
        {
            set (key, values);
            ++numTaken;
        }
    });

    return numTaken;
}

void StepEffects::reserve (int numEntries, int numValuesEach)
{
    entries.ensureStorageAllocated (numEntries);

    // Unused entries are added so that later sets fill them instead of growing the array.
    while (entries.size() < numEntries)
        entries.add (Entry());

    for (auto& e : entries)
        e.values.ensureStorageAllocated (numValuesEach);
}

bool StepEffects::operator== (const StepEffects& other) const noexcept
{
    // Keys are unique, so equal counts and every key's list matching in other rule out extra keys
    // there. Order and storage are not compared.
    if (numUsed != other.numUsed)
        return false;

    for (const auto& e : entries)
    {
        if (! e.used)
            continue;

        const auto* o = other.find (e.key);

        if (o == nullptr || *o != e.values)
            return false;
    }

    return true;
}

void StepEffects::swapWith (StepEffects& other) noexcept
{
    entries.swapWith (other.entries);
    std::swap (numUsed, other.numUsed);
    std::swap (orderCounter, other.orderCounter);
}
