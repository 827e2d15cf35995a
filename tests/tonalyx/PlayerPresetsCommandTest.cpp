#include <gtest/gtest.h>

#include "support/HostRunner.h"

// Package and file names starting with "~" are names in the target folder, and a relative
// --to starting with "~" is a folder below the current one.
TEST (PlayerPresetsCommand, TildeNamesStayInTheTargetFolder)
{
    const auto work = hosttest::workFolder();
    const juce::File package (work.getFullPathName() + "/from/~pkg");   // as text: no home folder
    ASSERT_TRUE (package.createDirectory().wasOk());
    ASSERT_TRUE (juce::File (package.getFullPathName() + "/~cover.png").replaceWithText ("picture"));

    const auto run = hosttest::runToolFrom (work, { "player-presets", "--from", "from", "--to", "~out" }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const juce::File copied (work.getFullPathName() + "/~out/~pkg/~cover.png");
    EXPECT_EQ (copied.loadFileAsString(), "picture");
    EXPECT_EQ (work.findChildFiles (juce::File::findFiles, true).size(), 2) << "the source and its copy";
}
