/*
 * Keeps one scale as a root and a jump array, turns it into degrees, notes and a string ID, and
 * matches chords against scales. A single Tables instance, built on first use, holds the 18 named
 * jump arrays and two chord vocabularies, and every model holds references into it. Each setter
 * first compares with the current value. It then swaps the new value in under dataLock, so
 * getInitialArray, getStringID and copyRootAndJumps see whole values. Next it recomputes the
 * string ID and sends a message to messageSink or to the action listeners. getChordsForScaleIndex
 * and getSuggestedScalesForChords work by pitch-class containment between chord sets and scale
 * sets.
 */
#include "harmony/ScaleModel.h"

#include "harmony/InputTransformer.h"
#include "tools/BroadcastSink.h"

#include <algorithm>
#include <limits>

namespace
{
    // Each character becomes one jump, its digit value, so "0221222" gives {0, 2, 2, 1, 2, 2, 2};
    // it is only fed the digit strings of the scale table.
    juce::Array<int> jumpsFromString (const char* digits)
    {
        juce::Array<int> jumps;
        for (auto* p = digits; *p != 0; ++p)
            jumps.add (*p - '0');
        return jumps;
    }

    // Pitch class in 0..11, also for negative values.
    int pitchClass (int n) noexcept { return ((n % 12) + 12) % 12; }

    // Floor division and the matching non-negative remainder.
    int floorDiv (int a, int b) noexcept { return a >= 0 ? a / b : (int) -((-(juce::int64) a + b - 1) / b); }

    // Text before the first blank ("" without blank) and after it (untrimmed).
    juce::String baseNoteOfScaleText (const juce::String& text)
    {
        const int blank = text.indexOfChar (' ');
        return blank < 0 ? juce::String() : text.substring (0, blank);
    }

    juce::String scaleOfScaleText (const juce::String& text)
    {
        const int blank = text.indexOfChar (' ');
        return blank < 0 ? juce::String() : text.substring (blank + 1);
    }

    // Ordering for std::sort, using String::compare character by character, so it is
    // case-sensitive.
    bool codePointLess (const juce::String& a, const juce::String& b)
    {
        return a.compare (b) < 0;
    }
}

//==============================================================================
const juce::StringArray& ScaleModel::getRootNames()
{
    // The index of a name is its pitch class, with sharps only; setFromScaleString and the
    // suggestion code look roots up here by name.
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names;
}

// The scale table and its names in the same order, plus the base and extended chord vocabularies;
// ScaleModel's reference members point into the one shared instance.
struct ScaleModel::Tables
{
    Tables();

    juce::OwnedArray<ScaleEntry> scaleNamesAndJumpArrays;
    juce::StringArray scaleNames;
    // 101 is the hash map's slot count, not a limit on entries.
    ChordVocabulary chordVocabulary { 101 };
    ChordVocabulary extendedChordVocabulary { 101 };

private:
    void buildChordVocabularies();
};

const ScaleModel::Tables& ScaleModel::tables()
{
    // A function-local static, so it is built on the first call, with thread-safe initialisation,
    // and then shared by every model.
    static const Tables shared;
    return shared;
}

// The references are bound before init() runs, because init's setScaleNumber already reads
// scaleNamesAndJumpArrays.
ScaleModel::ScaleModel()
    : chordVocabulary (tables().chordVocabulary),
      extendedChordVocabulary (tables().extendedChordVocabulary),
      scaleNamesAndJumpArrays (tables().scaleNamesAndJumpArrays),
      scaleNames (tables().scaleNames)
{
    init();
}

