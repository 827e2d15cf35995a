// tonalyx-host describes the options of its usage line in --help and in the README.
#include <gtest/gtest.h>

#include "support/HostRunner.h"

using namespace hosttest;

TEST (HostHelp, DescribesItsOptionsHereAndInTheReadme)
{
    const auto help = runHost ({ "--help" });
    ASSERT_EQ (help.exitCode, 0) << help.output;

    // The README's lines without its usage line, which only names them.
    juce::StringArray readme;
    juce::File (TONALYX_SOURCE_DIR).getChildFile ("README.md").readLines (readme);
    juce::String described;

    // The usage line is dropped because it names every option, so an option mentioned only there
    // would otherwise pass the README check.
    for (const auto& line : readme)
        if (! line.contains ("tonalyx-host --plugin BUNDLE.vst3 --midi"))
            described << line << "\n";

    // Each inHelp keeps its leading indent and a trailing space, so a shorter option such as
    // --loop cannot match inside --loop-bars or --loop-uncut. The last entry expects a newline
    // right after its value list instead.
    const struct { const char* option; const char* inHelp; } cases[] = {
        { "--bpm", "  --bpm N " },
        { "--jump", "  --jump AT:TO " },
        { "--loop-bars", "  --loop-bars N " },
        { "--loop FROM:TO", "  --loop FROM:TO " },
        { "--loop-run-past", "  --loop-run-past N " },
        { "--loop-uncut", "  --loop-uncut " },
        { "--new-thread-every", "  --new-thread-every N " },
        { "--open-editor-ms", "  --open-editor-ms MS " },
        { "--out-ppq", "  --out-ppq N " },
        { "--preroll", "  --preroll N " },
        { "--relocate", "  --relocate AT:TO " },
        { "--round-ppq", "  --round-ppq N " },
        { "--start-at", "  --start-at Q " },
        { "--state-in", "  --state-in FILE " },
        { "--state-out", "  --state-out FILE " },
        { "--stop-at-block-end", "  --stop-at-block-end " },
        { "--stop-play", "  --stop-play AT:MS " },
        { "--stopped", "  --stopped " },
        { "--zero-length-calls", "  --zero-length-calls start|N\n" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (help.output.contains (c.inHelp)) << c.option << "\n" << help.output;
        // The backquote in front means the option must be written as code in the README, such as
        // "`--bpm". The --loop entry includes its argument, so "`--loop-bars" cannot satisfy it.
        EXPECT_TRUE (described.contains (juce::String ("`") + c.option)) << c.option << " is not described in the README";
    }
}
