// The plug-in model as the owner of its sub-project.
#include "core/PluginModel.h"

#include <string_view>

#include "core/CcTickManager.h"
#include "core/Sequencer.h"
#include "subprojects/SubProjectOwner.h"

// Checked at compile time: if the two message strings ever differ, the build fails instead of the
// sub-project silently missing page changes.
static_assert (std::string_view (SubProjectOwner::pageChangeMessage) == std::string_view (PluginModel::pageChangeMessage),
               "the sub-project listens for the model's page change");

// Presents the model to its sub-project through SubProjectOwner, forwarding each call to the
// model.
class PluginModel::SubProjectSide final : public SubProjectOwner
{
public:
    explicit SubProjectSide (PluginModel& m) : model (m) {}

    ModelOwner& getPageOwner() noexcept override { return model; }
    juce::ActionBroadcaster& getMessageSource() noexcept override { return model; }

    const juce::String& productIdentity() const override { return model.productIdentity(); }
    const juce::CriticalSection& getCallbackLock() const noexcept override { return model.getCallbackLock(); }
    bool isInsideBlockProcessing() const noexcept override { return model.isInsideBlockProcessing(); }

    PageModel* getCurrentPageIfAny() const override
    {
        // currentPageNumber is read once. If it is out of range for the pages, null is returned
        // instead of asking the model for its current page.
        return juce::isPositiveAndBelow (model.currentPageNumber.load(), model.pages.size()) ? model.getCurrentPage() : nullptr;
    }

    LoadSave* getLoadSave() const noexcept override { return model.loadSave.get(); }

    void stopPlaybackForGeneration() override
    {
        // Called before the lock is taken here; the call takes the same callback lock itself.
        model.removeAllInputNotesFromRunningSequencers (true);

        const juce::ScopedLock sl (model.getCallbackLock());

        // Stops the type-2 sequencers and resets the CC tick manager, all under one lock, so the
        // audio thread sees both changes together.
        for (auto* sequencer : model.sequencers)
            if (sequencer->patternTriggerType == 2)
                sequencer->stopped = true;

        model.ccTickManager->reset();
    }

    void informHostAboutChanges() override { model.informHostAboutChanges(); }

    juce::Component* getDialogParent() const noexcept override { return model.editorHooks.editor; }
    juce::String makerSiteUrl (const juce::String& path) const override { return PluginModel::makerSiteUrl (path); }

private:
    PluginModel& model;
};

// Made on first use and kept, so every caller gets the same owner.
SubProjectOwner* PluginModel::getSubProjectOwner()
{
    if (subProjectSide == nullptr)
        subProjectSide = std::make_unique<SubProjectSide> (*this);

    return subProjectSide.get();
}
