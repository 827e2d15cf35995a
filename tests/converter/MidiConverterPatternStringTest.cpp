#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "converter/MidiConverterModel.h"
#include "converter/MidiFileBuilder.h"
#include "model/PatternModel.h"
#include "model/StepData.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "support/TestEnvironment.h"

namespace
{
// The step of a one-step scratch pattern read from token.
struct ReadBack
{
    explicit ReadBack (const juce::String& token) : pattern ("0|-|-|-", nullptr)
    {
        pattern.setFromPatternString (token);
    }

    const StepData& step() const { return *pattern.steps[0]; }
    juce::Array<int> effect (char key) const
    {
        const auto* values = step().extraData.find ((juce::juce_wchar) key);
        return values != nullptr ? *values : juce::Array<int>();
    }

    PatternModel pattern;
};

struct TokenCase
{
    int trigger, octave, strum, velocity, includeVelocity, reference;
    bool resume;
    int add, move;
    const char* token;
    int percent;   // the velocity the pattern reads back
};

// Worked out by hand from the token rules.
const TokenCase tokenCases[] = {
    { 3, 1, 0, 127, 1, 127, false, 0, 0, "3B", 100 },
    { 0, 2, -2, 64, 1, 127, true, 5, 0, "0B(2)S(-2)V(50){r(100)a(100,5)}", 50 },
    { -5, -1, 0, 127, 1, 127, false, 0, 0, "-5B(-1)", 100 },
    { 2, 0, 3, 10, 0, 127, false, 0, 0, "2S(3)", 100 },
    { 0, 0, 0, 64, 0, 127, false, 0, 4, "0{m(100, 4)}", 100 },
    { 0, 0, 0, 127, 1, 127, true, 3, -2, "0{r(100)a(100,3)m(100, -2)}", 100 },
    { 7, 0, 0, 97, 1, 97, false, 0, 0, "7", 100 },   // the loudest of a normalised group is full
    { 7, 0, 0, 96, 1, 97, false, 0, 0, "7V(98)", 98 },
    { 7, 0, 0, 126, 1, 127, false, 0, 0, "7V(99)", 99 },
    { 1, 0, 0, 1, 1, 127, false, 0, 0, "1V(0)", 0 },
    { 0, 0, 0, 64, 1, 0, false, 0, 0, "0V(50)", 50 },   // no reference counts as 127
    { 0, 0, 0, 64, 1, -3, false, 0, 0, "0V(50)", 50 },
};

// A note of the file with the settings it gets once loaded (all in group 0 unless told).
struct NoteSpec
{
    int number, velocity;
    double start, end;   // ticks at 96 per quarter: the converter's own ticks
    int trigger = 0, group = 0, octave = 0, strum = 0;
    bool resume = false;
    int add = 0, move = 0;
};

struct ControllerSpec
{
    int number, value;
    double tick;
};

struct GroupCase
{
    const char* name;
    std::vector<NoteSpec> notes;
    std::vector<ControllerSpec> controllers;
    int firstStep, numSteps;   // the window
    bool sustain, normalize;
    const char* expected;
    int ticksPerStep = 24;
    int numerator = 4, denominator = 4;
};

NoteSpec note (int number, int velocity, double start, double end, int trigger)
{
    return { number, velocity, start, end, trigger };
}

NoteSpec inGroup (NoteSpec n, int group)
{
    n.group = group;
    return n;
}

// Every string worked out by hand: 24 ticks a step round at +11, a bar of 4/4 is 16 steps.
std::vector<GroupCase> groupCases()
{
    auto marked = note (62, 64, 48, 72, 0);
    marked.octave = 2;
    marked.strum = -2;
    marked.resume = true;
    marked.add = 5;
    auto moved = note (64, 127, 72, 96, 1);
    moved.move = 3;
    auto octaveUp = note (60, 127, 0, 24, 3);
    octaveUp.octave = 1;

    return {
        { "plain notes", { note (60, 127, 0, 48, 0), note (62, 127, 96, 120, 2), note (64, 127, 144, 192, 4) }, {}, 0, 8,
          false, false, "0|-|#|-|2|#|4|-" },
        { "velocities", { note (60, 127, 0, 24, 0), note (61, 64, 48, 72, 1), note (62, 126, 96, 120, 2), note (63, 1, 144, 168, 3) },
          {}, 0, 8, false, false, "0|#|1V(50)|#|2V(99)|#|3V(0)|#" },
        { "rest at the start", { note (60, 127, 48, 72, 0) }, {}, 0, 8, false, false, "#|-|0|#|-|-|-|-" },
        { "long chord note last", { note (60, 127, 0, 96, 0), note (64, 127, 0, 96, 4), note (67, 127, 0, 192, 7) }, {}, 0, 12,
          false, false, "7|-|-|-|-|-|-|-|#|-|-|-" },
        { "long chord note first", { note (67, 127, 0, 192, 7), note (60, 127, 0, 96, 0), note (64, 127, 0, 96, 4) }, {}, 0, 12,
          false, false, "4|-|-|-|#|-|-|-|#|-|-|-" },
        { "note inside a longer one", { note (60, 127, 0, 192, 0), note (62, 127, 48, 96, 2) }, {}, 0, 12, false, false,
          "0|-|2|-|#|-|-|-|#|-|-|-" },
        { "shorter than half a step", { note (65, 127, 0, 5, 5) }, {}, 0, 8, false, false, "5|#|-|-|-|-|-|-" },
        { "empty group", { inGroup (note (60, 127, 0, 24, 0), 1) }, {}, 0, 4, false, false, "#|-|-|-" },
        { "other groups left out", { note (60, 127, 0, 24, 0), inGroup (note (62, 127, 48, 72, 3), 1) }, {}, 0, 4, false, false,
          "0|#|-|-" },
        { "window from step 4", { note (60, 127, 0, 48, 0), note (62, 127, 48, 144, 2), note (64, 127, 144, 168, 4) }, {}, 4, 8,
          false, false, "-|-|4|#|-|-|-|-" },
        { "sustain", { note (60, 127, 0, 48, 0), note (62, 127, 96, 120, 2) }, { { 64, 127, 0 }, { 64, 0, 192 } }, 0, 12, true,
          false, "0|-|-|-|2{r(100)}|-|-|-|#|-|-|-" },
        { "sustain switched off", { note (60, 127, 0, 48, 0), note (62, 127, 96, 120, 2) }, { { 64, 127, 0 }, { 64, 0, 192 } }, 0,
          12, false, false, "0|-|#|-|2|#|-|-|-|-|-|-" },
        { "other controllers do not sustain", { note (60, 127, 0, 48, 0) }, { { 1, 127, 0 }, { 1, 0, 192 } }, 0, 8, true, false,
          "0|-|#|-|-|-|-|-" },
        { "normalised velocity", { note (60, 97, 0, 24, 0), note (62, 48, 48, 72, 1) }, {}, 0, 4, false, true, "0|#|1V(49)|#" },
        { "velocity against 127", { note (60, 97, 0, 24, 0), note (62, 48, 48, 72, 1) }, {}, 0, 4, false, false,
          "0V(76)|#|1V(37)|#" },
        { "marks and effects", { octaveUp, marked, moved }, {}, 0, 8, false, false,
          "3B|#|0B(2)S(-2)V(50){r(100)a(100,5)}|1{m(100, 3)}|#|-|-|-" },
        // The stop falls on step 40, past the window: the window shows the note still sounding.
        { "pedal held past the material", { note (60, 127, 0, 48, 0) }, { { 64, 127, 0 }, { 64, 0, 960 } }, 0, 16, true, false,
          "0|-|-|-|-|-|-|-|-|-|-|-|-|-|-|-" },
        { "pedal held past the material, short window", { note (60, 127, 0, 48, 0) }, { { 64, 127, 0 }, { 64, 0, 960 } }, 0, 8,
          true, false, "0|-|-|-|-|-|-|-" },
        { "held note on the last step", { note (60, 127, 0, 48, 0), note (62, 127, 360, 370, 2) }, { { 64, 127, 0 }, { 64, 0, 960 } },
          0, 16, true, false, "0|-|-|-|-|-|-|-|-|-|-|-|-|-|-|2{r(100)}" },
        { "half-step note at the end", { note (60, 127, 0, 24, 0), note (62, 127, 360, 370, 2) }, {}, 0, 16, false, false,
          "0|#|-|-|-|-|-|-|-|-|-|-|-|-|-|2" },
        { "eighth steps", { note (60, 127, 0, 40, 0), note (62, 127, 100, 200, 2) }, {}, 0, 8, false, false, "0|#|2|-|#|-|-|-", 48 },
    };
}

// Stops at and past the end of the material stay on their own steps; the list grows with "-"
// up to a stop past its end. Worked out by hand; one bar each.
std::vector<GroupCase> endOfMaterialCases()
{
    return {
        // Steps 12 to 16 at 24 ticks: the stop is step 16, the first one past the window.
        { "note ending on the last bar line", { note (60, 127, 0, 48, 0), note (64, 127, 288, 384, 4) }, {}, 0, 16, false, false,
          "0|-|#|-|-|-|-|-|-|-|-|-|4|-|-|-" },
        // 7/8 is 336 ticks, one whole step of 192 (steps round at +95); the window takes four.
        // The note ends on step 2: one past the list, yet inside the window.
        { "note ending past the material inside a longer window", { note (60, 127, 0, 336, 0) }, {}, 0, 4, false, false,
          "0|-|#", 192, 7, 8 },
        // Steps 0,0,0,1 from 0,1,1,2: the list of two steps takes the last stop on step 2.
        { "half-note steps over four notes",
          { note (60, 127, 0, 24, 0), note (64, 64, 48, 96, 4), note (67, 100, 96, 120, 7), note (72, 127, 192, 240, 12) }, {}, 0, 4,
          false, false, "7V(78)|12|#", 192 },
        // Released at 600, step 3 ((600 + 95) / 192), of a material of two steps.
        { "sustain pedal released after the material's end", { note (60, 127, 0, 48, 0) }, { { 64, 127, 0 }, { 64, 0, 600 } }, 0, 4,
          true, false, "0|-|-|#", 192 },
        // A start rounding to step 2 of a one-step list keeps its step; "-" fills the gap.
        { "note starting past the material's whole steps", { note (62, 127, 300, 330, 2) }, {}, 0, 4, false, false, "#|-|2|#", 192,
          7, 8 },
    };
}

class PatternStringFromFile : public ::testing::Test
{
protected:
    void SetUp() override { testenv::useFreshHomeFolder(); }

