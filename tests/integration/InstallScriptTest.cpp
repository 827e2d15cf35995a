// `make install` and `make uninstall`: the bundles go into ~/.vst3, where a host finds
// them under their names, and come out again without touching anything else there.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "support/HostRunner.h"

using namespace hosttest;

namespace
{
struct Installed
{
    const char* bundle;
    const char* name; // what a host lists it as
};

const Installed installed[] = {
    { "Tonalyx_0.vst3", "Tonalyx Player" },
    { "Tonalyx_1.vst3", "Tonalyx" },
    { "Tonalyx_2.vst3", "Tonalyx Generator" },
    { "Tonalyx_3.vst3", "Tonalyx Converter" },
};

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    // Hidden entries too: a staging copy left behind would show here.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}
}

TEST (InstallScript, PutsTheFourBundlesIntoTheUsersVst3FolderAndTakesOnlyThemAway)
{
    const auto home = workFolder();
    const auto vst3 = home.getChildFile (".vst3");
    // Another maker's bundle, and an old copy of ours that the install must replace whole.
    ASSERT_TRUE (vst3.getChildFile ("Other.vst3/Contents/x86_64-linux").createDirectory().wasOk());
    ASSERT_TRUE (vst3.getChildFile ("Tonalyx_1.vst3/Contents/stale.txt").create().wasOk());

    const auto build = binFolder().getParentDirectory().getFullPathName();
    const auto install = runScript ("install", { build }, home);
    ASSERT_EQ (install.exitCode, 0) << install.output;

    EXPECT_EQ (namesIn (vst3).joinIntoString (" "),
               "Other.vst3 Tonalyx_0.vst3 Tonalyx_1.vst3 Tonalyx_2.vst3 Tonalyx_3.vst3");
    EXPECT_FALSE (vst3.getChildFile ("Tonalyx_1.vst3/Contents/stale.txt").exists());

    for (const auto& i : installed)
    {
        const auto copy = vst3.getChildFile (i.bundle);
        const auto info = runHost ({ "--plugin", copy.getFullPathName(), "--info" });
        ASSERT_EQ (info.exitCode, 0) << i.bundle << "\n" << info.output;
        EXPECT_EQ (info.value ("name"), juce::String (i.name)) << i.bundle;
    }

    const auto again = runScript ("install", { build }, home);
    ASSERT_EQ (again.exitCode, 0) << again.output;
    EXPECT_EQ (namesIn (vst3).size(), 5) << namesIn (vst3).joinIntoString (" ");

    const auto uninstall = runScript ("install", { build, "--uninstall" }, home);
    ASSERT_EQ (uninstall.exitCode, 0) << uninstall.output;
    EXPECT_EQ (namesIn (vst3).joinIntoString (" "), "Other.vst3");
    EXPECT_TRUE (vst3.getChildFile ("Other.vst3/Contents/x86_64-linux").isDirectory());
}

TEST (InstallScript, RefusesABuildWithoutBundlesAndLeavesTheFolderAlone)
{
    const auto home = workFolder();
    const auto emptyBuild = home.getChildFile ("no-build");
    ASSERT_TRUE (emptyBuild.getChildFile ("bin").createDirectory().wasOk());

    const auto install = runScript ("install", { emptyBuild.getFullPathName() }, home);
    EXPECT_EQ (install.exitCode, 1) << install.output;
    EXPECT_TRUE (install.output.contains ("build first")) << install.output;
    EXPECT_FALSE (home.getChildFile (".vst3").exists());
}
