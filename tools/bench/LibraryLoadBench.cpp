#include "LibraryLoadBench.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "tools/RecordingUserInteraction.h"

namespace libraryloadbench
{
namespace
{
constexpr int warmUpLoads = 2;
constexpr int timedLoads = 20;
constexpr double aimSeconds = 0.050;

// What the tags' preparation only adds to (the library load empties the rest itself):
// emptied so that every timed load does the work of the first one.
void forgetLoad (GeneratorModel& generator)
{
    generator.allTags.clear();
    generator.availableTags.clear();
    generator.tagClusters.clear();
    generator.tagColours.clear();
    generator.tagTextColours.clear();
}

void load (GeneratorModel& generator)
{
    generator.loadFullListOfPatches();
    generator.prepareTags();
    generator.updatePackageDescriptions();
}
}

void run (const ReportTable& table)
{
    RecordingUserInteraction noDisplay;
    PluginModel model (BuildConfig { "Tonalyx", "2" });
    auto& generator = *model.generatorModel;

    // Without the factory covers in the bench's home the package list is empty: list the
    // library's packages, as the installed covers would, so that their descriptions are made.
    if (auto* browser = generator.packageBrowserModel.get())
        for (auto* patch : generator.patchModels)
            browser->addPackage (patch->getParentPackage());

    BlockTimer timer (timedLoads, false);

    for (int i = 0; i < warmUpLoads + timedLoads; ++i)
    {
        forgetLoad (generator);
        timer.begin();
        load (generator);
        timer.end (i >= warmUpLoads);
    }

    BlockTimer::Figures aim;
    aim.cpu = { aimSeconds, aimSeconds, aimSeconds };
    const auto figures = timer.figures();
    const auto packages = generator.packageBrowserModel != nullptr ? generator.packageBrowserModel->packages.size() : 0;

    table.printRow ("7. library load: script, tags, packages", figures);
    table.printWallRow ("   the same loads, wall clock", figures);
    table.printRatio ("   ratio to the aim of 50 ms", figures, aim);
    table.printNote ("   median %.2f ms, worst %.2f ms (CPU); wall clock median %.2f ms, worst %.2f ms; aim under 50 ms",
                     figures.cpu.median * 1.0e3, figures.cpu.worst * 1.0e3, figures.wall.median * 1.0e3,
                     figures.wall.worst * 1.0e3);
    table.printNote ("   %d presets, %d tags, %d packages; rows record %d loads after %d; \"of RT\" does not apply",
                     generator.patchModels.size(), generator.allTags.size(), packages, timedLoads, warmUpLoads);

    // Messages the loads sent go to nobody once the model is gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
}
