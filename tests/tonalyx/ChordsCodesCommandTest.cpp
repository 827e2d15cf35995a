/*
 * Runs the tool's chord-code check and requires a clean pass with fixed counts for each code list.
 * Without --check the same subcommand is a usage error and exits 2.
 */
#include <gtest/gtest.h>

#include "support/HostRunner.h"

TEST (ChordsCodesCommand, TheShippedCodeListsPassTheCheck)
{
    const auto run = hosttest::runTool ({ "chords", "codes", "--check" }, 60);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.value ("rootStartCodes"), "62");
    EXPECT_EQ (run.value ("rootEndCodes"), "58");
    EXPECT_EQ (run.value ("freeCodes"), "238");
    EXPECT_FALSE (run.output.contains ("fault:")) << run.output;
    EXPECT_TRUE (run.lines().contains ("ok")) << run.output;

    const auto withoutCheck = hosttest::runTool ({ "chords", "codes" }, 60);
    EXPECT_EQ (withoutCheck.exitCode, 2) << withoutCheck.output;
}
