#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

class StorageOwner;
class PageModel;
class PatchModel;
class InputTransformer;
class MidiFileRecorder;
struct ChordChangeInfo;
struct RenderCaches;
struct RenderContextOrigin;

// What the generator's render code needs of the model it plays presets' pages through:
// a render context's quiet model, or the instance's own model for the page preparation
// of the message thread. The plug-in model implements it; render code sees no more of it.
class RenderModel
{
public:
    virtual ~RenderModel() = default;

    // The owner of the model's pages and patterns: its pattern registry, storage, build,
    // current page, and whether it is a render context.
    virtual StorageOwner& getOwner() noexcept = 0;
    virtual bool isDevMode() const noexcept = 0;
    virtual juce::String getStringVariable (const juce::String& name) const = 0;

    //==============================================================================
    // Pages
    virtual int getNumPages() const noexcept = 0;
    virtual PageModel* getPage (int index) const noexcept = 0;
    virtual void setCurrentPageNumber (int page, bool force) = 0;
    // The model-wide input transformation.
    virtual InputTransformer& getInputTransformer() noexcept = 0;

    //==============================================================================
    // What a render context keeps from render to render (see RenderCaches).
    virtual RenderCaches& getRenderCaches() noexcept = 0;

    //==============================================================================
    // The offline block

    // Plays at tempo at sampleRate, the tile preview's ticks as long as the others.
    virtual void setRenderTiming (double sampleRate, double tempo) = 0;
    virtual double getSamplesPerTick() const noexcept = 0;
    virtual MidiFileRecorder& getRecorder() noexcept = 0;
    virtual void setOfflineRendering (bool offline) = 0;
    virtual void resetClock() = 0;
    virtual void processBlock (int numSamples, juce::MidiBuffer& input, PatchModel& preset,
                               juce::Array<ChordChangeInfo*>& chordChanges) = 0;
    virtual void hostStopsPlaying() = 0;
};

// Makes a quiet model for a render context from what was copied from the instance's
// model; callable on any thread.
using RenderModelFactory = std::unique_ptr<RenderModel> (*) (const RenderContextOrigin& origin);
