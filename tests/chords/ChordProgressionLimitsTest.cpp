// The longest chord progression a user can make (one chord per eighth note of 1024 bars of
// 4/4, a chord's pitches once and a bass) is taken from every text source; anything beyond
// it is refused with its reason, before it is read.
#include "chords/ChordModelFixture.h"
#include "chords/ChordProgressionLimits.h"
#include "storage/MidiDataModel.h"
#include "tools/MidiTools.h"
#include "support/ThreadCpuTime.h"

namespace
{
constexpr int ticksPer4By4 = 384 * ChordProgressionModel::maxBars;

// The text of a MidiDataModel: "N"/"n" tokens as given, in the signature given.
juce::String textOf (const juce::String& tokens, int numerator = 4, int denominator = 4)
{
    return "bpm:120;mt:" + juce::String (numerator) + ";mb:" + juce::String (denominator) + ";tpq:96;sRoot:0;sScale:2;data:" + tokens + ";";
}

// count chords of three notes from tick first on, one every step ticks, each ending where
// the next starts.
juce::String chordTokens (int count, int step = ChordProgressionLimits::gridTicks, int first = 0)
{
    juce::MemoryOutputStream text;

    for (int i = 0; i < count; ++i)
    {
        const int start = first + i * step;

        for (int note : { 48 + i % 5, 52 + i % 3, 55 + i % 4 })
            text << "N" << note << ",100:" << start << "|n" << note << ":" << start + step << "|";
    }

    return text.toString();
}

juce::String repeated (const juce::String& token, int times)
{
    return juce::String::repeatedString (token, times);
}
}

class ChordProgressionLimitsTest : public ChordModelFixture
{
protected:
    // A two-chord progression of the model, so that a refused text visibly changes nothing.
    void loadSomething()
    {
        cpm().loadTestChordProgression (false);
        takeMessages();
        interaction.boxes.clear();
    }

    juce::String snapshot()
    {
        return chordmodel::linesOf (cpm().originalSequence) + " / " + chordmodel::linesOf (cpm().transformedSequence);
    }

    juce::String lastBoxText()
    {
        EXPECT_TRUE (testenv::deliverPostedMessages());
        const auto* box = interaction.lastBox();
        return box != nullptr ? box->title + ": " + box->message : juce::String ("(no box)");
    }
};

TEST_F (ChordProgressionLimitsTest, TheLongestProgressionIsTakenAndOneBeyondItRefusedWithItsReason)
{
    const auto tooLong = "The chord progression is longer than 1024 bars of 4/4.";
    const auto tooManyChords = "The chord progression has more than 8192 chords.";
    const auto tooManyNotes = "The chord progression has more than 256 notes starting at one time.";
    const auto tooManyEnds = "The chord progression has more note-offs that end no note than notes.";

    struct Row
    {
        const char* description;
        juce::String tokens;
        juce::String reason;   // empty: taken
    };

    const Row rows[] = {
        { "a chord on every eighth note of 1024 bars", chordTokens (8192), {} },
        { "one chord more, off the grid", chordTokens (8192) + "N60,100:24|n60:48|", tooManyChords },
        { "twice the chords, over 2048 bars", chordTokens (16384), tooLong },
        { "twice the chords, two on every eighth note", chordTokens (16384, 24), tooManyChords },
        { "a chord starting on the last eighth note", chordTokens (1, 48, ticksPer4By4 - 48), {} },
        { "a chord past 1024 bars", chordTokens (1, 48, ticksPer4By4), tooLong },
        { "a chord before the first bar", "N60,100:-1|n60:47|", "The chord progression has notes before its first bar." },
        { "256 notes at one time", repeated ("N60,100:0|", 128) + repeated ("N61,100:0|", 128) + repeated ("n60:48|", 256), {} },
        { "257 notes at one time", repeated ("N60,100:0|", 257) + repeated ("n60:48|", 257), tooManyNotes },
        { "sixty thousand notes in one bar", repeated ("N60,100:0|N64,100:1|N67,100:2|", 20000), tooManyNotes },
        { "as many note-offs that end no note as notes, and a chord's worth", chordTokens (2) + repeated ("n60:96|", 6 + 256), {} },
        { "one note-off more", chordTokens (2) + repeated ("n60:96|", 6 + 257), tooManyEnds },
        { "note-offs before their notes", repeated ("n60:0|", 258) + "N60,100:0|n60:48|", tooManyEnds },
    };

    struct Source
    {
        const char* name;
        std::function<bool (const juce::String&)> load;   // true when the model took it
    };

    const Source sources[] = {
        { "text", [&] (const juce::String& text) { return cpm().loadChordProgressionFromDataString (text + "^" + text, false); } },
        { "confirmed text", [&] (const juce::String& text) { return cpm().loadChordProgressionFromDataString (text + "^" + text, true); } },
        { "state", [&] (const juce::String& text)
          {
              juce::XmlElement state ("Generator");
              auto* progression = state.createNewChildElement ("chordProgression");
              progression->setAttribute ("originalMidiFile", text);
              progression->setAttribute ("midiFile", text);
              generator().setModelFromXml (state);
              return ChordProgressionModel::hasNoteOn (cpm().transformedSequence);
          } },
    };

    for (const auto& source : sources)
        for (const auto& row : rows)
        {
            const auto label = juce::String (source.name) + ": " + row.description;
            loadSomething();
            const auto before = snapshot();

            const bool taken = source.load (textOf (row.tokens));

            EXPECT_EQ (taken, row.reason.isEmpty()) << label;

            if (taken)
            {
                EXPECT_TRUE (interaction.boxes.isEmpty()) << label << ": " << lastBoxText();
                continue;
            }

            EXPECT_TRUE (lastBoxText().startsWith ("Error: " + row.reason)) << label << ": " << lastBoxText();

            // A refused text changes nothing; a restored state holds no progression.
            if (juce::String (source.name) == "state")
                EXPECT_EQ (cpm().originalSequence.getNumEvents() + cpm().transformedSequence.getNumEvents(), 0) << label;
            else
                EXPECT_EQ (snapshot(), before) << label;
        }
}

