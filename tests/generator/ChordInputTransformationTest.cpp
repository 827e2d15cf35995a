#include <gtest/gtest.h>

#include "generator/ChordInputTransformation.h"

#include <algorithm>
#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Scale numbers of the scale table.
constexpr int major = 0, minor = 1, chromatic = 2, majorPentatonic = 6, dorian = 10, phrygian = 11,
              lydian = 12, mixolydian = 13, locrian = 15;
constexpr int rootC = 0, rootD = 2, rootG = 7, rootA = 9;

// A note of the input; end -1 leaves the note-on without a note-off.
struct In
{
    double start;
    double end;
    int pitch;
    int channel = 1;
    int velocity = 100;
};

// A note of the result, with its note-off's time (-1 when it has none).
struct Out
{
    double start;
    double end;
    int pitch;
    int channel = 1;
    int velocity = 100;

    bool operator== (const Out& o) const
    {
        return start == o.start && end == o.end && pitch == o.pitch && channel == o.channel && velocity == o.velocity;
    }
};

void PrintTo (const Out& n, std::ostream* os)
{
    *os << "{" << n.start << ".." << n.end << " pitch " << n.pitch << " ch " << n.channel << " vel " << n.velocity << "}";
}

juce::MidiMessageSequence sequenceOf (const std::vector<In>& notes)
{
    juce::MidiMessageSequence s;
    for (const auto& n : notes)
    {
        s.addEvent (juce::MidiMessage::noteOn (n.channel, n.pitch, (juce::uint8) n.velocity).withTimeStamp (n.start));
        if (n.end >= 0)
            s.addEvent (juce::MidiMessage::noteOff (n.channel, n.pitch).withTimeStamp (n.end));
    }
    s.sort();
    s.updateMatchedPairs();
    return s;
}

// One chord held from start to end.
std::vector<In> chord (double start, double end, std::vector<int> pitches)
{
    std::vector<In> notes;
    for (int p : pitches)
        notes.push_back ({ start, end, p });
    return notes;
}

std::vector<In> operator+ (std::vector<In> a, const std::vector<In>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// The note-ons of the result in the order of the sequence, ties by pitch.
std::vector<Out> notesOf (const juce::MidiMessageSequence& s)
{
    std::vector<Out> notes;
    for (auto* h : s)
        if (h->message.isNoteOn())
            notes.push_back ({ h->message.getTimeStamp(), h->noteOffObject != nullptr ? h->noteOffObject->message.getTimeStamp() : -1.0,
                               h->message.getNoteNumber(), h->message.getChannel(), (int) h->message.getVelocity() });
    std::stable_sort (notes.begin(), notes.end(), [] (const Out& a, const Out& b)
                      { return a.start != b.start ? a.start < b.start : a.pitch < b.pitch; });
    return notes;
}

std::vector<int> pitchesOf (const juce::MidiMessageSequence& s)
{
    std::vector<int> pitches;
    for (const auto& n : notesOf (s))
        pitches.push_back (n.pitch);
    std::sort (pitches.begin(), pitches.end());
    return pitches;
}

juce::Array<PositionStringPair> modes (std::initializer_list<const char*> texts)
{
    juce::Array<PositionStringPair> list;
    for (auto* t : texts)
        list.add ({ 0, t });
    return list;
}

juce::MidiMessageSequence run (const juce::String& mode, const std::vector<In>& input, int root = rootC, int scale = major,
                               int choice = 0, int totalTicks = 1536)
{
    juce::Array<PositionStringPair> list;
    list.add ({ 0, mode });
    return ChordInputTransformation::transform (sequenceOf (input), list, totalTicks, choice, root, scale);
}

// Every event as time and bytes, to compare whole sequences.
std::vector<std::pair<double, std::string>> eventsOf (const juce::MidiMessageSequence& s)
{
    std::vector<std::pair<double, std::string>> events;
    for (auto* h : s)
        events.emplace_back (h->message.getTimeStamp(),
                             std::string ((const char*) h->message.getRawData(), (size_t) h->message.getRawDataSize()));
    return events;
}

// Every note-on of the result has its note-off after it, every pitch is a MIDI note, and
// every time is a whole tick.
void expectWellFormed (const juce::MidiMessageSequence& s, const std::string& what)
{
    for (auto* h : s)
    {
        const auto& m = h->message;
        EXPECT_EQ (m.getTimeStamp(), std::trunc (m.getTimeStamp())) << what;
        if (m.isNoteOn())
        {
            ASSERT_NE (h->noteOffObject, nullptr) << what << ": note " << m.getNoteNumber();
            EXPECT_GE (h->noteOffObject->message.getTimeStamp(), m.getTimeStamp()) << what;
        }
    }
}

const auto cMajorTriad = chord (0, 384, { 60, 64, 67 });
}