    // Loads the notes and controllers as one track, gives each loaded note its settings
    // and sets the window and the switches.
    void load (const GroupCase& c)
    {
        testmidi::Track track;

        if (c.numerator != 4 || c.denominator != 4)
            track.timeSignature (c.numerator, c.denominator);

        for (const auto& e : c.controllers)
            track.controller (e.number, e.value, e.tick);

        for (const auto& n : c.notes)
            track.note (n.number, n.velocity, n.start, n.end);

        const auto file = testmidi::write (testenv::homeFolder().getChildFile ("case.mid"), { track });
        ASSERT_TRUE (model.loadMidiFile (file, false)) << model.lastLoadError;
        ASSERT_EQ (model.notes.size(), (int) c.notes.size());

        for (const auto& n : c.notes)
        {
            auto* loaded = find (n);
            ASSERT_NE (loaded, nullptr) << n.number;
            loaded->setGroupId (n.group);
            loaded->setTriggerValue (n.trigger);
            loaded->setOctave (n.octave);
            loaded->setStrum (n.strum);
            loaded->setResumePlayingNotes (n.resume);
            loaded->setAddExtraNotes (n.add);
            loaded->setMoveNote (n.move);
        }

        model.setTicksPerStep (c.ticksPerStep);
        model.setEndPositionInTicks ((c.firstStep + c.numSteps - 2) * c.ticksPerStep);
        model.setStartPositionInTicks (c.firstStep * c.ticksPerStep);
        ASSERT_EQ (model.startPositionInTicks, c.firstStep * c.ticksPerStep);
        ASSERT_EQ (model.endPositionInTicks, (c.firstStep + c.numSteps) * c.ticksPerStep);
        model.setConsiderSustainCCs (c.sustain);
        model.setNormalizeVelocity (c.normalize);
    }

