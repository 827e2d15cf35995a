#include "PresetRunsBench.h"
#include "ReportTable.h"

#include <algorithm>
#include <vector>

#include "core/PluginModel.h"
#include "generator/BuiltInPages.h"
#include "generator/GeneratorModel.h"
#include "generator/RenderExecutor.h"
#include "tools/FileBytes.h"
#include "tools/MessageDispatch.h"
#include "tools/RecordingUserInteraction.h"

namespace presetrunsbench
{
namespace
{
constexpr int presetCount = 200;
constexpr int timedRuns = 5;

// 4/4 bars of C, A minor, F and G, over and over, as a chord-progression data string.
juce::String bars (int count, const char* header)
{
    const int chords[4][4] = { { 36, 48, 52, 55 }, { 45, 57, 60, 52 }, { 41, 53, 57, 60 }, { 43, 55, 59, 62 } };
    juce::String data = header;

    for (int bar = 0; bar < count; ++bar)
    {
        for (int note : chords[bar % 4])
            data << "N" << note << ",100:" << bar * 384 << "|";

        for (int note : chords[bar % 4])
            data << "n" << note << ":" << (bar + 1) * 384 << "|";
    }

    data << ";";
    return data + "^" + data;
}

juce::String eightBars() { return bars (8, "bpm:120;mt:4;mb:4;tpq:96;data:"); }

// The progression `tonalyx render` renders over without --chords: the four chords once,
// in C major.
juce::String renderCommandBars() { return bars (4, "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:0;data:"); }

// The built-in pages under many names, so that the name bases and the export folders vary,
// and a few patch scripts that change the chords page before it plays.
void makeLibrary (GeneratorModel& generator)
{
    generator.patchModels.clear();
    generator.resetNameCounts();
    const char* bases[] = { "Pad", "Keys", "Stab", "Strings", "Choir" };
    const char* actions[] = { "Action target: 1 THEN Action shiftSteps: 2",
                              "Action target: 1 THEN Action setPatternLength: currentRunNumberOfSteps",
                              "Pitch: 12" };

    for (int i = 0; i < presetCount; ++i)
    {
        auto* patch = generator.patchModels.add (new PatchModel (generator.renderModel, &generator));
        patch->setName (juce::String (bases[i % 5]) + " " + juce::String (i / 5 + 1).paddedLeft ('0', 3));

        if (i % 4 == 3)
            patch->setModelFromScript ("Name: " + patch->name + "\nPage 1\n" + BuiltInPages::chords() + "\n"
                                       + actions[(i / 4) % 3] + "\n");
        else
            patch->setModelFromScript ("simple: " + (i % 2 == 0 ? BuiltInPages::chords() : BuiltInPages::chordsWithoutBass()));
    }
}

// One run of every available preset; its wall time in milliseconds (the results applied
// and, with a folder, the files written included). The workers' render contexts are made
// before the clock starts, as `tonalyx render` does.
double timeRun (GeneratorModel& generator, int threads, const juce::String& exportFolder)
{
    for (auto* patch : generator.patchModels)
        patch->isDataGenerated = false;

    auto& executor = *generator.renderExecutor;
    executor.setNumThreads (threads);
    executor.prepareRenderContexts();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    executor.startRun (true, exportFolder, false);
    MessageDispatch::runUntil ([&] { return ! executor.isRunning(); });
    return juce::Time::getMillisecondCounterHiRes() - start;
}

int renderedCount (const GeneratorModel& generator)
{
    int count = 0;

    for (auto* patch : generator.patchModels)
        count += patch->isDataGenerated ? 1 : 0;

    return count;
}

// The best of a few runs, in presets per second; the median run's too, when asked.
double presetsPerSecond (GeneratorModel& generator, int threads, int& rendered, const juce::String& exportFolder = {},
                         double* median = nullptr)
{
    std::vector<double> times;

    for (int i = 0; i < timedRuns; ++i)
        times.push_back (timeRun (generator, threads, exportFolder));

    rendered = renderedCount (generator);
    std::sort (times.begin(), times.end());

    if (median != nullptr)
        *median = rendered * 1000.0 / times[times.size() / 2];

    return rendered * 1000.0 / times.front();
}

// Files of the same relative paths and bytes in both folders; the count compared.
bool sameFiles (const juce::File& a, const juce::File& b, int& compared)
{
    auto files = a.findChildFiles (juce::File::findFiles, true, "*.mid");
    compared = 0;

    if (files.size() != b.findChildFiles (juce::File::findFiles, true, "*.mid").size())
        return false;

    for (const auto& file : files)
    {
        juce::MemoryBlock left, right;
        const auto other = b.getChildFile (file.getRelativePathFrom (a));

        if (! FileBytes::read (file, left) || ! FileBytes::read (other, right) || left != right)
            return false;

        ++compared;
    }

    return compared > 0;
}
}

namespace
{
constexpr int commandLineRuns = 3;

// One `tonalyx render --library-all` run of the tool beside this program, exporting into
// folder: the presets per second of its summary ("rendered N of M presets on T threads in
// X ms"), 0 when the tool could not be run or printed no summary.
double commandLinePresetsPerSecond (const juce::File& tool, int threads, const juce::File& folder)
{
    folder.deleteRecursively();
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { tool.getFullPathName(), "render", "--library-all", "--out",
                                             folder.getFullPathName(), "--threads", juce::String (threads) }))
        return 0.0;

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    folder.deleteRecursively();

    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("rendered "))
        {
            const int rendered = line.fromFirstOccurrenceOf ("rendered ", false, false).getIntValue();
            const double ms = line.fromFirstOccurrenceOf (" in ", false, false).getDoubleValue();
            return ms > 0.0 ? rendered * 1000.0 / ms : 0.0;
        }

    return 0.0;
}