ScaleModel::Tables::Tables()
{
    // Each row is a name and its jumps as digits; the row index is the scale number. Every first
    // jump is 0, so each scale starts on its root.
    static const char* const table[][2] = {
        { "Major", "0221222" },
        { "Minor", "0212212" },
        { "Chromatic", "011111111111" },
        { "User defined", "0" },
        { "Harmonic Minor", "0212213" },
        { "Melodic Minor", "0212222" },
        { "Major Pentatonic", "02232" },
        { "Minor Pentatonic", "03223" },
        { "Blues", "032113" },
        { "Ionian", "0221222" },
        { "Dorian", "0212221" },
        { "Phrygian", "0122212" },
        { "Lydian", "0222122" },
        { "Mixolydian", "0221221" },
        { "Aeolian", "0212212" },
        { "Locrian", "0122122" },
        { "Dorian Pentatonic", "02142" },
        { "Mixolydian Pentatonic", "04123" },
    };

    for (auto& entry : table)
    {
        // The table owns the entries; scaleNames gets the same names in the same order, so an
        // index into one is valid in the other.
        scaleNamesAndJumpArrays.add (new ScaleEntry (entry[0], jumpsFromString (entry[1])));
        scaleNames.add (entry[0]);
    }

    buildChordVocabularies();
}

ScaleModel::~ScaleModel() = default;

void ScaleModel::init()
{
    // On a fresh model rootNote is already 0, so this returns without a message.
    broadcastRootNoteChangeIfNeeded (0);

    // scaleNumber starts at -1, so on a fresh model this differs and loads the Chromatic jumps,
    // recomputing the ID and sending messages.
    setScaleNumber (2);
    // Recomputed even if nothing above changed, so stringID is filled after init.
    calculateStringID();
}

void ScaleModel::broadcastRootNoteChangeIfNeeded (int newRoot)
{
    // An unchanged root takes no lock, keeps the ID and sends no message.
    if (newRoot == rootNote)
        return;

    {
        // Root and jumps are read together under this lock (copyRootAndJumps).
        const juce::SpinLock::ScopedLockType lock (dataLock);
        rootNote = newRoot;
    }
    // Called after the lock's scope ends, since calculateStringID takes dataLock itself.
    calculateStringID();
    broadcast (rootNoteChangeMessage);
}

void ScaleModel::broadcast (const char* message)
{
    // A set messageSink receives every message instead of the listeners; otherwise
    // ActionBroadcaster delivers it to them asynchronously on the message thread.
    if (messageSink != nullptr)
        messageSink->takeMessage (*this, message);
    else
        sendActionMessage (message);
}

void ScaleModel::setRootNote (int root)
{
    broadcastRootNoteChangeIfNeeded (root);
}

void ScaleModel::setScaleNumber (int number)
{
    // The same number returns early, so the jump array is not reloaded from the table.
    if (number == scaleNumber)
        return;
    // Out-of-range numbers are ignored silently; with 18 entries the valid range is 0..17.
    if (number < 0 || number >= scaleNamesAndJumpArrays.size())
        return;

    scaleNumber = number;
    // The jump-array message goes out first and only if the jumps differ. Major to Ionian, which
    // share "0221222", sends only scaleNumberChange.
    setScaleNoteJumpArray (scaleNamesAndJumpArrays[number]->second);
    broadcast (scaleNumberChangeMessage);
}

void ScaleModel::setScaleNoteJumpArray (const juce::Array<int>& jumps)
{
    // A longer array is cut to its first maxJumps (48) entries by one recursive call.
    if (jumps.size() > maxJumps)
    {
        setScaleNoteJumpArray (juce::Array<int> (jumps.begin(), maxJumps));
        return;
    }

    // An equal array changes nothing and sends no message.
    if (jumps == scaleNoteJumpArray)
        return;

    // The copy is made before locking, so the lock covers only the swap.
    juce::Array<int> replacement (jumps);
    {
        const juce::SpinLock::ScopedLockType lock (dataLock);
        scaleNoteJumpArray.swapWith (replacement);
    }
    calculateStringID();
    broadcast (scaleNoteJumpArrayChangeMessage);
}

void ScaleModel::setScaleNoteJumpArrayFromString (const juce::String& text)
{
    juce::Array<int> jumps;
    // Reads until the text ends or maxJumps jumps are collected.
    for (auto p = text.getCharPointer(); ! p.isEmpty() && jumps.size() < maxJumps;)
    {
        const auto c = p.getAndAdvance();
        // Any non-digit character counts as a 0 jump, so "2a3" gives {2, 0, 3}.
        jumps.add (c >= '0' && c <= '9' ? (int) (c - '0') : 0);
    }
    setScaleNoteJumpArray (jumps);
}

