// Opens each bundle's editor in a real window through tonalyx-host, on a display of its
// own, with and without a window manager.
#include <gtest/gtest.h>
#include <ostream>

#include "support/HostRunner.h"
#include "support/ScopedEnvironmentVariable.h"

using namespace hosttest;

namespace
{
// What Xlib and the host print for a failed request or a lost display, and what the
// runner prints when the window manager died.
const char* const displayFaults[] = { "X Error", "BadWindow", "BadAtom", "BadMatch", "BadDrawable", "BadValue",
                                      "BadAccess", "BadAlloc", "BadLength", "BadPixmap", "BadGC", "BadIDChoice",
                                      "X IO error", "X connection", "XIO:", "twm was not running" };
}

struct EditorWindowCase
{
    const char* flavour;
    bool windowManager;
};

void PrintTo (const EditorWindowCase& c, std::ostream* out)
{
    *out << "flavour " << c.flavour << (c.windowManager ? " with twm" : " without a window manager");
}

class HostEditorWindowTest : public ::testing::TestWithParam<EditorWindowCase> {};

// A fresh home: the first open of the editor in a home unpacks the factory content (and
// for "0" scans the presets), which is where windows of the plug-in's own used to fail.
TEST_P (HostEditorWindowTest, OpensAndClosesTheEditorWithoutDisplayErrors)
{
    const auto& c = GetParam();
    for (const auto* program : { "xvfb-run", "xauth", "twm" })
        ASSERT_TRUE (programOnPath (program)) << program << " is missing: scripts/setup installs it";

    const auto home = workFolder().getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());

    // Long enough for the greeting box on a loaded two-core machine.
    const auto run = runHostOnDisplay ({ "--plugin", bundle (c.flavour).getFullPathName(), "--open-editor-ms", "2500" },
                                       c.windowManager, home, 180);
    EXPECT_EQ (run.exitCode, 0) << run.output;

    for (const auto& line : run.lines())
        for (const auto* fault : displayFaults)
            EXPECT_FALSE (line.contains (fault)) << line;

    // The editor was really made: the first open leaves its marker in the home.
    EXPECT_TRUE (home.findChildFiles (juce::File::findFiles, true, "wasShownAtLeastOnce.dat").size() == 1)
        << run.output;

    // The chord-row product greets a new machine with a box over the open editor.
    if (juce::String (c.flavour) == "1")
        EXPECT_EQ (home.findChildFiles (juce::File::findFiles, true, "instructionsShown.dat").size(), 1) << run.output;
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostEditorWindowTest,
                          ::testing::Values (EditorWindowCase { "0", false }, EditorWindowCase { "0", true },
                                             EditorWindowCase { "1", false }, EditorWindowCase { "1", true },
                                             EditorWindowCase { "2", false }, EditorWindowCase { "2", true },
                                             EditorWindowCase { "3", false }, EditorWindowCase { "3", true }),
                          [] (const auto& info)
                          {
                              return std::string ("Flavour") + info.param.flavour
                                     + (info.param.windowManager ? "WithWindowManager" : "WithoutWindowManager");
                          });

TEST (HostEditorWindow, WithoutADisplayFailsWithTheReason)
{
    // Whatever display the tests have is hidden from the host.
    const auto run = [&]
    {
        const testenv::ScopedEnvironmentVariable noDisplay ("DISPLAY");
        return runHost ({ "--plugin", bundle ("1").getFullPathName(), "--open-editor-ms", "10" });
    }();

    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("cannot open the editor: no display")) << run.output;
}

TEST (HostEditorWindow, HelpPrintsTheUsageAndSucceeds)
{
    const auto run = runHost ({ "--help" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.startsWith ("usage: tonalyx-host")) << run.output;
    EXPECT_TRUE (run.output.contains ("--open-editor-ms MS")) << run.output;
}
