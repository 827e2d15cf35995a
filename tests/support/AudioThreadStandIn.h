#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <sys/resource.h>

namespace testenv
{
// One long-lived thread that runs jobs handed to it, one at a time, as a host's audio
// thread runs the blocks of one instance after another: what a job leaves resident (the
// thread's stack, the code it ran) stays so for the next.
class AudioThreadStandIn
{
public:
    AudioThreadStandIn() : thread ([this] { loop(); }) {}

    ~AudioThreadStandIn()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    // Runs the job on the thread and returns when it is done.
    void run (std::function<void()> fn)
    {
        std::unique_lock<std::mutex> lock (mutex);
        job = std::move (fn);
        wake.notify_all();
        done.wait (lock, [this] { return ! job; });
    }

    // Page faults (minor and major) the calling thread has taken so far.
    static long long threadPageFaults()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return (long long) usage.ru_minflt + (long long) usage.ru_majflt;
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this] { return quit || job; });

            if (! job)
                return;

            lock.unlock();
            job();
            lock.lock();
            job = nullptr;
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    std::function<void()> job;
    bool quit = false;
    std::thread thread;
};
}