void ScaleModel::calculateStringID()
{
    // Built before locking and read without the lock, since only the message thread writes these.
    // Root 2 with Major gives "20221222".
    juce::String id = juce::String (rootNote) + getScaleNoteJumpArrayAsString();
    const juce::SpinLock::ScopedLockType lock (dataLock);
    stringID.swapWith (id);
}

juce::String ScaleModel::getScaleNoteJumpArrayAsString() const
{
    juce::String s;
    // Each jump is written in decimal, so a jump of 10 or more takes two characters.
    for (auto j : scaleNoteJumpArray)
        s << j;
    return s;
}

juce::Array<int> ScaleModel::getInitialArray() const
{
    juce::Array<int> degrees;
    getInitialArray (degrees);
    return degrees;
}

void ScaleModel::getInitialArray (juce::Array<int>& dest) const
{
    // clearQuick keeps dest's storage, so repeated calls with the same array reuse its memory.
    dest.clearQuick();
    const juce::SpinLock::ScopedLockType lock (dataLock);
    dest.ensureStorageAllocated (scaleNoteJumpArray.size());
    // Running sums from the root: root 0 with Major gives 0, 2, 4, 5, 7, 9, 11. A root of 14 would
    // start at 14, since nothing is reduced modulo 12.
    int sum = rootNote;
    for (auto j : scaleNoteJumpArray)
    {
        sum += j;
        dest.add (sum);
    }
}

juce::String ScaleModel::getStringID() const
{
    const juce::SpinLock::ScopedLockType lock (dataLock);
    return stringID;
}

int ScaleModel::copyRootAndJumps (int& root, int* jumps, int maxJumps) const
{
    const juce::SpinLock::ScopedLockType lock (dataLock);
    root = rootNote;
    // Returns the full count even when it exceeds the caller's maxJumps, so the caller can tell
    // that the copy was cut.
    const int n = scaleNoteJumpArray.size();
    for (int i = 0; i < n && i < maxJumps; ++i)
        jumps[i] = scaleNoteJumpArray.getUnchecked (i);
    return n;
}

int ScaleModel::getScaleIndexForNote (int note) const
{
    const juce::SpinLock::ScopedLockType lock (dataLock);
    // Returns the first degree whose pitch class matches. In C Major, note 64 matches at i = 2,
    // where the sum is 4; a note outside the scale gives -1.
    const int notePc = note % 12;
    int sum = rootNote;
    for (int i = 0; i < scaleNoteJumpArray.size(); ++i)
    {
        sum += scaleNoteJumpArray.getUnchecked (i);
        if (sum % 12 == notePc)
            return i;
    }
    return -1;
}

int ScaleModel::getNoteForScaleIndex (int index) const
{
    juce::Array<int> degrees;
    getInitialArray (degrees);
    const int n = degrees.size();

    // A scale without degrees has only its root to offer.
    if (n == 0)
        return rootNote;

    // Negative indexes walk down through the scale (-1 is the last degree an octave lower).
    const int octave = floorDiv (index, n);
    // position lies in 0..n-1. With 7 degrees of C Major, index 7 gives octave 1 and position 0,
    // so note 12; index -1 gives octave -1 and position 6, so 11 - 12 = -1.
    const int position = (int) ((juce::int64) index - (juce::int64) octave * n);
    const auto note = (juce::int64) degrees.getUnchecked (position) + 12 * (juce::int64) octave;
    // The sum is done in 64 bits and clamped, so extreme indexes saturate instead of wrapping.
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), note);
}

juce::String ScaleModel::getScaleNameIncludingRoot() const
{
    // Right after init this gives "C Chromatic".
    return getRootNames()[rootNote] + " " + scaleNames[scaleNumber];
}

