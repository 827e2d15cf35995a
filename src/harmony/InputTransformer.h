#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <map>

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
// hasChain() instead of reading fxString.
class InputTransformer : public juce::ActionBroadcaster
{
public:
    InputTransformer();
    ~InputTransformer() override;

    // Sent by reset, and by the setters when they change a value.
    static constexpr const char* setValuesMessage = "setInputTransformerValues";

    static constexpr int numSlots = 7;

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
    // The same, writing into result (reuses its storage; for the audio thread).
    void transformChord (const juce::Array<int>& chord, const ScaleModel* scale, juce::Array<int>& result);

    // The recognised chord in closed root position with its root at pitch class + a,
    // one octave up when below b; empty when not recognised.
    static juce::Array<int> getCalculatedClosedRootChord (const juce::Array<int>& chord, int a, int b);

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

    void runChain (const Snapshot& snap, const juce::Array<int>& input, const juce::Array<int>* degrees,
                   int tonic, juce::Array<int>& work);
    void rememberChords (const juce::Array<int>& input, const juce::Array<int>& output);

    mutable juce::SpinLock valuesLock;   // fxValues, the texts and the flags
    juce::SpinLock memoryLock;           // the four remembered chords and the scratch arrays
    std::atomic<bool> chainPresent { false };
    juce::Array<int> scratchSorted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputTransformer)
};
