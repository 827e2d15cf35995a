#pragma once

#include <juce_core/juce_core.h>

// A fixed-size, process-wide cache from a short list of ints to a short list of ints
// (plus one extra int). It never allocates: entries live in the object itself. Reads and
// writes take a spin lock with tryEnter only, so a caller never waits: when another
// thread holds the lock a lookup is a miss and a store is skipped. Keys or values that
// do not fit are simply not cached. An entry may be replaced by a newer key that hashes
// to the same place, so the cache stays bounded.
template <int KeyCapacity, int ValueCapacity, int NumEntries>
class ResultCache
{
public:
    struct Key
    {
        int data[KeyCapacity];
        int length = 0;
        bool overflow = false;

        void add (int v) noexcept
        {
            if (length < KeyCapacity) data[length++] = v;
            else overflow = true;
        }

        // Adds a list's size, then its values; a list that was cut short when it was
        // copied (size above numCopied) makes the key unusable.
        void addList (const int* values, int size, int numCopied) noexcept
        {
            add (size);
            if (size > numCopied)
                overflow = true;
            for (int i = 0; i < size && i < numCopied; ++i)
                add (values[i]);
        }
    };

    ResultCache() = default;

    // On a hit, copies the value into `value` (reusing its storage) and returns true.
    bool lookup (const Key& key, juce::Array<int>& value, int* extra = nullptr) noexcept
    {
        if (key.overflow)
            return false;

        const juce::SpinLock::ScopedTryLockType lock (mutex);
        if (! lock.isLocked())
            return false;

        const auto h = hashOf (key);
        for (int probe = 0; probe < maxProbes; ++probe)
        {
            const auto& e = entries[(size_t) ((h + (juce::uint32) probe) % (juce::uint32) NumEntries)];
            if (! e.used)
                return false;
            if (e.hash == h && e.keyLength == key.length
                 && std::equal (key.data, key.data + key.length, e.key))
            {
                value.clearQuick();
                value.addArray (e.value, e.valueLength);
                if (extra != nullptr)
                    *extra = e.extra;
                return true;
            }
        }
        return false;
    }

    // Stores (or replaces) the value of a key; skipped when it does not fit or the
    // lock is busy.
    void store (const Key& key, const juce::Array<int>& value, int extra = 0) noexcept
    {
        if (key.overflow || value.size() > ValueCapacity)
            return;

        const juce::SpinLock::ScopedTryLockType lock (mutex);
        if (! lock.isLocked())
            return;

        const auto h = hashOf (key);
        Entry* target = nullptr;
        for (int probe = 0; probe < maxProbes && target == nullptr; ++probe)
        {
            auto& e = entries[(size_t) ((h + (juce::uint32) probe) % (juce::uint32) NumEntries)];
            if (! e.used
                 || (e.hash == h && e.keyLength == key.length && std::equal (key.data, key.data + key.length, e.key)))
                target = &e;
        }
        if (target == nullptr)   // all probed places taken by other keys: replace the first
            target = &entries[(size_t) (h % (juce::uint32) NumEntries)];
        else if (! target->used)
            ++numUsed;

        target->used = true;
        target->hash = h;
        target->keyLength = key.length;
        std::copy (key.data, key.data + key.length, target->key);
        target->valueLength = value.size();
        std::copy (value.begin(), value.end(), target->value);
        target->extra = extra;
    }

    int size() const noexcept { return numUsed; }

    // Empties the cache (tests use this; waits for the lock).
    void clear() noexcept
    {
        const juce::SpinLock::ScopedLockType lock (mutex);
        for (auto& e : entries)
            e.used = false;
        numUsed = 0;
    }

    static constexpr int maxProbes = 4;

private:
    struct Entry
    {
        bool used;
        juce::uint32 hash;
        int keyLength;
        int key[KeyCapacity];
        int valueLength;
        int value[ValueCapacity];
        int extra;
    };

    static juce::uint32 hashOf (const Key& key) noexcept
    {
        juce::uint32 h = 2166136261u;
        for (int i = 0; i < key.length; ++i)
        {
            auto v = (juce::uint32) key.data[i];
            for (int b = 0; b < 4; ++b)
            {
                h ^= (v >> (8 * b)) & 0xffu;
                h *= 16777619u;
            }
        }
        return h;
    }

    juce::SpinLock mutex;
    Entry entries[NumEntries] {};
    int numUsed = 0;

    JUCE_DECLARE_NON_COPYABLE (ResultCache)
};
