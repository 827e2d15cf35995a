#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <map>

#include "harmony/NoteList.h"
#include "harmony/ResultCache.h"

class BroadcastSink;
class ScaleModel;

// Reshapes the chord that the user holds before step patterns pick notes from it:
// a chain of seven slots of step ids (0 = none) plus a chord-change action.
// Text form (data string): "<slot0>,...,<slot6>_<action>".
//
// Message: "setInputTransformerValues" whenever slots or action are set.
//
// Threads: setters run on the message thread; transformChord runs on the audio thread
// and on the generator's render threads. The slots and texts are swapped under a short
// spin lock and transformChord works on a snapshot of them. On the audio thread use
// hasChain() instead of reading fxString. transformChord makes no heap call for a chord
// of up to maxReservedInputNotes notes: the chain works in storage reserved by the
// constructor.
class InputTransformer : public juce::ActionBroadcaster
{
public:
    InputTransformer();
    ~InputTransformer() override;

    // Sent by reset, and by the setters when they change a value.
    static constexpr const char* setValuesMessage = "setInputTransformerValues";

    static constexpr int numSlots = 7;

    // A chain adds at most one note per slot to the chord.
    static constexpr int maxAddedNotes = numSlots;
    // The most notes of a chord transformed without a heap call (the remembered chords
    // included, when their storage is the constructor's).
    static constexpr int maxReservedInputNotes = 256;

    //==============================================================================
    // Fields
    std::map<int, int> fxValues;      // slot index -> step id; always holds the keys 0..6
    int chordChangeValue = 0;         // 0, 1000, 1001, 1002, 1004 (others are kept as read)
    juce::Array<int> previousInputChord;
    juce::Array<int> firstInputChord;
    juce::Array<int> previousOutputChord;
    juce::Array<int> firstOutputChord;
    juce::String dataString;
    juce::String fxString;
    juce::String chordChangeString;
    bool needsAScale = false;
    bool isCacheable = true;

    //==============================================================================
    void reset();
    void clearPreviousChord();
    void setValuesFromString (const juce::String& text);
    void recalculateDataStrings();
    void calculateNeedsAScale();
    void setFxValue (int slot, int stepId);
    void setChordChangeValue (int value);

    // The slots, action, texts and flags of other, taken without a message (the remembered
    // chords stay).
    void copySettingsFrom (const InputTransformer& other);
    // Exchanges them with other's without allocating (both locks are taken in turn).
    void swapSettingsWith (InputTransformer& other) noexcept;

    // When set, the messages go here instead of to the listeners (a copy built aside).
    BroadcastSink* messageSink = nullptr;

    // True when fxString is not empty (safe to call from any thread).
    bool hasChain() const noexcept { return chainPresent.load (std::memory_order_acquire); }

    //==============================================================================
    // Chord transformation
    juce::Array<int> transformChord (juce::Array<int> chord, const ScaleModel* scale);
    // The same, writing into result (reuses its storage; for the audio thread, with room
    // in result for the chord's notes plus maxAddedNotes, or a scale's degrees plus these).
    void transformChord (const juce::Array<int>& chord, const ScaleModel* scale, juce::Array<int>& result);

    // The recognised chord in closed root position with its root at pitch class + a,
    // one octave up when below b; empty when not recognised.
    static juce::Array<int> getCalculatedClosedRootChord (const juce::Array<int>& chord, int a, int b);
    // The same, written into closed (room for ChordTable::maxChordNotes); returns its
    // number of notes, 0 when not recognised. Makes no heap call.
    static int getCalculatedClosedRootChord (const int* notes, int numNotes, int a, int b, int* closed) noexcept;

    //==============================================================================
    // Process-wide chord table: pitch-class set -> chord in closed root position.
    // Built once, immutable afterwards.
    class ChordTable
    {
    public:
        ChordTable();
        // Notes of the chord for a 12-bit pitch-class mask (bit p = pitch class p);
        // null when the set is unknown.
        const juce::Array<int>* find (int pitchClassMask) const noexcept;
        // Lookup by the text key ("0,4,7,").
        const juce::Array<int>* find (const juce::String& key) const;
        int size() const noexcept { return numKeys; }
        static juce::String keyForMask (int pitchClassMask);

        // The most notes of a chord in the table.
        static constexpr int maxChordNotes = 7;

    private:
        juce::Array<int> chords[4096];
        bool present[4096] = {};
        int numKeys = 0;
    };

    static const ChordTable& chordMap();

    // Process-wide cache of transformation results of cacheable chains. Bounded; an entry
    // may be replaced by a newer one; under contention a call computes without caching.
    using TransformationCache = ResultCache<64, 64, 1024>;
    static TransformationCache alreadyPrecalculatedTransformations;

    // Step ids that read the scale / the remembered chords.
    static bool stepNeedsAScale (int stepId) noexcept;
    static bool stepReadsPreviousChords (int stepId) noexcept;

private:
    struct Snapshot
    {
        int slots[numSlots] {};
        bool cacheable = true;
    };
    Snapshot takeSnapshot() const;
    void broadcast (const char* message);
    void publishChainFlag();

    void runChain (const Snapshot& snap, const NoteList& input, const NoteList* degrees, int tonic, NoteList& work);
    void rememberChords (const NoteList& input, const juce::Array<int>& output);
    // Room in the remembered chords and the working lists for numNotes each (allocates
    // only when they have less).
    void reserveNotes (int numNotes);

    mutable juce::SpinLock valuesLock;   // fxValues, the texts and the flags
    juce::SpinLock memoryLock;           // the four remembered chords and the working lists
    std::atomic<bool> chainPresent { false };

    // The working lists of transformChord: the chord as it came in, the chord being
    // reshaped, the scale's degrees and the steps' own list.
    NoteList inputNotes, workNotes, degreeNotes, stepScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputTransformer)
};
