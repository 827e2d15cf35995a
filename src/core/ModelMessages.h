#pragma once

#include <juce_events/juce_events.h>
#include <array>
#include <atomic>

// A model message is one of the message constants beside the models
// (PluginModel::pageChangeMessage): it has static storage, so queuing it copies a
// pointer and nothing else.
using ModelMessage = const char*;

// Bounded multi-producer, single-consumer queue of (broadcaster, message) pairs.
// Producers (the audio thread, a host thread) never lock or allocate; the message
// thread drains it and broadcasts each message as text.
class ModelMessageQueue
{
public:
    static constexpr size_t capacity = 1024; // a power of two

    ModelMessageQueue()
    {
        for (size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    // False when the queue is full; the message is then dropped (views refresh on the
    // next message anyway, so losing one under overload is harmless).
    bool push (juce::ActionBroadcaster* target, ModelMessage message) noexcept
    {
        size_t pos = enqueuePos.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[pos & (capacity - 1)];
            const size_t seq = cell.sequence.load (std::memory_order_acquire);
            const auto diff = (std::ptrdiff_t) seq - (std::ptrdiff_t) pos;

            if (diff == 0)
            {
                if (enqueuePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    cell.target = target;
                    cell.message = message;
                    cell.sequence.store (pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                droppedCount.fetch_add (1, std::memory_order_relaxed);
                return false;
            }
            else
            {
                pos = enqueuePos.load (std::memory_order_relaxed);
            }
        }
    }

    // Single consumer only.
    bool pop (juce::ActionBroadcaster*& target, ModelMessage& message) noexcept
    {
        auto& cell = cells[dequeuePos & (capacity - 1)];
        const size_t seq = cell.sequence.load (std::memory_order_acquire);

        if ((std::ptrdiff_t) seq - (std::ptrdiff_t) (dequeuePos + 1) < 0)
            return false;

        target = cell.target;
        message = cell.message;
        cell.sequence.store (dequeuePos + capacity, std::memory_order_release);
        ++dequeuePos;
        return true;
    }

    int getNumDropped() const noexcept { return droppedCount.load(); }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        juce::ActionBroadcaster* target = nullptr;
        ModelMessage message = nullptr;
    };

    std::array<Cell, capacity> cells;
    std::atomic<size_t> enqueuePos { 0 };
    size_t dequeuePos = 0;
    std::atomic<int> droppedCount { 0 };
};
