#include "harmony/InputTransformer.h"

#include "harmony/ScaleModel.h"
#include "tools/BroadcastSink.h"
#include "tools/MidiTools.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

InputTransformer::TransformationCache InputTransformer::alreadyPrecalculatedTransformations;

namespace
{
    int pitchClass (int n) noexcept { return ((n % 12) + 12) % 12; }
    int octaveBase (int n) noexcept { return 12 * (n / 12); }
    int absDiff (int a, int b) noexcept { return (int) std::min<juce::int64> (std::llabs ((juce::int64) a - b), std::numeric_limits<int>::max()); }
    int clampToInt (juce::int64 v) noexcept
    {
        return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
    }

    // Nearest placement of pitch class p at reference c.
    int nearestPlacement (int p, int c) noexcept
    {
        const juce::int64 t1 = (juce::int64) octaveBase (c) + p;
        const juce::int64 t2 = c < t1 ? t1 - 12 : t1 + 12;
        return clampToInt (std::llabs (c - t1) < std::llabs (c - t2) ? t1 : t2);
    }

    // Lowers the bass by octaves until it lies at least 6 semitones under the next note;
    // a bass that falls below 0 is removed (with every entry equal to it).
    void separateBass (juce::Array<int>& w)
    {
        while (w.size() >= 2)
        {
            const juce::int64 first = w[0], second = w[1];
            if (first < second - 5)
                break;

            // The loop lowers one octave at a time; jump over the octaves it would take.
            const juce::int64 toSeparate = (first - (second - 6) + 11) / 12;
            const juce::int64 toNegative = first >= 0 ? first / 12 + 1 : 1;
            if (toNegative <= toSeparate)
            {
                const int gone = clampToInt (first - 12 * toNegative);
                w.set (0, gone);
                w.removeAllInstancesOf (gone);
                break;
            }
            w.set (0, clampToInt (first - 12 * toSeparate));
        }
        w.sort();
    }

    void replaceIn (juce::Array<int>& dest, const juce::Array<int>& src)
    {
        dest.clearQuick();
        dest.addArray (src);
    }

    // Step 9, first loop: raise the lowest note by octaves while it lies below d.
    void raiseLowestBelow (juce::Array<int>& w, int d)
    {
        while (! w.isEmpty() && w[0] < d)
        {
            const juce::int64 low = w[0];
            const juce::int64 bound = w.size() > 1 ? std::min<juce::int64> (d, w[1]) : d;
            const juce::int64 steps = std::max<juce::int64> (1, (bound - low + 11) / 12);
            const int x = clampToInt (low + 12 * steps);
            w.removeAllInstancesOf (x);
            w.set (0, x);
            w.sort();
        }
    }

    // Lowers the highest note by octaves while (highest - 12) >= minAllowed.
    void lowerHighestWhile (juce::Array<int>& w, juce::int64 minAllowed)
    {
        while (! w.isEmpty() && (juce::int64) w.getLast() - 12 >= minAllowed)
        {
            const int n = w.size();
            const juce::int64 high = w.getLast();
            const juce::int64 second = n > 1 ? (juce::int64) w[n - 2] : std::numeric_limits<juce::int64>::min() / 4;
            const juce::int64 bound = std::max (second + 1, minAllowed + 12);
            const juce::int64 steps = high >= bound ? (high - bound) / 12 + 1 : 1;
            const int x = clampToInt (high - 12 * steps);
            w.removeAllInstancesOf (x);
            w.set (w.size() - 1, x);
            w.sort();
        }
    }

    int circularDistance (int a, int b) noexcept
    {
        const int d = std::abs (pitchClass (a) - pitchClass (b));
        return std::min (d, 12 - d);
    }

    struct ScaleSnapshot
    {
        bool present = false;
        int tonic = 0;
        juce::Array<int>* degrees = nullptr;   // the scale's first-octave notes
    };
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

    for (auto& shape : shapes)
    {
        for (int root = 0; root < 12; ++root)
        {
            juce::Array<int> notes;
            int mask = 0;
            for (auto interval : shape)
            {
                notes.addIfNotAlreadyThere (root + interval);
                mask |= 1 << pitchClass (root + interval);
            }
            notes.sort();

            if (! present[mask])
                ++numKeys;
            present[mask] = true;
            chords[mask] = notes;
        }
    }
}

const juce::Array<int>* InputTransformer::ChordTable::find (int pitchClassMask) const noexcept
{
    if (pitchClassMask < 0 || pitchClassMask >= 4096 || ! present[pitchClassMask])
        return nullptr;
    return &chords[pitchClassMask];
}

