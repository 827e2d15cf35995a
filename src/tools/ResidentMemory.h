#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstddef>

// Memory that a real-time thread will write, made resident beforehand. A page of fresh
// memory (a new allocation, or one the allocator has given back to the system) is mapped
// only when it is first written: a page fault, taken by whichever thread writes first.
// These write every page of a block once, on the caller's thread, leaving its bytes as
// they were. Nothing else may use the memory meanwhile.
namespace ResidentMemory
{
void touch (void* start, std::size_t numBytes) noexcept;

// Room for numElements in the array, allocated if need be, then touched.
template <typename ElementType, typename Lock, int minimumSize>
void reserve (juce::Array<ElementType, Lock, minimumSize>& array, int numElements)
{
    array.ensureStorageAllocated (numElements);

    // The framework allocates half as much again as asked for, and an array with a
    // minimum size gives back what it holds beyond that minimum at a removal that leaves
    // it less than half full: a reallocation. Its storage is cut to the minimum here, so
    // that it keeps the storage touched below.
    if constexpr (minimumSize > 0)
    {
        if (numElements <= minimumSize && array.size() <= minimumSize)
        {
            const int used = array.size();

            while (array.size() < minimumSize)
                array.add (ElementType());

            array.minimiseStorageOverheads();
            array.removeRange (used, minimumSize - used);
            numElements = minimumSize;
        }
    }

    touch (array.data(), (std::size_t) numElements * sizeof (ElementType));
}

// Room for numBytes of events in the buffer, allocated if need be, then touched.
inline void reserve (juce::MidiBuffer& buffer, int numBytes)
{
    reserve (buffer.data, numBytes);
}
}