//==============================================================================
TEST (ChordInputTransformation, OtherThanOneInputModeGivesAnEmptySequence)
{
    for (const auto& list : { modes ({}), modes ({ "chords", "chords" }), modes ({ "flatScale", "chordsOpen" }) })
        for (int choice : { 0, 1, 5 })
            EXPECT_EQ (ChordInputTransformation::transform (sequenceOf (cMajorTriad), list, 1536, choice, rootC, major).getNumEvents(), 0)
                << list.size() << " modes, choice " << choice;
}

// "chords", the empty mode and unknown modes hand the input back event for event,
// including controllers and note-ons without a note-off.
TEST (ChordInputTransformation, ModesThatKeepTheInputKeepEveryEvent)
{
    auto input = sequenceOf (cMajorTriad + std::vector<In> { { 100.5, -1, 50 } });
    input.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127).withTimeStamp (10.25));
    input.sort();
    input.updateMatchedPairs();

    for (const char* mode : { "chords", "", "chordsX", "Chords", "flatScaleX", "chordsWithoutBass ", "pentatonic", "flatScalePentatonicX" })
    {
        const auto result = ChordInputTransformation::transform (input, modes ({ mode }), 1536, 0, rootC, major);
        EXPECT_EQ (eventsOf (result), eventsOf (input)) << "mode \"" << mode << "\"";
    }
}

