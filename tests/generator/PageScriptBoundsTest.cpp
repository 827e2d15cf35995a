// Page scripts that make text grow, or lines long enough to show the cost of reading
// them: the text a script makes stays within its bound, and a script that would exceed
// it stops there with the reason.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PageScriptInterpreter.h"
#include "generator/PageScriptState.h"
#include "generator/PatchModel.h"
#include "generator/PatchPageModel.h"
#include "generator/RenderSettings.h"
#include "generator/PageScriptPages.h"
#include "generator/GeneratorFixture.h"
#include "support/ThreadCpuTime.h"

namespace
{
constexpr int maxText = PageScriptState::maxTextLength;

juce::String lines (const juce::String& line, int times)
{
    return juce::String::repeatedString (line + "\n", times);
}

struct BoundRow
{
    std::string id;
    juce::String script;    // after the page's data string (line 1) and "Action target: 1" (line 2)
    int errorLine;          // 0: the script runs to its end
    juce::String errorWords;
};

// TmpVarA starts as 8 characters (line 3): the 13th doubling makes it exactly 64 kB, the
// 14th (line 17) would pass the bound.
std::vector<BoundRow> boundRows()
{
    const auto eight = juce::String ("setTmpVarA: 12345678\n");
    const auto kilo = "setTmpVarA: " + juce::String::repeatedString ("k", 1000) + "\n";

    return {
        { "DoublingTmpVarStops", eight + lines ("setTmpVarA: tmpVarAtmpVarA", 20), 17, "TmpVarA" },
        { "DoublingForeverStops", eight + lines ("setTmpVarA: tmpVarAtmpVarA", 1000), 17, "TmpVarA" },
        { "DoublingToTheBoundRuns", eight + lines ("setTmpVarA: tmpVarAtmpVarA", 13), 0, {} },
        { "WrittenTooLongStops", "setTmpVarB: " + juce::String::repeatedString ("x", maxText + 1), 3, "TmpVarB" },
        { "ManyReferencesInOneStatementStop",
          kilo + "setTmpVarB: " + juce::String::repeatedString ("tmpVarA ", 200), 4, "statement" },
        // TmpVarA holds 5000 references to TmpVarB (made with TmpVarD, filled in last), each
        // of which brings 1000 characters when TmpVarA is filled in.
        { "PlaceholdersInsidePlaceholdersStop",
          "setTmpVarD: tmpVar\nsetTmpVarA: " + juce::String::repeatedString ("tmpVarDB", 5000) + "\n" + kilo.replace ("VarA", "VarB")
              + "setTmpVarC: tmpVarA",
          6, "statement" },
        { "DebugDisplayStops", kilo + lines ("Action appendToDebugDisplay: tmpVarA", 100), 69, "debug display" },
    };
}

// The texts of a run (its tmp vars and the debug display) that hold more characters than
// the bound allows, by name.
juce::StringArray textsPastTheBound (const PageScriptState& state, PatchModel& preset)
{
    juce::StringArray past;

    for (size_t i = 0; i < state.tmpVars.size(); ++i)
        if (state.tmpVars[i].length() > maxText)
            past.add (juce::String ("TmpVar") + (char) ('A' + i));

    if (preset.getVariableFromScript ("developerInfoString").length() > maxText)
        past.add ("debug display");

    return past;
}

void PrintTo (const BoundRow& row, std::ostream* os)
{
    *os << row.id;
}

class PageScriptBounds : public GeneratorFixture,
                         public ::testing::WithParamInterface<BoundRow>
{
};

TEST_P (PageScriptBounds, TextStaysWithinItsBound)
{
    const auto& row = GetParam();
    PatchModel preset (&plugin->getRenderModel(), plugin->generatorModel.get());
    preset.name = "Keys";
    preset.generationLength = 1536;
    preset.generationTimeFormat = 96;
    const auto page = pagescripttest::makePageDataString (*plugin, { { 0, "0|-|1|-", true, 24 } });
    // A line after the script tells whether the run reached it.
    const auto script = page + "\nAction target: 1\n" + row.script + "\nInput: reached the end";
    PatchPageModel record (&preset, 0, script);
    record.pageModel = std::make_unique<PageModel> (plugin.get(), PatchPageModel::scratchPageIndex);
    LoadSave::loadFirstPageDataString (record.pageModel.get(), script);

    {
        RenderSettings settings;
        PageScriptState state (record, plugin->getRenderModel(), &settings);
        state.page = record.pageModel.get();
        PageScriptInterpreter::runScript (state, script);

        EXPECT_EQ (textsPastTheBound (state, preset), juce::StringArray());
        EXPECT_EQ (state.errorLine, row.errorLine);
        EXPECT_TRUE (row.errorLine == 0 ? state.errorText.isEmpty() : state.errorText.contains (row.errorWords))
            << state.errorText;
    }

    EXPECT_EQ (record.input == "reached the end", row.errorLine == 0) << "the run goes on after the error";
}

INSTANTIATE_TEST_SUITE_P (Scripts, PageScriptBounds, ::testing::ValuesIn (boundRows()),
                          [] (const ::testing::TestParamInfo<BoundRow>& info) { return info.param.id; });

// Through the record, as the generator runs a page: the reason and its line are kept.
class PageScriptBoundsRecord : public GeneratorFixture
{
};

TEST_F (PageScriptBoundsRecord, RecordKeepsTheReason)
{
    PatchModel preset (&plugin->getRenderModel(), plugin->generatorModel.get());
    preset.name = "Keys";
    PatchPageModel record (&preset, 0, "setTmpVarA: 12345678\n" + lines ("setTmpVarA: tmpVarAtmpVarA", 40) + "Input: late");
    record.generateTvlStringEtcFromOriginalScript (plugin->getRenderModel(), nullptr);

    EXPECT_EQ (record.errorLine, 15);
    EXPECT_TRUE (record.errorText.contains ("TmpVarA")) << record.errorText;
    EXPECT_EQ (record.input, "chords");
    EXPECT_TRUE (record.getDataString().isNotEmpty());

    // The next run starts without the reason of the last one.
    record.originalScript = "setTmpVarA: x";
    record.isFixed = false;
    record.generateTvlStringEtcFromOriginalScript (plugin->getRenderModel(), nullptr);
    EXPECT_TRUE (record.errorText.isEmpty());
    EXPECT_EQ (record.errorLine, 0);
}

//==============================================================================
// Ten times the text in one line costs about ten times as much, not a hundred times.
struct GrowthRow
{
    std::string id;
    std::function<juce::String (int)> scriptOfSize;   // after the page's data string
};

const std::vector<GrowthRow> growthRows {
    { "StatementsOnOneLine", [] (int n) { return "setTmpVarA: x" + juce::String::repeatedString (" THEN setTmpVarB: tmpVarA", n); } },
    { "ConditionsOnOneLine", [] (int n) { return juce::String::repeatedString ("IfTmpVarANotEquals_y: ", n) + "Input: z"; } },
    { "PlaceholdersInOneStatement", [] (int n) { return "setTmpVarB: " + juce::String::repeatedString ("eventPosition ", n); } },
    { "WordsInOneCondition",
      [] (int n) { return "Action target: 1\n" + juce::String::repeatedString ("IfMaximumNoteRunLength_", n) + ">=1: Input: z"; } },
};

void PrintTo (const GrowthRow& row, std::ostream* os)
{
    *os << row.id;
}

class PageScriptGrowth : public GeneratorFixture,
                         public ::testing::WithParamInterface<GrowthRow>
{
};

TEST_P (PageScriptGrowth, TenTimesTheLineCostsAboutTenTimes)
{
    PatchModel preset (&plugin->getRenderModel(), plugin->generatorModel.get());
    preset.name = "Keys";
    preset.generationLength = 1536;
    preset.generationTimeFormat = 96;
    const auto page = pagescripttest::makePageDataString (*plugin, { { 0, "0|-|1|-", true, 24 } });
    const int sizes[2] { 2000, 20000 };

    const auto run = [&] (int size)
    {
        const auto script = page + "\n" + GetParam().scriptOfSize (size);
        return [this, &preset, script]
        {
            PatchPageModel record (&preset, 0, script);
            record.generateTvlStringEtcFromOriginalScript (plugin->getRenderModel(), nullptr);
            EXPECT_TRUE (record.errorText.isEmpty()) << record.errorText;
        };
    };

    const auto [smaller, larger] = testenv::leastThreadCpuSecondsByTurns (4, run (sizes[0]), run (sizes[1]));

    EXPECT_LT (testenv::costGrowth (smaller, larger), testenv::tenfoldGrowthLimit)
        << "2000: " << smaller << " s, 20000: " << larger << " s of CPU time";
}

INSTANTIATE_TEST_SUITE_P (Lines, PageScriptGrowth, ::testing::ValuesIn (growthRows),
                          [] (const ::testing::TestParamInfo<GrowthRow>& info) { return info.param.id; });
}
