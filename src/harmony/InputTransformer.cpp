/*
 * Turns an incoming chord into an output chord by running a chain of numbered steps held in slots,
 * optionally against scale degrees. Settings (the slot step ids, a chord-change value and their
 * text forms) are written under valuesLock and announced with setValuesMessage. transformChord
 * takes a snapshot of the slots and then works under memoryLock in note lists reserved in advance.
 * Results of chains whose steps read no earlier chords go into a cache shared by all instances,
 * keyed by input notes, slots and scale. A shared table maps a set of pitch classes to a stored
 * voicing.
 */
#include "harmony/InputTransformer.h"

#include "harmony/InputTransformerSteps.h"
#include "harmony/ScaleModel.h"
#include "tools/BroadcastSink.h"
#include "tools/ResidentMemory.h"

#include <algorithm>
#include <limits>

// Shared by every instance. Only chains without steps that read previous chords are stored, since
// their output depends on the key alone.
InputTransformer::TransformationCache InputTransformer::alreadyPrecalculatedTransformations;

namespace
{
    // Maps any int into 0..11, negatives included: -1 gives 11, whereas -1 % 12 alone gives -1.
    int pitchClass (int n) noexcept { return ((n % 12) + 12) % 12; }
    int clampToInt (juce::int64 v) noexcept
    {
        return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
    }

    // Copies the values of src (a juce::Array or a NoteList) into dest, reusing its storage.
    template <typename List>
    void replaceIn (juce::Array<int>& dest, const List& src)
    {
        dest.clearQuick();
        dest.addArray (src.begin(), (int) (src.end() - src.begin()));
    }

    bool sameNotes (const NoteList& a, const juce::Array<int>& b) noexcept
    {
        // Order counts: 60, 64 and 64, 60 differ.
        return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin());
    }
}

//==============================================================================
// Chord table

InputTransformer::ChordTable::ChordTable()
{
    static const std::initializer_list<int> shapes[] = {
        { 0, 3, 8, 10, 13 },       { 0, 4, 8, 10, 13 },  { 0, 10, 14 },           { 0, 3, 8, 10 },
        { 0, 10, 13 },             { 0, 4, 8, 10 },      { 0, 4, 7, 10, 15 },     { 0, 3, 6, 10 },
        { 0, 5, 7 },               { 0, 3, 7, 10, 13 },  { 0, 4, 6, 10 },         { 0, 2, 7 },
        { 0, 3, 7, 10, 14, 17, 21 }, { 0, 4, 7, 10, 13 }, { 0, 5, 7, 10 },        { 0, 3, 8 },
        { 0, 4, 7, 10, 14, 17, 21 }, { 0, 3, 7, 9, 14 }, { 0, 2, 7, 10 },         { 0, 4, 8 },
        { 0, 3, 7, 10, 14, 18 },   { 0, 4, 7, 9, 14 },   { 0, 3, 7, 9 },          { 0, 3, 6 },
        { 0, 4, 7, 10, 14, 18 },   { 0, 5, 7, 10, 14 },  { 0, 4, 7, 9 },          { 0, 3, 7 },
        { 0, 4, 7, 11, 14, 17 },   { 0, 4, 7, 11, 14 },  { 0, 4, 7, 11 },         { 0, 4, 7 },
        { 0, 3, 7, 10, 14, 17 },   { 0, 3, 7, 10, 14 },  { 0, 3, 7, 10 },         { 0, 7, 12 },
        { 0, 4, 7, 10, 14, 17 },   { 0, 4, 7, 10, 14 },  { 0, 4, 7, 10 },
    };

    // Each of the 39 shapes is placed at each of the 12 roots. A later shape with the same
    // pitch-class set overwrites an earlier one, so list order picks the stored voicing. For
    // example, {0, 3, 8} at root 4 gives 4, 7, 12, the same set as {0, 4, 7} at root 0, which
    // comes later and is what is kept.
    for (auto& shape : shapes)
    {
        for (int root = 0; root < 12; ++root)
        {
            juce::Array<int> notes;
            int mask = 0;
            for (auto interval : shape)
            {
                // Notes keep their octave (up to 11 + 21 = 32), but the mask holds pitch classes
                // only, so {0, 7, 12} at root 0 sets just two bits.
                notes.addIfNotAlreadyThere (root + interval);
                mask |= 1 << pitchClass (root + interval);
            }
            notes.sort();
            jassert (notes.size() <= maxChordNotes);

            // numKeys counts distinct pitch-class sets, not entries written.
            if (! present[mask])
                ++numKeys;
            present[mask] = true;
            chords[mask] = notes;
        }
    }
}

