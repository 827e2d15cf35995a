#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

#include "harmony/NoteArray.h"

class PluginModel;
class PageModel;
class PatternModel;
class StepData;
struct MidiMessageOwner;

// An array that keeps at least N elements of storage after removals (a plain juce::Array
// gives memory back when elements are removed, and would allocate again on the audio thread).
template <typename T, int N>
using FixedCapacityArray = juce::Array<T, juce::DummyCriticalSection, N>;

// One running playback of a page: per input note (trigger type 0), per chord (1) or one
// continuous sequencer (2). For every new tick of the model's clock it chooses a pattern
// by weight, walks the steps of the pattern and its children with the page's speed and
// swing, ends sounding notes one tick before each note step, and turns steps into
// note-on and note-off messages.
//
// Runs on the audio thread only. Everything it stores lives in storage reserved when the
// object is made; sequencers come from a SequencerPool and are reused, so nothing is
// allocated while playing.
class Sequencer
{
public:
    //==============================================================================
    // Making, resetting and releasing, input notes (Sequencer.cpp)
    Sequencer();
    ~Sequencer();

    // Writes every page of the reserved storage, so that playing takes no page fault.
    void makeStorageResident();

    // Starts a fresh playback (what constructing a new sequencer would do).
    void reset (PluginModel* model, PageModel* page, int triggerType, juce::int64 startTick, juce::uint8 velocity);

    // Ends the playback before the sequencer goes back to its pool: puts out the step
    // lights it switched on (unless the model is being destroyed). Sends no note-offs;
    // the model calls stopAllNotes first.
    void release();

    void addInputNote (int note, juce::uint8 newVelocity);

    //==============================================================================
    // Step timing (SequencerTiming.cpp)
    void processNewTick (juce::int64 tick, juce::Array<MidiMessageOwner>& output);

    //==============================================================================
    // The notes of a note step (SequencerStepNotes.cpp)
    void getNewNotesFromStepDataNote (PatternModel* pattern, int patternId, juce::int64 relativeTick, StepData* step,
                                      juce::Array<MidiMessageOwner>& output, bool lateWindowOpened, double lead);

    // Fills noteArray and noteArrayOffset for the pattern and the current chord.
    void calculateNoteArrayIfNeeded (PatternModel* pattern);

    //==============================================================================
    // Note output (SequencerNotes.cpp)
    void stopAllNotes (juce::Array<MidiMessageOwner>& output, double lead);
    void createNoteOnMessage (int patternId, int note, juce::uint8 noteVelocity,
                              juce::Array<MidiMessageOwner>& output, double lead);
    void stopAllNotesForPatternId (int patternId, juce::Array<MidiMessageOwner>& output, double lead,
                                   bool onlyNonChordNotes);

    //==============================================================================
    // Random draws (SequencerRandom.cpp)

    // A random byte per key (step index + random id + salt): drawn fresh the first time,
    // returned from the cache (and forgotten) the second time, so that the decision tick
    // and the step itself agree.
    juce::uint8 getPseudoRandomNumber (int stepIndex, int randomIdToUse, int salt);

    // The generator's checksum of chords and scale (0 without a generator): the term h of
    // the repeatable seeds of the Ovidane and Alverine identities.
    int getGeneratorChecksum() const;

    //==============================================================================
    // Capacities of the fixed storage.
    static constexpr int maxInputNotes = 256;
    static constexpr int maxPatternSlots = 32;          // distinct pattern ids with sounding notes (a page has 30)
    static constexpr int maxNotesPerPattern = 136;      // more than the 128 distinct notes
    static constexpr int maxDelayedNoteOns = 256;
    static constexpr int maxCachedRandomBytes = 128;
    static constexpr int maxGroupSize = 64;

    //==============================================================================
    // Fields read and written by the model
    PluginModel* pluginModel = nullptr;
    PageModel* pageModel = nullptr;
    int patternTriggerType = 0;
    FixedCapacityArray<int, maxInputNotes> inputNotes;   // sorted ascending
    bool stopped = false;

    //==============================================================================
    // Playback state
    struct DelayedNoteOn
    {
        int patternId = 0;
        int wait = 0;
        int note = 0;
        int velocity = 0;
    };

    int inputNotesChanged = 0;
    FixedCapacityArray<DelayedNoteOn, maxDelayedNoteOns> delayedNoteOns;
    juce::Array<int> noteArray;
    int noteArrayOffset = 0;
    juce::uint8 velocity = 127;
    juce::Random random;
    juce::Array<int> activePatternIds;
    bool isFirstTick = true;
    juce::Array<int> lateInputNotes;
    int lateInputNoteTicksLeft = 0;
    int startDelayTicks = -1;
    int latePatternId = 0;
    juce::uint8 lateVelocity = 0;
    int lateNoteTransposition = 0;
    int currentPatternId = -42;
    bool stopAllNotesPending = false;
    bool choosePatternPending = true;
    bool restartPending = true;
    juce::int64 startTick = 0;
    int swingUnitTicks = 24;
    int swingGridOrigin = 0;
    int swingGridCount = -1;
    int lastSwingGridTick = 0;
    int nextSwingGridTick = 0;
    int randomId = 0;

