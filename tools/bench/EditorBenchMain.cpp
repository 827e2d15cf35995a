// The window rows of the benchmark: a program of its own because it links the views, which
// tonalyx-bench leaves out. tonalyx-bench runs it for its "Opening the plug-in's window"
// section and prints what it prints.
#include <juce_gui_basics/juce_gui_basics.h>
#include "tools/BuildConfig.h"
#include "BenchBuildConfig.h"
#include "ui/frame/InstallViews.h"
#include "EditorOpenBench.h"
#include "ReportTable.h"

int main (int argc, char** argv)
{
    installTonalyxViews();

    // One first opening of a flavour's window in this fresh process (see runFirstOpens).
    if (argc == 3 && juce::String (argv[1]) == "--first-open")
    {
        benchBuildConfig().buildFlavour = argv[2];
        return editoropenbench::firstOpenChild (argv[2]);
    }

    if (argc > 1)
    {
        const bool help = juce::String (argv[1]) == "--help";
        std::fprintf (help ? stdout : stderr,
                      "Usage: tonalyx-editor-bench\n"
                      "Times opening the plug-in's window and prints the rows of tonalyx-bench's window section.\n"
                      "(\"tonalyx-editor-bench --first-open FLAVOUR\" is the child process of the first-open rows.)\n");
        return help ? 0 : 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const ReportTable table;
    editoropenbench::run (table);
    editoropenbench::runFirstOpens (table);
    return 0;
}
