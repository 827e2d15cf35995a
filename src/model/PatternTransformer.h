#pragma once

#include <juce_core/juce_core.h>

class ModelOwner;
class PatternModel;
class StepData;

// A short-lived tool that rewrites the steps of one pattern in place: stretching,
// repeating, rotating and scrambling it, ending and lengthening notes, moving note
// values, shaping and randomising velocities, adding and removing notes at random,
// pasting pattern strings and working on groups of marked notes.
//
// Every change goes through the step and pattern setters (which take the model's lock
// and send the usual change messages); only markers are written straight into the
// steps. Create one on the stack for one series of calls on one pattern.
//
// Areas: the arguments a and b are the start and end of an area as fractions of the
// pattern. first = a * (length - 1) truncated, plus areaStartOffset when not 0;
// last = b * (length - 1) truncated; first > last is an empty area; step indexes are
// taken modulo the length. Operations with a single start argument work on the steps
// from start * length (truncated) to the end.
//
// Randomness: each operation that draws numbers makes its own juce::Random seeded with
// seed (system-seeded for -1), so with a fixed seed the same operation on the same
// pattern makes the same choices.
//
// "Active only" operations leave a pattern whose active flag is 0 alone.
class PatternTransformer
{
public:
    PatternTransformer (ModelOwner* owner, PatternModel* patternModel, int seed);

    //==============================================================================
    ModelOwner* owner = nullptr;     // not read by any operation
    PatternModel* patternModel = nullptr;   // the pattern every operation changes; null: nothing happens
    int seed = -1;                          // -1: a system-seeded generator for each operation
    int areaStartOffset = 1;                // added to a non-zero area start; 0 for Marrowby

    //==============================================================================
    // Length and order
    bool multiplyLength (int n);                    // active only; false when n * length > 512 (or n < 1)
    void stretchPatternByFactor (int n);            // n - 1 empty steps after every step
    void shrinkPatternByFactor (int n);             // one step of every n
    void reversePattern();
    void tripletize();                              // four steps into three, triplet step length
    void shiftSteps (int n, bool effectsOnly);      // rotates n steps later
    bool multiplyLengthUntilMinimumLength (int n);  // active only
    bool multiplyLengthUntilLength (int n);         // active only
    void scramblePattern (const juce::String& mode, int blockSize);
    bool appendPatternFromString (const juce::String& patternString);   // active only
    void fillAreaWithPatternFromString (double a, double b, const juce::String& patternString, int mode, int transpose); // active only
    void pastePatternDataStringAtPosition (int position, const juce::String& patternString,
                                           bool endAtPosition, bool stopAfter, int transpose);                          // active only

    //==============================================================================
    // Note lengths and stops
    void setMaximumNoteLength (double a, double b, int n, int loop);
    void setMinimumNoteLength (double a, double b, int n, int loop);
    void clearArea (double a, double b, int mode);
    void invertPattern (double a, double b);
    void randomizeNoteLength (double ignored, int min, int max);
    void randomizeNoteLength (double a, double b, int min, int max);
    void removeStopSymbols();
    void removeStopSymbols (double a, double b);
    void setStopSymbols (int n);
    void sanitizeStopSymbols();
    void makeFirstStepStopIfNeeded (double a, double b);

    //==============================================================================
    // Note values
    void resetNoteValues (double a, double b, bool octaves);
    void pitchNotes (double a, double b, int n);
    void shuffleStepContentOfPattern (double a, double b, const juce::String& what);
    void pitchByUsingPatternDataString (const juce::String& patternString, int mode);   // active only
    void transformScaleTriggersFromScaleAtoB (const juce::String& scaleA, const juce::String& scaleB, int n);
    void setLongNoteToCloseNoteValue (double a, double b, int n, const juce::Array<int>& values);
    void pitchCurve (double a, double b, int range, int smooth, const juce::Array<double>& points);
    void changeNotesViaPitchStrings (double a, double b, const juce::StringArray& patterns, bool add,
                                     bool renewWhenUsedUp, int period, bool keepVelocity, bool keepOctave,
                                     bool keepStrum, bool keepEffects, bool newPatternEachPeriod);
    void changeSomeNotesViaNoteString (double a, double b, double fraction, const juce::String& patternString);
    void makeFirstNoteZero (double a, double b);
    void dontUseSameTriggerTwice (double a, double b, int ignored);
    void noteWalkAtEnd (double a, double b, int n, int mode, const juce::String& token);

