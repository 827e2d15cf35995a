#include "generator/RenderExecutor.h"

#include <map>
#include <optional>
#include <thread>
#include <vector>

#if JUCE_LINUX
 #include <cerrno>
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

#include "core/RenderContextOrigin.h"
#include "generator/ExportFileNames.h"
#include "generator/GeneratorModel.h"
#include "generator/RenderContext.h"
#include "generator/RenderOwner.h"
#include "tools/BuildConfig.h"
#include "tools/SafePaths.h"

namespace
{
// Window titles: the instance's product identity goes before them.
constexpr const char* progressTitle = ": Generating new content...";
constexpr const char* exportSummaryTitle = ": Export";
// While a run is in progress the message thread takes the rendered presets this often.
constexpr int deliveryIntervalMs = 20;

bool isSelected (const PatchModel& patch, bool all)
{
    return patch.isCurrentlyAvailable.load() && (all || patch.isShowing.load()) && ! patch.isDataGenerated.load();
}

// Puts the calling thread below normal priority. On Linux each thread has a nice value of
// its own, and one that was raised cannot be lowered again without privileges: a worker
// of a background run is never used for a run at normal priority.
void lowerThisThreadsPriority()
{
   #if JUCE_LINUX
    const auto thread = (id_t) ::syscall (SYS_gettid);
    errno = 0;
    const int nice = ::getpriority (PRIO_PROCESS, thread);

    if (errno == 0)
        ::setpriority (PRIO_PROCESS, thread, juce::jmin (19, nice + RenderExecutor::backgroundNiceIncrement));
   #endif
}
}

//==============================================================================
// One run. Fields above the line are fixed when it starts; the workers share the atomics;
// the rest belongs to the message thread.
struct RenderExecutor::Run : std::enable_shared_from_this<Run>
{
    bool all = false;
    bool withProgress = false;
    bool background = false;            // a debounced run: workers below normal priority
    std::shared_ptr<const RenderSettings> settings;
    int generation = 0;
    std::vector<PatchModel*> patches;   // the library when the run started
    int toRender = 0;                   // W of the progress
    RenderFunction render;
    CancellationToken cancel;
    std::unique_ptr<ExportFileNames> names;
    std::map<juce::String, int> nameBaseCounts;
    // Export: the file of each preset selected when the run started, by index; a worker
    // writes it. The others are named and written on the message thread.
    std::vector<std::optional<juce::File>> targets;
    //------------------------------------------------------------------------------
    std::atomic<int> next { 0 };
    std::atomic<int> started { 0 };
    std::atomic<int> activeWorkers { 0 };
    juce::WaitableEvent workersDone { true };
    std::vector<std::thread> threads;

    // Rendered presets on their way to the message thread, newest first, added without a
    // lock. The message thread takes them in batches (see Impl::collect), so a worker never
    // wakes it for a preset.
    struct Delivery
    {
        int index = 0;
        PatchModel* patch = nullptr;
        RenderResult result;
        juce::String notWritten;   // by the worker: why the target named at the start was not written
        Delivery* next = nullptr;
    };
    std::atomic<Delivery*> delivered { nullptr };

    void deliver (Delivery* delivery) noexcept
    {
        auto* head = delivered.load (std::memory_order_relaxed);

        do
            delivery->next = head;
        while (! delivered.compare_exchange_weak (head, delivery, std::memory_order_release, std::memory_order_relaxed));
    }

    bool hasDelivered() const noexcept { return delivered.load (std::memory_order_relaxed) != nullptr; }

    // Takes every delivery, oldest first; the caller deletes them.
    Delivery* takeDelivered() noexcept
    {
        auto* newestFirst = delivered.exchange (nullptr, std::memory_order_acquire);
        Delivery* oldestFirst = nullptr;

        while (newestFirst != nullptr)
        {
            auto* next = newestFirst->next;
            newestFirst->next = oldestFirst;
            oldestFirst = newestFirst;
            newestFirst = next;
        }

        return oldestFirst;
    }
    //------------------------------------------------------------------------------
    int firstRendered = -1;          // index into patches
    int rendered = 0;
    bool activeRendered = false;
    bool abandoned = false;          // cancelled by a new request: no preview refresh
    bool finished = false;
    std::unique_ptr<UserInteraction::TaskHandle> task;