void ScaleModel::setFromScaleString (const juce::String& text)
{
    // Splits at the first blank: "D# Harmonic Minor" gives "D#" and, once trimmed, "Harmonic
    // Minor".
    const auto rootText = baseNoteOfScaleText (text);
    const auto scaleText = scaleOfScaleText (text).trim();

    // Text without a blank changes nothing.
    if (rootText.isEmpty())
        return;

    int rootIndex = -1;
    // Root names match ignoring case, so "d#" finds index 3.
    for (int i = 0; i < getRootNames().size(); ++i)
        if (getRootNames()[i].equalsIgnoreCase (rootText))
        {
            rootIndex = i;
            break;
        }
    if (rootIndex < 0)
        return;

    // The scale name also matches ignoring case. Both lookups finish before any change, so text
    // with a bad scale name leaves the root as it was.
    const int scaleIndex = scaleNames.indexOf (scaleText, false);
    if (scaleIndex < 0)
        return;

    // The root is set before the scale, and each sends its own message only if it changed.
    broadcastRootNoteChangeIfNeeded (rootIndex);
    setScaleNumber (scaleIndex);
}

void ScaleModel::setScaleNameFromString (const juce::String& name)
{
    // Unknown names are ignored.
    const int index = scaleNames.indexOf (name, false);
    if (index >= 0)
        setScaleNumber (index);
}

ScaleModel& ScaleModel::operator= (const ScaleModel& other)
{
    if (this != &other)
    {
        // Only the root and the table index are taken, so the jump array comes from the table
        // entry. Messages go out as the setters decide.
        broadcastRootNoteChangeIfNeeded (other.rootNote);
        setScaleNumber (other.scaleNumber);
    }
    return *this;
}

void ScaleModel::copyValuesFrom (const ScaleModel& other)
{
    if (this == &other)
        return;

    // Only the message thread writes other's values, so reading them takes no lock (and
    // nothing is allocated while a lock that the audio thread takes is held).
    auto jumps = other.scaleNoteJumpArray;
    auto id = other.stringID;

    // No message is sent. Root, jumps and ID change in one locked step, so copyRootAndJumps and
    // getStringID see them together.
    scaleNumber = other.scaleNumber;
    const juce::SpinLock::ScopedLockType lock (dataLock);
    rootNote = other.rootNote;
    // The old array and ID move into the locals, which are destroyed only after the later-declared
    // lock is released.
    scaleNoteJumpArray.swapWith (jumps);
    stringID.swapWith (id);
}

void ScaleModel::swapValuesWith (ScaleModel& other) noexcept
{
    if (this == &other)
        return;

    // Readers take one of the locks at a time, so holding both cannot deadlock.
    const juce::SpinLock::ScopedLockType lock (dataLock);
    const juce::SpinLock::ScopedLockType otherLock (other.dataLock);
    // All four values change hands by swapping, with no allocation and no message.
    std::swap (rootNote, other.rootNote);
    std::swap (scaleNumber, other.scaleNumber);
    scaleNoteJumpArray.swapWith (other.scaleNoteJumpArray);
    stringID.swapWith (other.stringID);
}

//==============================================================================
// Chord vocabulary