const juce::Array<int>* InputTransformer::ChordTable::find (int pitchClassMask) const noexcept
{
    // Twelve pitch classes give masks 0..4095. A mask outside that range, or one no shape
    // produced, finds nothing.
    if (pitchClassMask < 0 || pitchClassMask >= 4096 || ! present[pitchClassMask])
        return nullptr;
    return &chords[pitchClassMask];
}

const juce::Array<int>* InputTransformer::ChordTable::find (const juce::String& key) const
{
    // The key lists pitch classes 0..11 in ascending order, each followed by ",".
    int mask = 0, last = -1;
    auto tokens = juce::StringArray::fromTokens (key, ",", "");
    // The key must end with a comma, so its last token is empty: "0,4,7," splits into 0, 4, 7 and
    // an empty token.
    if (tokens.size() < 2 || tokens[tokens.size() - 1].isNotEmpty())
        return nullptr;
    tokens.remove (tokens.size() - 1);
    for (auto& t : tokens)
    {
        if (t.isEmpty() || ! t.containsOnly ("0123456789") || t.length() > 2)
            return nullptr;
        const int pc = t.getIntValue();
        // Comparing with the text keyForMask writes rejects forms such as "07" or "00", and pc <=
        // last rejects repeats and descending order. Only the exact canonical key is found.
        if (pc > 11 || pc <= last || keyForMask (1 << pc) != t + ",")
            return nullptr;
        mask |= 1 << pc;
        last = pc;
    }
    return find (mask);
}

juce::String InputTransformer::ChordTable::keyForMask (int pitchClassMask)
{
    juce::String key;
    for (int pc = 0; pc < 12; ++pc)
        if ((pitchClassMask & (1 << pc)) != 0)
            key << pc << ",";
    return key;
}

const InputTransformer::ChordTable& InputTransformer::chordMap()
{
    static const ChordTable table;
    return table;
}

//==============================================================================

bool InputTransformer::stepNeedsAScale (int stepId) noexcept
{
    // Step ids listed here make calculateNeedsAScale set needsAScale when any slot holds one.
    switch (stepId)
    {
        case 4: case 5: case 6: case 8: case 9: case 13: case 14: case 18:
        case 19: case 20: case 24: case 25: case 26:
            return true;
        default:
            return false;
    }
}

bool InputTransformer::stepReadsPreviousChords (int stepId) noexcept
{
    // A chain holding one of these reads chords transformed before, so its output is never cached.
    return stepId == 14 || stepId == 15 || stepId == 18 || stepId == 20;
}

InputTransformer::InputTransformer()
{
    chordMap();   // built here, on the constructing (message) thread, if not yet built
    // fxValues is a map. It starts with one zero entry per slot, which is the shape reset repairs
    // to.
    for (int i = 0; i < numSlots; ++i)
        fxValues[i] = 0;
    // The audio thread's chords fit in this storage, made resident here.
    reserveNotes (maxReservedInputNotes + maxAddedNotes);
    for (auto* chord : { &previousInputChord, &firstInputChord, &previousOutputChord, &firstOutputChord })
        ResidentMemory::reserve (*chord, maxReservedInputNotes + maxAddedNotes);
    reset();
}

InputTransformer::~InputTransformer() = default;

