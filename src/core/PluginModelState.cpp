// The restore of pages from the plug-in state.
#include "core/PluginModel.h"
#include "model/DetachedPageChanges.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProject.h"

PageXmlPart* PluginModel::getPageXmlPart() const noexcept
{
    return subProject.get();
}

bool PluginModel::restorePageFromState (int index, const juce::XmlElement& pageXml)
{
    if (! juce::isPositiveAndBelow (index, pages.size()) || loadSave == nullptr)
        return false;

    auto& live = *pages.getUnchecked (index);
    DetachedPageChanges changes;
    PageModel aside (this, changes);
    aside.copyContentFrom (live);

    const auto swapIn = [&]
    {
        live.prepareToSwapWith (aside);

        if (pageReadAsideForRestore)
            pageReadAsideForRestore (live, aside);

        changes.tellContentListeners();
        {
            // Pointer and value exchanges only: the audio thread waits microseconds at most.
            const juce::ScopedLock sl (getCallbackLock());
            live.swapContentWith (aside);
            changes.releasePlayback (*this);
        }
        changes.sendMessages (*this);
        changes.clear();
    };

    const bool read = loadSave->setPageModelFromXml (&aside, &pageXml, true, true, [&] (const juce::XmlElement& subProjectXml)
    {
        // The sub-project works on the live page: what was read before it goes in first.
        swapIn();
        const bool taken = subProject->setFromXml (subProjectXml, index);
        aside.copyContentFrom (live);
        return taken;
    });

    swapIn();
    return read;
}
