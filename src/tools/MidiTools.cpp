/*
 * Reworks and measures MIDI data whose time stamps are ticks. Note-ons are grouped into chords by
 * chordPosition, the truncated tick of their time stamp; the statistics, the voicing and getChords
 * all use it. Transformations that change note numbers go through renumberNotes, and those that
 * change each message of a file go through changeEachTrack. Both build new sequences with addEvent
 * and then call withMatchedPairs, so every result has its note-on links rebuilt. renumberNotes
 * reaches a note-off only through its note-on's noteOffObject, so a note-off follows a renumbered
 * note-on only when the input is already paired.
 */
#include "tools/MidiTools.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace
{
using EventHolder = juce::MidiMessageSequence::MidiEventHolder;

// The chord position of a time stamp: truncated toward zero, kept within a safe range.
juce::int64 chordPosition (double time)
{
    // Casting NaN to an integer is undefined, so a NaN time maps to position 0 before any cast.
    if (std::isnan (time))
        return 0;

    // The limit lies just below the largest int64 (about 9.22e18), so the cast is always defined:
    // 1e19 becomes 9e18, and -2.7 truncates to -2.
    constexpr double limit = 9.0e18;
    return (juce::int64) std::trunc (juce::jlimit (-limit, limit, time));
}

juce::MidiFile emptyFileLike (const juce::MidiFile& source)
{
    juce::MidiFile result;

    // A positive time format is ticks per quarter note and is carried over; a negative (SMPTE) one
    // is not, and the result keeps its default.
    if (source.getTimeFormat() > 0)
        result.setTicksPerQuarterNote (source.getTimeFormat());

    return result;
}

// A draw in 0..n-1; 0 when n is not positive.
juce::int64 randomBelow (juce::Random& random, juce::int64 n)
{
    if (n <= 0)
        return 0;

    // Random::nextInt takes an int, so larger ranges use a 64-bit draw. For example, n = 5 simply
    // calls nextInt (5).
    if (n <= std::numeric_limits<int>::max())
        return random.nextInt ((int) n);

    // Masking clears the sign bit, so the remainder is never negative.
    return (random.nextInt64() & std::numeric_limits<juce::int64>::max()) % n;
}

juce::Random freshRandom()
{
    juce::Random random;
    random.setSeedRandomly();
    return random;
}

juce::MidiMessage withNoteNumber (juce::MidiMessage message, int note)
{
    message.setNoteNumber (note);
    return message;
}

// Copies every event of source into a new sequence in time order, renumbering the notes
// that newNoteForOn names for a note-on; a matched note-off follows its note-on.
template <typename NewNoteFn>
juce::MidiMessageSequence renumberNotes (const juce::MidiMessageSequence& source, NewNoteFn newNoteForOn)
{
    // First pass: a note-off is a separate event with no link back to its note-on, so the new
    // number is stored under the note-off's holder for the second pass to find.
    std::map<const EventHolder*, int> noteOffs;

    for (auto* event : source)
    {
        if (event->message.isNoteOn() && event->noteOffObject != nullptr)
        {
            // newNoteForOn is called twice for each note-on, once here and once below, so it must
            // give the same answer both times.
            const int note = newNoteForOn (*event);

            // A negative answer leaves both the note-on and its note-off as they were.
            if (note >= 0)
                noteOffs[event->noteOffObject] = note;
        }
    }

    juce::MidiMessageSequence result;

    for (auto* event : source)
    {
        auto message = event->message;

        if (message.isNoteOn())
        {
            const int note = newNoteForOn (*event);

            if (note >= 0)
                message = withNoteNumber (message, note);
        }
        else
        {
            // Only the matched note-offs of renumbered note-ons are in the map; every other event
            // is copied unchanged.
            auto found = noteOffs.find (event);

            if (found != noteOffs.end())
                message = withNoteNumber (message, found->second);
        }

        result.addEvent (message);
    }

    // addEvent copies no links. Renumbering can also give two sounding notes one number, where
    // withMatchedPairs then inserts a note-off.
    return MidiTools::withMatchedPairs (std::move (result));
}

// A file of the same time format whose tracks are copies of the source's, each message
// passed through change (message, event, random) with a freshly seeded generator per
// track; a file without tracks comes back as it is.
template <typename ChangeFn>
juce::MidiFile changeEachTrack (const juce::MidiFile& source, ChangeFn change, const juce::int64* seed = nullptr)
{
    // The source is returned unchanged, time format included.
    if (source.getNumTracks() == 0)
        return source;

    auto result = emptyFileLike (source);

    for (int track = 0; track < source.getNumTracks(); ++track)
    {
        // Each track draws from its own generator. For example, seed 7 gives track 2 the generator
        // Random (9), so changes in one track never shift the draws of another.
        auto random = seed != nullptr ? juce::Random (*seed + track) : freshRandom();
        juce::MidiMessageSequence out;

        for (auto* event : *source.getTrack (track))
        {
            auto message = event->message;
            // The event from the source track is passed on, so change can read the note's
            // noteOffObject with its original times.
            change (message, *event, random);
            out.addEvent (message);
        }

        // Changed time stamps may reorder the events, and addEvent keeps no links, so the track is
        // paired again.
        result.addTrack (MidiTools::withMatchedPairs (std::move (out)));
    }

    return result;
}

// The lowest note of each chord position, by chord position, among the note-ons for
// which skip (position, note) is false.
template <typename SkipFn>
std::map<juce::int64, int> lowestNoteByChord (const juce::MidiMessageSequence& sequence, SkipFn skip)
{
    std::map<juce::int64, int> lowest;

    for (auto* event : sequence)
    {
        if (! event->message.isNoteOn())
            continue;

        const auto position = chordPosition (event->message.getTimeStamp());
        const int note = event->message.getNoteNumber();

        // The skip test lets a caller leave out notes, such as each chord's bass.
        if (skip (position, note))
            continue;

        auto found = lowest.find (position);

        if (found == lowest.end())
            lowest[position] = note;
        else
            found->second = juce::jmin (found->second, note);
    }

    return lowest;
}

// The distinct notes of each chord, in order of first appearance, by chord position.
std::map<juce::int64, juce::Array<int>> distinctNotesByChord (const juce::MidiMessageSequence& sequence)
{
    std::map<juce::int64, juce::Array<int>> chords;

    for (auto* event : sequence)
        if (event->message.isNoteOn())
            chords[chordPosition (event->message.getTimeStamp())].addIfNotAlreadyThere (event->message.getNoteNumber());

    return chords;
}
}

