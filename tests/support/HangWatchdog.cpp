/*
 * The constructor's thread waits up to the limit for done; when it times out, it prints the
 * failure and ends the whole process with status 1. The destructor sets done under the mutex,
 * wakes that thread and joins it.
 */
#include "support/HangWatchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace testenv
{
HangWatchdog::HangWatchdog (const juce::String& what, int seconds)
    : thread ([this, what, seconds]
      {
          std::unique_lock<std::mutex> lock (mutex);

          if (! finished.wait_for (lock, std::chrono::seconds (seconds), [this] { return done; }))
          {
              std::fprintf (stderr, "\nFailure: \"%s\" did not end within %d s: it hangs\n", what.toRawUTF8(), seconds);
              std::fflush (stderr);
              std::_Exit (1);
          }
      })
{
}

HangWatchdog::~HangWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }

    finished.notify_all();
    thread.join();
}
}
