#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>

#include "generator/CancellationToken.h"

class GeneratorModel;

// Runs the generator's render runs, one at a time: debounced requests from the views, and
// the export under a progress window. A run renders the selected presets on a pool of
// worker threads, each with a render context of its own; results are applied on the
// message thread. A new request cancels the run in progress. Message thread only.
class RenderExecutor
{
public:
    RenderExecutor (GeneratorModel& generator, int numThreads);
    // Cancels the run in progress and waits for its workers.
    ~RenderExecutor();

    // A debounced background run with the arguments of the last request.
    void requestDebounced (bool all, const juce::String& exportFolder);
    // Cancels the current run (and a pending request) and waits until no worker renders.
    void cancelAndWait();
    bool isRunning() const noexcept;

    int getNumThreads() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (RenderExecutor)
};