//==============================================================================
bool MidiTools::isTimeSignature (const juce::MidiMessage& message)
{
    // 0x58 is the Standard MIDI File meta type of a time signature.
    return message.isMetaEvent() && message.getMetaEventType() == 0x58;
}

juce::String MidiTools::refusalOfTimeSignature (const juce::MidiMessage& timeSignature)
{
    // Both data bytes are read below, so at least two must be present.
    if (timeSignature.getMetaEventLength() < 2)
        return "a time signature with fewer than two data bytes";

    const auto* data = timeSignature.getMetaEventData();

    if (data[0] == 0)
        return "a time signature with a numerator of 0";

    // The second byte is a power of two. For example, 3 means an eighth-note beat (8), and 7 is
    // refused as 2^7, beyond 2^6 (64).
    if (data[1] > maxDenominatorPower)
        return "a time signature with a denominator of 2^" + juce::String (data[1]) + ", beyond the largest, 2^"
               + juce::String (maxDenominatorPower) + " (" + juce::String (1 << maxDenominatorPower) + ")";

    return {};
}

void MidiTools::getNumeratorAndDenominatorForMidiFile (const juce::MidiFile& midiFile, int& numerator, int& denominator)
{
    // These defaults stay when no track holds an acceptable time signature.
    numerator = 4;
    denominator = 4;

    bool found = false;
    double bestTime = 0.0;
    int bestNumerator = 4;
    int bestPower = 2;

    for (int track = 0; track < midiFile.getNumTracks(); ++track)
    {
        for (auto* event : *midiFile.getTrack (track))
        {
            const auto& message = event->message;

            if (! isTimeSignature (message) || refusalOfTimeSignature (message).isNotEmpty())
                continue;

            // Only a strictly earlier time replaces the best, so among equal times the first one
            // met in track order wins.
            if (! found || message.getTimeStamp() < bestTime)
            {
                found = true;
                bestTime = message.getTimeStamp();
                bestNumerator = message.getMetaEventData()[0];
                bestPower = message.getMetaEventData()[1];
            }
        }
    }

    if (found)
    {
        numerator = bestNumerator;
        // For example, a power of 3 gives a denominator of 8.
        denominator = 1 << bestPower;
    }
}

