#include "PresetScanBench.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "core/PluginModel.h"
#include "library/TagBrowserDataModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"

namespace presetscanbench
{
namespace
{
constexpr int presetCount = 1000;
constexpr int firstScans = 3;
constexpr int rescans = 10;

// Page files as the page save writes them: a page with a few active patterns, its own tags
// varying from file to file, spread over the top level and four package folders.
void writePresets (PluginModel& model, const juce::File& folder)
{
    auto& page = *model.getCurrentPage();
    const auto patterns = page.getPatternModels();

    for (int i = 0; i < 4; ++i)
    {
        patterns[i]->setActive (1, true);
        patterns[i]->setFromPatternString (i % 2 == 0 ? "0|-|1|-|2|-|3|-" : "0|-|-|1|2|-|-|-|4");
    }

    for (int i = 0; i < presetCount; ++i)
    {
        page.tags = "Style:style " + juce::String (i % 7) + ",Tempo:tempo " + juce::String (i % 3);
        const auto xml = model.loadSave->getXmlForPageModel (&page, 0, true);
        const auto package = i % 5 == 0 ? juce::String() : "Package " + juce::String (i % 5) + "/";
        const auto file = folder.getChildFile (package + "preset " + juce::String (i) + ".pge");
        file.getParentDirectory().createDirectory();
        xml->writeTo (file);
    }
}

BlockTimer::Figures timeScans (int count, const std::function<void()>& before, TagBrowserDataModel*& database)
{
    BlockTimer timer (count, false);

    for (int i = 0; i < count; ++i)
    {
        before();
        timer.begin();
        database->scanBaseDirectoryNonThreaded (nullptr);
        timer.end();
    }

    return timer.figures();
}
}

void run (const ReportTable& table)
{
    PluginModel model (BuildConfig { "Tonalyx", "0" });
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tonalyx-bench-presets");
    folder.deleteRecursively();
    writePresets (model, folder);

    std::unique_ptr<TagBrowserDataModel> owned;
    TagBrowserDataModel* database = nullptr;

    // Each first scan: a new instance and no database file.
    const auto first = timeScans (firstScans, [&]
    {
        folder.getChildFile (TagBrowserDataModel::databaseFileName).deleteFile();
        owned = std::make_unique<TagBrowserDataModel> (folder, "*.pge", "newPresetSelected", model.loadSave.get());
        database = owned.get();
    }, database);

    const auto files = database->files.size();
    const auto categories = database->categories.size();
    const auto again = timeScans (rescans, [] {}, database);

    table.printRow ("6. first scan, every file tagged", first);
    table.printWallRow ("   the same scans, wall clock", first);
    table.printRow ("   rescan, nothing changed", again);
    table.printWallRow ("   the same rescans, wall clock", again);
    table.printNote ("   rescan / first scan (medians): CPU %.3f, wall clock %.3f (must stay under 0.1)",
                     again.cpu.median / first.cpu.median, again.wall.median / first.wall.median);
    table.printNote ("   %d page files (%d in the database, %d categories) in 5 folders; rows record %d and %d scans;"
                     " \"of RT\" does not apply", presetCount, files, categories, firstScans, rescans);

    owned.reset();
    folder.deleteRecursively();
}
}
