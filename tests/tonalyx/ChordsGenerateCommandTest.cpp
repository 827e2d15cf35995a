/*
 * Checks `tonalyx chords generate`, which builds a progression from an algorithm given as a text
 * file (--algo) or a shipped one (--name). It prints one line per chord and then a data string.
 * Each run points --home into a per-test work folder, and --seed fixes the random choices so
 * outputs can be compared as text. Exit 2 marks a bad command line and exit 1 an algorithm that
 * yields nothing; both must print a reason.
 */
#include <gtest/gtest.h>

#include "support/HostRunner.h"

namespace
{
// An algorithm whose every choice is forced: one bar, one chord on the root.
const char* const forcedAlgorithm = "Name: One chord\n"
                                    "key: C\n"
                                    "scale: Major\n"
                                    "bars and chords amount: 1,1\n"
                                    "harmonic rhythm style: straight\n"
                                    "bass notes: from algorithm\n"
                                    "chords from bass notes: standard3\n";

// Writes the text under folder and returns the file, so callers can pass its full path to --algo.
juce::File writeAlgorithm (const juce::File& folder, const juce::String& fileName, const juce::String& text)
{
    const auto file = folder.getChildFile (fileName);
    file.replaceWithText (text);
    return file;
}

// The output may hold blank lines; removing them lets the expected rows list only the lines that
// carry content.
juce::StringArray nonEmptyLines (const hosttest::HostRun& run)
{
    auto lines = run.lines();
    lines.removeEmptyStrings();
    return lines;
}
}

TEST (ChordsGenerateCommand, AForcedAlgorithmPrintsItsChordAndDataString)
{
    const auto work = hosttest::workFolder();
    const auto file = writeAlgorithm (work, "one.txt", forcedAlgorithm);

    struct Row
    {
        juce::StringArray extra;
        juce::StringArray expected;
    };
    // A chord line reads "start-end bass [notes]" in ticks. With tpq 96 and 4 beats, one bar is 4
    // * 96 = 384 ticks, so the single chord spans 0-384 and each note ends at 383 in the data.
    // With --key A the root moves from 36 to 45, nine semitones, which matches sRoot:9.
    const Row table[] = {
        { {}, { "0-384 36 [60 64 67]",
                "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:0;data:N36,100:0|N60,100:0|N64,100:0|N67,100:0|"
                "n36:383|n60:383|n64:383|n67:383|;" } },
        // key and scale given: the algorithm's own are locked out (D Dorian is scale 10)
        { { "--key", "d", "--scale", "Dorian" }, { "0-384 38 [62 65 69]",
                "bpm:120;mt:4;mb:4;tpq:96;sRoot:2;sScale:10;data:N38,100:0|N62,100:0|N65,100:0|N69,100:0|"
                "n38:383|n62:383|n65:383|n69:383|;" } },
        { { "--key", "A" }, { "0-384 45 [69 73 76]",
                "bpm:120;mt:4;mb:4;tpq:96;sRoot:9;sScale:0;data:N45,100:0|N69,100:0|N73,100:0|N76,100:0|"
                "n45:383|n69:383|n73:383|n76:383|;" } },
    };

    for (const auto& row : table)
    {
        // The fixed seed and home come first and the row's extra flags are appended after them.
        juce::StringArray args { "chords", "generate", "--algo", file.getFullPathName(), "--seed", "5",
                                 "--home", work.getFullPathName() };
        args.addArray (row.extra);
        const auto run = hosttest::runTool (args, 60);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (nonEmptyLines (run), row.expected) << args.joinIntoString (" ");
    }
}

TEST (ChordsGenerateCommand, TheSameSeedPrintsTheSameProgressionAndOtherSeedsOthers)
{
    const auto home = hosttest::workFolder().getFullPathName();

    for (const char* name : { "Pop 4 chords", "Jazz turnaround", "Minor trance" })
    {
        juce::StringArray outputs;
        // Seed 11 runs twice and then three other seeds run. The first two outputs must match, so
        // at most 4 of the 5 are distinct; requiring at least 3 lets one more pair coincide.
        for (const char* seed : { "11", "11", "12", "13", "14" })
        {
            const auto run = hosttest::runTool ({ "chords", "generate", "--name", name, "--seed", seed, "--home", home }, 60);
            ASSERT_EQ (run.exitCode, 0) << run.output;
            ASSERT_GE (nonEmptyLines (run).size(), 2) << run.output;
            outputs.add (run.output);
        }

        EXPECT_EQ (outputs[0], outputs[1]) << name;
        outputs.removeDuplicates (false);
        EXPECT_GE (outputs.size(), 3) << name;
    }
}

TEST (ChordsGenerateCommand, UnusableArgumentsAndAlgorithmsFailWithAReason)
{
    const auto work = hosttest::workFolder();
    const auto forced = writeAlgorithm (work, "one.txt", forcedAlgorithm).getFullPathName();
    // Text with a name but no rule line must fail on parsing with exit 1.
    const auto noRules = writeAlgorithm (work, "none.txt", "- only a note\nName: Empty\n").getFullPathName();
    // These lines parse as rules but give too little to build chords from, so the run reaches
    // generation and reports that nothing was made.
    const auto noChords = writeAlgorithm (work, "nochords.txt", "key: D\nbars and chords amount: 2,2\n").getFullPathName();

    struct Row
    {
        juce::StringArray args;
        int exitCode;
        const char* reason;
    };
    // The exit 2 rows fail on the command line alone. The exit 1 rows get past it and fail on
    // looking up or running the algorithm.
    const Row table[] = {
        { { "--seed", "1" }, 2, "give either --algo or --name" },
        { { "--algo", forced, "--name", "Pop 4 chords" }, 2, "give either --algo or --name" },
        { { "--algo", forced + ".missing" }, 2, "no such file" },
        { { "--algo", forced, "--seed", "12x" }, 2, "bad value for --seed" },
        { { "--algo", forced, "--key", "Db" }, 2, "unknown key" },
        { { "--algo", forced, "--scale", "Dorian mode" }, 2, "unknown scale" },
        { { "--name", "No such algorithm" }, 1, "no shipped algorithm is named" },
        { { "--algo", noRules }, 1, "holds no rule" },
        { { "--algo", noChords, "--seed", "1" }, 1, "made no progression" },
    };

    for (const auto& row : table)
    {
        juce::StringArray args { "chords", "generate", "--home", work.getFullPathName() };
        args.addArray (row.args);
        const auto run = hosttest::runTool (args, 60);
        EXPECT_EQ (run.exitCode, row.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (row.reason)) << run.output;
    }
}