    // Converts group 0 of the case and holds the string against the expected one, each token
    // read back by a pattern as the step it describes.
    void check (const GroupCase& c)
    {
        SCOPED_TRACE (c.name);
        model.setTicksPerStep (24);
        load (c);

        const auto text = model.getPatternStringForGroupId (0);
        EXPECT_EQ (text, juce::String (c.expected));

        PatternModel pattern ("0|-|-|-", nullptr);
        pattern.setFromPatternString (text);
        const auto tokens = juce::StringArray::fromTokens (text, "|", "");
        ASSERT_EQ (pattern.length, tokens.size());

        for (int i = 0; i < tokens.size(); ++i)
        {
            const ReadBack single (tokens[i]);
            const auto& step = *pattern.steps[i];
            EXPECT_EQ (step.isEmpty, tokens[i] == "-") << i;
            EXPECT_EQ (step.isStop, tokens[i] == "#") << i;
            EXPECT_EQ (step.getString(), single.step().getString()) << i;
        }
    }

    MidiConverterNoteModel* find (const NoteSpec& n)
    {
        for (auto* loaded : model.notes)
            if (loaded->note == n.number && loaded->startInTicks == (int) n.start)
                return loaded;

        return nullptr;
    }

    MidiConverterModel model { nullptr };
};
}

