// A MIDI file loaded as the chord progression of the generator of an instance of
// flavour "2": read, rescaled to 96 ticks per quarter note, tidied and transformed.
// The first byte gives how many of the bytes after it drive chord edits after the load
// (at most 32); the bytes after those are the file.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "chords/ChordProgressionModel.h"
#include "chords/ChordProgressionOwner.h"
#include "fuzz/ChordProgressionChecks.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "support/ScriptedUserInteraction.h"
#include "tools/MidiTools.h"

namespace
{
constexpr const char* harness = "chordProgressionMidiFile";
// Reading grows with the file; the cap keeps one input (with its edits) fast.
constexpr size_t maxInputBytes = 256 * 1024;
constexpr size_t maxEditBytes = 32;

// The generator as the chord model sees it, except that the bass of chords without one is
// added at once instead of through a render of the built-in chord page: the file's reading,
// tidying and voicing are what is fuzzed here, and a render per input would keep the
// harness slow.
class QuickBassOwner : public ChordProgressionOwner
{
public:
    explicit QuickBassOwner (ChordProgressionOwner& owner) : generator (owner) {}

    bool areMessagesEnabled() const noexcept override { return generator.areMessagesEnabled(); }
    ScaleModel& getScaleModel() noexcept override { return generator.getScaleModel(); }
    const ScaleModel& getScaleModel() const noexcept override { return generator.getScaleModel(); }
    double getBpm() const noexcept override { return generator.getBpm(); }

    void setMidiFileForDawPlay (juce::MidiFile file, int loopLength, const juce::String& soundName, float gain) override
    {
        generator.setMidiFileForDawPlay (std::move (file), loopLength, soundName, gain);
    }

    void setHashCodeForChordsAndScale (int value) override { generator.setHashCodeForChordsAndScale (value); }

    bool isAlverineIdentity() const noexcept override { return generator.isAlverineIdentity(); }
    juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue) const override
    {
        return generator.getStringVariable (name, defaultValue);
    }
    void storeSetting (const juce::String& name, const juce::String& value) override { generator.storeSetting (name, value); }
    juce::Component* getDialogParent() const noexcept override { return generator.getDialogParent(); }
    juce::Component* getMainContentComponent() const noexcept override { return generator.getMainContentComponent(); }

    // Every note as it was, and below each chord its lowest pitch class in the octave from
    // 36, for as long as that note sounds, unless the chord holds that pitch already. As
    // the render writes its notes, every note-off at a tick comes before every note-on
    // there, so that a note ending where the same pitch starts again keeps its own pair.
    juce::MidiMessageSequence renderDedicatedBass (const juce::MidiFile&, const juce::MidiMessageSequence& chords) override
    {
        struct Note { int pitch; double start, end; };
        std::vector<Note> notes;
        std::map<double, Note> lowest;
        std::map<double, std::set<int>> pitches;

        for (const auto* h : chords)
        {
            if (! h->message.isNoteOn() || h->noteOffObject == nullptr)
                continue;

            const Note note { h->message.getNoteNumber(), h->message.getTimeStamp(), h->noteOffObject->message.getTimeStamp() };
            notes.push_back (note);
            pitches[note.start].insert (note.pitch);

            if (auto found = lowest.find (note.start); found == lowest.end() || note.pitch < found->second.pitch)
                lowest[note.start] = note;
        }

        for (const auto& [start, note] : lowest)
            if (const int bass = 36 + note.pitch % 12; pitches[start].count (bass) == 0)
                notes.push_back ({ bass, start, note.end });

        // Note-offs before note-ons at one time, added in time order so that each is appended.
        std::vector<juce::MidiMessage> events;

        for (const auto& note : notes)
        {
            events.push_back (juce::MidiMessage::noteOff (1, note.pitch, (juce::uint8) 0).withTimeStamp (note.end));
            events.push_back (juce::MidiMessage::noteOn (1, note.pitch, (juce::uint8) 100).withTimeStamp (note.start));
        }

        std::stable_sort (events.begin(), events.end(), [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
        {
            return a.getTimeStamp() != b.getTimeStamp() ? a.getTimeStamp() < b.getTimeStamp() : (! a.isNoteOn() && b.isNoteOn());
        });

        juce::MidiMessageSequence result;

        for (const auto& event : events)
            result.addEvent (event);

        return MidiTools::withMatchedPairs (std::move (result));
    }

private:
    ChordProgressionOwner& generator;
};

// While it lives, the model's owner is the quick one.
struct QuickBass
{
    explicit QuickBass (ChordProgressionModel& m) : model (m), owner (*m.generatorModel) { model.generatorModel = &quick; }
    ~QuickBass() { model.generatorModel = &owner; }

