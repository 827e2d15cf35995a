#include "LibraryLoadBench.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"

namespace libraryloadbench
{
namespace
{
constexpr int loads = 20;
}

void run (const ReportTable& table)
{
    PluginModel model (BuildConfig { "Tonalyx", "2" });

    if (model.generatorModel == nullptr)
    {
        table.printNote ("skipped: the plug-in has no generator");
        return;
    }

    auto& generator = *model.generatorModel;
    const auto text = generator.getEmbeddedCollectionText();
    BlockTimer timer (loads, false);

    for (int i = 0; i < loads; ++i)
    {
        generator.patchModels.clear();
        generator.resetNameCounts();

        timer.begin();
        generator.loadFullListOfPatches (text);
        generator.prepareTags();
        generator.buildPackageList();
        timer.end();
    }

    const auto figures = timer.figures();
    table.printRow ("7. shipped library loaded, tagged, packaged", figures);
    table.printNote ("   %d presets from %d characters of collection text; aim under 50 ms (median %.1f ms)",
                     generator.patchModels.size(), text.length(), figures.wall.median * 1000.0);
}
}
