/*
 * Turns a render's chord input into the notes a page plays, as one mode string chooses: the input
 * passed through, the input without its bass, an open voicing, notes at set intervals above each
 * chord's bass, or a set of scale notes held for the whole render. The chord-based modes group
 * matched note-ons by whole tick with chordsOf and rebuild each note from its own note-on and
 * note-off with addNote. The held-note modes pick pitches with choose, which places each pitch at
 * its flat place above the scale root and stops at a count. transform picks the mode and runs one
 * branch, then sorts the result and passes it through MidiTools::withMatchedPairs.
 */
#include "generator/ChordInputTransformation.h"

#include "harmony/ScaleModel.h"
#include "tools/LeadingNumbers.h"
#include "tools/MidiTools.h"
#include "tools/StringTools.h"

#include <cmath>
#include <map>

namespace
{
using Holder = juce::MidiMessageSequence::MidiEventHolder;

// Negative values wrap too: -1 gives ((-1 % 12) + 12) % 12 = 11, and 61 gives 1.
int pitchClass (juce::int64 note) noexcept { return (int) (((note % 12) + 12) % 12); }

// A time stamp truncated to a whole tick; non-finite and far-out values are held to a
// range in which every tick is still an exact double.
juce::int64 wholeTick (double time) noexcept
{
    constexpr double limit = 4.0e15;

    // NaN and infinities become tick 0.
    if (! std::isfinite (time))
        return 0;

    // std::trunc rounds toward zero, so 4.9 gives 4 and -1.5 gives -1.
    return (juce::int64) std::trunc (juce::jlimit (-limit, limit, time));
}

// Where a pitch class sits in the octave that begins at 36 + root.
int flatPlace (int note, int root) noexcept
{
    const int pc = pitchClass (note);
    // For a root from 0 to 11, each pitch class lands once between 36 + root and 47 + root, so
    // sorting flat places orders them from the root upward; with root 9, note 69 gives 45 and note
    // 60 gives 48.
    return pc >= root ? pc + 36 : pc + 48;
}

juce::String modeForChoice (int choice)
{
    static const char* const modes[] = { "chords", "chordsWithoutBass", "chordsOpen", "flatScalePentatonic",
                                         "flatScale", "flatHarmonic3", "flatHarmonic4", "flatHarmonic5",
                                         "flatScaleDark3", "flatScaleDark4", "flatScaleDark5",
                                         "chordsOpenWithoutBass" };
    // Expects a choice from 1 to 12, which transform checks before it calls; 1 gives "chords" and
    // 12 gives "chordsOpenWithoutBass".
    return modes[choice - 1];
}

// The note-ons with velocity above 0 that have a matched note-off, grouped by whole tick.
struct Chord
{
    juce::Array<Holder*> noteOns;   // in sequence order
    // 128 lies above every MIDI note, so the first note-on added always replaces it.
    int bass = 128;
    juce::Array<int> distinctNotes; // ascending
};

std::map<juce::int64, Chord> chordsOf (const juce::MidiMessageSequence& sequence)
{
    std::map<juce::int64, Chord> chords;

    for (auto* holder : sequence)
    {
        // Note-ons without a paired note-off are skipped, so every holder in a chord has a
        // noteOffObject that addNote can read.
        if (! holder->message.isNoteOn() || holder->noteOffObject == nullptr)
            continue;

        // Notes stamped 4.2 and 4.9 fall into the same chord at tick 4; the map keeps the chords
        // in ascending tick order.
        auto& chord = chords[wholeTick (holder->message.getTimeStamp())];
        const int note = holder->message.getNoteNumber();
        chord.noteOns.add (holder);
        chord.bass = juce::jmin (chord.bass, note);

        // A pitch played twice at one tick stays twice in noteOns but appears once here.
        if (! chord.distinctNotes.contains (note))
            chord.distinctNotes.addUsingDefaultSort (note);
    }

    return chords;
}

// Copies a note and its note-off at whole ticks, with the given pitch.
void addNote (juce::MidiMessageSequence& result, const Holder& noteOn, int note)
{
    // Only the pitch and the times change; the channel and velocity come from the input pair.
    auto on = noteOn.message;
    auto off = noteOn.noteOffObject->message;
    on.setNoteNumber (note);
    off.setNoteNumber (note);
    // Both ends are truncated separately, so a note that starts and ends within one tick (on at
    // 4.2, off at 4.8) gets its note-off at the same time as its note-on.
    on.setTimeStamp ((double) wholeTick (on.getTimeStamp()));
    off.setTimeStamp ((double) wholeTick (off.getTimeStamp()));
    result.addEvent (on);
    result.addEvent (off);
}

void addHeldNotes (juce::MidiMessageSequence& result, const juce::Array<int>& notes, int totalTicks)
{
    // This is the render's last tick, never below 0: with 0 ticks the note-on and the note-off
    // both sit at 0. The int64 cast keeps the subtraction from overflowing.
    const auto end = (double) juce::jmax<juce::int64> (0, (juce::int64) totalTicks - 1);

    for (const int note : notes)
    {
        // Every held note is on channel 1 at velocity 100 from tick 0.
        result.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (0.0));
        result.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (end));
    }
}

