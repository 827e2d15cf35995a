#include "chords/ChordProgressionModel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "chords/ChordEditList.h"
#include "tools/MidiTools.h"

namespace
{
    using Holder = juce::MidiMessageSequence::MidiEventHolder;

    // A chord-menu command marks the lowest note of each chord start as its bass and works
    // every other note this far up, as an int (a note byte would wrap above 127): the edit
    // list then starts with the bass, and commands land in the octaves that the voicing
    // step's common drop brings back close above the bass.
    constexpr int upperNoteRaise = 24;

    int truncatedTick (double time)
    {
        constexpr double limit = 1 << 30;
        return std::isnan (time) ? 0 : (int) std::trunc (juce::jlimit (-limit, limit, time));
    }

    int startOf (const Holder* h)
    {
        return truncatedTick (h->message.getTimeStamp());
    }

    std::optional<int> endOf (const Holder* h)
    {
        if (h->noteOffObject == nullptr)
            return std::nullopt;

        return truncatedTick (h->noteOffObject->message.getTimeStamp());
    }

    // The distinct truncated starts of the note-ons, ascending.
    std::vector<int> getChordStarts (const juce::MidiMessageSequence& sequence)
    {
        std::set<int> starts;

        for (auto* h : sequence)
            if (h->message.isNoteOn())
                starts.insert (startOf (h));

        return { starts.begin(), starts.end() };
    }

    // x (0..1) times the latest event time of the file less one tick.
    double tickForRelativePosition (const juce::MidiFile& file, double x)
    {
        double latest = 0.0;

        for (int t = 0; t < file.getNumTracks(); ++t)
            for (auto* h : *file.getTrack (t))
                latest = std::max (latest, h->message.getTimeStamp());

        return x * std::max (latest - 1.0, 0.0);
    }

    bool soundsAt (const Holder* h, double tick)
    {
        return h->message.isNoteOn() && h->noteOffObject != nullptr
            && h->message.getTimeStamp() <= tick && h->noteOffObject->message.getTimeStamp() > tick;
    }

    //==============================================================================
    // One note of the progression while a chord-menu command works on it: its pitch is
    // an int of the working frame (upper notes raised), never a note byte.
    struct WorkingNote
    {
        Holder* noteOn = nullptr;   // null for a note the command adds
        int chordStart = 0;
        int pitch = 0;
        double start = 0.0, end = 0.0;   // of an added note
        bool removed = false;
    };

    // The lowest note of each chord start.
    std::map<int, int> bassByStart (const std::vector<WorkingNote>& notes)
    {
        std::map<int, int> bass;

        for (const auto& n : notes)
        {
            if (n.removed)
                continue;

            auto found = bass.find (n.chordStart);

            if (found == bass.end())
                bass[n.chordStart] = n.pitch;
            else
                found->second = std::min (found->second, n.pitch);
        }

        return bass;
    }

    std::vector<WorkingNote> workingNotesOf (const juce::MidiMessageSequence& sequence)
    {
        std::vector<WorkingNote> notes;

        for (auto* h : sequence)
            if (h->message.isNoteOn())
                notes.push_back ({ h, startOf (h), h->message.getNoteNumber() });

        const auto bass = bassByStart (notes);

        for (auto& n : notes)
            if (n.pitch != bass.at (n.chordStart))
                n.pitch += upperNoteRaise;

        return notes;
    }

    // The mean lowest note of the chords with four or more distinct pitches whose two
    // lowest lie at least 6 apart, as the working frame has them; 0 when there is none.
    // Raised upper notes lie at least 25 above their bass, so there every chord of four
    // or more distinct pitches passes the width test, its bass being its lowest note.
    int meanBassOfFullChords (const juce::MidiMessageSequence& sequence)
    {
        std::map<int, std::set<int>> pitchesByStart;

        for (auto* h : sequence)
            if (h->message.isNoteOn())
                pitchesByStart[startOf (h)].insert (h->message.getNoteNumber());

        int count = 0;
        double sum = 0.0;

        for (const auto& entry : pitchesByStart)
        {
            if (entry.second.size() >= 4)
            {
                ++count;
                sum += *entry.second.begin();
            }
        }

        return count > 0 ? (int) (sum / count) : 0;
    }