    void joinWorkers()
    {
        for (auto& t : threads)
            if (t.joinable())
                t.join();
    }

    ~Run()
    {
        joinWorkers();

        for (auto* d = takeDelivered(); d != nullptr;)
            delete std::exchange (d, d->next);
    }
};

//==============================================================================
struct RenderExecutor::Impl : private juce::Timer
{
    Impl (GeneratorModel& g, RenderOwner* o, int n)
        : generator (g), owner (o), makeModel (o != nullptr ? o->getRenderModelFactory() : nullptr), numThreads (n)
    {
    }

    ~Impl() override
    {
        closing = true;
        stopTimer();
        countdown = idle;
        cancelAndWait();
        stopPreview();

        for (auto& slot : slots)
            if (slot->maker.joinable())
                slot->maker.join();
    }

    static constexpr int idle = 10000;

    GeneratorModel& generator;
    RenderOwner* const owner;
    const RenderModelFactory makeModel;   // read by the workers too
    int numThreads;

    // A worker's place: its render context, made once and kept for the later runs, and
    // the thread that makes it ahead of a run. The run's worker takes the maker over and
    // joins it before it renders; the message thread looks at the context only while
    // neither a maker (not yet joined) nor a run has it.
    struct Slot
    {
        std::unique_ptr<RenderContext> context;
        std::thread maker;
    };
    std::vector<std::unique_ptr<Slot>> slots;
    std::shared_ptr<Run> current;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    static bool renderInContext (RenderContext& context, PatchModel& patch, const RenderSettings& settings,
                                 const CancellationToken& token, RenderResult& result)
    {
        return context.render (patch, settings, token, result);
    }

    RenderFunction render = renderInContext;

    // Applies what the workers delivered, one batch per tick, while a run is in progress.
    struct DeliveryTimer : juce::Timer
    {
        explicit DeliveryTimer (Impl& i) : impl (i) {}
        void timerCallback() override { impl.collect(); }
        Impl& impl;
    };
    DeliveryTimer deliveryTimer { *this };

    int countdown = idle;
    bool pendingAll = false;
    juce::String pendingFolder;

    //==============================================================================
    // Debounce: the request sets the countdown, every tick lowers it, the tick that finds
    // it below 0 starts the run once the previous one has ended.
    void request (bool all, const juce::String& folder)
    {
        pendingAll = all;
        pendingFolder = folder;

        if (current != nullptr && ! current->withProgress)
            abandon (*current);

        if (countdown > 200)
            startTimer (debounceTimerMs);

        countdown = debounceTicks;
        prepare (false, true);
    }

    void timerCallback() override
    {
        if (countdown >= 0)
        {
            --countdown;
            return;
        }

        if (current != nullptr || previewBusy)
            return;   // a preview in progress ends first; nothing waits for it

        stopTimer();
        countdown = idle;
        start (pendingAll, pendingFolder, false, true);
    }

    //==============================================================================
    std::shared_ptr<Run> begin (bool all, const juce::String& exportFolder, bool withProgress)
    {
        auto run = std::make_shared<Run>();
        run->all = all;
        run->withProgress = withProgress;
        run->render = render;
        run->settings = std::make_shared<const RenderSettings> (generator.makeRenderSettings());
        run->generation = generator.renderGeneration.load();

        for (auto* patch : generator.patchModels)
        {
            // Rendering everything again under a progress window (the export).
            if (all && withProgress)
                patch->isDataGenerated.store (false);

            run->patches.push_back (patch);

            if (isSelected (*patch, all))
                ++run->toRender;
        }

        const auto folder = SafePaths::absolute (exportFolder);

        if (exportFolder.isNotEmpty() && folder.exists())
        {
            run->names = std::make_unique<ExportFileNames> (folder);
            run->nameBaseCounts = generator.renderCountsByName;

            if (run->nameBaseCounts.empty())
                for (auto* patch : generator.patchModels)
                    ++run->nameBaseCounts[patch->nameBase];

            // Named here, in library order, so that the workers can write the files.
            run->targets.resize (run->patches.size());

            for (size_t i = 0; i < run->patches.size(); ++i)
                if (isSelected (*run->patches[i], all))
                    run->targets[i] = targetFor (*run, *run->patches[i]);
        }

        generator.renderTaskRunning = true;
        return run;
    }