namespace
{
// What each event's note-off is, by index: for a note-on the index of the next event of
// its channel and note number when that is a note-off, or -(r + 2) when it is the
// note-on r, before which the framework inserts a note-off; -1 for anything else. One
// pass over the events; restruck lists those r in order.
std::vector<int> findNoteOffs (const juce::MidiMessageSequence& sequence, std::vector<int>& restruck)
{
    // Note numbers are the first data byte as read, which a file may set above 127.
    constexpr int noteNumbers = 256;
    // For each channel and note number: the index of the note-on still waiting for its note-off,
    // or -1 when none is.
    std::vector<int> waiting (16 * noteNumbers, -1);
    std::vector<int> noteOffs ((size_t) sequence.getNumEvents(), -1);

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& message = sequence.getEventPointer (i)->message;
        const bool on = message.isNoteOn();

        if (! on && ! message.isNoteOff())
            continue;

        // Channels 1..16 select the row, and the note number selects the column.
        auto& slot = waiting[(size_t) ((message.getChannel() - 1) * noteNumbers + message.getNoteNumber())];

        if (slot >= 0)
        {
            // A note-on with one still waiting marks the earlier one restruck as -(i + 2), keeping
            // -1 free for "none". For example, a restrike at index 0 gives -2. A note-off instead
            // ends the waiting note.
            noteOffs[(size_t) slot] = on ? -(i + 2) : i;

            if (on)
                restruck.push_back (i);
        }

        // A note-off clears the slot, so a second note-off of the same note stays unmatched.
        slot = on ? i : -1;
    }

    return noteOffs;
}

void setNoteOff (juce::MidiMessageSequence::MidiEventHolder* event, juce::MidiMessageSequence::MidiEventHolder* noteOff)
{
    // As in the framework, only a note-on's link is set (or cleared).
    if (event->message.isNoteOn())
        event->noteOffObject = noteOff;
}
}

juce::MidiMessageSequence MidiTools::withMatchedPairs (juce::MidiMessageSequence sequence)
{
    std::vector<int> restruck;
    const auto noteOffs = findNoteOffs (sequence, restruck);
    const int count = sequence.getNumEvents();

    // Nothing needs inserting, so links are set in place and every index stays as it is.
    if (restruck.empty())
    {
        for (int i = 0; i < count; ++i)
            setNoteOff (sequence.getEventPointer (i), noteOffs[(size_t) i] >= 0 ? sequence.getEventPointer (noteOffs[(size_t) i]) : nullptr);

        return sequence;
    }

    // The sequence only inserts by time, so the events go in with their new index as
    // time, which keeps their order whatever their times, and get their times back after.
    std::vector<double> times;
    // The old index of each event mapped to its index in result, which moves past every inserted
    // note-off.
    std::vector<int> newIndex ((size_t) count);
    times.reserve ((size_t) count + restruck.size());
    juce::MidiMessageSequence result;
    size_t next = 0;

    for (int i = 0; i < count; ++i)
    {
        auto& message = sequence.getEventPointer (i)->message;

        // restruck was filled in ascending index order, so one cursor walks it alongside the
        // events.
        if (next < restruck.size() && restruck[next] == i)
        {
            ++next;
            // Masked to 0..127, the range the note-off factory takes, since the number read may
            // exceed 127.
            result.addEvent (juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber() & 0x7f, (juce::uint8) 0)
                                 .withTimeStamp ((double) times.size()));
            // The inserted note-off takes the time of the note-on it precedes.
            times.push_back (message.getTimeStamp());
        }

        newIndex[(size_t) i] = (int) times.size();
        const auto time = message.getTimeStamp();
        message.setTimeStamp ((double) times.size());
        result.addEvent (std::move (message));
        times.push_back (time);
    }

    // The temporary times are distinct and ascending, so result index i holds exactly the event
    // that times[i] belongs to.
    for (int i = 0; i < result.getNumEvents(); ++i)
        result.getEventPointer (i)->message.setTimeStamp (times[(size_t) i]);

    for (int i = 0; i < count; ++i)
    {
        const int noteOff = noteOffs[(size_t) i];
        // Worked example: on, on (same note) gives restruck {1} and noteOffs[0] = -3. Then
        // newIndex[0] = 0, the inserted note-off lands at 1, and newIndex[1] = 2, so the first
        // note-on links to 2 - 1 = 1.
        const int target = noteOff >= 0 ? newIndex[(size_t) noteOff] : noteOff < -1 ? newIndex[(size_t) (-noteOff - 2)] - 1 : -1;
        setNoteOff (result.getEventPointer (newIndex[(size_t) i]), target >= 0 ? result.getEventPointer (target) : nullptr);
    }

    return result;
}