    // Upper notes above 127 (a chord whose upper notes were above 103 before the raise)
    // cannot become note bytes. Then the voicing's common octave drop (see
    // MidiTools::moveBassAndRestCloseToEachOther) is taken here on the ints, and a chord
    // still too high has its upper notes lowered by octaves, none to its bass or below.
    // A frame that fits is left for the voicing step to drop.
    void fitIntoMidiRange (std::vector<WorkingNote>& notes)
    {
        const bool fits = std::all_of (notes.begin(), notes.end(),
                                       [] (const WorkingNote& n) { return n.removed || n.pitch <= 127; });

        if (fits)
            return;

        const auto bass = bassByStart (notes);
        std::map<int, int> lowestUpper, highest;

        for (const auto& n : notes)
        {
            if (n.removed || n.pitch == bass.at (n.chordStart))
                continue;

            auto found = lowestUpper.find (n.chordStart);
            lowestUpper[n.chordStart] = found == lowestUpper.end() ? n.pitch : std::min (found->second, n.pitch);
        }

        std::optional<int> drop;

        for (const auto& [start, upper] : lowestUpper)
        {
            int f = 0;

            while (upper + f >= bass.at (start) + 18)
                f -= 12;

            drop = drop.has_value() ? std::max (*drop, f) : f;
        }

        for (auto& n : notes)
            if (! n.removed && n.pitch != bass.at (n.chordStart))
                n.pitch += drop.value_or (0);

        for (const auto& n : notes)
            if (! n.removed)
                highest[n.chordStart] = std::max (highest[n.chordStart], n.pitch);

        for (auto& n : notes)
        {
            const int over = highest[n.chordStart] - 127;

            if (n.removed || over <= 0 || n.pitch == bass.at (n.chordStart))
                continue;

            n.pitch -= ((over + 11) / 12) * 12;

            while (n.pitch <= bass.at (n.chordStart))
                n.pitch += 12;
        }
    }

    // The sequence with every note-on of the working notes (and its note-off) at its
    // working pitch, removed notes left out and added notes added.
    juce::MidiMessageSequence writeWorkingNotes (const juce::MidiMessageSequence& sequence,
                                                 const std::vector<WorkingNote>& notes)
    {
        std::map<const Holder*, const WorkingNote*> byEvent;

        for (const auto& n : notes)
        {
            if (n.noteOn == nullptr)
                continue;

            byEvent[n.noteOn] = &n;

            if (n.noteOn->noteOffObject != nullptr)
                byEvent[n.noteOn->noteOffObject] = &n;
        }

        juce::MidiMessageSequence result;

        for (auto* h : sequence)
        {
            auto message = h->message;
            auto found = byEvent.find (h);

            if (found != byEvent.end())
            {
                if (found->second->removed)
                    continue;

                message.setNoteNumber (juce::jlimit (0, 127, found->second->pitch));
            }

            result.addEvent (message);
        }

        for (const auto& n : notes)
            if (n.noteOn == nullptr && ! n.removed)
                ChordProgressionModel::addNote (result, juce::jlimit (0, 127, n.pitch), n.start, n.end);

        result = MidiTools::withMatchedPairs (std::move (result));
        return result;
    }

    //==============================================================================
    // A note of a chord as the note drags see it: the chord's start S and end E (of the
    // first of its note-ons as getHoldersForChordNumber returns them), its distinct pitches
    // ascending and the index of the pitch among them. A note the drag writes lasts from S
    // to max (E - 1, S + 1).
    struct ChordNote
    {
        int start = 0, end = 0;
        std::vector<int> pitches;
        int index = 0;

        int newNoteEnd() const { return std::max (end - 1, start + 1); }
    };

