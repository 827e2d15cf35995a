/*
 * Checks the generator's chord progression model for the fuzz harnesses. freshGenerator and
 * modelWithTestProgression reset the one shared generator from fuzzsupport::generatorProcessor to
 * a known start, and resetting it is what keeps one input from reaching the next. stateOf and
 * notesOf turn the model into text that is compared before and after an input. runChordEdits
 * drives the model's chord edits from the input bytes and, after each edit, runs checkSequence on
 * the transformed progression and confirms the original is untouched, then ends with a text-form
 * round trip. Every check ends the process through fuzzsupport::fail when its rule breaks.
 */
#include "fuzz/ChordProgressionChecks.h"

#include <cmath>
#include <set>
#include <vector>

#include "chords/ChordEditList.h"
#include "chords/ChordProgressionLimits.h"
#include "chords/ChordProgressionModel.h"
#include "harmony/ScaleModel.h"
#include "core/PluginProcessor.h"
#include "fuzz/FuzzSupport.h"
#include "generator/GeneratorModel.h"
#include "generator/RenderExecutor.h"

namespace chordchecks
{
namespace
{
using Holder = juce::MidiMessageSequence::MidiEventHolder;

// Three decimals, so times that differ only past the third place read as equal when notesOf and
// stateOf texts are compared.
juce::String timeText (double time)
{
    return juce::String (time, 3);
}

// The six fixed commands, the bare note names, then every note name with every chord type.
juce::String commandFor (int index)
{
    static const juce::StringArray fixed { ChordEditList::bassOctaveUp, ChordEditList::bassOctaveDown,
                                           ChordEditList::invertUp, ChordEditList::invertDown,
                                           ChordEditList::chordOctaveUp, ChordEditList::chordOctaveDown };
    static const auto types = ChordEditList::getTypeNames();
    const auto& notes = ScaleModel::getRootNames();

    if (index < fixed.size())
        return fixed[index];

    index -= fixed.size();

    if (index < notes.size())
        return notes[index];

    index -= notes.size();
    // The modulo on both look-ups keeps any index in range: with twelve root names, index 20 gives
    // 20 - 6 - 12 = 2, so root name 2 with type 0, and index 32 gives 14, so root name 2 with type
    // 1.
    return notes[index % notes.size()] + " " + types[(index / notes.size()) % types.size()];
}

int commandCount()
{
    // Counts the commands in commandFor's order, taking twelve root names; runChordEdits reduces a
    // 16-bit value modulo this, so every command up to this count can be picked.
    return 6 + 12 + 12 * ChordEditList::getTypeNames().size();
}

// The distinct pitches of a chord as the note drags see them, ascending.
std::vector<int> pitchesOfChord (const ChordProgressionModel& model, int chordNumber)
{
    // The set drops doubled pitches and sorts them, so pickPitch's byte indexes a stable ascending
    // list.
    std::set<int> pitches;

    for (auto* h : model.getHoldersForChordNumber (chordNumber))
        pitches.insert (h->message.getNoteNumber());

    return { pitches.begin(), pitches.end() };
}

// A pitch of the chord picked by the byte, or (high bit set) any pitch, which the drags
// must refuse when the chord does not hold it.
int pickPitch (const std::vector<int>& pitches, uint8_t byte)
{
    // With the high bit set, or a chord with no notes, the low seven bits are the pitch (0x85
    // gives 5); otherwise the byte indexes the list modulo its size, so byte 7 with pitches 60,
    // 64, 67 gives 7 % 3 = 1, that is 64.
    if ((byte & 0x80) != 0 || pitches.empty())
        return byte & 0x7f;

    return pitches[(size_t) byte % pitches.size()];
}
}

GeneratorModel& freshGenerator()
{
    auto& generator = *fuzzsupport::generatorProcessor().pluginModel.generatorModel;
    // Waits for any render to stop before init resets the generator, so no render works on the
    // model while it is reset.
    generator.renderExecutor->cancelAndWait();
    generator.init (true);

    auto& chords = generator.chordProgressionModel;
    // The edit history, edit reference string and algorithm name are cleared too, so what an
    // earlier input left does not reach the next one.
    chords.init();
    chords.appliedChanges.clear();
    chords.referenceStringForEdit = {};
    chords.generator.lastAlgorithmName = {};

    generator.filterPatches();

    // As a freshly loaded library has them.
    for (auto* patch : generator.patchModels)
    {
        patch->isShowing = true;
        patch->isDataGenerated = true;
    }

    // Pending messages are delivered before returning, so what the reset queued is handled before
    // the harness feeds its input.
    fuzzsupport::deliverMessages();
    return generator;
}

ChordProgressionModel& modelWithTestProgression()
{
    auto& generator = freshGenerator();
    // Every input starts from this same test progression on a freshly reset generator.
    generator.chordProgressionModel.loadTestChordProgression (false);
    fuzzsupport::deliverMessages();
    return generator.chordProgressionModel;
}

void checkRefused (const char* harness, const ChordProgressionModel& model, const juce::String& before)
{
    // before must be stateOf taken before the input; a difference in either progression, the
    // available flag or the scale counts as a change.
    if (const auto after = stateOf (model); after != before)
        fuzzsupport::fail (harness, "a refused input changed the model to\n" + after + "\nfrom\n" + before);
}

void checkAccepted (const char* harness, const ChordProgressionModel& model)
{
    // Accepted means the model reports a progression and its transformed sequence holds at least
    // one event.
    if (! model.chordProgressionAvailable || model.transformedSequence.getNumEvents() == 0)
        fuzzsupport::fail (harness, "an accepted input left no progression: " + stateOf (model));
}

void checkWithinLongestProgression (const char* harness, const ChordProgressionModel& model)
{
    // The negated test below also fails a NaN time, which compares false both ways.
    const auto end = (double) ChordProgressionModel::maxTicks;

    for (const auto* sequence : { &model.originalSequence, &model.transformedSequence })
    {
        for (auto* h : *sequence)
            if (! (h->message.getTimeStamp() >= 0.0 && h->message.getTimeStamp() <= end))
                fuzzsupport::fail (harness, "an event at " + timeText (h->message.getTimeStamp()) + ", outside the longest progression: "
                                                + stateOf (model));

        // No more chords than grid steps, nor notes at one time than a chord holds.
        if (const auto why = ChordProgressionLimits::refusalOf (*sequence); why.isNotEmpty())
            fuzzsupport::fail (harness, "a progression beyond the longest one was taken (" + why + "): " + stateOf (model));
    }
}

juce::String notesOf (const juce::MidiMessageSequence& sequence)
{
    juce::StringArray notes;
    // Note-offs reached through a note-on's noteOffObject are recorded so that the second pass
    // lists only unpaired ones.
    std::set<const Holder*> paired;

    for (auto* h : sequence)
    {
        const auto& m = h->message;

        if (! m.isNoteOn())
            continue;

        // Pitch 60, velocity 100, from 0 to 480 reads "60 100 0.000-480.000"; a note-on without a
        // note-off stops at "-".
        auto text = juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity()) + " " + timeText (m.getTimeStamp()) + "-";

        if (h->noteOffObject != nullptr)
        {
            text << timeText (h->noteOffObject->message.getTimeStamp());
            paired.insert (h->noteOffObject);
        }

        notes.add (text);
    }