// The scale's notes in its first octave: the root, then the running sums of its steps.
struct Scale
{
    juce::Array<int> notes;
    juce::Array<bool> hasPitchClass;
    juce::String name;
    int root = 0;

    Scale (int rootNote, int scaleNumber)
    {
        ScaleModel model;
        model.setRootNote (rootNote);
        model.setScaleNumber (scaleNumber);
        notes = model.getInitialArray();
        name = model.scaleNames[model.scaleNumber];
        root = model.rootNote;
        // The twelve flags are indexed by pitch class, so contains answers for a note in any
        // octave, negative ones included.
        hasPitchClass.insertMultiple (0, false, 12);

        for (const int note : notes)
            hasPitchClass.set (pitchClass (note), true);
    }

    bool contains (juce::int64 note) const { return hasPitchClass[pitchClass (note)]; }
};

juce::MidiMessageSequence withoutBass (const juce::MidiMessageSequence& sequence)
{
    juce::MidiMessageSequence result;

    for (auto& [tick, chord] : chordsOf (sequence))
        for (auto* noteOn : chord.noteOns)
            if (noteOn->message.getNoteNumber() != chord.bass)
                addNote (result, *noteOn, noteOn->message.getNoteNumber());

    return result;
}

juce::MidiMessageSequence openVoicing (const juce::MidiMessageSequence& sequence, bool dropBass)
{
    juce::MidiMessageSequence result;

    for (auto& [tick, chord] : chordsOf (sequence))
    {
        const auto& notes = chord.distinctNotes;
        int raised = -1;

        // Only the third-lowest distinct note can be raised, by an octave. It is raised when the
        // chord has four or more distinct notes, the note lies less than 5 semitones above the
        // second one, and it stays at most 127 after the raise; for example, 48, 52, 55, 59
        // becomes 48, 52, 67, 59.
        if (notes.size() >= 4 && notes[2] - notes[1] < 5 && notes[2] <= 115)
            raised = notes[2];

        for (auto* noteOn : chord.noteOns)
        {
            const int note = noteOn->message.getNoteNumber();

            // The raised note was chosen among distinct notes that include the bass, so dropping
            // the bass does not change which note is raised.
            if (dropBass && note == chord.bass)
                continue;

            addNote (result, *noteOn, note == raised ? note + 12 : note);
        }
    }

    return result;
}