    juce::File targetFor (Run& run, const PatchModel& patch)
    {
        const auto package = patch.getParentPackage();
        const auto counted = run.nameBaseCounts.find (patch.nameBase);
        return run.names->targetFor (generator.exportToSubfolders, patch.input, patch.name, patch.nameBase,
                                     package.isEmpty() ? juce::String (PatchModel::generalCollection) : package,
                                     counted == run.nameBaseCounts.end() ? 0 : counted->second);
    }

    // The export file of the preset at index when it was named as the run started; null
    // for the others.
    static const juce::File* namedTarget (const Run& run, int index)
    {
        if (! juce::isPositiveAndBelow (index, (int) run.targets.size()) || ! run.targets[(size_t) index])
            return nullptr;

        return &*run.targets[(size_t) index];
    }

    // Writes the export file of a rendered preset that was named when the run started.
    static void writeNamedFile (Run& run, Run::Delivery& delivery)
    {
        if (const auto* target = namedTarget (run, delivery.index))
            delivery.notWritten = run.names->writeFile (delivery.result.midiFile, *target);
    }

    // A rendered preset arrives on the message thread.
    void apply (Run& run, Run::Delivery& delivery)
    {
        auto& patch = *delivery.patch;
        auto& result = delivery.result;
        const int index = delivery.index;

        if (! generator.patchModels.contains (&patch))   // the library changed meanwhile
            return;

        if (run.names != nullptr && ! run.finished)
        {
            if (const auto* target = namedTarget (run, index))
            {
                if (delivery.notWritten.isNotEmpty())
                    run.names->addFailure (*target, delivery.notWritten);
            }
            else
            {
                run.names->write (result.midiFile, targetFor (run, patch));
            }
        }

        if (run.generation != generator.renderGeneration.load())
            return;

        generator.applyRenderResult (patch, result);
        ++run.rendered;

        if (run.firstRendered < 0 || index < run.firstRendered)
            run.firstRendered = index;

        if (&patch == generator.activePatchModel)
            run.activeRendered = true;
    }

    void applyDelivered (Run& run)
    {
        for (auto* d = run.takeDelivered(); d != nullptr;)
        {
            const std::unique_ptr<Run::Delivery> delivery (std::exchange (d, d->next));
            apply (run, *delivery);
        }
    }

    void collect()
    {
        if (current != nullptr)
            applyDelivered (*current);
        else
            deliveryTimer.stopTimer();
    }

    // applyDeliveredFirst: the presets delivered and not yet applied are applied before the
    // run ends (its workers ended on their own); otherwise (a run ended at once) they
    // arrive after it, in a message of their own.
    void finish (Run& run, bool applyDeliveredFirst = true)
    {
        if (run.finished)
            return;

        run.joinWorkers();

        if (applyDeliveredFirst)
            applyDelivered (run);

        run.finished = true;

        if (current.get() == &run)
        {
            current.reset();
            deliveryTimer.stopTimer();
        }

        if (run.hasDelivered())
            juce::MessageManager::callAsync ([this, late = run.shared_from_this(), weakAlive = std::weak_ptr<bool> (alive)]
                                             {
                                                 if (weakAlive.lock() != nullptr)
                                                     applyDelivered (*late);
                                             });

        generator.renderTaskRunning = false;

        if (! run.abandoned)
        {
            auto* first = run.firstRendered >= 0 ? run.patches[(size_t) run.firstRendered] : nullptr;

            if (generator.activePatchModel == nullptr)
                generator.setActivePatchModel (first, true);
            else if (run.activeRendered)
                generator.setMidiFileForDawPlay (generator.activePatchModel->midiFile, generator.getChordProgressionEnd(),
                                                 generator.getEffectiveSoundName(), generator.activePatchModel->gainModificator);
        }

        if (run.names != nullptr && ! run.abandoned && ! run.names->getFailures().isEmpty())
            UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, titled (exportSummaryTitle),
                                                        "These files could not be written:\n"
                                                            + run.names->getFailureLines().joinIntoString ("\n"),
                                                        "OK", centreComponent());

