#pragma once

#include <array>
#include <atomic>
#include <memory>

// Hands immutable objects from one writer thread (the message thread) to one reader thread
// (the audio thread) without a lock. The reader never waits, allocates or frees.
//
// The writer builds a complete object and publishes it by atomic exchange; the reader takes
// the latest published object when it chooses (update) and reads it until it takes the next.
// An object the reader lets go of is parked in a retire slot; the writer deletes parked
// objects at its next publish, and an object that was replaced before the reader took it.
// Only the reader fills a slot and only the writer empties one, so a slot the reader found
// empty stays empty until it fills it. Between two publishes the reader parks at most two
// objects; should every slot still be full, it keeps its object until the writer empties them.
template <typename T>
class LockFreeHandover
{
public:
    LockFreeHandover()
    {
        for (auto& slot : retired)
            slot.store (nullptr);
    }

    ~LockFreeHandover()
    {
        delete pending.exchange (nullptr);
        collectRetired();
        delete current;
    }

    // Writer.
    void publish (std::unique_ptr<T> object)
    {
        collectRetired();
        delete pending.exchange (object.release(), std::memory_order_acq_rel);
    }

    // Writer: deletes the objects the reader has let go of.
    void collectRetired()
    {
        for (auto& slot : retired)
            delete slot.exchange (nullptr, std::memory_order_acq_rel);
    }

    // Reader: takes the object published last; true when it took one.
    bool update() noexcept
    {
        if (pending.load (std::memory_order_relaxed) == nullptr)
            return false;

        for (auto& slot : retired)
        {
            if (slot.load (std::memory_order_acquire) != nullptr)
                continue;

            auto* next = pending.exchange (nullptr, std::memory_order_acq_rel);

            if (next == nullptr)
                return false;

            slot.store (current, std::memory_order_release);
            current = next;
            return true;
        }

        return false;
    }

    // Reader: the object taken last (null before the first).
    const T* get() const noexcept { return current; }

private:
    std::atomic<T*> pending { nullptr };
    std::array<std::atomic<T*>, 4> retired;
    T* current = nullptr;

    LockFreeHandover (const LockFreeHandover&) = delete;
    LockFreeHandover& operator= (const LockFreeHandover&) = delete;
};