TEST (MidiConverterNoteToken, TokensAreBuiltByTheRulesAndThePatternReadsThemBack)
{
    for (const auto& c : tokenCases)
    {
        MidiConverterNoteModel n;
        n.triggerValue = c.trigger;
        n.octave = c.octave;
        n.strum = c.strum;
        n.velocity = c.velocity;
        n.resumePlayingNotes = c.resume;
        n.addExtraNotes = c.add;
        n.moveNote = c.move;

        const auto token = n.getString (c.includeVelocity, c.reference);
        EXPECT_EQ (token, juce::String (c.token));

        const ReadBack back (token);
        EXPECT_EQ (back.pattern.length, 1) << token;
        EXPECT_TRUE (back.step().isNote) << token;
        EXPECT_EQ (back.step().noteValue, c.trigger) << token;
        EXPECT_EQ (back.step().octaveShift, c.octave) << token;
        EXPECT_EQ (back.step().strum, c.strum) << token;
        EXPECT_NEAR (back.step().velocity, c.percent / 100.0, 1e-9) << token;
        EXPECT_EQ (back.effect ('r'), c.resume ? juce::Array<int> { 100 } : juce::Array<int>()) << token;
        EXPECT_EQ (back.effect ('a'), c.add != 0 ? juce::Array<int> ({ 100, c.add }) : juce::Array<int>()) << token;
        EXPECT_EQ (back.effect ('m'), c.move != 0 ? juce::Array<int> ({ 100, c.move }) : juce::Array<int>()) << token;
        EXPECT_EQ (back.step().extraData.size(), (c.resume ? 1 : 0) + (c.add != 0 ? 1 : 0) + (c.move != 0 ? 1 : 0)) << token;
    }
}

TEST_F (PatternStringFromFile, GroupsOfSmallFilesBecomeTheStringsWorkedOutByHand)
{
    for (const auto& c : groupCases())
        check (c);
}

TEST_F (PatternStringFromFile, StopsAtAndPastTheEndOfTheMaterialStayOnTheirSteps)
{
    for (const auto& c : endOfMaterialCases())
        check (c);
}

TEST_F (PatternStringFromFile, ConvertingLeavesTheLoadedNotesAsTheyWere)
{
    GroupCase c { "sustain", { note (60, 127, 0, 48, 0), note (62, 127, 96, 120, 2) }, { { 64, 127, 0 }, { 64, 0, 192 } }, 0, 12,
                  true, false, "" };
    load (c);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    testenv::MessageRecorder messages (model);

    model.getPatternStringForGroupId (0);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    for (auto* n : model.notes)
        EXPECT_FALSE (n->resumePlayingNotes);
    EXPECT_EQ (model.notes[0]->endInTicks, 48);
    EXPECT_EQ (model.notes[1]->endInTicks, 120);
    EXPECT_TRUE (messages.messages.isEmpty()) << messages.messages.joinIntoString (" ");
}

TEST_F (PatternStringFromFile, ExportWritesThePatternAndTheClipboardOnlyWhenAsked)
{
    testenv::ScriptedUserInteraction ui;
    PatternModel target ("1|2|3|4|5", nullptr);
    const auto before = target.getPatternStringForArea (0, target.length);

    // Nothing loaded: the conversion is empty; the clipboard still takes it, the pattern not.
    model.setTargetPattern (&target, before);
    ui.clipboard = "old";
    model.exportCurrentPatternString (true);
    EXPECT_EQ (ui.clipboard, "");
    model.setPatternModelToCurrentState();
    EXPECT_EQ (target.getPatternStringForArea (0, target.length), before);

    load ({ "plain", { note (60, 127, 0, 48, 0), note (62, 127, 96, 120, 2) }, {}, 0, 8, false, false, "" });
    const juce::String expected = "0|-|#|-|2|#|-|-";

    ui.clipboard = "old";
    model.exportCurrentPatternString (false);
    EXPECT_EQ (ui.clipboard, "old");
    EXPECT_EQ (target.getPatternStringForArea (0, target.length), expected);

    target.setFromPatternString (before);
    model.exportCurrentPatternString (true);
    EXPECT_EQ (ui.clipboard, expected);
    EXPECT_EQ (target.getPatternStringForArea (0, target.length), expected);

    // Without a target only the clipboard changes.
    model.forgetTargetPattern();
    target.setFromPatternString (before);
    model.setCurrentGroupId (1);
    model.exportCurrentPatternString (true);
    EXPECT_EQ (ui.clipboard, "#|-|-|-|-|-|-|-");
    EXPECT_EQ (target.getPatternStringForArea (0, target.length), before);
}

