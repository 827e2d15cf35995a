#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cstdlib>

#include "storage/LoadSave.h"
#include "support/TestEnvironment.h"

// Points HOME at a new, empty folder for one test and works the static folders of
// LoadSave out again from it; the previous HOME and folders come back afterwards.
class FreshDocumentsFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = juce::String (std::getenv ("HOME"));
        home = testenv::homeFolder().getNonexistentChildFile ("test-home", "", false);
        ASSERT_TRUE (home.createDirectory().wasOk());
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        LoadSave::initialiseStaticFolders();
        ASSERT_TRUE (LoadSave::baseDirectory().isAChildOf (home));
    }

    void TearDown() override
    {
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        LoadSave::initialiseStaticFolders();
    }

    juce::File documents() const { return home.getChildFile ("Documents"); }
    juce::File tavernel() const { return documents().getChildFile ("Tavernel"); }

    juce::File home;
    juce::String previousHome;
};