const juce::Array<int>* InputTransformer::ChordTable::find (const juce::String& key) const
{
    // The key lists pitch classes 0..11 in ascending order, each followed by ",".
    int mask = 0, last = -1;
    auto tokens = juce::StringArray::fromTokens (key, ",", "");
    if (tokens.size() < 2 || tokens[tokens.size() - 1].isNotEmpty())
        return nullptr;
    tokens.remove (tokens.size() - 1);
    for (auto& t : tokens)
    {
        if (t.isEmpty() || ! t.containsOnly ("0123456789") || t.length() > 2)
            return nullptr;
        const int pc = t.getIntValue();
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
    return stepId == 14 || stepId == 15 || stepId == 18 || stepId == 20;
}

InputTransformer::InputTransformer()
{
    chordMap();   // built here, on the constructing (message) thread, if not yet built
    for (int i = 0; i < numSlots; ++i)
        fxValues[i] = 0;
    scratchSorted.ensureStorageAllocated (128);
    reset();
}

InputTransformer::~InputTransformer() = default;

void InputTransformer::publishChainFlag()
{
    chainPresent.store (fxString.isNotEmpty(), std::memory_order_release);
}

void InputTransformer::broadcast (const char* message)
{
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
    broadcast (setValuesMessage);
}

void InputTransformer::clearPreviousChord()
{
    const juce::SpinLock::ScopedLockType lock (memoryLock);
    previousInputChord.clear();
    firstInputChord.clear();
    previousOutputChord.clear();
    firstOutputChord.clear();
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
            value = std::min<juce::int64> (value * 10 + (*p - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);
            ++p;
        }
        return clampToInt (negative ? -value : value);
    }
}

void InputTransformer::setValuesFromString (const juce::String& text)
{
    reset();

    const auto compact = text.removeCharacters (" ");
    if (compact.isNotEmpty())
    {
        const auto parts = juce::StringArray::fromTokens (compact, "_", "");
        if (parts.size() >= 2)
        {
            juce::String newFx = parts[0], newChordChange = parts[1], newData = compact;
            int slots[numSlots] {};
            if (newFx.isNotEmpty())
            {
                const auto tokens = juce::StringArray::fromTokens (newFx, ",", "");
                for (int i = 0; i < tokens.size() && i < numSlots; ++i)
                    slots[i] = leadingInt (tokens[i]);
            }
            const int action = newChordChange.isNotEmpty() ? leadingInt (newChordChange) : 0;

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

    if (anyStep)
    {
        juce::StringArray tokens;
        for (auto v : slots)
            tokens.add (juce::String (v));
        newFx = tokens.joinIntoString (",");
    }
    if (chordChangeValue != 0)
        newChordChange = juce::String (chordChangeValue);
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

juce::Array<int> InputTransformer::getCalculatedClosedRootChord (const juce::Array<int>& chord, int a, int b)
{
    if (chord.size() < 3)
        return {};

    int mask = 0;
    for (auto n : chord)
    {
        if (n % 12 < 0)   // not a pitch class the table can hold
            return {};
        mask |= 1 << (n % 12);
    }

    const auto* stored = chordMap().find (mask);
    if (stored == nullptr || stored->isEmpty())
        return {};

    const int root = stored->getFirst();
    juce::int64 c = (juce::int64) pitchClass (root) + a;
    if (c < b)
        c += 12;

    juce::Array<int> result;
    result.ensureStorageAllocated (stored->size());
    for (auto n : *stored)
        result.add (clampToInt ((juce::int64) n + c - root));
    return result;
}

juce::Array<int> InputTransformer::transformChord (juce::Array<int> chord, const ScaleModel* scale)
{
    juce::Array<int> result;
    transformChord (chord, scale, result);
    return result;
}

void InputTransformer::rememberChords (const juce::Array<int>& input, const juce::Array<int>& output)
{
    replaceIn (previousOutputChord, output);
    previousOutputChord.sort();
    replaceIn (previousInputChord, input);
    previousInputChord.sort();

    if (firstInputChord.isEmpty())
    {
        replaceIn (firstInputChord, previousInputChord);
        replaceIn (firstOutputChord, previousOutputChord);
    }
}

void InputTransformer::transformChord (const juce::Array<int>& chordIn, const ScaleModel* scale, juce::Array<int>& result)
{
    if (chordIn.isEmpty())
    {
        result.clearQuick();
        return;
    }

    // The caller may pass the same array as input and result.
    const juce::Array<int>* inputPtr = &chordIn;
    juce::Array<int> inputCopy;
    if (&chordIn == &result)
    {
        inputCopy = chordIn;
        inputPtr = &inputCopy;
    }
    const auto& input = *inputPtr;

    const juce::SpinLock::ScopedLockType memory (memoryLock);

    if (input == previousInputChord)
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

        if (alreadyPrecalculatedTransformations.lookup (key, result))
        {
            rememberChords (input, result);
            return;
        }
    }

    juce::Array<int> degrees;
    if (scale != nullptr)
    {
        if (numJumps <= maxJumps)
        {
            int sum = root;
            for (int i = 0; i < numJumps; ++i)
                degrees.add (sum += jumps[i]);
        }
        else
        {
            scale->getInitialArray (degrees);   // a very long user scale
        }
    }

    replaceIn (result, input);
    runChain (snap, input, scale != nullptr ? &degrees : nullptr, root, result);

    if (snap.cacheable)
        alreadyPrecalculatedTransformations.store (key, result);

    rememberChords (input, result);
}

void InputTransformer::runChain (const Snapshot& snap, const juce::Array<int>& input, const juce::Array<int>* degrees,
                                 int tonic, juce::Array<int>& work)
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        // Steps 19 and 20 insert up to two further steps right after themselves.
        int list[4] = { snap.slots[slot], 0, 0, 0 };
        int length = 1;
        for (int pos = 0; pos < length; ++pos)
            applyStep (list[pos], input, degrees, tonic, work, list, length, pos);
    }
}