// The chord modes on small chords: which notes are copied, which dropped, which raised,
// and when they start and end (times truncated to whole ticks).
TEST (ChordInputTransformation, ChordModesCopyDropAndRaiseNotes)
{
    struct Case
    {
        const char* name;
        const char* mode;
        std::vector<In> input;
        std::vector<Out> expected;
        int choice = 0;
    };

    const Case cases[] = {
        { "triad without bass", "chordsWithoutBass", cMajorTriad, { { 0, 384, 64 }, { 0, 384, 67 } } },
        { "two chords without bass", "chordsWithoutBass", cMajorTriad + chord (384, 768, { 57, 60, 64 }),
          { { 0, 384, 64 }, { 0, 384, 67 }, { 384, 768, 60 }, { 384, 768, 64 } } },
        { "bass twice: both dropped", "chordsWithoutBass",
          cMajorTriad + std::vector<In> { { 0, 384, 60, 2 } }, { { 0, 384, 64 }, { 0, 384, 67 } } },
        // The unmatched 48 is no chord note: 60 is the bass, 48 is not copied either.
        { "unmatched note below the chord", "chordsWithoutBass",
          cMajorTriad + std::vector<In> { { 0, -1, 48 } }, { { 0, 384, 64 }, { 0, 384, 67 } } },
        { "fractional times make one chord", "chordsWithoutBass",
          { { 96.2, 191.9, 64 }, { 96.9, 180.5, 60 }, { 96.5, 200.99, 67 } }, { { 96, 191, 64 }, { 96, 200, 67 } } },
        { "a single note is its own bass", "chordsWithoutBass", { { 0, 96, 60 }, { 96, 192, 62 } }, {} },
        { "keeps channel and velocity", "chordsWithoutBass", { { 0, 96, 60, 3, 90 }, { 0, 90, 64, 5, 70 } },
          { { 0, 90, 64, 5, 70 } } },
        // 55 - 52 = 3 is below 5: 55 goes up an octave.
        { "open: close third note raised", "chordsOpen", chord (0, 384, { 48, 52, 55, 60 }),
          { { 0, 384, 48 }, { 0, 384, 52 }, { 0, 384, 60 }, { 0, 384, 67 } } },
        // 60 - 55 = 5: nothing changes.
        { "open: a fourth apart stays", "chordsOpen", chord (0, 384, { 48, 55, 60, 64 }),
          { { 0, 384, 48 }, { 0, 384, 55 }, { 0, 384, 60 }, { 0, 384, 64 } } },
        { "open: three notes stay", "chordsOpen", chord (0, 384, { 48, 50, 52 }),
          { { 0, 384, 48 }, { 0, 384, 50 }, { 0, 384, 52 } } },
        { "open: 115 is raised", "chordsOpen", chord (0, 96, { 109, 112, 115, 120 }),
          { { 0, 96, 109 }, { 0, 96, 112 }, { 0, 96, 120 }, { 0, 96, 127 } } },
        { "open: 116 stays", "chordsOpen", chord (0, 96, { 110, 113, 116, 120 }),
          { { 0, 96, 110 }, { 0, 96, 113 }, { 0, 96, 116 }, { 0, 96, 120 } } },
        { "open without bass", "chordsOpenWithoutBass", chord (0, 384, { 48, 52, 55, 60 }),
          { { 0, 384, 52 }, { 0, 384, 60 }, { 0, 384, 67 } } },
        { "open: any suffix", "chordsOpenWide", chord (0, 384, { 48, 52, 55, 60 }),
          { { 0, 384, 48 }, { 0, 384, 52 }, { 0, 384, 60 }, { 0, 384, 67 } } },
        { "open drops unmatched notes", "chordsOpen", cMajorTriad + std::vector<In> { { 0, -1, 72 } },
          { { 0, 384, 60 }, { 0, 384, 64 }, { 0, 384, 67 } } },
        // The generator's input choice replaces the preset's own mode.
        { "choice 2: without bass", "flatScale", cMajorTriad, { { 0, 384, 64 }, { 0, 384, 67 } }, 2 },
        { "choice 3: open", "chords", chord (0, 384, { 48, 52, 55, 60 }),
          { { 0, 384, 48 }, { 0, 384, 52 }, { 0, 384, 60 }, { 0, 384, 67 } }, 3 },
        { "choice 12: open without bass", "chords", chord (0, 384, { 48, 52, 55, 60 }),
          { { 0, 384, 52 }, { 0, 384, 60 }, { 0, 384, 67 } }, 12 },
        { "choice 13 leaves the mode", "chordsWithoutBass", cMajorTriad, { { 0, 384, 64 }, { 0, 384, 67 } }, 13 },
        { "choice -1 leaves the mode", "chordsWithoutBass", cMajorTriad, { { 0, 384, 64 }, { 0, 384, 67 } }, -1 },
    };

    for (const auto& c : cases)
    {
        const auto result = run (c.mode, c.input, rootC, major, c.choice);
        EXPECT_EQ (notesOf (result), c.expected) << c.name;
        expectWellFormed (result, c.name);
    }
}