void ScaleModel::Tables::buildChordVocabularies()
{
    struct Shape { const char* name; std::initializer_list<int> intervals; };
    // Intervals are semitones above the chord root. "hvn" starts below it, which the fit test
    // handles because it reduces every sum modulo 12.
    static const Shape shapes[] = {
        { "m7+5-9", { 0, 3, 8, 10, 13 } },
        { "7+5-9", { 0, 4, 8, 10, 13 } },
        { "m9+5", { 0, 10, 14 } },
        { "m7+5", { 0, 3, 8, 10 } },
        { "9+5", { 0, 10, 13 } },
        { "7+5", { 0, 4, 8, 10 } },
        { "7-10", { 0, 4, 7, 10, 15 } },
        { "m7-5", { 0, 3, 6, 10 } },
        { "sus4", { 0, 5, 7 } },
        { "m7-9", { 0, 3, 7, 10, 13 } },
        { "7-5", { 0, 4, 6, 10 } },
        { "sus2", { 0, 2, 7 } },
        { "m13", { 0, 3, 7, 10, 14, 17, 21 } },
        { "7-9", { 0, 4, 7, 10, 13 } },
        { "7sus4", { 0, 5, 7, 10 } },
        { "m+5", { 0, 3, 8 } },
        { "13", { 0, 4, 7, 10, 14, 17, 21 } },
        { "m6*9", { 0, 3, 7, 9, 14 } },
        { "7sus2", { 0, 2, 7, 10 } },
        { "+5", { 0, 4, 8 } },
        { "m11+", { 0, 3, 7, 10, 14, 18 } },
        { "6*9", { 0, 4, 7, 9, 14 } },
        { "m6", { 0, 3, 7, 9 } },
        { "dim", { 0, 3, 6 } },
        { "11+", { 0, 4, 7, 10, 14, 18 } },
        { "9sus4", { 0, 5, 7, 10, 14 } },
        { "6", { 0, 4, 7, 9 } },
        { "m", { 0, 3, 7 } },
        { "maj11", { 0, 4, 7, 11, 14, 17 } },
        { "maj9", { 0, 4, 7, 11, 14 } },
        { "maj7", { 0, 4, 7, 11 } },
        { "major", { 0, 4, 7 } },
        { "m11", { 0, 3, 7, 10, 14, 17 } },
        { "m9", { 0, 3, 7, 10, 14 } },
        { "m7", { 0, 3, 7, 10 } },
        { "hvn", { -4, -2, 3, 7 } },
        { "5", { 0, 7, 12 } },
        { "11", { 0, 4, 7, 10, 14, 17 } },
        { "9", { 0, 4, 7, 10, 14 } },
        { "7", { 0, 4, 7, 10 } },
    };

    for (auto& s : shapes)
        chordVocabulary.set (s.name, juce::Array<int> (s.intervals.begin(), (int) s.intervals.size()));

    // The extended vocabulary is built in the walking order of the base vocabulary.
    for (ChordVocabulary::Iterator it (chordVocabulary); it.next();)
    {
        const auto name = it.getKey();
        const auto intervals = it.getValue();
        // The base shape is kept under its own name next to its variants.
        extendedChordVocabulary.set (name, intervals);

        const int n = intervals.size();
        // Only chords of 2 to 4 notes get inversions, n - 1 of them, named "_inv1" and up.
        if (n >= 2 && n <= 4)
        {
            for (int k = 1; k < n; ++k)
            {
                juce::Array<int> inverted;
                for (int i = 0; i < n; ++i)
                {
                    // Intervals are measured from note k, and notes before k - 1 are lifted an
                    // octave. For major {0, 4, 7}, k = 1 gives {-4, 0, 3} and k = 2 gives {5, -3,
                    // 0}.
                    int v = intervals[i] - intervals[k];
                    if (i < k - 1)
                        v += 12;
                    inverted.add (v);
                }
                extendedChordVocabulary.set (name + "_inv" + juce::String (k), inverted);
            }
        }

        // Drops the first interval equal to 0. For "hvn", which has no 0, the "_noBass" entry
        // equals the base shape.
        juce::Array<int> noBass (intervals);
        noBass.removeFirstMatchingValue (0);
        extendedChordVocabulary.set (name + "_noBass", noBass);
    }
}

juce::Array<juce::Array<int>> ScaleModel::getChordsForScaleIndex (int index, const juce::StringArray& chordNames,
                                                                  bool, bool withInversions) const
{
    juce::Array<juce::Array<int>> result;

    const auto degrees = getInitialArray();
    const int n = degrees.size();
    if (n == 0)
        return result;

    juce::Array<int> q;
    // The scale's pitch classes, which are the set the chord notes must fall into.
    for (auto d : degrees)
        q.add (d % 12);

    // Negative indexes wrap from the end of the scale.
    const int position = (int) ((juce::int64) index - (juce::int64) floorDiv (index, n) * n);
    const int p = q[position];

    for (ChordVocabulary::Iterator it (extendedChordVocabulary); it.next();)
    {
        const auto name = it.getKey();
        // Names match ignoring case. With withInversions, "m_inv2" qualifies when "m" is asked
        // for; "_noBass" entries qualify only by their full name.
        bool candidate = chordNames.contains (name, false);
        if (! candidate && withInversions)
        {
            const int inv = name.indexOf ("_inv");
            candidate = inv >= 0 && chordNames.contains (name.substring (0, inv), false);
        }
        if (! candidate)
            continue;

        const auto intervals = it.getValue();
        bool fits = true;
        // In C Major at index 1, p is 2, and "m" {0, 3, 7} becomes 2, 5, 9, all scale classes, so
        // it fits.
        for (auto e : intervals)
            if (! q.contains (pitchClass (e + p)))
            {
                fits = false;
                break;
            }

        if (fits)
            result.add (intervals);
    }

    return result;
}

