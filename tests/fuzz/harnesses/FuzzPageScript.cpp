// A page script: the input runs after a small page (three active patterns) on a scratch
// page of the generator's render context, with a fixed preset name, page index, render
// length and chord changes.
#include <cmath>
#include <regex>

#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "generator/GeneratorModel.h"
#include "generator/PageScriptInterpreter.h"
#include "generator/PageScriptPages.h"
#include "generator/PageScriptState.h"
#include "generator/PatchModel.h"
#include "generator/PatchPageModel.h"
#include "generator/RenderContext.h"
#include "generator/RenderSettings.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/StepData.h"
#include "storage/LoadSave.h"
#include "support/ThreadCpuTime.h"

namespace
{
constexpr const char* harness = "pageScript";
// Statements and conditions are read in one pass and the text a script makes is bounded,
// so long lines cost no more than their length.
constexpr size_t maxInputBytes = 64 * 1024;
// A 64 kB script runs in milliseconds; far more means an action loops with the input. By
// the thread's CPU time, which other work on a busy machine does not stretch.
constexpr double maxCpuSecondsPerRun = 3.0;
constexpr int renderLength = 1536;   // four bars of 4/4 at 96 ticks per quarter note

const juce::String& fixturePage (PluginModel& model)
{
    static const auto page = pagescripttest::makePageDataString (model, {
        { 0, "0|-|1|-", true, 24 },
        { 1, "0|2B|#|1V(50)|-|3", true, 12 },
        { 2, "0|-|-|-|4|-|-|-", true, 48 },
        { 3, "1|1|1|1", false, 24 },
    });
    return page;
}

juce::Array<ChordChangeInfo> chordChanges()
{
    const std::vector<std::vector<int>> chords { { 48, 52, 55 }, { 45, 48, 52 }, { 53, 57, 60 }, { 43, 47, 50, 53 } };
    juce::Array<ChordChangeInfo> changes;

    for (int k = 0; k < (int) chords.size(); ++k)
    {
        const auto& notes = chords[(size_t) k];
        const auto& before = chords[(size_t) (k + (int) chords.size() - 1) % chords.size()];
        ChordChangeInfo change;
        change.position = k * renderLength / 4;
        change.previousPosition = k > 0 ? (k - 1) * renderLength / 4 : 0;
        change.lowestNote = notes.front();
        change.lowestNoteMovement = notes.front() - before.front();

        for (size_t i = 0; i < notes.size(); ++i)
        {
            change.notes.add (notes[i]);
            change.noteMovements.add (notes[i] - before[juce::jmin (i, before.size() - 1)]);
        }

        changes.add (change);
    }

    return changes;
}

// The active patterns of a page as text, effects sorted (see withEffectsSorted) and
// without the step markers, which the page XML does not keep.
juce::StringArray activePatterns (PluginModel& model, const PageModel& page)
{
    static const std::regex marker ("M\\(-?[0-9]+\\)");
    juce::StringArray texts;

    for (int id : page.patternIds)
        if (const auto* p = model.getPatternModelForId (id); p != nullptr && p->active != 0)
        {
            const auto text = pagescripttest::describePattern (*p).toStdString();
            texts.add (fuzzsupport::withEffectsSorted (std::regex_replace (text, marker, "")));
        }

    return texts;
}

void checkPage (PluginModel& model, const PageModel& page)
{
    juce::StringArray wrong;

    for (int slot = 0; slot < page.patternIds.size(); ++slot)
    {
        const auto* p = model.getPatternModelForId (page.patternIds[slot]);

        if (p == nullptr)
        {
            wrong.add ("slot " + juce::String (slot) + " has no pattern");
            continue;
        }

        const auto where = "slot " + juce::String (slot) + ": ";

        if (p->length < 1 || p->length > 512)
            wrong.add (where + "length " + juce::String (p->length));
        if (p->steps.size() < p->length)
            wrong.add (where + juce::String (p->steps.size()) + " steps for length " + juce::String (p->length));
        if (p->noteLength < 1)
            wrong.add (where + "note length " + juce::String (p->noteLength));

        for (int i = 0; i < juce::jmin (p->length, p->steps.size()); ++i)
        {
            const auto* s = p->steps[i];

            if (! std::isfinite (s->velocity) || s->velocity < 0.0)
                wrong.add (where + "step " + juce::String (i) + " velocity " + juce::String (s->velocity));
        }
    }

    if (! wrong.isEmpty())
        fuzzsupport::fail (harness, "the scratch page after the run: " + wrong.joinIntoString (", "));
}
}