    ChordProgressionModel& model;
    ChordProgressionOwner& owner;
    QuickBassOwner quick { owner };
};

// The notes of a tidied progression as tidying it again leaves them. A chord tidying left
// without notes still ended the chord before it, so silence follows that chord; tidying
// again sees no chord where the silence starts and stretches the chord before it up to
// the next chord's start, where it joins that chord when both hold the same pitches.
juce::MidiMessageSequence withSilencesFilled (const juce::MidiMessageSequence& tidied)
{
    struct Note { int pitch, velocity; double start, end; };
    std::map<double, std::vector<Note>> chords;

    for (const auto* h : tidied)
        if (h->message.isNoteOn() && h->noteOffObject != nullptr)
            chords[h->message.getTimeStamp()].push_back ({ h->message.getNoteNumber(), h->message.getVelocity(),
                                                           h->message.getTimeStamp(), h->noteOffObject->message.getTimeStamp() });

    // Silence starts at a time when every note that started by then has ended.
    std::map<double, double> latestEndSoFar;
    double latestEnd = 0.0;

    for (const auto& [start, notes] : chords)
    {
        for (const auto& note : notes)
            latestEnd = std::max (latestEnd, note.end);

        latestEndSoFar[start] = latestEnd;
    }

    const auto silenceStartsAt = [&latestEndSoFar] (double time)
    {
        const auto upTo = latestEndSoFar.upper_bound (time);
        return upTo == latestEndSoFar.begin() || std::prev (upTo)->second <= time;
    };

    for (auto& [start, notes] : chords)
        for (auto& note : notes)
            if (const auto next = chords.upper_bound (note.end); next != chords.end() && silenceStartsAt (note.end))
                note.end = next->first;

    const auto pitchesOf = [] (const std::vector<Note>& notes)
    {
        std::set<int> pitches;
        for (const auto& note : notes)
            pitches.insert (note.pitch);
        return pitches;
    };

    // A run of chords with the same pitches, each ending where the next starts, is one chord.
    std::vector<std::vector<Note>> joined;

    for (const auto& [start, notes] : chords)
    {
        auto* before = joined.empty() ? nullptr : &joined.back();
        const bool endsHere = before != nullptr
                              && std::all_of (before->begin(), before->end(), [start = start] (const Note& n) { return n.end == start; });

        if (endsHere && pitchesOf (*before) == pitchesOf (notes))
        {
            for (auto& note : *before)
                for (const auto& same : notes)
                    if (same.pitch == note.pitch)
                        note.end = same.end;
        }
        else
        {
            joined.push_back (notes);
        }
    }

    juce::MidiMessageSequence result;

    for (const auto& notes : joined)
        for (const auto& note : notes)
        {
            result.addEvent (juce::MidiMessage::noteOn (1, note.pitch, (juce::uint8) note.velocity).withTimeStamp (note.start));
            result.addEvent (juce::MidiMessage::noteOff (1, note.pitch, (juce::uint8) 0).withTimeStamp (note.end));
        }

    return MidiTools::withMatchedPairs (std::move (result));
}

void checkTidied (const ChordProgressionModel& model)
{
    auto original = model.originalSequence;
    chordchecks::checkSequence (harness, original, "the loaded original", true);

    const auto tidy = [&model] (const juce::MidiMessageSequence& s)
    {
        return ChordProgressionModel::sanitizeChordProgression (s, model.numerator, model.denominator);
    };

    const auto firstNoteOn = [] (const juce::MidiMessageSequence& s)
    {
        for (const auto* h : s)
            if (h->message.isNoteOn())
                return h->message.getTimeStamp();
        return 0.0;
    };

    // A tidied original is tidy, except that an event before its first chord (which tidying
    // drops) may have kept leading silence; tidying again then moves the chords to 0 once.
    auto again = tidy (original);

    if (firstNoteOn (original) > 0.0 && firstNoteOn (again) == 0.0)
        again = tidy (original = again);

    const auto signature = " in " + juce::String (model.numerator) + "/" + juce::String (model.denominator);

    // Tidying again changes nothing but the silences, and a third time nothing at all.
    if (const auto expected = chordchecks::notesOf (withSilencesFilled (original)); chordchecks::notesOf (again) != expected)
        fuzzsupport::fail (harness, "tidying the tidied original " + chordchecks::notesOf (original) + " changes it to "
                                        + chordchecks::notesOf (again) + " instead of " + expected + signature);

    if (const auto third = tidy (again); chordchecks::notesOf (third) != chordchecks::notesOf (again))
        fuzzsupport::fail (harness, "tidying the tidied original a third time changes " + chordchecks::notesOf (again) + " to "
                                        + chordchecks::notesOf (third) + signature);

    const int ticksPerBar = 384 * model.numerator / model.denominator;
    const auto end = original.getEndTime();

    if (ticksPerBar <= 0 || std::fmod (end, ticksPerBar) != 0.0)
        fuzzsupport::fail (harness, "the original ends at " + juce::String (end) + ", not on a bar line of "
                                        + juce::String (model.numerator) + "/" + juce::String (model.denominator));
}
}

int fuzzChordProgressionMidiFile (const uint8_t* data, size_t size)
{
    if (size == 0 || size > maxInputBytes)
        return 0;

    const size_t editBytes = std::min ((size_t) data[0] % (maxEditBytes + 1), size - 1);
    const auto* edits = data + 1;
    const auto* fileBytes = edits + editBytes;
    const auto fileSize = size - 1 - editBytes;

    static const auto file = fuzzsupport::emptyFolder (harness).getChildFile ("progression.mid");
    file.replaceWithData (fileBytes, fileSize);

    testenv::ScriptedUserInteraction ui;
    auto& model = chordchecks::modelWithTestProgression();
    const QuickBass quickBass (model);

    const auto before = chordchecks::stateOf (model);
    model.loadChordProgressionFromMidiFile (file.getFullPathName());
    fuzzsupport::deliverMessages();

    // A file the model does not take is reported as an error, and changes nothing. (A
    // progression that fits no scale is taken with a warning.)
    const bool refused = std::any_of (ui.boxes.begin(), ui.boxes.end(), [] (const auto& box) { return box.title == "Error"; });

    if (refused)
    {
        chordchecks::checkRefused (harness, model, before);
        return 0;
    }

    chordchecks::checkAccepted (harness, model);
    chordchecks::checkWithinLongestProgression (harness, model);

    checkTidied (model);
    chordchecks::checkSequence (harness, model.transformedSequence, "the transformed progression", true);
    chordchecks::checkScale (harness, model);
    chordchecks::checkDataStringRoundTrip (harness, model);
    chordchecks::runChordEdits (harness, model, edits, editBytes, true);
    return 0;
}
