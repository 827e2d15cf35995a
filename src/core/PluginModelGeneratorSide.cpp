// The plug-in model as the generator's owner.
#include "core/PluginModel.h"
#include "generator/GeneratorOwner.h"
#include "generator/RenderOwner.h"
#include "sound/SynthAudioSource.h"

// Forwards each generator call to the model it refers to. Apart from that reference it keeps no
// state, so it must not outlive the model.
class PluginModel::GeneratorSide final : public GeneratorOwner
{
public:
    explicit GeneratorSide (PluginModel& m) : model (m) {}

    const juce::String& productIdentity() const override { return model.productIdentity(); }
    bool isAlverineIdentity() const noexcept override { return model.isAlverineIdentity; }
    bool isDevMode() const noexcept override { return model.devMode; }
    int getHostType() const noexcept override { return model.hostType; }

    juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue) const override
    {
        return model.getStringVariable (name, defaultValue);
    }

    int getIntVariable (const juce::String& name, int defaultValue) const override
    {
        return model.getIntVariable (name, defaultValue);
    }

    // Each setting the generator stores is saved at once.
    void storeSetting (const juce::String& name, const juce::String& value) override
    {
        model.variables.setString (name, value);
        model.settings.save();
    }

    void postMessage (juce::ActionBroadcaster& target, const char* message) override { model.postMessage (target, message); }

    // Reads the tick clock's rate on every call rather than keeping a copy here.
    double getSampleRate() const noexcept override { return model.tickClock.sampleRate(); }
    void recomputeTimingValues() override { model.recomputeTimingValues(); }

    SynthAudioSource* getPreviewSynth() const noexcept override { return model.synthAudioSource.get(); }

    int getNumPages() const override { return model.pages.size(); }
    void setCurrentPageNumber (int page, bool force) override { model.setCurrentPageNumber (page, force); }
    PageModel* getCurrentPage() const override { return model.getCurrentPage(); }

    RenderOwner* getRenderOwner() noexcept override { return &model.getRenderOwner(); }

    juce::Component* getDialogParent() const noexcept override { return model.getDialogParent(); }
    juce::Component* getMainContentComponent() const noexcept override { return model.editorHooks.mainContentComponent; }

    // The generator installs its loader here. The onboarding dialog's example-chords answer later
    // calls it with the trimmed text of the example chords file.
    void setChordProgressionLoader (std::function<void (const juce::String&)> loader) override
    {
        model.loadChordProgressionIntoGenerator = std::move (loader);
    }

private:
    PluginModel& model;
};

GeneratorOwner& PluginModel::getGeneratorOwner()
{
    // Built on the first request and kept afterwards, so every caller gets the same owner object.
    if (generatorSide == nullptr)
        generatorSide = std::make_unique<GeneratorSide> (*this);

    return *generatorSide;
}
