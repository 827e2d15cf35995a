#pragma once

#include <gtest/gtest.h>

#include "support/FolderContents.h"
#include "support/HostRunner.h"

// Helpers of the tests that give a command an output folder in a prepared work folder.
namespace tooltest
{
// Writes text to the file at a relative path below folder, named as text ("~x" is a
// name), making its folders.
inline bool writeBelow (const juce::File& folder, const char* path, const char* text)
{
    const juce::File file (folder.getFullPathName() + "/" + path);
    return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text);
}

// A run of the tool that refused with its reason (exit code 1) and left every file below
// the folder as it was before.
inline void expectRefusedAndUnchanged (const hosttest::HostRun& run, const char* reason,
                                       const testenv::FolderContents& before, const juce::File& folder)
{
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains (reason)) << run.output;
    const testenv::FolderContents after (folder);
    EXPECT_TRUE (before == after) << "changed: " << before.differencesTo (after).joinIntoString (", ");
}
}