    //==============================================================================
    // Read access for tests and views (Sequencer.cpp)
    int getLastStepIndex (int patternId) const noexcept;        // -1 when none
    int getNumPlayingNotes (int patternId) const noexcept;
    int getPlayingNote (int patternId, int index) const noexcept;
    StepData* getLitStep (const PatternModel* pattern) const noexcept;

private:
    // Sounding notes of one pattern, in start order.
    struct PlayingNotes
    {
        bool used = false;
        int patternId = 0;
        FixedCapacityArray<int, maxNotesPerPattern> notes;
    };

    struct StepIndexEntry
    {
        bool used = false;
        int patternId = 0;
        int index = 0;
        juce::uint32 order = 0;
    };

    struct LitStep
    {
        PatternModel* pattern = nullptr;
        StepData* step = nullptr;
    };

    struct CachedByte
    {
        bool used = false;
        int key = 0;
        juce::uint8 value = 0;
        juce::uint32 order = 0;
    };

    // Calls reserve (array, numElements) for each array of the fixed storage.
    template <typename ReserveFn> void reserveStorage (ReserveFn&& reserve);

    //==============================================================================
    // Step timing (SequencerTiming.cpp)
    void processRelativeTick (juce::int64 t, double lead, juce::Array<MidiMessageOwner>& output);
    void advanceSwingGrid (juce::int64 a);
    void walkPattern (int patternId, PatternModel& pattern, juce::int64 t, juce::int64 a, double lead,
                      juce::Array<MidiMessageOwner>& output);

    //==============================================================================
    // Which pattern plays (SequencerPatternChoice.cpp)
    void choosePattern();
    void buildGroup (int chosenId);
    void applyRepeatRule();

    //==============================================================================
    // Playing a step (SequencerSteps.cpp)
    void decisionTick (int patternId, PatternModel& pattern, int i, juce::int64 t, double lead,
                       juce::Array<MidiMessageOwner>& output);
    void stepIsDue (int patternId, PatternModel& pattern, int i, juce::int64 t, double lead,
                    juce::Array<MidiMessageOwner>& output);

    // The chord-change action in force for a pattern (pattern, page, model), and whether
    // any of the three levels has one.
    int chordChangeActionFor (const PatternModel& pattern) const noexcept;
    bool anyChordChangeActionFor (const PatternModel& pattern) const noexcept;

    //==============================================================================
    // Random draws (SequencerRandom.cpp)

    // Seeds a generator: from the system, or repeatably for the Ovidane and Alverine
    // identities and in a render context (from the render's seed, see renderDrawSeed).
    void seedFreshGenerator (juce::Random& r, juce::int64 relativeTick) const;
    void seedStepGenerator (juce::Random& r, juce::int64 relativeTick, int patternId) const;
    juce::int64 renderDrawSeed (juce::int64 relativeTick, int salt) const;

    //==============================================================================
    // The notes of a note step (SequencerStepNotes.cpp)
    void makeTransformedChord (PatternModel& pattern);
    void playFullChord (int patternId, int inversion, int octaveOffset, int strum, juce::uint8 noteVelocity,
                        juce::Array<MidiMessageOwner>& output, double lead);

    //==============================================================================
    // Note moves and pitch bends of step effects (SequencerEffects.cpp)
    int moveNote (int t, int code);
    void queuePitchBend (const PatternModel& pattern, const juce::Array<int>& values, juce::Random& r);

    //==============================================================================
    // Note output (SequencerNotes.cpp)
    void processDelayedNoteOns (double lead, juce::Array<MidiMessageOwner>& output);
    int channelOfPattern (int patternId) const noexcept;
    PlayingNotes* findPlayingNotes (int patternId) noexcept;
    const PlayingNotes* findPlayingNotes (int patternId) const noexcept;
    void removeDelayedNoteOnsOnChannel (int channel, int note) noexcept;

    //==============================================================================
    // Step positions and lights (Sequencer.cpp)
    void setLastStepIndex (int patternId, int index) noexcept;
    void setLitStep (PatternModel* pattern, StepData* step) noexcept;
    void unlightPattern (PatternModel* pattern) noexcept;

    //==============================================================================
    std::array<CachedByte, maxCachedRandomBytes> randomNumberCache {};
    juce::uint32 randomCacheCounter = 0;
    std::array<PlayingNotes, maxPatternSlots> playingNotesByPatternId;
    std::array<LitStep, maxGroupSize> litSteps {};
    std::array<StepIndexEntry, maxGroupSize> lastStepIndexByPatternId {};
    juce::uint32 stepIndexCounter = 0;

    // Scratch storage of one tick.
    juce::Array<int> boundaryPatternIds;
    juce::Array<int> candidates;
    juce::Array<int> startHereCandidates;
    juce::Array<int> chord;
    FixedCapacityArray<int, maxInputNotes> fullChord;
    juce::Array<int> transformedChord;
    juce::Array<int> scaleDegrees;
    juce::Array<int> endedNotes;
    juce::Array<int> stopOrder;
    juce::Array<DelayedNoteOn> dueNoteOns;
    NoteArray noteArrayScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sequencer)
};