namespace
{
    // The pitch-class sets a scale suggestion must contain, most telling first, each of
    // three or more classes: every note of the chords; the first chord's notes with the
    // outer notes of the other chords in close root position; the outer notes of every
    // chord in close root position.
    juce::Array<juce::Array<int>> pitchClassSetsForSuggestions (int m, const juce::Array<juce::Array<int>>& chords)
    {
        // Chords past m or past the end of chords read as empty, so they add nothing.
        auto chordAt = [&] (int i) { return i >= 0 && i < m && i < chords.size() ? chords.getReference (i) : juce::Array<int>(); };
        auto addIfMissing = [] (juce::Array<int>& set, int pc) { if (! set.contains (pc)) set.add (pc); };

        // Passes the chord's sorted distinct pitch classes to InputTransformer and adds the first
        // and last notes of its result modulo 12; an empty result adds nothing.
        auto closedRootEnds = [&] (const juce::Array<int>& chord, juce::Array<int>& set)
        {
            juce::Array<int> distinct;
            for (auto n : chord)
                if (! distinct.contains (n % 12))
                    distinct.add (n % 12);
            distinct.sort();

            const auto closed = InputTransformer::getCalculatedClosedRootChord (distinct, 24, 24);
            if (closed.isEmpty())
                return;
            set.add (closed.getFirst() % 12);
            set.add (closed.getLast() % 12);
        };

        // Removes repeats and sorts, since closedRootEnds adds without checking.
        auto normalise = [] (juce::Array<int>& set)
        {
            juce::Array<int> out;
            for (auto v : set)
                if (! out.contains (v))
                    out.add (v);
            out.sort();
            set.swapWith (out);
        };

        juce::Array<juce::Array<int>> sets;
        {
            juce::Array<int> all;
            for (int i = 0; i < m; ++i)
                for (auto n : chordAt (i))
                    addIfMissing (all, n % 12);

            juce::Array<int> second;
            for (auto n : chordAt (0))
                addIfMissing (second, n % 12);
            for (int i = 1; i < m; ++i)
                closedRootEnds (chordAt (i), second);

            juce::Array<int> third;
            for (int i = 0; i < m; ++i)
                closedRootEnds (chordAt (i), third);

            // Sets with fewer than three classes are dropped, so zero to three sets come back.
            for (auto* s : { &all, &second, &third })
            {
                normalise (*s);
                if (s->size() >= 3)
                    sets.add (*s);
            }
        }

        return sets;
    }

