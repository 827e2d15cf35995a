#include "PageScriptBench.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "generator/PatchPageModel.h"

namespace pagescriptbench
{
namespace
{
constexpr int runs = 9;

// A line of `statements` statements, each of which fills in a tmp var.
juce::String oneLine (int statements)
{
    return "setTmpVarA: x" + juce::String::repeatedString (" THEN setTmpVarB: tmpVarA", statements - 1);
}

// One run of the script as the generator runs a page, timed.
void timeRun (PluginModel& model, PatchModel& preset, const juce::String& script, BlockTimer& timer)
{
    PatchPageModel record (&preset, 0, script);
    timer.begin();
    record.generateTvlStringEtcFromOriginalScript (model.getRenderModel(), nullptr);
    timer.end();
}
}

void run (const ReportTable& table)
{
    PluginModel model (BuildConfig { "Tonalyx", "2" });
    PatchModel preset (&model.getRenderModel(), model.generatorModel.get());
    preset.name = "Keys";
    const auto shorter = oneLine (25000);
    const auto longer = oneLine (50000);
    BlockTimer singleTimer (runs, false), twiceTimer (runs, false);

    // Taken in turn, so that a change in the machine's load falls on both alike.
    for (int i = 0; i < runs; ++i)
    {
        timeRun (model, preset, shorter, singleTimer);
        timeRun (model, preset, longer, twiceTimer);
    }

    const auto single = singleTimer.figures();
    const auto twice = twiceTimer.figures();

    table.printRow ("10. page script, one line of 25000 statements", single);
    table.printRow ("   the same, 50000 statements", twice);
    table.printRatio ("   ratio 50000 to 25000 (linear: 2x)", twice, single);
    table.printNote ("   %d runs each: 25000 median %.1f ms, 50000 median %.1f ms (CPU)", runs,
                     single.cpu.median * 1.0e3, twice.cpu.median * 1.0e3);
}
}