        generator.sendMessageIfEnabled (GeneratorModel::renderTaskFinishedMessage);
        generator.renderRunEnded();
        startPreview();
    }

    void abandon (Run& run)
    {
        run.abandoned = true;
        run.cancel.cancel();
    }

    juce::String titled (const char* title) const
    {
        const auto& identity = owner != nullptr ? owner->productIdentity() : BuildConfig::current().productIdentity;
        return identity + title;
    }

    juce::Component* centreComponent() const
    {
        return owner != nullptr ? owner->getCentreComponent() : nullptr;
    }

    // The slots of the workers of a run; what those without a context and without a maker
    // make theirs from (null when there are none).
    std::shared_ptr<const RenderContextOrigin> slotsFor (int count)
    {
        while ((int) slots.size() < count)
            slots.push_back (std::make_unique<Slot>());

        for (int w = 0; w < count; ++w)
            if (const auto& slot = *slots[(size_t) w]; ! slot.maker.joinable() && slot.context == nullptr)
                return std::make_shared<const RenderContextOrigin> (owner->renderContextOrigin());

        return {};
    }

    // Makes the missing contexts of the next run's workers, each on a thread of its own.
    // Not while a run is in progress: its workers make what is missing.
    void prepare (bool wait, bool background)
    {
        if (current != nullptr || closing || owner == nullptr)
            return;

        if (const auto origin = slotsFor (numThreads))
            for (int w = 0; w < numThreads; ++w)
                if (auto& slot = *slots[(size_t) w]; ! slot.maker.joinable() && slot.context == nullptr)
                    slot.maker = std::thread ([&slot, origin, background, makeModel = makeModel]
                                              {
                                                  if (background)
                                                      lowerThisThreadsPriority();

                                                  slot.context = std::make_unique<RenderContext> (*origin, makeModel);
                                              });

        if (wait)
            for (int w = 0; w < numThreads; ++w)
                if (slots[(size_t) w]->maker.joinable())
                    slots[(size_t) w]->maker.join();
    }

    //==============================================================================
    void start (bool all, const juce::String& exportFolder, bool withProgress, bool background)
    {
        cancelAndWait (false);
        stopPreview();

        if (owner == nullptr)
            return;

        const auto origin = slotsFor (numThreads);
        auto run = begin (all, exportFolder, withProgress);
        run->background = background;
        current = run;
        run->activeWorkers = numThreads;
        deliveryTimer.startTimer (deliveryIntervalMs);

        for (int w = 0; w < numThreads; ++w)
            run->threads.emplace_back ([this, run, slot = slots[(size_t) w].get(), maker = std::move (slots[(size_t) w]->maker),
                                        origin, weakAlive = std::weak_ptr<bool> (alive)]() mutable
                                       {
                                           if (maker.joinable())
                                               maker.join();

                                           work (run, slot->context, origin.get(), weakAlive);
                                       });

        if (! withProgress)
            return;

        UserInteraction::ProgressTaskRequest request;
        request.title = titled (progressTitle);
        request.owner = centreComponent();
        request.canCancel = all;
        request.work = [run] (UserInteraction::ProgressReporter& reporter)
        {
            reporter.setProgress (2.0);   // no fraction until the first preset starts

            while (! run->workersDone.wait (debounceTimerMs))
            {
                if (reporter.shouldExit())
                    run->cancel.cancel();

                if (const int k = run->started.load(); k > 0 && run->toRender > 0)
                    reporter.setProgress ((double) k / run->toRender);
            }
        };
        request.onFinished = [this, run, weakAlive = std::weak_ptr<bool> (alive)] (bool)
        {
            if (weakAlive.lock() != nullptr)
                finish (*run);
        };

        run->task = UserInteraction::get().runTaskWithProgress (std::move (request));
    }

    // A worker: claims presets until none is left or the run is cancelled. A render context
    // not made ahead is made with the first preset it claims, on this thread and beside the
    // other workers, and kept for later runs.
    void work (std::shared_ptr<Run> run, std::unique_ptr<RenderContext>& context, const RenderContextOrigin* origin,
               std::weak_ptr<bool> weakAlive)
    {
        if (run->background)
            lowerThisThreadsPriority();

        while (! run->cancel.isCancelled())
        {
            const int index = run->next.fetch_add (1);

            if (index >= (int) run->patches.size())
                break;

            auto& patch = *run->patches[(size_t) index];

            if (! isSelected (patch, run->all))
                continue;

            if (context == nullptr)
                context = std::make_unique<RenderContext> (*origin, makeModel);

            run->started.fetch_add (1);
            auto delivery = std::make_unique<Run::Delivery>();
            delivery->index = index;
            delivery->patch = &patch;

            if (! run->render (*context, patch, *run->settings, run->cancel, delivery->result))
                continue;

            writeNamedFile (*run, *delivery);
            run->deliver (delivery.release());
        }

        if (run->activeWorkers.fetch_sub (1) != 1)
            return;

        run->workersDone.signal();

        if (! run->withProgress)
            juce::MessageManager::callAsync ([this, run, weakAlive]
                                             {
                                                 if (weakAlive.lock() != nullptr)
                                                     finish (*run);
                                             });
    }

    //==============================================================================
    int runHere (bool all, const juce::String& exportFolder, UserInteraction::ProgressReporter* progress,
                 const CancellationToken& token)
    {
        if (current != nullptr && current->withProgress)
            return 0;   // the export goes on; one run at a time

        cancelAndWait (false);
        stopPreview();

        if (owner == nullptr)
            return 0;

        auto run = begin (all, exportFolder, progress != nullptr);
        current = run;
        run->cancel = token;

        if (progress != nullptr)
            progress->setProgress (2.0);

        for (int i = 0; i < generator.patchModels.size(); ++i)
        {
            auto* patch = generator.patchModels.getUnchecked (i);

            if (! isSelected (*patch, all))
                continue;

            if (progress != nullptr)
            {
                progress->setProgress ((double) (run->started + 1) / juce::jmax (1, run->toRender));

                if (progress->shouldExit())
                    break;
            }

            ++run->started;

            if ((size_t) i < run->patches.size())
                run->patches[(size_t) i] = patch;
            else
                run->patches.push_back (patch);   // added during the run

            Run::Delivery delivery;
            delivery.index = i;
            delivery.patch = patch;

            if (run->render (generator.getRenderContext(), *patch, *run->settings, token, delivery.result))
            {
                writeNamedFile (*run, delivery);
                apply (*run, delivery);
            }

            if (token.isCancelled())
            {
                run->abandoned = true;
                break;
            }
        }

        finish (*run);
        return run->rendered;
    }

    //==============================================================================
    // Previews: one at a time, only between runs.
    struct Preview
    {
        std::shared_ptr<PatchModel> patch;
        std::shared_ptr<const RenderSettings> settings;
        std::function<void (RenderResult&)> done;
        CancellationToken cancel;
    };

    std::shared_ptr<Preview> pendingPreview, runningPreview;
    std::thread previewThread;
    bool previewBusy = false;
    bool closing = false;
    std::unique_ptr<RenderContext> previewContext;

    void requestPreview (std::shared_ptr<Preview> preview)
    {
        pendingPreview = std::move (preview);
        startPreview();
    }

    void startPreview()
    {
        if (closing || previewBusy || current != nullptr || pendingPreview == nullptr || owner == nullptr)
            return;

        if (previewThread.joinable())
            previewThread.join();

        std::shared_ptr<const RenderContextOrigin> origin;

        if (previewContext == nullptr)
            origin = std::make_shared<const RenderContextOrigin> (owner->renderContextOrigin());

        runningPreview = std::move (pendingPreview);
        previewBusy = true;
        generator.renderTaskRunning = true;

        previewThread = std::thread ([this, preview = runningPreview, context = &previewContext, origin, makeModel = makeModel,
                                      renderFunction = render, weakAlive = std::weak_ptr<bool> (alive)]
        {
            if (*context == nullptr)
                *context = std::make_unique<RenderContext> (*origin, makeModel);

            auto result = std::make_shared<RenderResult>();
            const bool rendered = renderFunction (**context, *preview->patch, *preview->settings, preview->cancel, *result);

            juce::MessageManager::callAsync ([this, preview, result, rendered, weakAlive]
            {
                if (weakAlive.lock() != nullptr)
                    previewEnded (preview, *result, rendered);
            });
        });
    }

    void previewEnded (const std::shared_ptr<Preview>& preview, RenderResult& result, bool rendered)
    {
        if (preview != runningPreview)
            return;   // stopped for a run; stopPreview tidied up

        if (previewThread.joinable())
            previewThread.join();

        runningPreview.reset();
        previewBusy = false;

        if (current == nullptr)
            generator.renderTaskRunning = false;

        if (rendered && ! preview->cancel.isCancelled() && preview->done != nullptr)
            preview->done (result);

        generator.renderRunEnded();
        startPreview();
    }

    // Stops the preview in progress and waits for its worker; a stopped preview without
    // a newer request is asked for again after the run.
    void stopPreview()
    {
        if (! previewBusy)
            return;

        runningPreview->cancel.cancel();

        if (previewThread.joinable())
            previewThread.join();

        if (pendingPreview == nullptr)
        {
            pendingPreview = std::make_shared<Preview> (*runningPreview);
            pendingPreview->cancel = CancellationToken();
        }

        runningPreview.reset();
        previewBusy = false;

        if (current == nullptr)
            generator.renderTaskRunning = false;
    }

    //==============================================================================
    void cancelAndWait (bool dropPending = true)
    {
        if (dropPending)
        {
            stopTimer();
            countdown = idle;
        }

        if (auto run = current)
        {
            abandon (*run);
            run->task.reset();   // waits for the progress task's work
            run->joinWorkers();
            finish (*run, false);
        }
    }
};