    for (auto* h : sequence)
        if (h->message.isNoteOff() && paired.count (h) == 0)
            notes.add ("off " + juce::String (h->message.getNoteNumber()) + " " + timeText (h->message.getTimeStamp()));

    // Sorting makes the text independent of event order at one tick; false asks for a
    // case-sensitive sort.
    notes.sort (false);
    return notes.joinIntoString (", ");
}

juce::String stateOf (const ChordProgressionModel& model)
{
    juce::String text;
    text << "available " << (model.chordProgressionAvailable ? "yes" : "no")
         << "; original " << notesOf (model.originalSequence)
         << "; transformed " << notesOf (model.transformedSequence);

    // The scale is added only when the model has a generator; its root, number and jump array all
    // take part in comparisons.
    if (const auto* generator = model.generatorModel)
        text << "; scale " << generator->getScaleModel().rootNote << "/" << generator->getScaleModel().scaleNumber
             << "/" << generator->getScaleModel().getScaleNoteJumpArrayAsString();

    return text;
}

void checkSequence (const char* harness, const juce::MidiMessageSequence& sequence, const char* which, bool tidied)
{
    const auto failWith = [&] (const juce::String& what)
    {
        fuzzsupport::fail (harness, juce::String (which) + ": " + what + " in " + notesOf (sequence));
    };

    std::set<const Holder*> paired;

    for (auto* h : sequence)
    {
        const auto& m = h->message;
        const auto time = m.getTimeStamp();

        // Non-finite times always fail; negative times fail only once the sequence counts as
        // tidied.
        if (! std::isfinite (time) || (tidied && time < 0.0))
            failWith ("an event at " + timeText (time));

        if (! m.isNoteOnOrOff())
            continue;

        // Besides the pitch, the message must be exactly three bytes and its third byte, the
        // velocity, a data byte below 0x80.
        if (m.getNoteNumber() < 0 || m.getNoteNumber() > 127 || m.getRawDataSize() != 3 || (m.getRawData()[2] & 0x80) != 0)
            failWith ("a note event with bytes outside MIDI's range");

        if (! m.isNoteOn())
            continue;

        const auto* off = h->noteOffObject;

        if (off == nullptr)
        {
            if (tidied)
                failWith ("note " + juce::String (m.getNoteNumber()) + " at " + timeText (time) + " without a note-off");

            continue;
        }

        paired.insert (off);

        // An untidied sequence may have its note-off at the same tick as its note-on; a tidied one
        // needs it strictly later, so a zero-length note fails.
        if (! off->message.isNoteOff() || off->message.getNoteNumber() != m.getNoteNumber()
            || off->message.getTimeStamp() < time || (tidied && off->message.getTimeStamp() <= time))
            failWith ("note " + juce::String (m.getNoteNumber()) + " at " + timeText (time) + " paired with "
                      + off->message.getDescription() + " at " + timeText (off->message.getTimeStamp()));
    }

    // Only a tidied sequence must have no note-off left over without a note-on.
    if (tidied)
        for (auto* h : sequence)
            if (h->message.isNoteOff() && paired.count (h) == 0)
                failWith ("a note-off without a note-on at " + timeText (h->message.getTimeStamp()));
}