// The interval groups between the first "(" and the ")" after it; none without them.
juce::Array<juce::Array<juce::int64>> intervalGroupsOf (const juce::String& mode)
{
    juce::Array<juce::Array<juce::int64>> groups;
    const int open = mode.indexOfChar ('(');
    // The ")" is searched for only after the "(", so a ")" that comes before it, or a missing one,
    // gives no groups.
    const int close = open < 0 ? -1 : mode.indexOfChar (open + 1, ')');

    if (close < 0)
        return groups;

    for (const auto& groupText : StringTools::getStringArrayFromString (mode.substring (open + 1, close), ",", false))
    {
        juce::Array<juce::int64> group;

        // The pieces between "|" form one group. A group text "7 | 12 | x" gives {7, 12}, because
        // a piece that does not begin with a digit after its leading signs is skipped; this can
        // leave a group empty.
        for (const auto& piece : juce::StringArray::fromTokens (groupText, "|", ""))
        {
            const auto text = piece.trim();
            const auto digits = text.trimCharactersAtStart ("+-");

            if (digits.isNotEmpty() && juce::CharacterFunctions::isDigit (digits[0]))
                group.add (LeadingNumbers::readInt (text));
        }

        groups.add (group);
    }

    return groups;
}

juce::Array<int> candidatesFor (int bass, const juce::Array<juce::int64>& group, const Scale& scale)
{
    juce::Array<int> candidates;
    const auto usable = [&scale] (juce::int64 note) { return note >= 0 && note <= 127 && scale.contains (note); };

    // First pass: every interval that lands on a scale note within 0 to 127 is taken. An interval
    // listed twice adds its note twice, which doubles that note's chance in the draw.
    for (const auto interval : group)
        if (usable (bass + interval))
            candidates.add ((int) (bass + interval));

    if (! candidates.isEmpty())
        return candidates;

    // This runs only when no interval lands on the scale. Each interval moves to the nearest scale
    // note up to 6 semitones away, upward first at equal distance, and each found note is added
    // once. For example, bass 48 and interval 4, in a scale without pitch class 4 but with 5,
    // gives 53.
    for (const auto interval : group)
    {
        for (int step = 1; step <= 6; ++step)
        {
            const auto up = bass + interval + step;
            const auto down = bass + interval - step;
            const auto found = usable (up) ? up : (usable (down) ? down : (juce::int64) -1);

            if (found >= 0)
            {
                candidates.addIfNotAlreadyThere ((int) found);
                break;
            }
        }
    }

    return candidates;
}

// Leaves out candidates a semitone away from a pitch class of the chord, unless that
// leaves none.
void preferHarmonic (juce::Array<int>& candidates, const Chord& chord)
{
    // With one candidate or none there is nothing to choose between.
    if (candidates.size() < 2)
        return;

    juce::Array<int> kept;

    for (const int candidate : candidates)
    {
        bool clashes = false;

        for (const int note : chord.distinctNotes)
        {
            // The pitch class of the difference measures distance across octaves: 1 or 11 means a
            // semitone above or below a chord note.
            const int distance = pitchClass (candidate - note);
            clashes = clashes || distance == 1 || distance == 11;
        }

        if (! clashes)
            kept.add (candidate);
    }

    // If every candidate clashes, the original list stays.
    if (! kept.isEmpty())
        candidates.swapWith (kept);
}

juce::MidiMessageSequence intervalsFromBass (const juce::MidiMessageSequence& sequence, const juce::String& mode,
                                             const Scale& scale)
{
    juce::MidiMessageSequence result;
    const auto groups = intervalGroupsOf (mode);
    const auto chords = chordsOf (sequence);
    const bool harmonic = mode.contains ("PreferHarmonic");

    // The seed depends only on the mode's length and the number of chords, so the same mode over
    // the same number of chords draws the same notes; a 25-character mode over 8 chords seeds 25 *
    // 17 + 8 * 11 = 513.
    juce::Random random ((juce::int64) mode.length() * 17 + (juce::int64) chords.size() * 11);

    for (auto& [tick, chord] : chords)
    {
        const Holder* bassNote = nullptr;

        // This is the first note-on in sequence order at the bass pitch. One always exists, since
        // bass is the lowest of the chord's own notes.
        for (auto* noteOn : chord.noteOns)
            if (bassNote == nullptr && noteOn->message.getNoteNumber() == chord.bass)
                bassNote = noteOn;

        // Each group adds at most one note per chord, with the bass note's timing and velocity; a
        // group with no candidates adds nothing.
        for (const auto& group : groups)
        {
            auto candidates = candidatesFor (chord.bass, group, scale);

            if (candidates.isEmpty())
                continue;

            if (harmonic)
                preferHarmonic (candidates, chord);

            // Widening to int64 before std::abs keeps the lowest int from overflowing; the draw
            // modulo the count picks the candidate.
            const auto draw = (juce::uint32) std::abs ((juce::int64) random.nextInt());
            addNote (result, *bassNote, candidates[(int) (draw % (juce::uint32) candidates.size())]);
        }
    }

    return result;
}