void InputTransformer::publishChainFlag()
{
    // Every writer of fxString calls this with valuesLock held, so the flag follows the chain
    // text.
    chainPresent.store (fxString.isNotEmpty(), std::memory_order_release);
}

void InputTransformer::broadcast (const char* message)
{
    // A sink, when set, takes the message in place of the broadcaster's listeners.
    if (messageSink != nullptr)
        messageSink->takeMessage (*this, message);
    else
        sendActionMessage (message);
}

void InputTransformer::copySettingsFrom (const InputTransformer& other)
{
    if (this == &other)
        return;

    // Only the message thread writes other's settings, so reading them takes no lock (and
    // nothing is allocated while a lock that the audio thread takes is held).
    auto values = other.fxValues;
    // The copies are made before the lock is taken. Because they are declared before it, they also
    // outlive it, so this instance's old values are freed after the lock is released.
    auto data = other.dataString;
    auto fx = other.fxString;
    auto chordChange = other.chordChangeString;

    const juce::SpinLock::ScopedLockType lock (valuesLock);
    fxValues.swap (values);
    dataString.swapWith (data);
    fxString.swapWith (fx);
    chordChangeString.swapWith (chordChange);
    chordChangeValue = other.chordChangeValue;
    needsAScale = other.needsAScale;
    isCacheable = other.isCacheable;
    // Nothing is broadcast, and the remembered chords stay as they were.
    publishChainFlag();
}

void InputTransformer::swapSettingsWith (InputTransformer& other) noexcept
{
    if (this == &other)
        return;

    // Readers take one of the locks at a time, so holding both cannot deadlock.
    const juce::SpinLock::ScopedLockType lock (valuesLock);
    const juce::SpinLock::ScopedLockType otherLock (other.valuesLock);
    fxValues.swap (other.fxValues);
    dataString.swapWith (other.dataString);
    fxString.swapWith (other.fxString);
    chordChangeString.swapWith (other.chordChangeString);
    std::swap (chordChangeValue, other.chordChangeValue);
    std::swap (needsAScale, other.needsAScale);
    std::swap (isCacheable, other.isCacheable);
    publishChainFlag();
    other.publishChainFlag();
}

void InputTransformer::reset()
{
    {
        const juce::SpinLock::ScopedLockType lock (valuesLock);
        chordChangeValue = 0;
        // With int keys, numSlots entries whose lowest key is 0 and highest is numSlots - 1 can
        // only be 0..numSlots-1. Any other shape is rebuilt.
        if ((int) fxValues.size() != numSlots || fxValues.begin()->first != 0 || fxValues.rbegin()->first != numSlots - 1)
        {
            fxValues.clear();
            for (int i = 0; i < numSlots; ++i)
                fxValues[i] = 0;
        }
        for (auto& v : fxValues)
            v.second = 0;
        dataString = juce::String();
        fxString = juce::String();
        chordChangeString = juce::String();
        needsAScale = false;
        isCacheable = true;
        publishChainFlag();
    }
    // Sent after the lock is released. The remembered chords are left for clearPreviousChord to
    // empty.
    broadcast (setValuesMessage);
}

void InputTransformer::clearPreviousChord()
{
    // Keeps their storage: the next chord is remembered without a heap call.
    const juce::SpinLock::ScopedLockType lock (memoryLock);
    previousInputChord.clearQuick();
    firstInputChord.clearQuick();
    previousOutputChord.clearQuick();
    firstOutputChord.clearQuick();
}

void InputTransformer::reserveNotes (int numNotes)
{
    for (auto* list : { &inputNotes, &workNotes, &degreeNotes, &stepScratch })
        list->reserve (numNotes);

    for (auto* chord : { &previousInputChord, &firstInputChord, &previousOutputChord, &firstOutputChord })
        chord->ensureStorageAllocated (numNotes);
}

