/*
 * Runs `tonalyx chords list` and compares its non-empty lines with
 * ShippedChordAlgorithms::listedNames for a generator filled by registerAll, so the command and
 * the in-process list must agree on both names and order.
 */
#include <gtest/gtest.h>

#include "support/HostRunner.h"
#include "tonalyx/ShippedChordAlgorithms.h"

TEST (ChordsListCommand, PrintsEveryShippedAlgorithmOnceInMenuOrder)
{
    const auto home = hosttest::workFolder().getFullPathName();
    const auto run = hosttest::runTool ({ "chords", "list", "--home", home }, 60);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    ChordProgressionGenerator generator;
    ShippedChordAlgorithms::registerAll (generator);

    auto printed = run.lines();
    printed.removeEmptyStrings();
    EXPECT_EQ (printed, ShippedChordAlgorithms::listedNames (generator));
    EXPECT_GE (printed.size(), 8);
    EXPECT_LE (printed.size(), 12);

    for (const auto& name : printed)
    {
        EXPECT_FALSE (name.contains ("---")) << name;
        // A second search that starts just after a name's first index must find nothing, so each
        // name appears only once.
        EXPECT_EQ (printed.indexOf (name, false, printed.indexOf (name) + 1), -1) << name;
        EXPECT_TRUE (generator.algorithms.contains (name)) << name;
    }
}

TEST (ChordsListCommand, RefusesArguments)
{
    // Any positional word after list is a usage error that names the word.
    const auto run = hosttest::runTool ({ "chords", "list", "extra", "--home", hosttest::workFolder().getFullPathName() }, 60);
    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (run.output.contains ("unexpected argument: extra")) << run.output;
}