//==============================================================================
RenderExecutor::RenderExecutor (GeneratorModel& generator, RenderOwner* owner, int numThreads)
    : impl (std::make_unique<Impl> (generator, owner, numThreads >= 1 ? juce::jmin (numThreads, maxThreads) : defaultNumThreads()))
{
}

RenderExecutor::~RenderExecutor() = default;

int RenderExecutor::defaultNumThreads()
{
    return juce::jlimit (1, maxThreads, (int) std::thread::hardware_concurrency() - 1);
}

void RenderExecutor::setNumThreads (int numThreads)
{
    impl->numThreads = juce::jlimit (1, maxThreads, numThreads);
}

void RenderExecutor::setRenderFunction (RenderFunction function)
{
    impl->render = function != nullptr ? std::move (function) : RenderFunction (Impl::renderInContext);
}

void RenderExecutor::requestDebounced (bool all, const juce::String& exportFolder) { impl->request (all, exportFolder); }

void RenderExecutor::prepareRenderContexts() { impl->prepare (true, false); }

void RenderExecutor::startRun (bool all, const juce::String& exportFolder, bool withProgress)
{
    impl->start (all, exportFolder, withProgress, false);
}

int RenderExecutor::runOnThisThread (bool all, const juce::String& exportFolder, UserInteraction::ProgressReporter* progress,
                                     const CancellationToken& cancel)
{
    return impl->runHere (all, exportFolder, progress, cancel);
}

void RenderExecutor::requestPreview (std::shared_ptr<PatchModel> patch, RenderSettings settings,
                                     std::function<void (RenderResult&)> done)
{
    if (patch == nullptr)
        return;

    auto preview = std::make_shared<Impl::Preview>();
    preview->patch = std::move (patch);
    preview->settings = std::make_shared<const RenderSettings> (std::move (settings));
    preview->done = std::move (done);
    impl->requestPreview (std::move (preview));
}

bool RenderExecutor::isPreviewRendering() const noexcept { return impl->previewBusy; }

void RenderExecutor::cancel()
{
    if (impl->current != nullptr)
        impl->abandon (*impl->current);
}

void RenderExecutor::cancelAndWait() { impl->cancelAndWait(); }

bool RenderExecutor::isRunning() const noexcept { return impl->current != nullptr; }

bool RenderExecutor::isRequestPending() const noexcept { return impl->countdown <= debounceTicks; }