juce::MidiFile MidiTools::withMatchedPairs (juce::MidiFile midiFile)
{
    // The file hands out its tracks as const, but owns them as ordinary objects; pairing
    // them in place spares the copy, whose own pairing search is not linear.
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        // const_cast because the file hands out its tracks only as const.
        auto* track = const_cast<juce::MidiMessageSequence*> (midiFile.getTrack (t));
        *track = withMatchedPairs (std::move (*track));
    }

    return midiFile;
}

juce::MidiMessageSequence MidiTools::moveBassAndRestCloseToEachOther (juce::MidiMessageSequence sequence)
{
    auto bass = lowestNoteByChord (sequence, [] (juce::int64, int) { return false; });
    // Every position with a note-on is in bass, so the lookup finds its entry. Every note equal to
    // the bass is skipped, doubled bass included, and a position holding only bass notes gets no
    // entry here.
    auto lowestUpper = lowestNoteByChord (sequence, [&bass] (juce::int64 position, int note) { return note == bass[position]; });

    bool anyChord = false;
    int drop = 0;

    for (auto& [position, upper] : lowestUpper)
    {
        int f = 0;

        // Worked example: bass 40 and upper 70. Since 70 >= 58, f becomes -12; 58 >= 58 still
        // holds, so f becomes -24; then 46 < 58 stops the loop, leaving f = -24.
        while (upper + f >= bass[position] + 18)
            f -= 12;

        // Each f is zero or negative, so the maximum is the smallest drop any chord needs. Without
        // upper notes, drop stays 0.
        drop = anyChord ? juce::jmax (drop, f) : f;
        anyChord = true;
    }

    return renumberNotes (sequence, [&] (const EventHolder& event)
    {
        const int note = event.message.getNoteNumber();

        // Notes equal to their chord's bass answer -1, so they and their note-offs keep their
        // numbers.
        if (note == bass[chordPosition (event.message.getTimeStamp())])
            return -1;

        // The mask keeps the result in 0..127 by wrapping. For example, 5 - 12 = -7 becomes 121.
        return (note + drop) & 127;
    });
}

juce::MidiMessageSequence MidiTools::moveEverythingBySemitones (juce::MidiMessageSequence sequence, int semitones)
{
    return renumberNotes (sequence, [semitones] (const EventHolder& event)
    {
        // The sum is formed in 64 bits so that a huge semitones value cannot overflow. For
        // example, 120 + 12 is clamped to 127.
        return (int) juce::jlimit ((juce::int64) 0, (juce::int64) 127,
                                   (juce::int64) event.message.getNoteNumber() + semitones);
    });
}

namespace
{
juce::MidiFile randomizedVelocities (const juce::MidiFile& midiFile, int amount, const juce::int64* seed)
{
    amount = juce::jmax (0, amount);

    return changeEachTrack (midiFile, [amount] (juce::MidiMessage& message, const EventHolder&, juce::Random& random)
    {
        if (message.isNoteOn())
        {
            // Worked example: velocity 100 with amount 30 gives 71..100. An amount of 0 draws 0
            // and keeps the velocity.
            const int velocity = juce::jmax (1, (int) message.getVelocity() - (int) randomBelow (random, amount));
            // The factory gives a new message at time 0, so the original time stamp is put back.
            message = juce::MidiMessage::noteOn (message.getChannel(), message.getNoteNumber(), (juce::uint8) velocity)
                          .withTimeStamp (message.getTimeStamp());
        }
    }, seed);
}

juce::MidiFile randomizedPositions (const juce::MidiFile& midiFile, int amount, const juce::int64* seed)
{
    return changeEachTrack (midiFile, [amount] (juce::MidiMessage& message, const EventHolder& event, juce::Random& random)
    {
        if (message.isNoteOn() && event.noteOffObject != nullptr)
        {
            const double time = message.getTimeStamp();
            const double offTime = event.noteOffObject->message.getTimeStamp();
            // Worked example: amount -5 gives -5 plus a draw in 0..9, so -5..4. Amount 0 draws 0
            // and leaves the note in place. The 64-bit arithmetic keeps -2 * amount from
            // overflowing.
            const juce::int64 offset = amount > 0 ? randomBelow (random, amount)
                                                  : (juce::int64) amount + randomBelow (random, -2 * (juce::int64) amount);
            const double candidate = time + (double) offset;

            // A rejected candidate leaves the note where it was, though its draw is still
            // consumed.
            if (candidate >= 0.0 && candidate < offTime)
                message.setTimeStamp (candidate);
        }
    }, seed);
}
}