// The flat modes hold a set of notes from tick 0 to the end, whatever the input's timing.
TEST (ChordInputTransformation, FlatModesHoldTheirNotesForTheWholeLength)
{
    struct Case
    {
        const char* name;
        const char* mode;
        int root;
        int scale;
        std::vector<In> input;
        std::vector<int> expected;
    };

    const auto aMinorTriad = chord (0, 384, { 57, 60, 64 });
    const auto cMinorTriad = chord (0, 384, { 60, 63, 67 });

    const Case cases[] = {
        { "scale, C Major", "flatScale", rootC, major, cMajorTriad, { 36, 38, 40, 41, 43, 45, 47 } },
        { "scale, A Minor", "flatScale", rootA, minor, aMinorTriad, { 45, 47, 48, 50, 52, 53, 55 } },
        { "scale without input", "flatScale", rootC, major, {}, { 36, 38, 40, 41, 43, 45, 47 } },
        { "pentatonic of C Major", "flatScalePentatonic", rootC, major, cMajorTriad, { 36, 38, 40, 43, 45 } },
        { "pentatonic of A Minor", "flatScalePentatonic", rootA, minor, aMinorTriad, { 45, 48, 50, 52, 55 } },
        { "pentatonic of D Dorian", "flatScalePentatonic", rootD, dorian, cMajorTriad, { 38, 40, 41, 45, 47 } },
        { "pentatonic of G Mixolydian", "flatScalePentatonic", rootG, mixolydian, cMajorTriad, { 43, 47, 48, 50, 53 } },
        { "pentatonic of C Chromatic", "flatScalePentatonic", rootC, chromatic, cMajorTriad, { 36, 39, 41, 43, 46 } },
        // C Phrygian has no pentatonic: tonic, then the least dissonant of its notes and the
        // input's E against C, E, G: E (0), G (2), Eb (8), Ab (8).
        { "Phrygian: tonic and harmonic 5", "flatScalePentatonic", rootC, phrygian, cMajorTriad, { 36, 39, 40, 43, 44 } },
        { "tonic harmonic 5, C Phrygian", "flatScaleTonicHarmonic5", rootC, phrygian, cMajorTriad, { 36, 39, 40, 43, 44 } },
        // Semitone pairs of C Major: E-F, B-C; then from E on.
        { "dark 3, C Major", "flatScaleDark3", rootC, major, cMajorTriad, { 40, 41, 47 } },
        { "dark 4, C Major", "flatScaleDark4", rootC, major, cMajorTriad, { 36, 40, 41, 47 } },
        { "dark 5, C Major", "flatScaleDark5", rootC, major, cMajorTriad, { 36, 40, 41, 43, 47 } },
        { "dark 5, A Minor", "flatScaleDark5", rootA, minor, aMinorTriad, { 47, 48, 50, 52, 53 } },
        // C-Db is the pair at index 0, which counts as no start: the walk starts at G-Ab.
        { "dark 5, C Phrygian", "flatScaleDark5", rootC, phrygian, cMajorTriad, { 36, 37, 43, 44, 46 } },
        { "dark 9 holds the whole scale", "flatScaleDark9", rootC, phrygian, cMajorTriad, { 36, 37, 39, 41, 43, 44, 46 } },
        { "dark without number", "flatScaleDark", rootC, major, cMajorTriad, {} },
        { "dark, pentatonic without semitones", "flatScaleDark3", rootC, majorPentatonic, cMajorTriad, { 36, 38, 40 } },
        // Against C, E, G: E 0, C 2, G 2, A 7, B 10, D 12, F 15.
        { "harmonic 3 over C", "flatHarmonic3", rootC, major, cMajorTriad, { 36, 40, 43 } },
        { "harmonic 5 over C", "flatHarmonic5", rootC, major, cMajorTriad, { 36, 40, 43, 45, 47 } },
        // Against C, Eb, G the input's Eb (0) is a candidate too.
        { "harmonic 3 over Cm", "flatHarmonic3", rootC, major, cMinorTriad, { 36, 39, 43 } },
        { "harmonic 4 over Cm", "flatHarmonic4", rootC, major, cMinorTriad, { 36, 39, 40, 43 } },
        { "input without note-offs counts", "flatHarmonic3", rootC, major,
          { { 0, -1, 60 }, { 0, -1, 63 }, { 0, -1, 67 } }, { 36, 39, 43 } },
        { "scale harmonic keeps to the scale", "flatScaleHarmonic3", rootC, major, cMinorTriad, { 36, 40, 43 } },
        { "tonic harmonic 3 over Am", "flatScaleTonicHarmonic3", rootA, minor, aMinorTriad, { 45, 48, 52 } },
        { "tonic harmonic 4 over Am", "flatScaleTonicHarmonic4", rootA, minor, aMinorTriad, { 45, 48, 52, 55 } },
        { "harmonic 3 over Am", "flatHarmonic3", rootA, minor, aMinorTriad, { 45, 48, 52 } },
        // Tonic, subdominant and dominant first.
        { "TSD 3, C Major", "flatScaleTSDHarmonic3", rootC, major, cMajorTriad, { 36, 41, 43 } },
        { "TSD 2, C Major", "flatScaleTSDHarmonic2", rootC, major, cMajorTriad, { 36, 43 } },
        { "TSD 5, C Major", "flatScaleTSDHarmonic5", rootC, major, cMajorTriad, { 36, 40, 41, 43, 45 } },
        { "TSD 3, five-note scale", "flatScaleTSDHarmonic3", rootC, majorPentatonic, cMajorTriad, { 36, 40, 43 } },
        { "TSD 2, five-note scale", "flatScaleTSDHarmonic2", rootC, majorPentatonic, cMajorTriad, { 36, 43 } },
        { "harmonic 0 holds nothing", "flatHarmonic0", rootC, major, cMajorTriad, {} },
        { "harmonic -2 holds nothing", "flatHarmonic-2", rootC, major, cMajorTriad, {} },
        { "harmonic 20 runs out of candidates", "flatHarmonic20", rootC, major, cMajorTriad, { 36, 38, 40, 41, 43, 45, 47 } },
    };

    for (const auto& c : cases)
    {
        const auto result = run (c.mode, c.input, c.root, c.scale, 0, 3072);
        EXPECT_EQ (pitchesOf (result), c.expected) << c.name;

        for (const auto& n : notesOf (result))
            EXPECT_TRUE ((n == Out { 0, 3071, n.pitch, 1, 100 })) << c.name << ": pitch " << n.pitch;
    }
}

