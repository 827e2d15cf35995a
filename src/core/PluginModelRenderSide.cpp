// The plug-in model as the generator's render code sees it.
#include "core/PluginModel.h"
#include "core/MidiFileRecorder.h"
#include "generator/RenderModel.h"
#include "generator/RenderOwner.h"

// One per model, made when first asked for; the quiet model a factory makes is owned by
// the render model it comes with.
class PluginModel::RenderSide final : public RenderModel,
                                      public RenderOwner
{
public:
    // Borrows a model that lives elsewhere; owned stays empty.
    explicit RenderSide (PluginModel& m) : model (m) {}
    // Takes over a quiet model and binds model to it, so the model lives exactly as long as this
    // render side.
    explicit RenderSide (std::unique_ptr<PluginModel> quiet) : owned (std::move (quiet)), model (*owned) {}

    PluginModel& getPluginModel() noexcept { return model; }

    //==============================================================================
    StorageOwner& getOwner() noexcept override { return model; }
    bool isDevMode() const noexcept override { return model.devMode; }
    juce::String getStringVariable (const juce::String& name) const override { return model.getStringVariable (name, {}); }

    int getNumPages() const noexcept override { return model.pages.size(); }
    PageModel* getPage (int index) const noexcept override { return model.pages[index]; }
    void setCurrentPageNumber (int page, bool force) override { model.setCurrentPageNumber (page, force); }
    InputTransformer& getInputTransformer() noexcept override { return *model.inputTransformer; }

    RenderCaches& getRenderCaches() noexcept override { return model.renderCaches; }

    // samplesPerTick is read only after prepare and setTempo, so the stored generator tick length
    // reflects the new sample rate and tempo.
    void setRenderTiming (double sampleRate, double tempo) override
    {
        auto& clock = model.tickClock;
        clock.transport.prepare (sampleRate);
        clock.transport.setTempo (tempo);
        clock.samplesPerGeneratorTick = clock.samplesPerTick();
    }

    double getSamplesPerTick() const noexcept override { return model.tickClock.samplesPerTick(); }
    MidiFileRecorder& getRecorder() noexcept override { return *model.midiFileRecorder; }
    void setOfflineRendering (bool offline) override { model.offlineRendering = offline; }
    void resetClock() override { model.resetClock(); }

    void processBlock (int numSamples, juce::MidiBuffer& input, PatchModel& preset,
                       juce::Array<ChordChangeInfo*>& chordChanges) override
    {
        // No audio buffer is passed, so a render block produces only MIDI and the chord changes it
        // fills in.
        model.processBlock (numSamples, input, nullptr, &preset, &chordChanges);
    }

    void hostStopsPlaying() override { model.hostStopsPlaying(); }

    //==============================================================================
    RenderContextOrigin renderContextOrigin() const override { return model.renderContextOrigin(); }
    // Hands out the static factory, so render code can make further quiet models without reaching
    // this model.
    RenderModelFactory getRenderModelFactory() const noexcept override { return &PluginModel::makeRenderModel; }
    const juce::String& productIdentity() const override { return model.productIdentity(); }
    juce::Component* getCentreComponent() const noexcept override { return model.editorHooks.mainContentComponent; }

private:
    // Declared before model: members are built in declaration order, so in the owning constructor
    // model binds to an owned that has already been filled.
    std::unique_ptr<PluginModel> owned;
    PluginModel& model;
};

// Made on the first request and kept for the model's life; every later call returns the same
// object.
RenderModel& PluginModel::getRenderModel() noexcept
{
    if (renderSide == nullptr)
        renderSide = std::make_unique<RenderSide> (*this);

    return *renderSide;
}

RenderOwner& PluginModel::getRenderOwner() noexcept
{
    // The object behind getRenderModel is always a RenderSide, and that object is also the
    // RenderOwner.
    return static_cast<RenderSide&> (getRenderModel());
}

std::unique_ptr<RenderModel> PluginModel::makeRenderModel (const RenderContextOrigin& origin)
{
    // The new render side owns the model built with the render-context tag, so dropping the
    // returned pointer destroys both.
    return std::make_unique<RenderSide> (std::make_unique<PluginModel> (RenderContextTag {}, origin));
}

PluginModel& PluginModel::of (RenderModel& renderModel) noexcept
{
    // Precondition: renderModel must be a RenderSide, one made by getRenderModel or
    // makeRenderModel; any other RenderModel gives undefined behaviour.
    return static_cast<RenderSide&> (renderModel).getPluginModel();
}