// Adds the notes at their flat places, without duplicates, while fewer than limit are held.
void choose (juce::Array<int>& chosen, const juce::Array<int>& notes, int root, int limit)
{
    for (const int note : notes)
    {
        // A limit of 0 or below chooses nothing. Notes whose flat place is already chosen do not
        // count toward the limit.
        if (chosen.size() >= limit)
            return;

        chosen.addIfNotAlreadyThere (flatPlace (note, root));
    }
}

juce::Array<int> darkNotes (const Scale& scale, int count)
{
    const auto& s = scale.notes;
    const int n = s.size();
    // Never more notes than the scale has, even if the mode asks for more.
    const int limit = juce::jmin (count, n);
    juce::Array<int> semitoneNotes;
    int start = 0;

    for (int i = 0; i < n; ++i)
    {
        // The last step wraps to the first note an octave up, so a semitone between the scale's
        // last and first notes counts too.
        const int next = i + 1 < n ? s[i + 1] : s[0] + 12;

        if (next - s[i] != 1)
            continue;

        semitoneNotes.addIfNotAlreadyThere (s[i]);
        semitoneNotes.addIfNotAlreadyThere (next);

        if (start == 0)
            start = i;
    }

    // After the semitone notes, the rest come in scale order from start, wrapping round. A scale
    // of 0, 2, 3, 5, 7, 8, 10 with root 0 and count 3 chooses 38, 39, 43.
    juce::Array<int> fromStart;

    for (int i = 0; i < n; ++i)
        fromStart.add (s[(start + i) % n]);

    juce::Array<int> chosen;
    choose (chosen, semitoneNotes, scale.root, limit);
    choose (chosen, fromStart, scale.root, limit);
    return chosen;
}

juce::Array<int> harmonicNotes (const juce::MidiMessageSequence& sequence, const juce::String& kind,
                                int count, const Scale& scale)
{
    const auto& s = scale.notes;
    juce::Array<int> fixed;

    // Every kind except "flatHarmonic" puts the root first, so the root is always chosen when the
    // count is at least 1.
    if (kind != "flatHarmonic")
        fixed.add (scale.root);

    if (kind == "flatScaleTSDHarmonic")
    {
        // With six or more scale notes the fixed notes are at indices 3 and 4, with four or five
        // notes at indices 2 and 3, and with fewer there are none. The lower one is added only
        // when count is 3 or more.
        const int first = s.size() >= 6 ? 3 : (s.size() >= 4 ? 2 : -1);

        if (first >= 0)
        {
            if (count >= 3)
                fixed.add (s[first]);
            fixed.add (s[first + 1]);
        }
    }

    juce::Array<int> inputPitchClasses;

    // These are the pitch classes of every note-on in the input, whether or not it is paired with
    // a note-off.
    for (auto* holder : sequence)
        if (holder->message.isNoteOn())
            inputPitchClasses.addIfNotAlreadyThere (pitchClass (holder->message.getNoteNumber()));

    juce::Array<int> candidates (s);

    // For every kind except "flatScaleHarmonic", input pitch classes outside the scale become
    // candidates too.
    if (kind != "flatScaleHarmonic")
        for (const int pc : inputPitchClasses)
            if (! scale.contains (pc))
                candidates.add (pc);

    const auto ordered = MidiTools::getWeightedHarmonicModNotes (candidates, inputPitchClasses, {});

    juce::Array<int> chosen;
    // The fixed notes come first, then the weighted order fills up to count.
    choose (chosen, fixed, scale.root, count);
    choose (chosen, ordered, scale.root, count);
    return chosen;
}