// The generator's input choices 1 to 12 name these modes, in this order.
TEST (ChordInputTransformation, InputChoicesNameTheirModes)
{
    const char* const named[] = { "chords", "chordsWithoutBass", "chordsOpen", "flatScalePentatonic", "flatScale",
                                  "flatHarmonic3", "flatHarmonic4", "flatHarmonic5", "flatScaleDark3",
                                  "flatScaleDark4", "flatScaleDark5", "chordsOpenWithoutBass" };
    const auto input = cMajorTriad + chord (384, 768, { 57, 60, 64, 65 }) + chord (768, 1152, { 53, 57, 62, 64 });

    for (int choice = 1; choice <= 12; ++choice)
    {
        const auto chosen = run ("intervalsFromBass(7)", input, rootA, minor, choice);
        const auto direct = run (named[choice - 1], input, rootA, minor, 0);
        EXPECT_EQ (eventsOf (chosen), eventsOf (direct)) << "choice " << choice;
        EXPECT_GT (chosen.getNumEvents(), 0) << "choice " << choice;
    }
}

// Notes at intervals above each chord's bass, in the scale, timed like the bass.
TEST (ChordInputTransformation, IntervalsFromBassAddNotesTimedLikeTheBass)
{
    struct Case
    {
        const char* name;
        const char* mode;
        int scale;
        std::vector<In> input;
        std::vector<Out> expected;
    };

    const auto cWithShortBass = std::vector<In> { { 0, 300, 60, 2, 80 }, { 0, 384, 64 }, { 0, 384, 67 } };

    const Case cases[] = {
        { "a fifth", "intervalsFromBass(7)", major, cMajorTriad, { { 0, 384, 67 } } },
        { "the bass's channel, velocity and end", "intervalsFromBass(7)", major, cWithShortBass, { { 0, 300, 67, 2, 80 } } },
        { "one note per group", "intervalsFromBass(7,12)", major, cMajorTriad, { { 0, 384, 67 }, { 0, 384, 72 } } },
        { "each chord", "intervalsFromBass(7)", major, cMajorTriad + chord (384.7, 767.2, { 57, 60, 64 }),
          { { 0, 384, 67 }, { 384, 767, 64 } } },
        // 66 is no C Major note: 67 is tried first.
        { "out of scale: one up", "intervalsFromBass(6)", major, cMajorTriad, { { 0, 384, 67 } } },
        // C Major Pentatonic: neither 65 nor 66, but 64.
        { "out of scale: then one down", "intervalsFromBass(5)", majorPentatonic, cMajorTriad, { { 0, 384, 64 } } },
        // 65 and 63 both lead to 64, which is offered once.
        { "nearest notes without duplicates", "intervalsFromBass(5|3)", majorPentatonic, cMajorTriad, { { 0, 384, 64 } } },
        { "an interval in the scale wins over the others", "intervalsFromBass(6|7)", major, cMajorTriad, { { 0, 384, 67 } } },
        // F (65) lies a semitone from E, A (69) from nothing.
        { "prefer harmonic", "intervalsFromBassPreferHarmonic(5|9)", major, cMajorTriad, { { 0, 384, 69 } } },
        { "bass among matched notes only", "intervalsFromBass(7)", major, cMajorTriad + std::vector<In> { { 0, -1, 48 } },
          { { 0, 384, 67 } } },
        { "downwards", "intervalsFromBass(-12)", major, cMajorTriad, { { 0, 384, 48 } } },
        { "blanks around numbers", "intervalsFromBass( 7 , 12 )", major, cMajorTriad, { { 0, 384, 67 }, { 0, 384, 72 } } },
        { "a group without numbers adds nothing", "intervalsFromBass(x,7)", major, cMajorTriad, { { 0, 384, 67 } } },
        { "a huge interval is no candidate", "intervalsFromBass(-99999999999|7)", major, cMajorTriad, { { 0, 384, 67 } } },
        // 132 is no MIDI note; of its neighbours only 127 (132 - 5) is one, and in the scale.
        { "near the top note", "intervalsFromBass(12)", major, chord (0, 96, { 120, 124 }), { { 0, 96, 127 } } },
        // 136 and all its neighbours lie above 127.
        { "beyond the top note", "intervalsFromBass(12)", major, chord (0, 96, { 124, 127 }), {} },
        { "no parentheses", "intervalsFromBass", major, cMajorTriad, {} },
        { "no closing parenthesis", "intervalsFromBass(7", major, cMajorTriad, {} },
        { "only an opening parenthesis", "intervalsFromBass(", major, cMajorTriad, {} },
        { "empty groups", "intervalsFromBass(|,)", major, cMajorTriad, {} },
        { "nothing inside", "intervalsFromBass()", major, cMajorTriad, {} },
        { "huge numbers", "intervalsFromBass(99999999999999|-99999999999999)", major, cMajorTriad, {} },
        { "no input", "intervalsFromBass(7)", major, {}, {} },
    };

    for (const auto& c : cases)
    {
        const auto result = run (c.mode, c.input, rootC, c.scale);
        EXPECT_EQ (notesOf (result), c.expected) << c.name;
        expectWellFormed (result, c.name);
    }
}