TEST_F (ChordProgressionLimitsTest, ATextIsHeldToTheSameTicksWhateverItsSignature)
{
    // A short signature (a pickup bar, or 1/32 throughout) makes no shorter progression:
    // 1024 bars of 4/4 and their 8192 eighth notes in every one.
    EXPECT_EQ (ChordProgressionLimits::longestTicks, 393216);
    EXPECT_EQ (ChordProgressionLimits::maxChords, 8192);

    const struct { const char* description; juce::String tokens; bool taken; } rows[] = {
        { "8192 chords", chordTokens (8192), true },
        { "8193 chords", chordTokens (8192) + "N60,100:6|n60:12|", false },
        { "a chord starting on the last eighth note", chordTokens (1, 48, ticksPer4By4 - 48), true },
        { "a chord on the end", chordTokens (1, 48, ticksPer4By4), false },
    };

    for (const auto& signature : { std::pair<int, int> { 1, 32 }, std::pair<int, int> { 1, 4 }, std::pair<int, int> { 6, 8 },
                                   std::pair<int, int> { 4, 4 }, std::pair<int, int> { 32, 1 } })
        for (const auto& row : rows)
        {
            loadSomething();
            const auto text = textOf (row.tokens, signature.first, signature.second);
            const auto label = juce::String (signature.first) + "/" + juce::String (signature.second) + ": " + row.description;
            EXPECT_EQ (cpm().loadChordProgressionFromDataString (text + "^" + text, false), row.taken) << label;

            if (row.taken)
                EXPECT_EQ (cpm().numerator * 100 + cpm().denominator, signature.first * 100 + signature.second) << label;
        }
}

TEST_F (ChordProgressionLimitsTest, ATextIsJudgedAsTheReaderReadsIt)
{
    // Texts whose verdict turns on how a token is read: the check before reading and the
    // check of what was read agree on each.
    const juce::String cases[] = {
        repeated ("N60,0:0|", 300) + "N60,100:0|",                      // velocity 0: note-offs
        repeated ("N60,256:0|", 300) + "N60,100:0|",                    // a velocity byte of 0
        repeated ("N60:0|", 300) + "N60,100:0|",                        // no velocity: note-offs
        repeated ("N60,100:0|", 257),
        repeated (" \t N60 , 100 :  0 |", 257),
        repeated ("n61:0|", 258) + "N61,100:0|",                       // note-offs before their note: none ends it
        repeated ("N61,100:0|n 61:0|", 257),                            // each ends the note before it
        repeated ("N61,100:0|n\t61:0|n61 :0|n61:0|", 129),
        repeated ("N62,100:0|n190:0|n62:0|n62:0|", 129),               // pitches as bytes: 190 is 62
        repeated ("N62,100:5|n62:4|n62:4|", 129),                       // in time order the note-offs come first
        repeated ("N60,1\n00:0|", 257),                                 // line feeds vanish before reading
        repeated ("x N60,100:0|", 300),                                 // not an event
        repeated ("N60,100|", 300),                                     // no colon: not an event
        "N60,100:39321\n6|",                                            // on the end of the longest progression
        "N60,100:393215|n60:39321\n6|",
        "N60,100:+12|n60:-0|",
        "N60,100:99999999999|",
        "N60,100:" + juce::String (ChordProgressionLimits::longestTicks - 1) + "|",
        "N60,100:5;data:" + repeated ("N61,100:5|", 256),               // two data pieces add up
        "N60,100:0|;mt:4",                                              // a later signature counts
    };

    for (const auto& tokens : cases)
        for (const auto& signature : { std::pair<int, int> { 1, 32 }, std::pair<int, int> { 4, 4 } })
        {
            const auto text = textOf (tokens, signature.first, signature.second);
            // Read and paired as the model holds a progression.
            MidiDataModel read;
            read.setFromString (text);
            read.sequence = MidiTools::withMatchedPairs (std::move (read.sequence));

            int numerator = 0, denominator = 0;
            ChordProgressionLimits::readTimeSignatureOfText (text, numerator, denominator);
            EXPECT_EQ (numerator, read.numerator) << text;
            EXPECT_EQ (denominator, read.denominator) << text;

            EXPECT_EQ (ChordProgressionLimits::refusalOfText (text), ChordProgressionLimits::refusalOf (read.sequence)) << text;
        }
}

TEST_F (ChordProgressionLimitsTest, ARestoreRefusesAHugeProgressionBeforeReadingIt)
{
    // A chord on every eighth note for 2500 and 25000 bars: far beyond the longest
    // progression, refused at the first chord past it whatever follows.
    const int counts[] = { 20000, 200000 };
    double cost[2] {};

    for (int i = 0; i < 2; ++i)
    {
        juce::XmlElement state ("Generator");
        auto* progression = state.createNewChildElement ("chordProgression");
        progression->setAttribute ("midiFile", textOf (chordTokens (counts[i])));
        interaction.boxes.clear();

        cost[i] = testenv::leastThreadCpuSeconds (2, [&] { generator().setModelFromXml (state); });

        EXPECT_EQ (cpm().transformedSequence.getNumEvents(), 0);
        EXPECT_TRUE (lastBoxText().contains ("longer than 1024 bars")) << lastBoxText();
    }

    EXPECT_LE (cost[1], 2.5 * cost[0] + 1.0e-3) << "costs " << cost[0] << " s and " << cost[1] << " s";
}
