// The benchmark program: every figure in one run.
#include <juce_events/juce_events.h>
#include <cstdio>
#include "tools/BuildConfig.h"
#include "BenchBuildConfig.h"
#include "ChordGenerationBench.h"
#include "EditorOpenBench.h"
#include "GeneratorPreviewBench.h"
#include "HostLoopBench.h"
#include "LargeInputsBench.h"
#include "LibraryLoadBench.h"
#include "PageScriptBench.h"
#include "PresetRenderBench.h"
#include "PresetRunsBench.h"
#include "PresetScanBench.h"
#include "PreviewSoundBench.h"
#include "ProcessBlockBench.h"
#include "ReportTable.h"
#include "RunStartStopBench.h"
#include "StateRestoreBench.h"
#include "SynthBench.h"
#include "WaitsBench.h"

int main (int argc, char** argv)
{
    // Any argument at all ends the program before anything is measured: "--help" prints the usage
    // to stdout and returns 0, and anything else prints the same text to stderr and returns 2.
    if (argc > 1)
    {
        const bool help = juce::String (argv[1]) == "--help";
        std::fprintf (help ? stdout : stderr,
                      "Usage: tonalyx-bench\n"
                      "Times the plug-in's block processing, preview sound, generator previews, state restores, window opening,\n"
                      "preset database scan, preset runs, chord-progression generation, preset renders, the preset library load,\n"
                      "large and hostile input, the test host's loop, and cancels, ends and loads beside the threads they concern\n"
                      "in one run and prints every figure with the floors it is compared against.\n"
                      "(The window rows come from tonalyx-editor-bench beside it, which links the views.)\n");
        return help ? 0 : 2;
    }

    // Keep the benchmark away from the user's own product folder.
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tonalyx-bench-home");
    // This is done before the JUCE initialiser and before any processor is made, so all of them
    // see this folder as the home. The folder keeps its fixed name across runs and is not deleted
    // at the end.
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // The GUI initialiser lives until main returns, so every section runs with a message manager
    // in place. All sections share the one const table.
    juce::ScopedJuceInitialiser_GUI juce;
    const ReportTable table;
    table.printIntroduction();

    // First: the later sections run blocks without a message loop, and the messages they
    // leave queued would make this section's loop drain them one by one.
    table.printSection ("Preset runs, flavour \"2\": the shipped library and 200 presets on render threads");
    presetrunsbench::run (table);

    table.printSection ("Plug-in processBlock, 30 patterns of the page playing");
    // The pass-through figures measured here are handed on as the floor for the held-chord,
    // page-switch, state-restore and generator-preview rows.
    const auto passThrough = processblockbench::runPassThroughFloor (table);
    processblockbench::runHeldChord (table, passThrough);
    processblockbench::runFreshInstance (table);
    processblockbench::runDemoProgressionHeapCalls (table);
    // The preview-sound rows print under the processBlock section heading.
    previewsoundbench::run (table);
    previewsoundbench::runHeapCalls (table);
    processblockbench::runPageSwitchEveryBlock (table, passThrough);
    runstartstopbench::runTransportStartStop (table);
    runstartstopbench::runFreeRunningStart (table);
    staterestorebench::run (table, passThrough);

    table.printSection ("Generator preview, flavour \"2\": host-synced loop and tile preview playing");
    generatorpreviewbench::run (table, passThrough);

    table.printSection ("Preview synthesiser alone, 12 notes struck again every 86 blocks");
    synthbench::run (table);

    table.printSection ("Opening the plug-in's window, message thread");
    // These rows are printed by a separate program that runs as a child process, and its output is
    // copied into this one's output at this point.
    editoropenbench::runProgram (table);

    table.printSection ("Preset database scan, message thread");
    presetscanbench::run (table);

    table.printSection ("Chord-progression generator, message thread, 2000 seeds per algorithm");
    chordgenerationbench::run (table);

    table.printSection ("Preset render, the \"Chords\" page in a render context, one thread");
    presetrenderbench::run (table);

    table.printSection ("Preset library load, flavour \"2\", message thread: the shipped library as the generator's set-up loads it");
    libraryloadbench::run (table);

    table.printSection ("Large and hostile input, message thread");
    largeinputsbench::run (table);
    // The page-script rows share the large-input section heading.
    pagescriptbench::run (table);

    table.printSection ("Test host: a loop of many notes played for many passes");
    hostloopbench::run (table);

    table.printSection ("Waits that nothing waits for: cancels, ends and loads beside the threads they concern");
    waitsbench::run (table);
    // main returns 0 whatever the figures are. It prints the floors beside the figures but checks
    // none of them itself.
    return 0;
}
