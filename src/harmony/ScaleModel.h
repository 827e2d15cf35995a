#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <utility>

class BroadcastSink;

// One musical scale: a root pitch class and one of 18 named scales, each given as a
// jump array (entry 0: offset of the first degree from the root; entry i: semitones
// from degree i - 1 up to degree i). Also carries the chord vocabulary, the chords that
// fit a degree and the scale suggestion for a chord progression.
//
// Messages (each only on a real change): rootNoteChangeMessage, scaleNoteJumpArrayChangeMessage,
// scaleNumberChangeMessage.
//
// Threads: setters run on the message thread. The audio thread may read the scale
// while it is edited; it should use getInitialArray(), getInitialArray (dest) and
// getStringID(), which copy the jump array and the string ID under a short spin lock
// (the setters build new values aside and only swap them in under that lock).
class ScaleModel : public juce::ActionBroadcaster
{
public:
    using ScaleEntry = std::pair<juce::String, juce::Array<int>>;
    using ChordVocabulary = juce::HashMap<juce::String, juce::Array<int>>;

    // The most jumps a scale holds: the note arrays and the input transformer copy at most
    // this many for the audio thread. Longer arrays and texts keep their first maxJumps.
    static constexpr int maxJumps = 48;

    static constexpr const char* rootNoteChangeMessage = "rootNoteChange";
    static constexpr const char* scaleNumberChangeMessage = "scaleNumberChange";
    static constexpr const char* scaleNoteJumpArrayChangeMessage = "scaleNoteJumpArrayChange";

    ScaleModel();
    virtual ~ScaleModel();

    //==============================================================================
    // Fields (read directly by their users on the message thread)
    int rootNote = 0;                 // pitch class of the root; not limited to 0..11
    int scaleNumber = -1;             // index into the scale table (0..17)
    juce::Array<int> scaleNoteJumpArray;
    juce::String stringID;            // decimal root followed by the jump-array string
    // The tables are built once and shared by every scale model (on any thread).
    const ChordVocabulary& chordVocabulary;
    const ChordVocabulary& extendedChordVocabulary;
    const juce::OwnedArray<ScaleEntry>& scaleNamesAndJumpArrays;
    const juce::StringArray& scaleNames;

    //==============================================================================
    void init();

    void setRootNote (int root);
    void setScaleNumber (int number);
    // Both keep at most maxJumps jumps; the text is read one character per jump and only
    // as far as that.
    void setScaleNoteJumpArray (const juce::Array<int>& jumps);
    void setScaleNoteJumpArrayFromString (const juce::String& text);
    void calculateStringID();

    juce::String getScaleNoteJumpArrayAsString() const;

    // The degrees: rootNote plus the running sums of the jumps (not reduced modulo 12).
    juce::Array<int> getInitialArray() const;
    // The same, written into dest (no allocation when dest has room).
    void getInitialArray (juce::Array<int>& dest) const;
    // A copy of stringID taken under the lock (safe while the message thread edits).
    juce::String getStringID() const;
    // Root and jumps copied together under the lock; returns the number of jumps,
    // of which at most maxJumps are written.
    int copyRootAndJumps (int& root, int* jumps, int maxJumps) const;

    int getScaleIndexForNote (int note) const;
    int getNoteForScaleIndex (int index) const;

    juce::String getScaleNameIncludingRoot() const;
    void setFromScaleString (const juce::String& text);
    void setScaleNameFromString (const juce::String& name);

    // Takes over root and scale number (the jump array follows from the table entry).
    ScaleModel& operator= (const ScaleModel& other);

    // Root, scale number, jump array and string ID of other, taken without a message.
    void copyValuesFrom (const ScaleModel& other);
    // Exchanges those values with other's without allocating (both locks are taken in turn).
    void swapValuesWith (ScaleModel& other) noexcept;

    // When set, the messages go here instead of to the listeners (a copy built aside).
    BroadcastSink* messageSink = nullptr;

    //==============================================================================
    // Chord vocabulary and scale suggestion
    juce::Array<juce::Array<int>> getChordsForScaleIndex (int index, const juce::StringArray& chordNames,
                                                          bool unused, bool withInversions) const;
    juce::StringArray getSuggestedScalesForChords (const juce::Array<int>& positions,
                                                   const juce::Array<juce::Array<int>>& chords,
                                                   bool withFullList) const;

    static const juce::StringArray& getRootNames();

private:
    struct Tables;
    static const Tables& tables();

    void broadcastRootNoteChangeIfNeeded (int newRoot);
    void broadcast (const char* message);

    juce::SpinLock dataLock;   // guards scaleNoteJumpArray and stringID against the audio thread

    JUCE_LEAK_DETECTOR (ScaleModel)
};