void InputTransformer::applyStep (int stepId, const juce::Array<int>& input, const juce::Array<int>* degrees,
                                  int tonic, juce::Array<int>& w, int* list, int& listLength, int position)
{
    const bool hasScale = degrees != nullptr;
    auto needs = [&] (int minNotes, bool scaleNeeded)
    {
        if (scaleNeeded && ! hasScale)
            return false;
        if (w.size() < minNotes)
            return false;
        w.sort();
        return true;
    };
    auto insertAfter = [&] (int id)
    {
        if (listLength >= 4)
            return;
        for (int i = listLength; i > position + 1; --i)
            list[i] = list[i - 1];
        list[position + 1] = id;
        ++listLength;
    };

    // The lowest note of the previous result, when it lies between tonic + 24 and + 48.
    const bool previousBassUsable = ! previousOutputChord.isEmpty()
                                     && tonic + 24 < previousOutputChord[0] && previousOutputChord[0] < tonic + 48;
    const int previousBass = previousOutputChord.isEmpty() ? 0 : previousOutputChord[0];

    auto shiftAll = [&] (juce::int64 by)
    {
        for (auto& n : w)
            n = clampToInt (n + by);
    };

    switch (stepId)
    {
        case 1:  // remove the bass
            if (needs (2, false))
                w.remove (0);
            break;

        case 2:  // open chord
            if (needs (2, false))
            {
                int index = 1;
                if (w[1] - w[0] >= 6 && w.size() >= 3)
                    index = 2;
                const int chosen = w[index];
                if (chosen > 115)
                    break;
                w.removeAllInstancesOf (chosen + 12);
                w.set (index, chosen + 12);
                w.sort();
            }
            break;

        case 3:  // keep only the bass
            if (needs (1, false))
                w.removeRange (1, w.size() - 1);
            break;

        case 4:  // move everything close to the tonic (4th octave)
            if (needs (1, true))
                shiftAll ((juce::int64) nearestPlacement (pitchClass (w[0]), tonic + 48) - w[0]);
            break;

        case 5:  // move everything to sit above the tonic (4th octave)
            if (needs (1, true))
            {
                const int pc = pitchClass (w[0]);
                const juce::int64 target = (pc < tonic ? 60 : 48) + pc;
                shiftAll (target - w[0]);
            }
            break;

        case 6:  // calculated closed root position (4th octave)
            if (needs (3, true))
            {
                const auto closed = getCalculatedClosedRootChord (w, 48, tonic + 48);
                if (! closed.isEmpty())
                    replaceIn (w, closed);
            }
            break;

        case 7:
        case 8:  // add the calculated root as bass
            if (stepId == 8 && ! hasScale)
                break;
            {
                w.sort();
                int bass = input.isEmpty() ? 0 : input[0];
                if (input.size() >= 3)
                {
                    const auto closed = getCalculatedClosedRootChord (input, 36, stepId == 7 ? 36 : tonic + 36);
                    if (! closed.isEmpty())
                        bass = closed[0];
                }
                w.insert (0, bass);
                separateBass (w);
            }
            break;

        case 9:  // invert everything to sit above the tonic (4th octave)
            if (needs (1, true))
            {
                const int d = tonic + 48;
                raiseLowestBelow (w, d);
                lowerHighestWhile (w, d);
            }
            break;

        case 10:  // one octave up
            if (needs (1, false))
                shiftAll (12);
            break;

        case 11:  // add the original bass
        {
            juce::int64 bass = input.isEmpty() ? 0 : input[0];
            w.sort();
            if (w.size() < 2)
            {
                w.add ((int) bass);
                break;
            }
            const juce::int64 m = std::min<juce::int64> (bass, w[0]);
            const juce::int64 k = (bass - m + 11) / 12;
            bass -= 12 * k;
            if (bass <= 0)
                bass = 0;
            w.add (clampToInt (bass));
            w.sort();
            separateBass (w);
            break;
        }

        case 12:  // remove the bass if it stands apart
            if (needs (2, false) && (juce::int64) w[1] - w[0] >= 6)
                w.remove (0);
            break;

        case 13:  // move the bass close to the tonic (3rd octave)
            if (needs (1, true))
            {
                w.set (0, nearestPlacement (pitchClass (w[0]), tonic + 36));
                separateBass (w);
            }
            break;

        case 14:  // move the bass close to the tonic or to the previous bass
            if (needs (1, true))
            {
                const int pc = pitchClass (w[0]);
                const int a = tonic + 36;
                const int reference = previousBassUsable ? previousBass : a;

                bool taken = false;
                int candidate = w[0];
                int best = 1000;
                const int t = nearestPlacement (pc, a);
                if (absDiff (reference, t) <= absDiff (a, t))
                {
                    candidate = t;
                    taken = true;
                    best = absDiff (a, t);
                }
                if (previousBassUsable)
                {
                    const int t2 = nearestPlacement (pc, previousBass);
                    if (absDiff (previousBass, t2) <= best && absDiff (a, t2) < 12)
                    {
                        candidate = t2;
                        taken = true;
                    }
                }
                if (taken)
                    w.set (0, candidate);
                separateBass (w);
            }
            break;

        case 15:  // set notes close to the notes of the previous chord
        {
            if (previousOutputChord.isEmpty())
                break;
            w.sort();

            const int firstTop = firstOutputChord.isEmpty() ? 0 : firstOutputChord.getLast();
            const auto& reference = absDiff (previousOutputChord.getLast(), firstTop) < 6 ? previousOutputChord
                                                                                          : firstOutputChord;
            const bool keepBass = w.size() >= 4 && reference.size() >= 4
                                   && (juce::int64) w[1] - w[0] >= 6
                                   && (juce::int64) reference[1] - reference[0] >= 6;
            const int start = keepBass ? 1 : 0;
            if (reference.size() <= start)
                break;

            juce::Array<int> placed;
            placed.ensureStorageAllocated (w.size() + 1);
            for (int i = start; i < w.size(); ++i)
            {
                const int note = w[i];
                int bestIndex = start;
                int bestDistance = 13;
                for (int r = start; r < reference.size(); ++r)
                {
                    const int dist = circularDistance (reference[r], note);
                    if (dist < bestDistance)
                    {
                        bestDistance = dist;
                        bestIndex = r;
                    }
                }
                const int ref = reference[bestIndex];
                const int target = pitchClass (ref + bestDistance) == pitchClass (note) ? ref + bestDistance
                                                                                         : ref - bestDistance;
                placed.addIfNotAlreadyThere (target);
            }
            if (keepBass)
                placed.add (w[0]);
            replaceIn (w, placed);
            w.sort();
            break;
        }

        case 16:  // move the bass close to the rest
            if (needs (2, false))
            {
                const juce::int64 gap = (juce::int64) w[1] - w[0];
                if (gap > 12)
                    w.set (0, clampToInt (w[0] + 12 * ((gap - 1) / 12)));
            }
            break;

        case 17:  // invert the rest close to the bass
            if (needs (2, false))
                lowerHighestWhile (w, (juce::int64) w[0] + 1);
            break;

        case 18:  // add the calculated root or fifth as bass
        {
            if (! hasScale)
                break;
            w.sort();

            int bass = input.isEmpty() ? 0 : input[0];
            if (input.size() >= 3)
            {
                const auto closed = getCalculatedClosedRootChord (input, 36, tonic + 36);
                if (! closed.isEmpty())
                {
                    const int a = tonic + 36;
                    int options[2];
                    int numOptions = 0;
                    if (! previousOutputChord.isEmpty())
                        options[numOptions++] = closed[2];
                    options[numOptions++] = closed[0];

                    int positions[2] = { a, previousBass };
                    const int numPositions = previousBassUsable ? 2 : 1;
                    const int reference = previousBassUsable ? previousBass : a;

                    int best = 1000;
                    bool accepted = false;
                    for (int o = 0; o < numOptions; ++o)
                        for (int p = 0; p < numPositions; ++p)
                        {
                            const int t = nearestPlacement (pitchClass (options[o]), positions[p]);
                            const int d = absDiff (positions[p], t);
                            if (d <= best && absDiff (reference, t) <= d && absDiff (a, t) <= 11)
                            {
                                bass = t;
                                best = d;
                                accepted = true;
                            }
                        }

                    // Nothing near enough: fall back to the recognised root near the tonic.
                    if (! accepted)
                        bass = nearestPlacement (pitchClass (closed[0]), a);
                }
            }
            w.insert (0, bass);
            separateBass (w);
            break;
        }

        case 19:
        case 20:  // add a bass if needed, then move it close to the tonic (or previous bass)
        {
            if (! hasScale)
                break;
            const int mover = stepId == 19 ? 13 : 14;
            if (w.size() >= 2 && (juce::int64) w[1] - w[0] > 5)
            {
                insertAfter (mover);
            }
            else
            {
                const bool closeInput = input.size() < 2 || (juce::int64) input[1] - input[0] < 6;
                insertAfter (closeInput ? 8 : 11);
                if (listLength < 4)
                {
                    // The mover goes after the bass step just inserted.
                    for (int i = listLength; i > position + 2; --i)
                        list[i] = list[i - 1];
                    list[position + 2] = mover;
                    ++listLength;
                }
            }
            break;
        }

        case 21:  // stack the other notes on top of the bass
            if (needs (2, false))
            {
                const int low = w[0];
                const int base = octaveBase (low);
                for (int i = 1; i < w.size(); ++i)
                {
                    int v = pitchClass (w[i]) + base;
                    if (v < low)
                        v += 12;
                    w.set (i, v);
                }
                w.sort();
            }
            break;

        case 22:  // keep only bass and top
            if (needs (2, false) && w.size() > 2)
                w.removeRange (1, w.size() - 2);
            break;

        case 23:  // duplicate the bass an octave lower
            if (needs (1, false) && w[0] >= 12)
            {
                w.add (w[0] - 12);
                w.sort();
            }
            break;

        case 24:  // replace with the scale's notes
            // A scale without degrees has nothing to offer: the list stays.
            if (needs (2, true) && ! degrees->isEmpty())
            {
                const int base = octaveBase (w[0]);
                w.clearQuick();
                for (auto d : *degrees)
                    w.add (clampToInt ((juce::int64) d + base));
                w.sort();
            }
            break;

        case 25:
        case 26:  // stack two or three other notes on top of the bass
        {
            if (w.isEmpty())
                break;
            // Works on a sorted copy: when too few pitch classes can be found, the list stays as it is.
            juce::Array<int> sorted (w);
            sorted.sort();
            const int n = stepId == 25 ? 2 : 3;
            const int low = sorted[0];
            const int lowPc = pitchClass (low);

            juce::Array<int> collected;
            for (int i = 1; i < sorted.size(); ++i)
            {
                const int pc = pitchClass (sorted[i]);
                if (pc != lowPc)
                    collected.addIfNotAlreadyThere (pc);
            }

            while (collected.size() < n)
            {
                if (! hasScale)
                    return;
                const auto ordered = MidiTools::getWeightedHarmonicModNotes (*degrees, collected, {});
                int found = -1;
                for (auto pc : ordered)
                    if (pc != lowPc && ! collected.contains (pc))
                    {
                        found = pc;
                        break;
                    }
                if (found < 0)
                    return;
                collected.add (found);
            }

            juce::Array<int> stacked;
            stacked.add (low);
            const int base = octaveBase (low);
            for (auto pc : collected)
            {
                if (stacked.size() >= n + 1)
                    break;
                int v = pc + base;
                if (v < low)
                    v += 12;
                stacked.addIfNotAlreadyThere (v);
            }
            replaceIn (w, stacked);
            w.sort();
            break;
        }

        default:  // 0 and unknown ids: no effect
            break;
    }
}