    // The keys with the tonic triad or seventh chord as the first or last chord come first.
    juce::StringArray keysRankedByTonicAtEdges (const juce::StringArray& keys, const juce::Array<int>& firstChordNotes,
                                                const juce::Array<int>& lastChordNotes)
    {
        auto sortedPitchClasses = [] (const juce::Array<int>& chord)
        {
            juce::Array<int> pcs;
            for (auto n : chord)
                if (! pcs.contains (n % 12))
                    pcs.add (n % 12);
            pcs.sort();
            return pcs;
        };

        const auto firstChord = sortedPitchClasses (firstChordNotes);
        const auto lastChord = sortedPitchClasses (lastChordNotes);

        juce::StringArray ranked;
        for (auto& key : keys)
        {
            // t is the key's root pitch class, looked up from its name.
            const int t = ScaleModel::getRootNames().indexOf (baseNoteOfScaleText (key), false);
            const auto scaleName = scaleOfScaleText (key);

            juce::Array<int> triad, seventh;
            // "Harmonic Minor" also contains "Minor", so it is tested against the natural minor
            // triad and seventh. Any other name leaves both empty and never counts as tonic.
            if (scaleName.contains ("Major"))
            {
                triad = { t % 12, (t + 4) % 12, (t + 7) % 12 };
                seventh = { t % 12, (t + 4) % 12, (t + 7) % 12, (t + 11) % 12 };
            }
            else if (scaleName.contains ("Minor"))
            {
                triad = { t % 12, (t + 3) % 12, (t + 7) % 12 };
                seventh = { t % 12, (t + 3) % 12, (t + 7) % 12, (t + 10) % 12 };
            }
            triad.sort();
            seventh.sort();

            // Compares sorted distinct pitch classes. For key C Major and a first chord 60, 64,
            // 67, {0, 4, 7} equals the triad.
            const bool tonicAtEdge = (! triad.isEmpty() && (firstChord == triad || lastChord == triad))
                                  || (! seventh.isEmpty() && (firstChord == seventh || lastChord == seventh));
            if (tonicAtEdge)
                ranked.insert (0, key);
            else
                ranked.add (key);
        }

        return ranked;
    }
}

juce::StringArray ScaleModel::getSuggestedScalesForChords (const juce::Array<int>& positions,
                                                           const juce::Array<juce::Array<int>>& chords,
                                                           bool withFullList) const
{
    const int m = positions.size();
    // Chord i exists for i from 0 to m - 1 (empty when chords has fewer entries).
    auto chordAt = [&] (int i) { return i >= 0 && i < m && i < chords.size() ? chords.getReference (i) : juce::Array<int>(); };

    const auto sets = pitchClassSetsForSuggestions (m, chords);

    // Which table names count as keys and which as modes; the others reach only the full list.
    static const juce::StringArray keyNames { "Major", "Minor", "Harmonic Minor" };
    static const juce::StringArray modeNames { "Ionian", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Aeolian", "Locrian" };

    juce::StringArray all, keys, modes;
    for (int s = 0; s < sets.size(); ++s)
    {
        const auto& set = sets.getReference (s);
        // Every one of the 12 roots is tried with every table entry.
        for (int root = 0; root < 12; ++root)
        {
            for (auto* entry : scaleNamesAndJumpArrays)
            {
                juce::Array<int> scalePcs;
                int sum = root;
                for (auto j : entry->second)
                {
                    sum += j;
                    // Roots are 0..11 and the table jumps are non-negative, so % 12 yields pitch
                    // classes.
                    scalePcs.add (sum % 12);
                }

                bool containsAll = true;
                for (auto pc : set)
                    if (! scalePcs.contains (pc))
                    {
                        containsAll = false;
                        break;
                    }
                if (! containsAll)
                    continue;

                const auto text = getRootNames()[root] + " " + entry->first;
                // The full list comes only from the first, most telling set.
                if (s == 0)
                    all.add (text);
                if (keyNames.contains (entry->first, false))
                    keys.add (text);
                if (modeNames.contains (entry->first, false))
                    modes.add (text);
            }
        }

        // The search stops at the first set that yields any key; modes keep what every set tried
        // so far found.
        if (! keys.isEmpty())
            break;
    }

    // Lists are sorted by character codes before the keys are ranked.
    for (auto* list : { &all, &keys, &modes })
        std::sort (list->begin(), list->end(), codePointLess);

    juce::StringArray result;
    // With no key at all the result is empty, even if modes were found.
    if (keys.isEmpty())
        return result;

    const auto ranked = keysRankedByTonicAtEdges (keys, chordAt (0), chordAt (m - 1));

    result.addArray (ranked);
    // This separator is added even when no modes follow.
    result.add ("------------");

    if (! modes.isEmpty())
    {
        result.addArray (modes);
        if (withFullList)
        {
            result.add ("------------");
            // The full list and its separator appear only when modes exist and withFullList is
            // set.
            result.addArray (all);
        }
    }

    return result;
}