    std::optional<ChordNote> findChordNote (const juce::Array<Holder*>& holders, int pitch)
    {
        if (holders.isEmpty())
            return std::nullopt;

        ChordNote note;
        note.start = startOf (holders[0]);
        note.end = endOf (holders[0]).value_or (note.start);

        std::set<int> distinct;

        for (auto* h : holders)
            distinct.insert (h->message.getNoteNumber());

        note.pitches.assign (distinct.begin(), distinct.end());
        const auto found = std::find (note.pitches.begin(), note.pitches.end(), pitch);

        if (found == note.pitches.end())
            return std::nullopt;

        note.index = (int) (found - note.pitches.begin());
        return note;
    }

    // The truncated note-off time of the first (or last) holder of pitch that has one.
    std::optional<int> endOfPitch (const juce::Array<Holder*>& holders, int pitch, bool last)
    {
        std::optional<int> end;

        for (auto* h : holders)
        {
            if (h->message.getNoteNumber() != pitch)
                continue;

            if (! last)
                return endOf (h);

            if (h->noteOffObject != nullptr)
                end = endOf (h);
        }

        return end;
    }

    // The sequence without the note-ons of pitch at start and its note-offs at end.
    juce::MidiMessageSequence withoutNote (const juce::MidiMessageSequence& sequence, int pitch, int start, std::optional<int> end)
    {
        juce::MidiMessageSequence result;

        for (auto* h : sequence)
        {
            const auto& m = h->message;
            const bool ofPitch = (m.isNoteOn() || m.isNoteOff (true)) && m.getNoteNumber() == pitch;
            const int time = truncatedTick (m.getTimeStamp());

            if (ofPitch && m.isNoteOn() && time == start)
                continue;

            if (ofPitch && m.isNoteOff (true) && end.has_value() && time == *end)
                continue;

            result.addEvent (m);
        }

        return result;
    }
}

//==============================================================================
int ChordProgressionModel::getChordNumberForRelativePosition (double x) const
{
    if (transformedSequence.getNumEvents() == 0)
        return -1;

    const double tick = tickForRelativePosition (transformedMidiFile, x);
    const auto starts = getChordStarts (transformedSequence);

    for (auto* h : transformedSequence)
    {
        if (soundsAt (h, tick))
        {
            const auto found = std::lower_bound (starts.begin(), starts.end(), startOf (h));
            return (int) (found - starts.begin());
        }
    }

    return -1;
}

juce::Array<juce::MidiMessageSequence::MidiEventHolder*> ChordProgressionModel::getHoldersForChordNumber (int chordNumber) const
{
    const auto starts = getChordStarts (transformedSequence);
    juce::Array<Holder*> holders;

    if (chordNumber < 0 || chordNumber >= (int) starts.size())
        return holders;

    for (int i = transformedSequence.getNumEvents(); --i >= 0;)
    {
        auto* h = transformedSequence.getEventPointer (i);

        if (h->message.isNoteOn() && startOf (h) == starts[(size_t) chordNumber])
            holders.add (h);
    }

    return holders;
}

void ChordProgressionModel::changeChordAtRelativePosition (double x, const juce::String& command)
{
    const double tick = tickForRelativePosition (transformedMidiFile, x);
    appliedChanges.clear();

    auto notes = workingNotesOf (transformedSequence);
    std::map<const Holder*, size_t> indexOf;

    for (size_t i = 0; i < notes.size(); ++i)
        indexOf[notes[i].noteOn] = i;

    std::vector<size_t> collected;

    for (int i = transformedSequence.getNumEvents(); --i >= 0;)
        if (auto* h = transformedSequence.getEventPointer (i); soundsAt (h, tick))
            collected.push_back (indexOf.at (h));

    if (! collected.empty())
    {
        juce::Array<int> pitches;

        for (auto index : collected)
            pitches.add (notes[index].pitch);

        pitches.sort();

        // Upper notes above 103 lie beyond 127 here; they keep their place instead of
        // piling up on 127, and fitIntoMidiRange brings them back into range.
        const int highest = pitches.getLast();
        pitches = ChordEditList::limitForWriting (
            ChordEditList::applyCommand (pitches, command, meanBassOfFullChords (transformedSequence)), highest);

        // A note beyond the collected ones starts with the last of them and ends a tick earlier.
        const auto* last = notes[collected.back()].noteOn;
        const double addedStart = last->message.getTimeStamp();
        const double addedEnd = last->noteOffObject->message.getTimeStamp() - 1.0;

        for (size_t k = 0; k < std::max ((size_t) pitches.size(), collected.size()); ++k)
        {
            if (k >= (size_t) pitches.size())
                notes[collected[k]].removed = true;
            else if (k < collected.size())
                notes[collected[k]].pitch = pitches[(int) k];
            else
                notes.push_back ({ nullptr, startOf (last), pitches[(int) k], addedStart, addedEnd });
        }
    }

    fitIntoMidiRange (notes);
    commitChordEdit (writeWorkingNotes (transformedSequence, notes));
}

