/*
 * Saves what an offline render on a plug-in model changes and restores it afterwards: each page as
 * XML through loadSave, the current page number and the input transformation text. The constructor
 * raises offlineRenderActive to 1, and the destructor loads everything back. The old
 * offlineRenderActive comes back through a posted call. A per-model table with generation numbers
 * lets only the latest scope's restore run, and lets a new scope read the value that is still
 * waiting to be restored.
 */
#include "generator/ScopedPluginRenderState.h"

#include "core/PluginModel.h"
#include "harmony/InputTransformer.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProject.h"

#include <map>
#include <vector>

namespace
{
// The value offlineRenderActive goes back to once the messages of a scope are delivered;
// a later scope on the same model takes over the restore (a higher generation).
struct PendingRestore
{
    juce::WeakReference<PluginModel> model;
    int generation = 0;
    int value = 0;
};

std::map<PluginModel*, PendingRestore>& pendingRestores()
{
    // Keyed by address. The weak reference in each entry tells whether that address still belongs
    // to the model that left the entry.
    static std::map<PluginModel*, PendingRestore> pending;
    return pending;
}

int nextGeneration()
{
    static int generation = 0;
    // Raised for every restore posted, so each posted call can tell whether a later scope has
    // replaced its entry.
    return ++generation;
}

// The value offlineRenderActive has outside any scope.
int valueOutsideScopes (PluginModel& model)
{
    // While a restore is pending, the model still reads 1 from the scope that posted it. For
    // example, a scope ends with 0 pending and a new scope starts before delivery: the new scope
    // saves 0, not 1.
    auto& pending = pendingRestores();
    const auto it = pending.find (&model);

    if (it == pending.end())
        return model.offlineRenderActive;

    if (it->second.model.get() != &model)   // left behind by a model that went
    {
        pending.erase (it);
        return model.offlineRenderActive;
    }

    return it->second.value;
}

void restoreAfterQueuedMessages (PluginModel& model, int value)
{
    // Without a message loop nothing could be delivered later, so the value goes back at once.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        model.offlineRenderActive = value;
        return;
    }

    const int generation = nextGeneration();
    pendingRestores()[&model] = { &model, generation, value };

    // Posted after every message sent so far, so it runs after they were delivered.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<PluginModel> (&model), generation]
    {
        auto* m = weak.get();
        auto& pending = pendingRestores();
        const auto it = pending.find (m);

        // An entry with a newer generation belongs to a later scope whose own call does the
        // restore, so this call does nothing.
        if (m == nullptr || it == pending.end() || it->second.generation != generation)
            return;

        m->offlineRenderActive = it->second.value;
        pending.erase (it);
    });
}
}

struct ScopedPluginRenderState::Saved
{
    PluginModel* model = nullptr;
    std::vector<std::unique_ptr<juce::XmlElement>> pages;
    int currentPageNumber = 0;
    juce::String inputTransformation;
    int offlineRenderActive = 0;
};

ScopedPluginRenderState::ScopedPluginRenderState (PluginModel* model)
    : saved (std::make_unique<Saved>())
{
    saved->model = model;

    if (model == nullptr || model->loadSave == nullptr)
        return;

    for (int i = 0; i < model->pages.size(); ++i)
        saved->pages.push_back (model->loadSave->getXmlForPageModel (model->pages[i], i, true));

    saved->currentPageNumber = model->currentPageNumber;
    saved->inputTransformation = model->inputTransformer->dataString;
    saved->offlineRenderActive = valueOutsideScopes (*model);
    model->offlineRenderActive = 1;
}

ScopedPluginRenderState::~ScopedPluginRenderState()
{
    auto* model = saved->model;

    if (model == nullptr || model->loadSave == nullptr)
        return;

    // Set again because a restore left pending by an earlier scope may have been delivered while
    // this one lived and lowered the value. The loads below must stay quiet.
    model->offlineRenderActive = 1;

    // Only as many pages as both the model and the saved list hold are loaded back.
    for (int i = 0; i < model->pages.size() && i < (int) saved->pages.size(); ++i)
        model->loadSave->setPageModelFromXml (model->pages[i], saved->pages[(size_t) i].get(), true, true);

    if (model->inputTransformer->dataString != saved->inputTransformation)
        model->inputTransformer->setValuesFromString (saved->inputTransformation);

    if (model->currentPageNumber != saved->currentPageNumber)
    {
        // Set directly: switching pages the usual way would announce the switch.
        const juce::ScopedLock sl (model->getCallbackLock());
        model->hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();
        model->currentPageNumber = saved->currentPageNumber;

        if (model->subProject != nullptr)
            model->subProject->setPageNumber (saved->currentPageNumber, false);
    }

    restoreAfterQueuedMessages (*model, saved->offlineRenderActive);
}