// The choice among several candidates comes from a generator seeded by the mode and the
// progression: the same input gives the same notes every time, and the draws do vary.
TEST (ChordInputTransformation, IntervalsFromBassChoosesRepeatably)
{
    std::vector<In> input;
    for (int i = 0; i < 16; ++i)
        input = input + chord (i * 96, i * 96 + 96, { 60, 64, 67 });

    const auto first = run ("intervalsFromBass(5|9)", input);
    const auto unrelated = run ("intervalsFromBass(2|11,4|7)", input);
    const auto second = run ("intervalsFromBass(5|9)", input);

    EXPECT_EQ (eventsOf (first), eventsOf (second));
    ASSERT_EQ (notesOf (first).size(), 16u);

    int fs = 0, as = 0;
    for (const auto& n : notesOf (first))
    {
        EXPECT_TRUE (n.pitch == 65 || n.pitch == 69) << n.pitch;
        fs += n.pitch == 65;
        as += n.pitch == 69;
    }
    EXPECT_GT (fs, 0);
    EXPECT_GT (as, 0);
    EXPECT_EQ (notesOf (unrelated).size(), 32u);

    // With both candidates a semitone from a chord note, neither is set aside.
    for (const auto& n : notesOf (run ("intervalsFromBassPreferHarmonic(5|11)", input)))
        EXPECT_TRUE (n.pitch == 65 || n.pitch == 71) << n.pitch;
}

