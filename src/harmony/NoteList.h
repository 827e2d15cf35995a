#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

// A list of ints (notes, pitch classes) in storage reserved beforehand, with the
// operations of juce::Array that the input transformer's steps use, giving the same
// results. Unlike juce::Array it never gives storage back on a removal, and it only
// allocates in reserve() and when an add finds it full: on the audio thread, where the
// steps run, a list reserved on the message thread makes no heap call.
class NoteList
{
public:
    NoteList() = default;

    // Room for at least numValues, keeping the values; the new storage is written once,
    // so that its pages are resident.
    void reserve (int numValues)
    {
        if (numValues > (int) storage.size())
            storage.resize ((size_t) numValues);
    }

    int capacity() const noexcept { return (int) storage.size(); }
    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }

    // 0 for an index out of range, as juce::Array.
    int operator[] (int index) const noexcept { return index >= 0 && index < count ? storage[(size_t) index] : 0; }
    int getFirst() const noexcept { return operator[] (0); }
    int getLast() const noexcept { return operator[] (count - 1); }

    const int* begin() const noexcept { return storage.data(); }
    const int* end() const noexcept { return storage.data() + count; }
    int* begin() noexcept { return storage.data(); }
    int* end() noexcept { return storage.data() + count; }

    void clearQuick() noexcept { count = 0; }

    void add (int value)
    {
        if (count == capacity())
            reserve (2 * count + 8);
        storage[(size_t) count++] = value;
    }

    void addArray (const int* values, int numValues)
    {
        reserve (count + numValues);
        std::copy (values, values + numValues, begin() + count);
        count += numValues;
    }

    template <typename List>
    void addArray (const List& other) { addArray (other.begin(), (int) (other.end() - other.begin())); }

    // Replaces the values with other's.
    template <typename List>
    void copyFrom (const List& other)
    {
        clearQuick();
        addArray (other);
    }

    bool contains (int value) const noexcept { return std::find (begin(), end(), value) != end(); }

    void addIfNotAlreadyThere (int value)
    {
        if (! contains (value))
            add (value);
    }

    // Sets the value at index; an index past the end adds it, as juce::Array.
    void set (int index, int value)
    {
        if (index < 0)
            return;
        if (index < count)
            storage[(size_t) index] = value;
        else
            add (value);
    }

    // Inserts before index; an index out of range adds at the end, as juce::Array.
    void insert (int index, int value)
    {
        if (index < 0 || index > count)
            index = count;
        add (value);
        std::rotate (begin() + index, end() - 1, end());
    }

    void remove (int index) noexcept
    {
        if (index >= 0 && index < count)
            removeRange (index, 1);
    }

    // Clamped to the list, as juce::Array.
    void removeRange (int start, int numToRemove) noexcept
    {
        const int endIndex = juce::jlimit (0, count, start + numToRemove);
        start = juce::jlimit (0, count, start);
        std::copy (begin() + endIndex, end(), begin() + start);
        count -= endIndex - start;
    }

    void removeAllInstancesOf (int value) noexcept
    {
        count = (int) (std::remove (begin(), end(), value) - begin());
    }

    void sort() noexcept { std::sort (begin(), end()); }

private:
    std::vector<int> storage;
    int count = 0;
};
