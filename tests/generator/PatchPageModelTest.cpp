#include <gtest/gtest.h>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "generator/GeneratorFixture.h"
#include "generator/PageScriptPages.h"
#include "generator/PatchPageModel.h"
#include "generator/RenderContext.h"
#include "generator/RenderSettings.h"

namespace
{
// Resident memory of this process in bytes (Linux), 0 when it cannot be read.
long long residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (long long) ::sysconf (_SC_PAGESIZE);
}
}

class PatchPageModelRuns : public GeneratorFixture
{
protected:
    PatchModel& makePreset (const juce::String& pageText)
    {
        auto* preset = addPatch ("Keys");
        preset->generationLength = 1536;
        preset->generationTimeFormat = 96;
        preset->pages.add (new PatchPageModel (preset, 0, pageText));
        return *preset;
    }
};

// Each run makes a scratch page of thirty patterns; they leave the registry with it at
// the end of the run, so a thousand runs leave the registry as it was.
TEST_F (PatchPageModelRuns, RunsLeaveNoPatternsBehind)
{
    const auto page = pagescripttest::makePageDataString (*plugin, { { 0, "0|-|1|-", true, 24 } });
    auto& preset = makePreset (page + "\nAction target: 1 THEN Action setPatternLength: currentRunNumberOfSteps\n"
                                      "IfEventChordChange_(0, 1.1, 0): setTmpVarA: eventPosition");
    auto& record = *preset.pages[0];
    const auto registered = plugin->patternRegistry.size();

    // Warm-up: the allocator's pools and the message queue reach their working size. The
    // loaded pages' input transformations post messages that the message loop delivers,
    // so it runs now and then as it would in the plug-in.
    for (int run = 0; run < 300; ++run)
        record.generateTvlStringEtcFromOriginalScript();
    EXPECT_TRUE (testenv::deliverPostedMessages());
    const auto memoryBefore = residentBytes();

    for (int run = 0; run < 1000; ++run)
    {
        ASSERT_FALSE (record.isFixed);
        record.generateTvlStringEtcFromOriginalScript();
        ASSERT_EQ (record.pageModel, nullptr);
        ASSERT_EQ (plugin->patternRegistry.size(), registered) << "run " << run;

        if (run % 100 == 99)
            EXPECT_TRUE (testenv::deliverPostedMessages());
    }

    const auto growth = residentBytes() - memoryBefore;
    std::cout << "resident memory after 1000 page-script runs: " << growth / 1024 << " KiB more" << std::endl;
    RecordProperty ("residentGrowthKiB", (int) (growth / 1024));
    // 1536 ticks of sixteenths: the pattern repeated to 64 steps.
    juce::String whole;
    for (int copy = 0; copy < 16; ++copy)
        whole << (copy > 0 ? "|" : "") << "0|-|1|-";
    EXPECT_EQ (pagescripttest::decodePage (*plugin, record.getDataString()).activePatterns,
               juce::StringArray ({ whole + " @24" }));
}

// A fixed record is not run again: its data string stays whatever its script says now.
TEST_F (PatchPageModelRuns, FixedRecordsKeepTheirDataString)
{
    auto& preset = makePreset ("Pitch: 2\n");
    auto& record = *preset.pages[0];

    record.generateTvlStringEtcFromOriginalScript();
    ASSERT_TRUE (record.isFixed);
    const auto first = record.getDataString();
    EXPECT_TRUE (first.startsWith ("tvlsemp1_"));
    EXPECT_EQ (record.pitch, 2);

    record.originalScript = "Pitch: 3\nsetArpType: ARP_OCTAVE_CYCLE\n";
    record.generateTvlStringEtcFromOriginalScript();
    EXPECT_EQ (record.getDataString(), first);
    EXPECT_EQ (record.pitch, 2);

    record.isFixed = false;
    record.generateTvlStringEtcFromOriginalScript();
    EXPECT_EQ (record.pitch, 3);
    EXPECT_EQ (pagescripttest::decodePage (*plugin, record.getDataString()).arpType, 1);
}

// Working state starts afresh with every run: tmp vars of one run are empty in the next.
TEST_F (PatchPageModelRuns, WorkingStateDoesNotPassBetweenRuns)
{
    auto& preset = makePreset ("IfTmpVarAEquals_: Input: fresh\nIfTmpVarAEquals_set: Input: carried\n"
                               "setTmpVarA: set THEN setEventPosition: 5\n");
    auto& record = *preset.pages[0];

    for (int run = 0; run < 2; ++run)
    {
        record.isFixed = false;
        record.generateTvlStringEtcFromOriginalScript();
        EXPECT_EQ (record.input, "fresh") << "run " << run;
    }
}

// In a render context a record decodes the page its script starts from once per text:
// the runs after the first give what a record run for the first time gives, and a new
// text is decoded anew.
TEST_F (PatchPageModelRuns, RenderRunsDecodeTheStartingPageOncePerText)
{
    RenderContext context (plugin->getRenderOwner());
    const auto settings = gen().makeRenderSettings();
    const auto actions = juce::String ("\nAction target: 1 THEN Action setPatternLength: 8\n");
    const auto first = pagescripttest::makePageDataString (*plugin, { { 0, "0|-|1|-", true, 24 } }) + actions;
    const auto second = pagescripttest::makePageDataString (*plugin, { { 0, "2|#|1|-|0", true, 12 } }) + actions;

    const auto runOnce = [&] (PatchPageModel& record)
    {
        record.isFixed = false;   // a script without events fixes its record
        record.generateTvlStringEtcFromOriginalScript (context.getModel(), &settings);
        return pagescripttest::decodePage (*plugin, record.getDataString()).activePatterns;
    };
    const auto firstRunOf = [&] (const juce::String& text) { return runOnce (*makePreset (text).pages[0]); };

    const auto expectedFirst = firstRunOf (first), expectedSecond = firstRunOf (second);
    ASSERT_NE (expectedFirst, expectedSecond);
    EXPECT_EQ (expectedFirst, juce::StringArray ({ "0|-|1|-|0|-|1|- @24" }));

    auto& record = *makePreset (first).pages[0];
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ (runOnce (record), expectedFirst) << "run " << run;

    record.originalScript = second;
    EXPECT_EQ (runOnce (record), expectedSecond);
    record.originalScript = first;
    EXPECT_EQ (runOnce (record), expectedFirst);
}