// Empty and odd inputs, lengths and modes end, and give well-formed sequences.
TEST (ChordInputTransformation, OddInputsAndLengthsAreHandled)
{
    // "chords" hands the input back as it came (see above), unmatched notes and all.
    const char* const allModes[] = { "chordsWithoutBass", "chordsOpen", "chordsOpenWithoutBass",
                                     "flatScalePentatonic", "flatScale", "flatHarmonic5", "flatScaleHarmonic3",
                                     "flatScaleTonicHarmonic4", "flatScaleTSDHarmonic3", "flatScaleDark4",
                                     "flatHarmonic99999999999", "flatScaleDark-99999999999",
                                     "intervalsFromBass(7|8,12)", "intervalsFromBassPreferHarmonic(1|2|3,-5,130)" };

    const std::vector<In> unmatchedOnly { { 0, -1, 60 }, { 0, -1, 64 }, { 96, -1, 67 } };
    const std::vector<In> farOut { { 1.0e17, 1.0e17 + 5, 60 }, { -50, 20, 0 }, { -50, 30, 127 }, { 3, 4, 0 } };
    const std::vector<std::vector<In>> inputs { {}, unmatchedOnly, farOut, cMajorTriad };

    for (const char* mode : allModes)
        for (int scale : { major, chromatic, lydian, locrian, 3 /* user defined */ })
            for (int total : { 0, 1, 1536, INT_MAX, INT_MIN })
                for (size_t i = 0; i < inputs.size(); ++i)
                {
                    const auto result = run (mode, inputs[i], 11, scale, 0, total);
                    expectWellFormed (result, std::string (mode) + " input " + std::to_string (i));

                    for (const auto& n : notesOf (result))
                        EXPECT_TRUE (n.pitch >= 0 && n.pitch <= 127) << mode;
                }

    // Only note-ons without note-offs: no chord at all.
    EXPECT_TRUE (notesOf (run ("chordsWithoutBass", unmatchedOnly)).empty());
    EXPECT_TRUE (notesOf (run ("chordsOpen", unmatchedOnly)).empty());
    EXPECT_TRUE (notesOf (run ("intervalsFromBass(7)", unmatchedOnly)).empty());

    // Held notes end one tick before the end, and never before they start.
    for (const auto& [total, end] : { std::pair<int, double> { INT_MAX, INT_MAX - 1.0 }, { 1, 0.0 }, { 0, 0.0 }, { INT_MIN, 0.0 } })
        for (const auto& n : notesOf (run ("flatScale", cMajorTriad, rootC, major, 0, total)))
            EXPECT_EQ (n.end, end) << total;
}

// Render workers transform progressions side by side: each call reads only its arguments.
TEST (ChordInputTransformation, WorkersOnThreadsGetWhatOneThreadGets)
{
    const char* const someModes[] = { "chordsWithoutBass", "chordsOpen", "flatScalePentatonic", "flatHarmonic5",
                                      "flatScaleDark4", "intervalsFromBassPreferHarmonic(3|4,7|8,12)" };
    std::vector<In> input;
    for (int i = 0; i < 8; ++i)
        input = input + chord (i * 192, i * 192 + 192, { 48 + i, 55 + i, 60 + i, 64 + i });

    std::vector<std::vector<std::pair<double, std::string>>> expected;
    for (const char* mode : someModes)
        expected.push_back (eventsOf (run (mode, input, rootA, minor)));

    std::vector<int> mismatches (4, 0);
    std::vector<std::thread> workers;

    for (size_t w = 0; w < mismatches.size(); ++w)
        workers.emplace_back ([&, w]
        {
            for (int round = 0; round < 20; ++round)
                for (size_t m = 0; m < std::size (someModes); ++m)
                    mismatches[w] += eventsOf (run (someModes[m], input, rootA, minor)) != expected[m];
        });

    for (auto& t : workers)
        t.join();

    for (size_t w = 0; w < mismatches.size(); ++w)
        EXPECT_EQ (mismatches[w], 0) << "worker " << w;
}