int fuzzPageScript (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    auto& p = fuzzsupport::generatorProcessor();
    auto& generator = *p.pluginModel.generatorModel;
    auto& model = PluginModel::of (generator.getRenderContext().getModel());
    const auto script = fixturePage (model) + "\n" + fuzzsupport::textOf (data, size);

    PatchModel preset (&p.pluginModel.getRenderModel(), &generator);
    preset.setName ("Fuzz Keys");
    preset.generationLength = renderLength;
    preset.generationTimeFormat = 96;
    preset.chordChanges = chordChanges();
    const auto settings = generator.makeRenderSettings();
    const auto registered = model.patternRegistry.size();

    // The run as the record makes it, with the scratch page kept to look at.
    juce::StringArray madePatterns;
    {
        PatchPageModel record (&preset, 1, script);
        record.pageModel = std::make_unique<PageModel> (&model, PatchPageModel::scratchPageIndex);
        LoadSave::loadFirstPageDataString (record.pageModel.get(), script);
        PageScriptState state (record, model.getRenderModel(), &settings);
        state.page = record.pageModel.get();
        state.pageSeed = state.seedFromText (preset.name + juce::String (record.pageIndex));
        PageScriptInterpreter::runScript (state, script);
        checkPage (model, *state.page);
        madePatterns = activePatterns (model, *state.page);
    }

    if (model.patternRegistry.size() != registered)
        fuzzsupport::fail (harness, "the scratch page left " + juce::String ((int) model.patternRegistry.size() - (int) registered)
                                        + " patterns in the registry");

    // The record's own runs: bounded in time, leave the registry as it was, and the same
    // script gives the same page data string every time.
    juce::StringArray results;

    for (int run = 0; run < 2; ++run)
    {
        PatchPageModel record (&preset, 1, script);
        const auto start = testenv::threadCpuSeconds();
        record.generateTvlStringEtcFromOriginalScript (model.getRenderModel(), &settings);
        const auto cpuSeconds = testenv::threadCpuSeconds() - start;

        if (cpuSeconds > maxCpuSecondsPerRun)
            fuzzsupport::fail (harness, "a run took " + juce::String (cpuSeconds, 2) + " s of CPU time");
        if (model.patternRegistry.size() != registered)
            fuzzsupport::fail (harness, "the run changed the registry size from " + juce::String ((int) registered) + " to "
                                            + juce::String ((int) model.patternRegistry.size()));

        results.add (record.getDataString() + "\npitch " + juce::String (record.pitch) + " velocity " + record.velocity
                     + " input " + record.input + " fixed " + juce::String ((int) record.isFixed));
    }

    fuzzsupport::deliverMessages();

    if (results[0] != results[1])
        fuzzsupport::fail (harness, "the same script gave\n" + results[0] + "\nand then\n" + results[1]);

    // The page data string carries the patterns the run made: octave shifts and
    // velocities of any size included.
    const auto decoded = pagescripttest::decodePage (model, results[0].upToFirstOccurrenceOf ("\n", false, false));
    juce::StringArray carried;

    for (const auto& text : decoded.activePatterns)
        carried.add (fuzzsupport::withEffectsSorted (text));

    if (! decoded.loaded || carried != madePatterns)
        fuzzsupport::fail (harness, "the run made\n" + madePatterns.joinIntoString ("\n") + "\nits data string holds\n"
                                        + carried.joinIntoString ("\n"));

    return 0;
}
