#pragma once

#include "storage/LoadSave.h"

namespace testenv
{
// Makes the start-up write test of models built meanwhile fail: a folder holds the name
// of the test file, and a folder can't be replaced by a file.
struct BlockedSettingsWriteTest
{
    BlockedSettingsWriteTest()
    {
        LoadSave::createFolders();
        testWrite.deleteRecursively();
        blocked = testWrite.createDirectory().wasOk() && testWrite.getChildFile ("keep").replaceWithText ("x");
    }

    ~BlockedSettingsWriteTest() { testWrite.deleteRecursively(); }

    const juce::File testWrite = LoadSave::settingsDirectory().getChildFile ("testWrite");
    bool blocked = false;
};
}