juce::MidiFile MidiTools::randomizeVelocity (juce::MidiFile midiFile, int amount)
{
    return randomizedVelocities (midiFile, amount, nullptr);
}

juce::MidiFile MidiTools::randomizeVelocity (juce::MidiFile midiFile, int amount, juce::int64 seed)
{
    return randomizedVelocities (midiFile, amount, &seed);
}

juce::MidiFile MidiTools::randomizePosition (juce::MidiFile midiFile, int amount)
{
    return randomizedPositions (midiFile, amount, nullptr);
}

juce::MidiFile MidiTools::randomizePosition (juce::MidiFile midiFile, int amount, juce::int64 seed)
{
    return randomizedPositions (midiFile, amount, &seed);
}

juce::MidiFile MidiTools::minimumOverlapLegato (juce::MidiFile midiFile, int overlapTicks)
{
    if (midiFile.getNumTracks() == 0)
        return midiFile;

    auto result = emptyFileLike (midiFile);

    for (int track = 0; track < midiFile.getNumTracks(); ++track)
    {
        juce::MidiMessageSequence sequence (*midiFile.getTrack (track));
        // After sorting, every later index j starts at or after note i.
        sequence.sort();
        const int numEvents = sequence.getNumEvents();

        for (int i = 0; i < numEvents; ++i)
        {
            auto* note = sequence.getEventPointer (i);

            if (! note->message.isNoteOn() || note->noteOffObject == nullptr)
                continue;

            const double end = note->noteOffObject->message.getTimeStamp();

            for (int j = i + 1; j < numEvents; ++j)
            {
                auto* later = sequence.getEventPointer (j);

                if (! later->message.isNoteOn() || later->noteOffObject == nullptr)
                    continue;

                const double laterStart = later->message.getTimeStamp();
                const double laterEnd = later->noteOffObject->message.getTimeStamp();

                // Worked example: a note 0..100 and a later note 90..200 with overlap 20 give min
                // (200, 110) = 110. With overlap -20 the end is min (200, 70) = 70, which stays
                // since it is not below 0.
                if (laterStart <= end && laterEnd >= end)
                {
                    // A negative overlap (a gap) never ends the note before it starts.
                    const double start = note->message.getTimeStamp();
                    note->noteOffObject->message.setTimeStamp (juce::jmax (start, juce::jmin (laterEnd, laterStart + (double) overlapTicks)));
                    // Only the first later note that covers the end counts.
                    break;
                }
            }
        }

        // The copy keeps the event order and the pairs as they are.
        result.addTrack (sequence);
    }

    return result;
}

void MidiTools::getChordProgressionStatistics (juce::MidiMessageSequence sequence, int& chords, int& wideChords, int& meanLowest)
{
    const auto byChord = distinctNotesByChord (sequence);

    // Every position with at least one note-on counts as a chord.
    chords = (int) byChord.size();
    wideChords = 0;
    double sumOfLowest = 0.0;

    for (auto& entry : byChord)
    {
        auto notes = entry.second;

        if (notes.size() < 4)
            continue;

        notes.sort();

        // Worked example: {48, 55, 60, 64}. Its two lowest lie 7 semitones apart, more than 5, so
        // the chord is wide.
        if (notes[1] - notes[0] > 5)
        {
            ++wideChords;
            sumOfLowest += notes[0];
        }
    }

    // Integer truncation: lowest notes 48 and 51 give 49. Without wide chords the caller's value
    // is left untouched.
    if (wideChords > 0)
        meanLowest = (int) (sumOfLowest / wideChords);
}