namespace
{
    // An optional sign and the decimal digits at the start of the text; 0 otherwise.
    // Values beyond the int range saturate.
    int leadingInt (const juce::String& text)
    {
        auto p = text.getCharPointer();
        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }
        juce::int64 value = 0;
        while (*p >= '0' && *p <= '9')
        {
            // The magnitude stops at INT_MAX + 1, so "-2147483648" yields INT_MIN exactly while
            // "+9999999999" clamps to INT_MAX. "12ab" gives 12 and "x" gives 0.
            value = std::min<juce::int64> (value * 10 + (*p - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);
            ++p;
        }
        return clampToInt (negative ? -value : value);
    }
}

void InputTransformer::setValuesFromString (const juce::String& text)
{
    // reset broadcasts as well, so listeners hear setValuesMessage twice. Text without a "_"
    // leaves everything reset.
    reset();

    const auto compact = text.removeCharacters (" ");
    if (compact.isNotEmpty())
    {
        const auto parts = juce::StringArray::fromTokens (compact, "_", "");
        if (parts.size() >= 2)
        {
            // For "4, 19_2" the compact text "4,19_2" gives fxString "4,19", chordChangeString "2"
            // and dataString the whole text. Slots 0 and 1 get 4 and 19 and the rest 0. Tokens
            // past numSlots are dropped, and tokens without leading digits read 0.
            juce::String newFx = parts[0], newChordChange = parts[1], newData = compact;
            int slots[numSlots] {};
            if (newFx.isNotEmpty())
            {
                const auto tokens = juce::StringArray::fromTokens (newFx, ",", "");
                for (int i = 0; i < tokens.size() && i < numSlots; ++i)
                    slots[i] = leadingInt (tokens[i]);
            }
            const int action = newChordChange.isNotEmpty() ? leadingInt (newChordChange) : 0;

            // Everything is parsed before the lock, so the lock covers only swaps and plain
            // stores.
            const juce::SpinLock::ScopedLockType lock (valuesLock);
            fxString.swapWith (newFx);
            chordChangeString.swapWith (newChordChange);
            dataString.swapWith (newData);
            for (int i = 0; i < numSlots; ++i)
                fxValues[i] = slots[i];
            chordChangeValue = action;
            publishChainFlag();
        }
    }

    calculateNeedsAScale();
    broadcast (setValuesMessage);
}

void InputTransformer::recalculateDataStrings()
{
    juce::String newFx, newChordChange, newData;
    int slots[numSlots] {};
    bool anyStep = false;
    {
        const juce::SpinLock::ScopedLockType lock (valuesLock);
        for (int i = 0; i < numSlots; ++i)
        {
            auto it = fxValues.find (i);
            slots[i] = it != fxValues.end() ? it->second : 0;
        }
        // A chain is written when some slot holds a positive step id (a plain sum of
        // the ids could cancel a real step against a negative one and lose it).
        for (auto& v : fxValues)
            anyStep = anyStep || v.second > 0;
    }

    // Every slot is written, zeros included: slots 4, 0, 19 and the rest 0 give "4,0,19,0,...",
    // one token per slot.
    if (anyStep)
    {
        juce::StringArray tokens;
        for (auto v : slots)
            tokens.add (juce::String (v));
        newFx = tokens.joinIntoString (",");
    }
    if (chordChangeValue != 0)
        newChordChange = juce::String (chordChangeValue);
    // A chord-change value alone gives "_3". With neither part set, all three strings end up
    // empty.
    if (newFx.isNotEmpty() || newChordChange.isNotEmpty())
        newData = newFx + "_" + newChordChange;

    {
        const juce::SpinLock::ScopedLockType lock (valuesLock);
        fxString.swapWith (newFx);
        chordChangeString.swapWith (newChordChange);
        dataString.swapWith (newData);
        publishChainFlag();
    }

    calculateNeedsAScale();
}

void InputTransformer::calculateNeedsAScale()
{
    const juce::SpinLock::ScopedLockType lock (valuesLock);
    needsAScale = false;
    isCacheable = true;
    // Both flags are worked out again from every slot, so removing a step clears them.
    for (int slot = 0; slot < (int) fxValues.size(); ++slot)
    {
        auto it = fxValues.find (slot);
        if (it == fxValues.end())
            continue;
        if (stepNeedsAScale (it->second))
            needsAScale = true;
        if (stepReadsPreviousChords (it->second))
            isCacheable = false;
    }
}