juce::String listed (const std::vector<double>& values)
{
    juce::StringArray texts;

    for (auto v : values)
        texts.add (juce::String (juce::roundToInt (v)));

    return texts.joinIntoString (", ");
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The command-line path as a user runs it: a process of the tool per run, its own summary
// figure, the thread counts taking turns so that both see the same load.
void runCommandLine (const ReportTable& table, const juce::File& folder)
{
    const auto tool = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("tonalyx");

    if (! tool.existsAsFile())
    {
        table.printNote ("`tonalyx` is not beside this program: no command-line figures");
        return;
    }

    std::vector<double> one, four;

    for (int i = 0; i < commandLineRuns; ++i)
    {
        one.push_back (commandLinePresetsPerSecond (tool, 1, folder.getChildFile ("command-line")));
        four.push_back (commandLinePresetsPerSecond (tool, 4, folder.getChildFile ("command-line")));
    }

    const double medianOne = median (one), medianFour = median (four);
    table.printNote ("`tonalyx render --library-all` (a process per run, its own summary), median of %d runs:",
                     commandLineRuns);
    table.printNote ("1 render thread:  %8.0f presets/s (runs %s), aim at least 1000", medianOne, listed (one).toRawUTF8());
    table.printNote ("4 render threads: %8.0f presets/s (runs %s)", medianFour, listed (four).toRawUTF8());
    table.printNote ("speed-up 4 / 1:   %8.2f x, aim at least 2", medianOne > 0.0 ? medianFour / medianOne : 0.0);
}

// The shipped library as `tonalyx render --library-all` renders it: every preset the
// generator loaded, over that command's default progression, exported into a folder.
void runShippedLibrary (const ReportTable& table, GeneratorModel& generator, const juce::File& folder)
{
    if (! generator.chordProgressionModel.loadChordProgressionFromDataString (renderCommandBars(), false))
    {
        table.printNote ("the 4-bar progression did not load");
        return;
    }

    generator.setSearchString ({});
    generator.filterPatches();
    const auto presets = generator.getAvailablePatchModels().size();
    const auto onOne = folder.getChildFile ("shipped-1"), onFour = folder.getChildFile ("shipped-4");
    onOne.createDirectory();
    onFour.createDirectory();

    int renderedOne = 0, renderedFour = 0;
    double medianOne = 0.0, medianFour = 0.0;
    const double one = presetsPerSecond (generator, 1, renderedOne, onOne.getFullPathName(), &medianOne);
    const double four = presetsPerSecond (generator, 4, renderedFour, onFour.getFullPathName(), &medianFour);

    table.printNote ("the shipped library, %d presets over 4 bars, exported as `tonalyx render --library-all` does,",
                     presets);
    table.printNote ("best (median) of %d runs, results applied and files written", timedRuns);
    table.printNote ("1 render thread:  %8.0f (%.0f) presets/s (%d rendered), aim at least 1000", one, medianOne,
                     renderedOne);
    table.printNote ("4 render threads: %8.0f (%.0f) presets/s (%d rendered)", four, medianFour, renderedFour);
    table.printNote ("speed-up 4 / 1:   %8.2f (%.2f) x, aim at least 2 (4 threads in half the time of 1)",
                     one > 0.0 ? four / one : 0.0, medianOne > 0.0 ? medianFour / medianOne : 0.0);

    int compared = 0;
    const bool same = sameFiles (onOne, onFour, compared);
    table.printNote ("export on 1 and on 4 threads byte-identical: %s (%d files compared)", same ? "yes" : "NO", compared);
}
}

void run (const ReportTable& table)
{
    RecordingUserInteraction noDisplay;
    PluginModel model (BuildConfig { "Tonalyx", "2" });
    auto& generator = *model.generatorModel;

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tonalyx-bench-export");
    folder.deleteRecursively();
    runCommandLine (table, folder);
    runShippedLibrary (table, generator, folder);

    if (! generator.chordProgressionModel.loadChordProgressionFromDataString (eightBars(), false))
    {
        table.printNote ("the 8-bar progression did not load");
        return;
    }

    makeLibrary (generator);

    int renderedOne = 0, renderedFour = 0;
    const double one = presetsPerSecond (generator, 1, renderedOne);
    const double four = presetsPerSecond (generator, 4, renderedFour);

    table.printNote ("%d presets (the two built-in pages, every fourth with a patch script), best of %d runs, results applied",
                     presetCount, timedRuns);
    table.printNote ("1 render thread:  %8.0f presets/s (%d rendered)", one, renderedOne);
    table.printNote ("4 render threads: %8.0f presets/s (%d rendered), aim at least 1000", four, renderedFour);
    table.printNote ("speed-up 4 / 1:   %8.2f x, aim at least 2.5", one > 0.0 ? four / one : 0.0);

    const auto onOne = folder.getChildFile ("1"), onFour = folder.getChildFile ("4");
    onOne.createDirectory();
    onFour.createDirectory();

    timeRun (generator, 1, onOne.getFullPathName());
    timeRun (generator, 4, onFour.getFullPathName());

    int compared = 0;
    const bool same = sameFiles (onOne, onFour, compared);
    table.printNote ("export on 1 and on 4 threads byte-identical: %s (%d files compared)", same ? "yes" : "NO", compared);
    folder.deleteRecursively();
}
}
