/*
 * Checks that the test program's build reports the product "Tonalyx" and flavour "1".
 */
#include <gtest/gtest.h>
#include "tools/BuildConfig.h"

TEST (BuildConfig, TestProgramRunsAsTheMainProduct)
{
    EXPECT_EQ (BuildConfig::current().productIdentity, juce::String ("Tonalyx"));
    EXPECT_TRUE (BuildConfig::current().isFlavour ("1"));
}