void InputTransformer::setFxValue (int slot, int stepId)
{
    {
        const juce::SpinLock::ScopedLockType lock (valuesLock);
        // An unknown slot or an unchanged id returns without rewriting the strings or
        // broadcasting.
        if (slot < 0 || slot >= (int) fxValues.size())
            return;
        auto it = fxValues.find (slot);
        const int current = it != fxValues.end() ? it->second : 0;
        if (current == stepId)
            return;
        fxValues[slot] = stepId;
    }
    recalculateDataStrings();
    broadcast (setValuesMessage);
}

void InputTransformer::setChordChangeValue (int value)
{
    // The same value causes no rewrite and no message.
    if (value == chordChangeValue)
        return;
    {
        const juce::SpinLock::ScopedLockType lock (valuesLock);
        chordChangeValue = value;
    }
    recalculateDataStrings();
    broadcast (setValuesMessage);
}

InputTransformer::Snapshot InputTransformer::takeSnapshot() const
{
    Snapshot snap;
    const juce::SpinLock::ScopedLockType lock (valuesLock);
    // The slots are read under one lock, so the whole chain of one transform sees a consistent set
    // even if a slot changes meanwhile.
    for (int i = 0; i < numSlots; ++i)
    {
        auto it = fxValues.find (i);
        snap.slots[i] = it != fxValues.end() ? it->second : 0;
    }
    for (auto& v : fxValues)
        if (stepReadsPreviousChords (v.second))
            snap.cacheable = false;
    return snap;
}

//==============================================================================
// Chord transformation

int InputTransformer::getCalculatedClosedRootChord (const int* notes, int numNotes, int a, int b, int* closed) noexcept
{
    // Fewer than three notes, or a note below zero (whose % 12 is negative in C++), gives no chord
    // and returns 0 notes written.
    if (numNotes < 3)
        return 0;

    int mask = 0;
    for (int i = 0; i < numNotes; ++i)
    {
        const int n = notes[i];
        if (n % 12 < 0)   // not a pitch class the table can hold
            return 0;
        mask |= 1 << (n % 12);
    }

    const auto* stored = chordMap().find (mask);
    if (stored == nullptr || stored->isEmpty())
        return 0;

    // The stored voicing's lowest note is its root, in 0..11. Example: 64, 67, 72 make the set {0,
    // 4, 7}, stored as 0, 4, 7. With a = 60 and b = 0, c is 60 and closed gets 60, 64, 67. With a
    // = 0 and b = 5, c rises from 0 to 12 and closed gets 12, 16, 19.
    const int root = stored->getFirst();
    juce::int64 c = (juce::int64) pitchClass (root) + a;
    if (c < b)
        c += 12;

    int size = 0;
    for (auto n : *stored)
        if (size < ChordTable::maxChordNotes)
            closed[size++] = clampToInt ((juce::int64) n + c - root);
    return size;
}

juce::Array<int> InputTransformer::getCalculatedClosedRootChord (const juce::Array<int>& chord, int a, int b)
{
    int closed[ChordTable::maxChordNotes];
    const int size = getCalculatedClosedRootChord (chord.begin(), chord.size(), a, b, closed);
    return juce::Array<int> (closed, size);
}

juce::Array<int> InputTransformer::transformChord (juce::Array<int> chord, const ScaleModel* scale)
{
    juce::Array<int> result;
    transformChord (chord, scale, result);
    return result;
}

void InputTransformer::rememberChords (const NoteList& input, const juce::Array<int>& output)
{
    replaceIn (previousOutputChord, output);
    previousOutputChord.sort();
    replaceIn (previousInputChord, input);
    previousInputChord.sort();

    // The first chords are set only once clearPreviousChord has emptied them, and they stay until
    // it runs again.
    if (firstInputChord.isEmpty())
    {
        replaceIn (firstInputChord, previousInputChord);
        replaceIn (firstOutputChord, previousOutputChord);
    }
}