void checkScale (const char* harness, const ChordProgressionModel& model)
{
    if (const auto* generator = model.generatorModel)
    {
        const auto& scale = generator->getScaleModel();

        // Only the scale number is tested, against the count of known scales.
        if (scale.scaleNumber < 0 || scale.scaleNumber >= scale.scaleNamesAndJumpArrays.size())
            fuzzsupport::fail (harness, "scale number " + juce::String (scale.scaleNumber));
    }
}

void checkDataStringRoundTrip (const char* harness, ChordProgressionModel& model)
{
    const auto text = model.getChordProgressionDataString();
    const auto before = stateOf (model);

    // The model's own text is loaded back into the same model; a refusal fails, and so does any
    // difference in stateOf, scale included.
    if (! model.loadChordProgressionFromDataString (text, true))
        fuzzsupport::fail (harness, "the text form of the progressions is refused: " + text);

    if (const auto after = stateOf (model); after != before)
        fuzzsupport::fail (harness, "the text form " + text + " loads back as\n" + after + "\ninstead of\n" + before);
}

void runChordEdits (const char* harness, ChordProgressionModel& model, const uint8_t* bytes, size_t size, bool tidied)
{
    // The original is recorded once and must never change; transformed is replaced whenever an
    // edit changes it.
    const auto original = notesOf (model.originalSequence);
    auto transformed = notesOf (model.transformedSequence);

    // Input is read in whole groups of four bytes; one to three trailing bytes are ignored, and
    // fewer than four bytes run no edit before the round trip.
    for (size_t i = 0; i + 4 <= size; i += 4)
    {
        const auto op = bytes[i];
        const auto a = bytes[i + 1], b = bytes[i + 2], c = bytes[i + 3];
        // Byte a serves twice: a % 8 names a chord for the note edits, and a / 255.0 is a position
        // in 0..1 for the position edits.
        const int chord = a % 8;

        switch (op % 4)
        {
            case 0:
                // b and c form a 16-bit command index: b 1 and c 44 give 300, taken modulo
                // commandCount.
                model.changeChordAtRelativePosition (a / 255.0, commandFor ((b << 8 | c) % commandCount()));
                break;

            case 1:
                // The target pitch is c masked into 0..127.
                model.moveNoteInChord (chord, pickPitch (pitchesOfChord (model, chord), b), c & 0x7f);
                break;

            // Bit 2 of op sets the flag passed to pushNoteInChord, and c - 64 spans -64..63.
            case 2:
                // Targets beyond the MIDI range too: the push limits them.
                model.pushNoteInChord (chord, pickPitch (pitchesOfChord (model, chord), b), (op & 4) != 0, (int) c - 64);
                break;

            default:
            {
                // A look-up that finds a chord must find one with notes; a negative result means
                // no chord and passes.
                const int found = model.getChordNumberForRelativePosition (a / 255.0);

                if (found >= 0 && model.getHoldersForChordNumber (found).isEmpty())
                    fuzzsupport::fail (harness, "the chord " + juce::String (found) + " at a position has no notes");

                break;
            }
        }

        // An edit that went through tidies the progression; one that was refused leaves it.
        if (const auto now = notesOf (model.transformedSequence); now != transformed)
        {
            // tidied never goes back to false, so once an edit has changed the transformed
            // progression the stricter checkSequence rules hold for every later edit.
            transformed = now;
            tidied = true;
        }

        checkSequence (harness, model.transformedSequence, "the edited transformed progression", tidied);

        // Compared with the text taken before the first edit.
        if (notesOf (model.originalSequence) != original)
            fuzzsupport::fail (harness, "a chord edit changed the original progression");
    }

    // Messages are delivered before the round trip so it sees the model as the edits left it.
    fuzzsupport::deliverMessages();
    checkDataStringRoundTrip (harness, model);
}
}