double MidiTools::getChordProgressionStatistic (juce::MidiMessageSequence sequence, juce::String statisticName)
{
    sequence.sort();

    if (statisticName != "getOctaveRangeFromFirstBassNoteToMaxNoteInProgression")
        return 0.0;

    bool anyNote = false;
    juce::int64 firstPosition = 0;

    for (auto* event : sequence)
    {
        if (! event->message.isNoteOn())
            continue;

        const auto position = chordPosition (event->message.getTimeStamp());
        // The smallest position is taken, not the first one met.
        firstPosition = anyNote ? juce::jmin (firstPosition, position) : position;
        anyNote = true;
    }

    // With no note-on at all, the result is (0 - 127) / 12 + 1 = -9.
    int lowestOfFirstChord = 127;
    int highest = 0;

    for (auto* event : sequence)
    {
        if (! event->message.isNoteOn())
            continue;

        const int note = event->message.getNoteNumber();
        highest = juce::jmax (highest, note);

        if (chordPosition (event->message.getTimeStamp()) == firstPosition)
            lowestOfFirstChord = juce::jmin (lowestOfFirstChord, note);
    }

    // Worked example: first chord lowest 36 and highest 79 give 43 / 12 = 3, plus 1, so 4.
    return (double) ((highest - lowestOfFirstChord) / 12 + 1);
}

int MidiTools::getNumberOfChords (juce::MidiMessageSequence sequence)
{
    int chords = 0, wideChords = 0, meanLowest = 0;
    getChordProgressionStatistics (std::move (sequence), chords, wideChords, meanLowest);
    return chords;
}

juce::Array<juce::Array<int>> MidiTools::getChords (juce::MidiMessageSequence sequence, double startFraction, double endFraction,
                                                    juce::Array<double>* positions)
{
    // getEndTime is the last event's time stamp; an empty sequence counts as 0.
    const double total = sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0;
    // Worked example: total 1000 with fractions 0.25 and 0.5 keeps positions 250..499.
    const auto start = chordPosition (startFraction * total);
    const auto end = chordPosition (endFraction * total);

    std::map<juce::int64, juce::Array<int>> chords;

    for (auto* event : sequence)
    {
        if (! event->message.isNoteOn())
            continue;

        const auto position = chordPosition (event->message.getTimeStamp());

        if (position >= start && position < end)
            chords[position].addIfNotAlreadyThere (event->message.getNoteNumber());
    }

    juce::Array<juce::Array<int>> result;

    for (auto& [position, notes] : chords)
    {
        result.add (notes);

        // A chord in range implies end > start, which needs total != 0.
        if (positions != nullptr)
            positions->add ((double) position / total);
    }

    return result;
}

juce::Array<int> MidiTools::getWeightedHarmonicModNotes (juce::Array<int> candidates, juce::Array<int> chordNotes,
                                                        juce::Array<int> preferred)
{
    // Indexed by interval class 0..6, unison up to the tritone.
    static constexpr int weightForIntervalClass[] = { 0, 8, 5, 0, 0, 2, 4 };

    std::set<std::pair<int, int>> scoresAndPitchClasses;

    for (const int candidate : candidates)
    {
        const int pitchClass = candidate % 12;
        const bool isPreferred = preferred.contains (candidate);
        int score = 0;

        for (const int chordNote : chordNotes)
        {
            // Reduced to 0..11 first, so negative notes still give a class of 0..6.
            const int distance = (((pitchClass - chordNote % 12) % 12) + 12) % 12;
            // Worked example: pitch class 0 against note 64 (class 4). The distance is ((0 - 4) %
            // 12 + 12) % 12 = 8, and min (8, 4) = 4 gives weight 0.
            const int intervalClass = juce::jmin (distance, 12 - distance);
            int weight = weightForIntervalClass[intervalClass];

            if (isPreferred)
                weight = (int) (weight * 1.4);

            score += weight;
        }

        // The set orders by score, then by pitch class. Two candidates sharing pitch class and
        // score appear once; the same pitch class with different scores appears twice.
        scoresAndPitchClasses.insert ({ score, pitchClass });
    }

    juce::Array<int> result;

    for (auto& entry : scoresAndPitchClasses)
        result.add (entry.second);

    return result;
}

juce::String MidiTools::getNoteNameForNote (int note, juce::String scaleName)
{
    static const char* const majorNames[] = { "C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    static const char* const minorNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };
    static const char* const sharpNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // In C++ a negative note leaves a negative remainder, which the next check turns away.
    const int index = note % 12;

    if (index < 0)
        return {};

    // The scale name must match exactly, case included.
    if (scaleName == "Major")
        return majorNames[index];

    if (scaleName == "Minor")
        return minorNames[index];

    return sharpNames[index];
}