void InputTransformer::transformChord (const juce::Array<int>& chordIn, const ScaleModel* scale, juce::Array<int>& result)
{
    // An empty chord clears the result and leaves the remembered chords alone.
    if (chordIn.isEmpty())
    {
        result.clearQuick();
        return;
    }

    const juce::SpinLock::ScopedLockType memory (memoryLock);

    // A copy of the chord: the caller may pass the same array as input and result.
    inputNotes.copyFrom (chordIn);
    const auto& input = inputNotes;

    // The remembered input is sorted, so a repeat is recognised here only when it arrives in
    // ascending order. Otherwise the full path runs.
    if (sameNotes (input, previousInputChord))
    {
        replaceIn (result, previousOutputChord);
        return;
    }

    const auto snap = takeSnapshot();

    // The scale as it is now: tonic and jumps copied together.
    constexpr int maxJumps = ScaleModel::maxJumps;
    int jumps[maxJumps];
    int root = 0, numJumps = 0;
    if (scale != nullptr)
        numJumps = scale->copyRootAndJumps (root, jumps, maxJumps);

    TransformationCache::Key key;
    if (snap.cacheable)
    {
        // The size goes first so inputs of different lengths cannot make the same key. The scale
        // flag keeps a chain without a scale apart from one with it.
        key.add (input.size());
        for (auto n : input)
            key.add (n);
        for (auto s : snap.slots)
            key.add (s);
        key.add (scale != nullptr ? 1 : 0);
        if (scale != nullptr)
        {
            key.add (root);
            key.addList (jumps, numJumps, maxJumps);
        }

        // A hit still updates the remembered chords, as the full path does.
        if (alreadyPrecalculatedTransformations.lookup (key, result))
        {
            rememberChords (input, result);
            return;
        }
    }

    degreeNotes.clearQuick();
    if (scale != nullptr)
    {
        if (numJumps <= maxJumps)
        {
            // Degrees are running sums from the tonic: root 2 with jumps 2, 2, 1, 2, 2, 2, 1 gives
            // 4, 6, 7, 9, 11, 13, 14.
            int sum = root;
            for (int i = 0; i < numJumps; ++i)
                degreeNotes.add (sum += jumps[i]);
        }
        else
        {
            // When the scale reports more jumps than the buffer holds, its degrees come from
            // getInitialArray instead.
            juce::Array<int> degrees;
            scale->getInitialArray (degrees);   // a very long user scale
            degreeNotes.copyFrom (degrees);
        }
    }

    // A chord longer than the constructor made room for, off the audio thread.
    reserveNotes (juce::jmax (input.size(), degreeNotes.size()) + maxAddedNotes);

    workNotes.copyFrom (input);
    // The chain works on workNotes, leaving input unchanged for steps that read the chord as it
    // came in.
    runChain (snap, input, scale != nullptr ? &degreeNotes : nullptr, root, workNotes);
    replaceIn (result, workNotes);

    if (snap.cacheable)
        alreadyPrecalculatedTransformations.store (key, result);

    rememberChords (input, result);
}

void InputTransformer::runChain (const Snapshot& snap, const NoteList& input, const NoteList* degrees,
                                 int tonic, NoteList& work)
{
    // Slots run in order, each on the notes the slots before it left in work.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        // Steps 19 and 20 insert up to two further steps right after themselves.
        int list[4] = { snap.slots[slot], 0, 0, 0 };
        int length = 1;
        InputTransformerSteps::Work step { input, degrees, tonic, work, previousOutputChord, firstOutputChord,
                                           stepScratch, list, length, 0 };
        // length may grow while this loop runs, as a step inserts the ids that follow it.
        for (; step.position < length; ++step.position)
            InputTransformerSteps::apply (list[step.position], step);
    }
}