    //==============================================================================
    // Adding, changing and removing notes at random
    void changeSomeNotes (double start, double fraction, int n, bool upOnly, const juce::String& effects);            // active only
    void changeSomeNotes (double a, double b, double fraction, int n, bool upOnly, const juce::String& effects);
    void removeSomeNotes (double start, double fraction, bool toStop);                                               // active only
    void removeSomeNotes (double a, double b, double fraction, bool toStop, bool keepOne);                           // active only
    void removeAllNotes (double start, bool toStop, bool clearEffects, bool resetChordChange);                        // active only
    void setEverythingToStopSymbols (double start, bool clearEffects);                                               // active only
    void removeAllExtraData (double start);                                                                          // active only
    void addSomeNotes (double start, int n, int minNote, int maxNote, bool evenOnly,
                       double minVelocity, double maxVelocity);                                                      // active only
    void addSomeNotes (double a, double b, int n, int minNote, int maxNote, bool evenOnly,
                       double minVelocity, double maxVelocity);                                                      // active only
    void reduceToMaximumAmountOfNotes (double a, double b, int n, bool toStop);

    //==============================================================================
    // Velocity, strum and step effects
    void velocityCurve (double a, double b, double min, double max, int scale, int smooth, const juce::Array<double>& points);
    void velocityRange (double a, double b, double min, double max);
    void randomizeVelocity (double fullChance, double fullAmount, double otherChance, double otherAmount);  // active only
    void randomizeVelocity (double a, double b, double amount, int mode);
    void changeVelocityAtPositions (double downbeat, double offbeat, double backbeat, double other, double barStart);
    void removeVelocityChanges();
    void removeVelocityChanges (double a, double b);
    void multiplyVelocity (double a, double b, double factor);
    void sanitizeVelocity();
    void randomizeStrum (double a, double b, int min, int max, bool add);
    void removeStepEffects();

    //==============================================================================
    // Markers
    void noteValueToMarker (double a, double b);
    void resetMarkers (double a, double b);
    void removeMarkedNotes (int marker);
    void keepOnlyMarkedNotes (int marker);
    void setRndNoteMarkers (double a, double b, int fromMarker, int toMarker, double amount, bool countMode);
    void markNotesAtSpecialPositions (double a, double b, int marker, int position, int count);
    void rndPitchMarkedNotes (int marker, const juce::StringArray& values, bool add);
    void makeOneMarkedNoteThePeakIfNeeded (int marker, int n, int notesPerOctave);
    void walkOnMarkedNotes (int, int, int, int);
    void rndReplaceMarkedNotesWithPattern (int marker, const juce::StringArray& patterns, bool matchLength,
                                           bool keepMarker, bool transpose);
    void workOnMarkedTriggerBlocks (int variant);
    void workOnMarkedTriggerBlocks (int marker, const juce::String& mode, int variant);

private:
    struct Area
    {
        int first = 0;
        int last = -1;
        bool isEmpty() const noexcept { return first > last; }
    };

    bool hasPattern() const noexcept;
    bool isActive() const noexcept;
    int length() const noexcept;
    StepData* step (juce::int64 index) const;   // index taken modulo the length

    Area getArea (double a, double b) const;
    juce::Array<int> areaSteps (const Area& area) const;            // step indexes in area order (wrapped)
    juce::Array<int> areaPositionsInPattern (const Area& area) const; // area positions inside 0..length-1
    juce::Array<int> notePositionsInArea (double a, double b) const;  // those of them that hold a note
    int startPosition (double start) const;                          // start rule

    juce::Random makeGenerator() const;
    // nextInt(n) = (unsigned draw * n) >> 32; for n <= 0 the result is 0 and the generator
    // still advances.
    static int nextInt (juce::Random& random, juce::int64 n);
    // min + nextInt (max (max + 1, min) - min): min to max, min when max < min.
    static int range (juce::Random& random, int min, int max);
    // One pick: removes and returns a random entry (the others keep their order).
    static int takePick (juce::Random& random, juce::Array<int>& candidates);

    static int truncateToInt (double value) noexcept;            // saturating; NaN gives 0
    static int addSaturated (juce::int64 a, juce::int64 b) noexcept;
    static double clampVelocity (double value, double lo, double hi) noexcept;   // NaN gives lo
    // The curve through the points at step i of an area of span + 1 steps (one point: flat;
    // span 0: the curve's start). Needs at least one point.
    static double curveValue (const juce::Array<double>& points, int i, int span, int smooth);

    juce::StringArray getStepTokens() const;
    void readBack (const juce::StringArray& tokens);
    juce::StringArray patternArgumentTokens (const juce::String& patternString, bool apply);
    static juce::StringArray withoutHashAndDashTokens (juce::StringArray tokens);

    void setMarker (StepData& s, int marker);

    int numPicks (int count, double fraction) const;
    void changeNotesAt (juce::Array<int> candidates, int k, int n, bool upOnly, const juce::String& effects);
    void addNotesAt (juce::Array<int> candidates, int n, int minNote, int maxNote, double minVelocity, double maxVelocity);
    void removeNotesAt (juce::Array<int> candidates, int k, bool toStop);
    void noteLengthPass (juce::Random& random, int firstPosition, int count, int min, int max);

    JUCE_DECLARE_NON_COPYABLE (PatternTransformer)
};