namespace
{
// The rules in their plainest form, written apart from the converter: a list of every step
// of the material that grows with "-" up to any step written past its end, and the window
// cut out of it at the end.
juce::String plainConversion (const MidiConverterModel& m, int groupId)
{
    const long long step = m.ticksPerStep, half = (step - 2) / 2;
    std::vector<juce::String> list ((size_t) (m.lengthInTicks / step), "-");

    const auto set = [&list] (long long i, const juce::String& text)
    {
        if (i < 0)
            return;
        if (i >= (long long) list.size())
            list.resize ((size_t) i + 1, "-");
        list[(size_t) i] = text;
    };

    for (const auto* n : m.notes)
    {
        if (n->groupId != groupId || n->startInTicks < m.startPositionInTicks)
            continue;

        const long long startStep = (n->startInTicks + half) / step;
        long long endStep = (n->endInTicks + half) / step;
        if (endStep == startStep)
            ++endStep;

        set (startStep, n->getString (1, m.normalizeVelocity ? m.maxVelocity : 127));
        set (endStep, "#");
        for (auto i = startStep + 1; i < endStep; ++i)
            set (i, "-");
    }

    if (! list.empty() && list[0] == "-")
        list[0] = "#";

    const long long first = (m.startPositionInTicks + half) / step;
    const long long count = std::min<long long> ((m.endPositionInTicks - m.startPositionInTicks) / step, 512);

    juce::StringArray tokens;
    for (auto i = first; i < first + count && i < (long long) list.size(); ++i)
        tokens.add (list[(size_t) i]);
    return tokens.joinIntoString ("|");
}
}

TEST (MidiConverterPatternString, TheWindowAloneGivesWhatTheWholeMaterialGives)
{
    juce::Random random (1234);

    for (int round = 0; round < 400; ++round)
    {
        MidiConverterModel model (nullptr);
        // Steps that divide the bar and steps that do not; bars of 4/4, 3/4, 7/8 and 3/8, so
        // that some windows reach past the material and some stops past the list.
        model.ticksPerStep = juce::Array<int> { 6, 12, 24, 36, 48, 96, 192, 400 }[random.nextInt (8)];
        model.lengthInTicks = juce::Array<int> { 384, 288, 336, 144 }[random.nextInt (4)] * (1 + random.nextInt (4));
        model.normalizeVelocity = random.nextBool();

        for (int i = random.nextInt (12); --i >= 0;)
        {
            auto* n = model.notes.add (new MidiConverterNoteModel());
            n->note = 60 + random.nextInt (12);
            n->velocity = 1 + random.nextInt (127);
            n->startInTicks = random.nextInt (model.lengthInTicks + 1);
            n->endInTicks = n->startInTicks + random.nextInt (model.lengthInTicks / 2);
            n->groupId = random.nextInt (2);
            n->triggerValue = random.nextInt (5);
            model.maxVelocity = juce::jmax (model.maxVelocity, n->velocity);
        }

        model.endPositionInTicks = model.lengthInTicks;
        model.setStartPositionInTicks (random.nextInt (model.lengthInTicks));
        model.setEndPositionInTicks (random.nextInt (model.lengthInTicks + 800));
        ASSERT_GE (model.startPositionInTicks, 0);

        const auto where = "round " + juce::String (round) + ", " + juce::String (model.startPositionInTicks) + ".."
                           + juce::String (model.endPositionInTicks) + " of " + juce::String (model.lengthInTicks) + " by "
                           + juce::String (model.ticksPerStep);
        EXPECT_EQ (model.getPatternStringForGroupId (0), plainConversion (model, 0)) << where;
    }
}