juce::Array<int> pentatonicNotes (const Scale& scale, bool& found)
{
    static const std::pair<const char*, int> pentatonics[] = {
        { "Major", 6 }, { "Major Pentatonic", 6 }, { "Ionian", 6 },
        { "Minor", 7 }, { "Minor Pentatonic", 7 }, { "Aeolian", 7 }, { "Chromatic", 7 }, { "Blues", 7 },
        { "Harmonic Minor", 7 }, { "Melodic Minor", 7 },
        { "Dorian", 16 }, { "Dorian Pentatonic", 16 },
        { "Mixolydian", 17 }, { "Mixolydian Pentatonic", 17 },
    };

    // The scale's name picks the scale number that the held notes come from. A name that is not
    // listed leaves found false, and transform falls back to another mode.
    for (const auto& [name, number] : pentatonics)
    {
        if (scale.name == name)
        {
            found = true;
            const Scale pentatonic (scale.root, number);
            juce::Array<int> held;
            choose (held, pentatonic.notes, scale.root, pentatonic.notes.size());
            return held;
        }
    }

    found = false;
    return {};
}

// The number after a mode's prefix; 0 when there is none.
int countAfter (const juce::String& mode, const juce::String& prefix)
{
    // For example, "flatScaleDark4" with prefix "flatScaleDark" reads 4.
    return LeadingNumbers::readInt (mode.substring (prefix.length()));
}
}

juce::MidiMessageSequence ChordInputTransformation::transform (juce::MidiMessageSequence sequence,
                                                               const juce::Array<PositionStringPair>& inputModes,
                                                               int totalTicks, int externalInputChoice,
                                                               int scaleRootNote, int scaleNumber)
{
    // Anything other than exactly one input mode gives an empty sequence.
    if (inputModes.size() != 1)
        return {};

    auto mode = inputModes.getReference (0).text;

    // A choice from 1 to 12 replaces the mode's text; any other value keeps it.
    if (externalInputChoice >= 1 && externalInputChoice <= 12)
        mode = modeForChoice (externalInputChoice);

    // The input comes back as it was given, notes without a note-off included, whereas every other
    // chord mode keeps only matched notes.
    if (mode.isEmpty() || mode == "chords")
        return sequence;

    const Scale scale (scaleRootNote, scaleNumber);
    juce::MidiMessageSequence result;
    juce::Array<int> held;
    bool handled = false;

    if (mode == "flatScalePentatonic")
    {
        held = pentatonicNotes (scale, handled);

        // The fallback is caught below by the "flatScaleTonicHarmonic" prefix, with a count of 5.
        if (! handled)
            mode = "flatScaleTonicHarmonic5";
    }

    if (handled)
    {
        addHeldNotes (result, held, totalTicks);
    }
    else if (mode == "flatScale")
    {
        choose (held, scale.notes, scale.root, scale.notes.size());
        addHeldNotes (result, held, totalTicks);
    }
    else if (mode == "chordsWithoutBass")
    {
        result = withoutBass (sequence);
    }
    else if (mode.startsWith ("chordsOpen"))
    {
        result = openVoicing (sequence, mode.endsWith ("WithoutBass"));
    }
    else if (mode.startsWith ("intervalsFromBass"))
    {
        result = intervalsFromBass (sequence, mode, scale);
    }
    else if (mode.startsWith ("flatScaleDark"))
    {
        addHeldNotes (result, darkNotes (scale, countAfter (mode, "flatScaleDark")), totalTicks);
    }
    else
    {
        bool known = false;

        for (const juce::String kind : { "flatHarmonic", "flatScaleHarmonic", "flatScaleTonicHarmonic", "flatScaleTSDHarmonic" })
        {
            if (mode.startsWith (kind))
            {
                addHeldNotes (result, harmonicNotes (sequence, kind, countAfter (mode, kind), scale), totalTicks);
                known = true;
                break;
            }
        }

        // An unknown mode returns the input as it came, unsorted.
        if (! known)
            return sequence;
    }

    // Sorts by time stamp, since the notes were added chord by chord, each with its note-off right
    // after it.
    result.sort();
    result = MidiTools::withMatchedPairs (std::move (result));
    return result;
}
