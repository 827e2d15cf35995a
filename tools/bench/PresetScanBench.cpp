#include "PresetScanBench.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "core/PluginModel.h"
#include "library/TagBrowserDataModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"
#include "tools/MessageDispatch.h"

#include <atomic>
#include <thread>

namespace presetscanbench
{
namespace
{
constexpr int presetCount = 1000;
constexpr int firstScans = 3;
constexpr int rescans = 10;
// The first scans of presetCount and twice as many files, with the messages they queued.
constexpr int deliveredScans = 2;

// Page files as the page save writes them: a page with a few active patterns, its own tags
// varying from file to file, spread over the top level and four package folders.
void writePresets (PluginModel& model, const juce::File& folder, int count = presetCount)
{
    auto& page = *model.getCurrentPage();
    const auto patterns = page.getPatternModels();

    for (int i = 0; i < 4; ++i)
    {
        patterns[i]->setActive (1, true);
        patterns[i]->setFromPatternString (i % 2 == 0 ? "0|-|1|-|2|-|3|-" : "0|-|-|1|2|-|-|-|4");
    }

    for (int i = 0; i < count; ++i)
    {
        page.tags = "Style:style " + juce::String (i % 7) + ",Tempo:tempo " + juce::String (i % 3);
        const auto xml = model.loadSave->getXmlForPageModel (&page, 0, true);
        const auto package = i % 5 == 0 ? juce::String() : "Package " + juce::String (i % 5) + "/";
        const auto file = folder.getChildFile (package + "preset " + juce::String (i) + ".pge");
        file.getParentDirectory().createDirectory();
        xml->writeTo (file);
    }
}

std::unique_ptr<TagBrowserDataModel> freshDatabase (PluginModel& model, const juce::File& folder)
{
    folder.getChildFile (TagBrowserDataModel::databaseFileName).deleteFile();
    return std::make_unique<TagBrowserDataModel> (folder, "*.pge", "newPresetSelected", model.loadSave.get());
}

// First scans on the message thread, each followed by the delivery of what it queued.
BlockTimer::Figures timeDeliveredScans (PluginModel& model, const juce::File& folder)
{
    BlockTimer timer (deliveredScans, false);

    for (int i = 0; i < deliveredScans; ++i)
    {
        auto database = freshDatabase (model, folder);
        MessageDispatch::deliverPosted();
        timer.begin();
        database->scanBaseDirectoryNonThreaded (nullptr);
        MessageDispatch::deliverPosted();
        timer.end();
    }

    return timer.figures();
}

// A first scan as under the progress window: a worker scans while the message thread
// delivers messages, until the scan has ended and its messages are delivered. Seconds of
// wall clock.
double windowScanSeconds (PluginModel& model, const juce::File& folder)
{
    auto database = freshDatabase (model, folder);
    MessageDispatch::deliverPosted();
    const auto start = BlockTimer::wallSeconds();

    if (! database->beginScan())
        return 0.0;

    std::atomic<bool> scanned { false };
    std::thread worker ([&]
    {
        database->runScan (nullptr);
        scanned = true;
        juce::MessageManager::callAsync ([] {});   // wakes the loop
    });

    MessageDispatch::runUntil ([&] { return scanned.load(); });
    worker.join();
    database->finishScan();
    MessageDispatch::deliverPosted();
    return BlockTimer::wallSeconds() - start;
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

    // First scans of presetCount and twice as many files, what they queued delivered: a
    // scan queues nothing per file, so twice the files cost about twice the time.
    const auto twiceFolder = folder.getSiblingFile ("tonalyx-bench-presets-twice");
    twiceFolder.deleteRecursively();
    writePresets (model, twiceFolder, 2 * presetCount);
    const auto once = timeDeliveredScans (model, folder);
    const auto twice = timeDeliveredScans (model, twiceFolder);
    const auto onceInWindow = windowScanSeconds (model, folder);
    const auto twiceInWindow = windowScanSeconds (model, twiceFolder);

    const auto onceName = "7. first scan of " + juce::String (presetCount) + " files, then its messages";
    const auto twiceName = "   first scan of " + juce::String (2 * presetCount) + " files, then its messages";
    table.printRow (onceName.toRawUTF8(), once);
    table.printWallRow ("   the same scans, wall clock", once);
    table.printRow (twiceName.toRawUTF8(), twice);
    table.printWallRow ("   the same scans, wall clock", twice);
    table.printRatio ("   ratio twice the files to once (linear: 2x)", twice, once);
    table.printNote ("   twice the files / once (medians): CPU %.2f, wall clock %.2f (must stay at most 2.5)",
                     twice.cpu.median / once.cpu.median, twice.wall.median / once.wall.median);
    table.printNote ("   as under the progress window (a worker scans, the message thread delivers), wall clock:"
                     " %d files %.3f s, %d files %.3f s, ratio %.2f",
                     presetCount, onceInWindow, 2 * presetCount, twiceInWindow, twiceInWindow / onceInWindow);
    table.printNote ("   rows record %d scans each; \"of RT\" does not apply", deliveredScans);

    folder.deleteRecursively();
    twiceFolder.deleteRecursively();
}
}
