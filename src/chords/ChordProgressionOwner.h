#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class ScaleModel;

namespace juce { class Component; }

// What the chord progression model needs of the generator that owns it: whether messages
// may go out, the generator's scale and tempo, its preview playback, a render of a bass
// below chords, and what it reads of the plug-in through the generator (identity, the
// scale lock setting, the windows dialogs belong to). The generator implements it.
class ChordProgressionOwner
{
public:
    virtual ~ChordProgressionOwner() = default;

    // False while the owner keeps its messages in (during a restore).
    virtual bool areMessagesEnabled() const noexcept = 0;

    virtual ScaleModel& getScaleModel() noexcept = 0;
    virtual const ScaleModel& getScaleModel() const noexcept = 0;
    virtual double getBpm() const noexcept = 0;

    // Plays file as the host-synchronised preview (loopLength -1: the file's own length).
    virtual void setMidiFileForDawPlay (juce::MidiFile file, int loopLength, const juce::String& soundName, float gain) = 0;
    virtual void setHashCodeForChordsAndScale (int value) = 0;

    // chords voiced by the built-in chord page with a bass note below each chord; empty
    // when the render fails.
    virtual juce::MidiMessageSequence renderDedicatedBass (const juce::MidiFile& chordFile,
                                                           const juce::MidiMessageSequence& chords) = 0;

    // The plug-in's side, as the generator sees it.
    virtual bool isAlverineIdentity() const noexcept = 0;
    virtual juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue = {}) const = 0;
    // Sets a variable and saves the settings file.
    virtual void storeSetting (const juce::String& name, const juce::String& value) = 0;
    // The editor (boxes and menus) and its main content (file choosers); null while none is open.
    virtual juce::Component* getDialogParent() const noexcept = 0;
    virtual juce::Component* getMainContentComponent() const noexcept = 0;
};