void ChordProgressionModel::moveNoteInChord (int chordNumber, int pitch, int newPitch)
{
    const auto holders = getHoldersForChordNumber (chordNumber);
    const auto note = findChordNote (holders, pitch);

    if (! note.has_value())
        return;

    const auto& pitches = note->pitches;
    const int j = note->index;
    const int lower = j == 0 ? 0 : pitches[(size_t) j - 1] + 1;
    const int upper = j + 1 == (int) pitches.size() ? 127 : pitches[(size_t) j + 1] - 1;
    const int target = newPitch < lower ? lower : std::min (newPitch, upper);

    if (target == pitch)
        return;

    auto sequence = withoutNote (transformedSequence, pitch, note->start, endOfPitch (holders, pitch, false));
    addNote (sequence, target, note->start, note->newNoteEnd());
    commitChordEdit (std::move (sequence));
}

void ChordProgressionModel::pushNoteInChord (int chordNumber, int pitch, bool upwards, int target)
{
    const auto holders = getHoldersForChordNumber (chordNumber);
    const auto note = findChordNote (holders, pitch);

    if (! note.has_value())
        return;

    const auto& pitches = note->pitches;
    const int i = note->index;
    const int count = (int) pitches.size();
    int neighbour = 0, newPitch = 0;

    if (upwards)
    {
        if (i + 1 >= count)
            return;

        neighbour = pitches[(size_t) i + 1];
        const int bound = i + 2 < count ? pitches[(size_t) i + 2] - 1 : 127;
        newPitch = target <= pitch ? pitch + 1 : std::min (target, bound);
    }
    else
    {
        if (i == 0)
            return;

        neighbour = pitches[(size_t) i - 1];
        const int bound = i - 1 == 0 ? 0 : pitches[(size_t) i - 2] + 1;
        newPitch = target < bound ? bound : std::min (target, pitch - 1);
    }

    auto sequence = withoutNote (transformedSequence, pitch, note->start, endOfPitch (holders, pitch, true));
    sequence = withoutNote (sequence, neighbour, note->start, endOfPitch (holders, neighbour, true));

    addNote (sequence, neighbour, note->start, note->newNoteEnd());
    addNote (sequence, newPitch, note->start, note->newNoteEnd());
    commitChordEdit (std::move (sequence));
}

void ChordProgressionModel::commitChordEdit (juce::MidiMessageSequence edited)
{
    // A signature set from outside is held to the same range as every load.
    setTimeSignature (numerator, denominator);
    edited = MidiTools::withMatchedPairs (std::move (edited));
    edited = sanitizeChordProgression (edited);

    // Notes too short for the grid vanish when tidied; an edit never takes the last chords
    // away (the text form of a progression without notes cannot be loaded again).
    if (! hasNoteOn (edited) && hasNoteOn (transformedSequence))
        return;

    transformedSequence = MidiTools::moveBassAndRestCloseToEachOther (edited);
    setTransformedTrack();
    previewTransformed();

    sendMessageIfEnabled (updatePartialMessage);
}
