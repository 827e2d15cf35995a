#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>
#include <memory>

#include "generator/CancellationToken.h"
#include "generator/RenderSettings.h"
#include "tools/UserInteraction.h"

class GeneratorModel;
class PatchModel;
class RenderContext;
class RenderOwner;
struct RenderResult;

// Runs the generator's render runs, one at a time: debounced requests from the views, and
// the export under a progress window. A run renders the selected presets on a pool of
// worker threads, each with a render context of its own; results are applied on the
// message thread. A new request cancels the run in progress. Message thread only.
//
// A run renders the presets that are currently available, showing (all: any) and not
// generated, as each is reached. It ends with the preview refresh of the active preset
// and "gmRenderTaskFinished", unless it was cancelled by a new request.
class RenderExecutor
{
public:
    static constexpr int debounceTimerMs = 20;
    static constexpr int debounceTicks = 10;
    static constexpr int maxThreads = 4;
    // Debounced runs render below normal priority: their workers' nice value is raised by
    // this much (Linux; at most to 19). Other runs render at the caller's priority.
    static constexpr int backgroundNiceIncrement = 10;

    // owner: the plug-in model the runs render for; without one no run starts.
    // numThreads below 1: defaultNumThreads().
    RenderExecutor (GeneratorModel& generator, RenderOwner* owner, int numThreads);
    // Cancels the run in progress and waits for its workers.
    ~RenderExecutor();

    // The hardware threads but one, at least 1 and at most maxThreads.
    static int defaultNumThreads();
    // Takes effect with the next run (1 to maxThreads).
    void setNumThreads (int numThreads);

    // How a run renders one preset: RenderContext::render unless replaced (the scheduling
    // is measured with renders of known cost); null restores it. Takes effect with the next run.
    using RenderFunction = std::function<bool (RenderContext&, PatchModel&, const RenderSettings&,
                                               const CancellationToken&, RenderResult&)>;
    void setRenderFunction (RenderFunction function);

    // A debounced background run with the arguments of the last request; it cancels the
    // background run in progress and starts debounceTicks + 2 timer ticks after the last
    // request (once no run is in progress). Its workers render below normal priority; the
    // render contexts they lack are made meanwhile.
    void requestDebounced (bool all, const juce::String& exportFolder);

    // Makes the render context of every worker of the next run that has none yet, beside
    // each other on threads of their own, and returns once they are made, so that no run
    // waits for them (a worker makes its context once and keeps it). Does nothing while a
    // run is in progress. Otherwise a run's workers make their contexts themselves.
    void prepareRenderContexts();

    // A run on the workers, at once. With an export folder every rendered preset is
    // written there as it arrives and a box lists the files that could not be written.
    // withProgress shows a progress window (cancellable when all); all with a progress
    // window renders every available preset again. A run in progress is cancelled first.
    void startRun (bool all, const juce::String& exportFolder, bool withProgress);

    // The same run on the calling thread in the generator's own render context. cancel
    // ends it before the next preset without the preview refresh; progress (may be null)
    // shows k/W and its exit request ends it with the refresh. Returns the presets rendered.
    int runOnThisThread (bool all, const juce::String& exportFolder, UserInteraction::ProgressReporter* progress,
                         const CancellationToken& cancel);

    // One render of a preset outside the library (the chord editor's "Chords" preset) on a
    // worker, in a render context of its own: never while a run is in progress and never
    // two at once. A request not yet started is replaced by a newer one. done gets the
    // result on the message thread, unless the executor went first. The executor holds
    // the preset until the render has ended.
    void requestPreview (std::shared_ptr<PatchModel> patch, RenderSettings settings,
                         std::function<void (RenderResult&)> done);
    bool isPreviewRendering() const noexcept;

    // Asks the run in progress to stop; returns at once.
    void cancel();
    // Cancels the current run (and a pending request) and waits until no worker renders.
    void cancelAndWait();
    bool isRunning() const noexcept;
    bool isRequestPending() const noexcept;

private:
    struct Run;
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (RenderExecutor)
};
