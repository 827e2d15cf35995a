#pragma once

#include <juce_events/juce_events.h>
#include <functional>

class PageModel;
class SynthAudioSource;
class RenderOwner;

namespace juce { class Component; }

// What the generator needs of the plug-in instance that owns it: its identity and product
// variables, the message path, the timing it reads, the preview synthesiser, the pages the
// developer tag run plays through, the windows dialogs belong to and the editor's hook for
// loading a chord progression. The plug-in model implements it.
class GeneratorOwner
{
public:
    virtual ~GeneratorOwner() = default;

    //==============================================================================
    // Identity
    virtual const juce::String& productIdentity() const = 0;
    virtual bool isAlverineIdentity() const noexcept = 0;
    virtual bool isDevMode() const noexcept = 0;
    virtual int getHostType() const noexcept = 0;

    //==============================================================================
    // Product variables and the settings file
    virtual juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue = {}) const = 0;
    virtual int getIntVariable (const juce::String& name, int defaultValue = 0) const = 0;
    // Sets a variable and saves the settings file.
    virtual void storeSetting (const juce::String& name, const juce::String& value) = 0;

    //==============================================================================
    // Threading: sends message (a string literal) to target from any thread, at once on
    // the message thread, queued without locking or allocating elsewhere.
    virtual void postMessage (juce::ActionBroadcaster& target, const char* message) = 0;

    //==============================================================================
    // Timing
    virtual double getSampleRate() const noexcept = 0;
    // Recomputes the tempo in use and the samples per tick (after the generator came).
    virtual void recomputeTimingValues() = 0;

    //==============================================================================
    // The synthesiser the previews play through; null when there is none.
    virtual SynthAudioSource* getPreviewSynth() const noexcept = 0;

    //==============================================================================
    // The owner's pages (the developer tag run loads presets into them).
    virtual int getNumPages() const = 0;
    virtual void setCurrentPageNumber (int page, bool force) = 0;
    virtual PageModel* getCurrentPage() const = 0;

    //==============================================================================
    // What render runs need of the instance; null when it renders nothing.
    virtual RenderOwner* getRenderOwner() noexcept = 0;

    //==============================================================================
    // Windows: the editor (boxes and menus) and its main content (file choosers); null
    // while none is open.
    virtual juce::Component* getDialogParent() const noexcept = 0;
    virtual juce::Component* getMainContentComponent() const noexcept = 0;

    // Gives the editor the way to load a chord-progression data string into the generator
    // (empty: none).
    virtual void setChordProgressionLoader (std::function<void (const juce::String&)> loader) = 0;
};
