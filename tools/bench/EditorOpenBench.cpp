/*
 * Measures opening the plug-in's editor. run() times the first open in one instance, then 300
 * create, paint and destroy cycles against the same cycles for a plain component of the editor's
 * size. runFirstOpens() relaunches this executable with --first-open once per flavour and parses
 * two millisecond figures from each child's output, and firstOpenChild() is that child's side.
 * runProgram() is what the main benchmark calls: it runs the editor-bench program and streams that
 * program's output into its own.
 */
#include "EditorOpenBench.h"
#include "BenchProcessor.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "core/PluginProcessor.h"
#include "tools/BuildConfig.h"
#include "tools/RecordingUserInteraction.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace editoropenbench
{
namespace
{
constexpr int opens = 300;
// Processes per flavour for the first-open rows; the medians are printed.
constexpr int firstOpenRuns = 5;

void paintOnce (juce::Component& c)
{
    // jmax keeps the image at least 1 by 1 for a component of zero size.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
}

double millisecondsSince (double start)
{
    return juce::Time::getMillisecondCounterHiRes() - start;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    // With an even count this takes the upper of the two middle values, for example index 2 of 4.
    // With firstOpenRuns at 5, index 2 is the true middle.
    return values.empty() ? 0.0 : values[values.size() / 2];
}
}

void run (const ReportTable& table)
{
    // No display here: whatever the editor asks of the user is only recorded.
    RecordingUserInteraction noDisplay;
    auto processor = benchprocessor::create();

    // This one-block timer serves only the wall-clock row of the first open and counts no
    // allocations.
    BlockTimer first (1, false);
    first.begin();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    paintOnce (*editor);
    // The size is kept so that the floor's plain component is painted at the same size.
    const int width = editor->getWidth(), height = editor->getHeight();
    editor.reset();
    first.end();

    // Later opens and the floor both count allocations, so these rows include heap use per open.
    BlockTimer later (opens, true);
    for (int i = 0; i < opens; ++i)
    {
        later.begin();
        editor.reset (processor->createEditor());
        paintOnce (*editor);
        editor.reset();
        later.end();
    }

    BlockTimer floor (opens, true);
    for (int i = 0; i < opens; ++i)
    {
        floor.begin();
        auto plain = std::make_unique<juce::Component>();
        plain->setSize (width, height);
        paintOnce (*plain);
        plain.reset();
        floor.end();
    }

    const auto laterFigures = later.figures();
    const auto floorFigures = floor.figures();
    table.printRow ("5. editor opened, painted, closed (later opens)", laterFigures);
    table.printRatio ("   ratio to a plain component of its size", laterFigures, floorFigures);
    table.printWallRow ("   the same opens, wall clock", laterFigures);
    table.printRow ("   floor: plain component built, painted, deleted", floorFigures);
    table.printWallRow ("   first open in the instance, wall clock", first.figures());
    table.printNote ("   %d opens of a %dx%d editor on the message thread; \"of RT\" does not apply to these rows",
                     opens, width, height);
}
}

namespace editoropenbench
{
int firstOpenChild (const juce::String& flavour)
{
    // As `tonalyx ui` runs: no display, a home of its own, dialogs only recorded.
    ::unsetenv ("DISPLAY");
    // createTempFile gives a fresh path, which is made into a directory here and removed
    // recursively at the end.
    const auto home = juce::File::createTempFile ("tonalyx-bench-first-open");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    double first = 0.0, second = 0.0;
    {
        // This scope makes the JUCE runtime and the processor end before the home folder is
        // removed and the figures are printed.
        juce::ScopedJuceInitialiser_GUI juce;
        RecordingUserInteraction noDisplay;
        ArdentixAudioProcessor processor (BuildConfig { "Tonalyx", flavour });

        auto start = juce::Time::getMillisecondCounterHiRes();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        first = millisecondsSince (start);
        // The 100 ms dispatch loops after opening and closing let queued messages run outside the
        // timed spans.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        start = juce::Time::getMillisecondCounterHiRes();
        editor.reset (processor.createEditorIfNeeded());
        second = millisecondsSince (start);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    home.deleteRecursively();
    // runFirstOpens parses exactly this line: two fields split on spaces.
    std::printf ("%.3f %.3f\n", first, second);
    return 0;
}

void runFirstOpens (const ReportTable& table)
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    for (const char* flavour : { "0", "1", "2", "3" })
    {
        std::vector<double> firsts, seconds;

        for (int run = 0; run < firstOpenRuns; ++run)
        {
            juce::ChildProcess child;
            // A failed start, a non-zero exit or output that is not two fields ends this flavour's
            // runs early. Fewer than firstOpenRuns samples then lead to the failure note.
            if (! child.start (juce::StringArray { program, "--first-open", flavour }, juce::ChildProcess::wantStdOut))
                break;

            const auto fields = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", "");
            if (child.getExitCode() != 0 || fields.size() != 2)
                break;

            firsts.push_back (fields[0].getDoubleValue());
            seconds.push_back (fields[1].getDoubleValue());
        }

        if ((int) firsts.size() != firstOpenRuns)
        {
            table.printNote ("   first open, flavour \"%s\": the child process failed", flavour);
            continue;
        }

        const auto first = median (firsts), second = median (seconds);
        // For example, 120 ms for the first open and 30 ms for the second give a ratio of 4.0.
        table.printNote ("   first open, flavour \"%s\": %7.1f ms, second open %6.1f ms, ratio %4.1f",
                         flavour, first, second, second > 0.0 ? first / second : 0.0);
    }

    table.printNote ("   each the median of %d processes of their own, the window built as `tonalyx ui --time` builds it "
                     "(wall clock, not painted); the aim: under 150 ms and at most 4 times the second", firstOpenRuns);
}
}

namespace editoropenbench
{
void runProgram (const ReportTable& table)
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("tonalyx-editor-bench");

    // The rows come out in order with this program's own.
    std::fflush (stdout);

    juce::ChildProcess child;
    if (! program.existsAsFile() || ! child.start (program.getFullPathName(), juce::ChildProcess::wantStdOut))
    {
        table.printNote ("   %s could not be run", program.getFullPathName().toRawUTF8());
        return;
    }

    char buffer[4096];
    // Output is copied in chunks of up to 4096 bytes as they arrive, and each chunk is flushed so
    // it keeps its place among this program's rows. The loop ends when a read returns 0.
    for (int n; (n = child.readProcessOutput (buffer, (int) sizeof (buffer))) > 0;)
    {
        std::fwrite (buffer, 1, (size_t) n, stdout);
        std::fflush (stdout);
    }

    // This waits with no time limit. A non-zero exit code is reported as a note after the copied
    // rows.
    if (child.waitForProcessToFinish (-1) && child.getExitCode() != 0)
        table.printNote ("   tonalyx-editor-bench ended with %u", child.getExitCode());
}
}
