// The pattern registry, the page and main-screen selection and the notification of the
// host about changes.
#include "core/PluginModel.h"
#include "library/TagBrowserDataModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProject.h"

#include <vector>

//==============================================================================
int PluginModel::registerPattern (PatternModel* pattern)
{
    while (patternRegistry.count (nextPatternId) > 0)
        ++nextPatternId;

    // Ids of patterns that went are not handed out again.
    const int id = nextPatternId++;
    patternRegistry[id].reset (pattern);
    return id;
}

void PluginModel::unregisterPatterns (const juce::Array<int>& ids)
{
    std::vector<std::unique_ptr<PatternModel>> gone;
    gone.reserve ((size_t) ids.size());

    {
        // The audio thread looks patterns up by id inside this lock.
        const juce::ScopedLock sl (getCallbackLock());

        for (int id : ids)
        {
            if (auto it = patternRegistry.find (id); it != patternRegistry.end())
            {
                gone.push_back (std::move (it->second));
                patternRegistry.erase (it);
            }
        }
    }
    // deleted here, outside the lock
}

PatternModel* PluginModel::getPatternModelForId (int id) const
{
    auto it = patternRegistry.find (id);
    return it != patternRegistry.end() ? it->second.get() : nullptr;
}

void PluginModel::copyPatternContent (PatternModel& source, int sourceSlot, PatternModel& target)
{
    auto xml = loadSave->getXmlForPatternModel (&source, sourceSlot);
    loadSave->setPatternModelFromXml (&target, xml.get(), false, true);
}

void PluginModel::setCurrentPageNumber (int page, bool force)
{
    const juce::ScopedLock sl (getCallbackLock());

    if (page != currentPageNumber)
        informHostAboutChanges();

    if ((! force && page == currentPageNumber) || ! pageSwitchingEnabled)
        return;

    // Callers pass 0 to 11; anything else would index past the pages.
    if (page < 0 || page >= pages.size())
        return;

    hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();
    currentPageNumber = page;

    if (subProject != nullptr)
        subProject->setPageNumber (page, false);

    postMessage (pageChangeMessage);
}

void PluginModel::setMainScreenPage (int page)
{
    if (page == mainScreenPage)
        return;

    mainScreenPage = page;
    sendActionMessage (mainScreenPageChangeMessage);

    if (page == 1 && ! tagBrowserDataModel->wasScannedInThisInstance && presetScanTask == nullptr)
        scanPresetDatabase();
}

void PluginModel::informHostAboutChanges()
{
    if (isRenderContext)
        return;

    auto* page = getCurrentPage();
    if (page == nullptr || ! page->mayNotify() || restoreQuiet.isQuiet())
        return;

    if (! hostNotificationArmed)
    {
        if (nowMs() - constructionTimeMs > hostQuietPeriodMs)
            hostNotificationArmed = true;
        else
            return;
    }

    // A counter restored from a state may stand anywhere in the int range.
    internalChangeNumber = (int) (((juce::int64) internalChangeNumber + 1) % 998);
    postMessage (internalChangeNumberChangeMessage);
}

void PluginModel::setInternalChangeNumber (int n)
{
    if (n == internalChangeNumber)
        return;

    internalChangeNumber = n;

    if (! restoreQuiet.isRestoringOnThisThread())
        postMessage (internalChangeNumberChangeMessage);
}

bool PluginModel::loadPageFromFilename (const juce::String& fileName)
{
    return loadPageFromFilename (getCurrentPage(), fileName);
}
