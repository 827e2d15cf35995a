#include "generator/RenderFixture.h"

#include <algorithm>
#include <map>
#include <random>

#include "generator/PatchPageModel.h"
#include "generator/RenderScratchPage.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"

namespace
{
// Everything a page holds that a page-script run or a later one could see: its settings,
// scale and transformation, and for each pattern in slot order its settings,
// transformation, chord-change step and every step up to 63 (the patterns are first
// lengthened to 63 steps, which keeps the content of the steps past their length).
juce::String everythingOf (PageModel& page)
{
    juce::String text;
    text << "muted " << (int) page.muted << " sub " << (int) page.subProjectGeneratedDataBefore << " trigger "
         << page.patternTriggerType << " arp " << page.arpType << " swing " << page.swing << " " << page.swingType
         << " octave " << page.octaveShift << " name " << page.presetName << " det " << page.deterministicFactor
         << " tags " << page.tags << " speed " << page.speedModificator << " scale " << page.scaleModel.rootNote << " "
         << page.scaleModel.scaleNumber << " " << page.scaleModel.stringID << " it " << page.inputTransformer.dataString
         << "|" << page.inputTransformer.fxString << "|" << page.inputTransformer.chordChangeString << "|"
         << page.inputTransformer.previousInputChord.size() << "\n";

    for (auto* p : page.getPatternModels())
    {
        p->setLength (63);
        text << "pattern " << p->length << " " << p->weight << " " << p->active << " " << p->startHere << " "
             << p->inputSource << " " << p->repeat << " " << p->octShift << " " << p->gate << " " << p->mode << " "
             << p->noteLength << " " << p->channel << " " << p->hasBeenTouched << " " << p->displayStepOffset << " it "
             << p->inputTransformer.dataString << "|" << p->inputTransformer.previousInputChord.size() << " change "
             << p->chordChangeStep.getString() << " " << p->chordChangeStep.marker << "\n";

        for (int i = 0; i < 63; ++i)
        {
            const auto& s = *p->steps[i];
            text << s.getString() << "/" << s.noteValue << "/" << s.octaveShift << "/" << s.velocity << "/" << s.strum
                 << "/" << s.marker << "/" << s.getExtraDataString() << " ";
        }

        text << "\n";
    }

    return text;
}

// Changes every setting of the page, its patterns and their steps, and the order of its ids.
void scribbleOver (PageModel& page)
{
    page.muted = true;
    page.subProjectGeneratedDataBefore = true;
    page.setPatternTriggerType (2);
    page.setArpType (3);
    page.setSwing (0.66);
    page.setSwingType (8);
    page.setOctaveShift (2);
    page.setPresetName ("Scribbled");
    page.setDeterministicFactor (7);
    page.setTags ("a, b");
    page.setSpeedModificator (2.0);
    page.scaleModel.setRootNote (5);
    page.scaleModel.setScaleNumber (7);
    page.inputTransformer.setValuesFromString ("0,0,20,0,0,0,0_");
    page.inputTransformer.transformChord (juce::Array<int> { 48, 52, 55 }, &page.scaleModel);

    for (auto* p : page.getPatternModels())
    {
        juce::String steps = "[[ticksPerStep12]] ";
        for (int i = 0; i < 40; ++i)
            steps << (i % 3 == 0 ? "#" : juce::String (i % 7) + "v80") << (i + 1 < 40 ? "|" : "");

        p->setFromPatternString (steps);
        p->steps[5]->marker = 3;
        p->steps[30]->setExtraDataValuesFromString ("r:50");
        p->setActive (1, true);
        p->setWeight (3);
        p->setStartHere (1);
        p->setInputSource (-1);
        p->setRepeat (2);
        p->setOctShift (1);
        p->setGate (0.5);
        p->setMode (4);
        p->setNoteLength (12);
        p->setChannel (5);
        p->setDisplayStepOffset (16);
        p->inputTransformer.setValuesFromString ("0,0,21,0,0,0,0_");
        p->inputTransformer.transformChord (juce::Array<int> { 48, 52, 55 }, &page.scaleModel);
        p->chordChangeStep.setFromString ("7");
        p->chordChangeStep.marker = 2;
        p->setLength (9);   // the steps past it keep some of what they held
    }

    page.patternIds.swap (0, 29);
}
}

using RenderScratchPageTest = RenderFixture;

// The kept scratch page comes back from whatever a run left on it as a new page holds it,
// under the same pattern ids and without growing the registry.
TEST_F (RenderScratchPageTest, ComesBackAsANewPage)
{
    RenderContext context (model->getRenderOwner());
    auto& m = PluginModel::of (context.getModel());
    PageModel newPage (&m, PatchPageModel::scratchPageIndex);
    const auto expected = everythingOf (newPage);

    RenderScratchPage scratch (m);
    auto& page = scratch.fresh();
    const auto ids = page.patternIds;
    const auto registered = m.patternRegistry.size();
    EXPECT_EQ (everythingOf (page), expected);

    for (int round = 0; round < 2; ++round)
    {
        scribbleOver (page);
        ASSERT_NE (everythingOf (page), expected);   // the scribbles do show

        auto& again = scratch.fresh();
        ASSERT_EQ (&again, &page);
        EXPECT_EQ (everythingOf (again), expected) << "round " << round;
        EXPECT_EQ (again.patternIds, ids);
        EXPECT_EQ (m.patternRegistry.size(), registered);
    }
}

// Presets rendered one after the other on one context, in several orders, render exactly
// as each does in a context of its own: files and the pages their scripts made. Every
// record runs its script again each time (none stays fixed), so each render uses the
// scratch page that the one before left.
TEST_F (RenderScratchPageTest, PresetsRenderAsInFreshContextsInAnyOrder)
{
    const auto settings = settingsFor (sequenceOf ({ { 0, 384, { 48, 52, 55 } }, { 384, 768, { 45, 48, 52 } },
                                                     { 768, 1152, { 53, 57, 60 } }, { 1152, 1536, { 55, 59, 62 } } }));
    std::vector<PatchModel*> presets;

    for (auto* preset : generator().patchModels)
        if (! preset->pages.isEmpty())
            presets.push_back (preset);

    ASSERT_GE (presets.size(), 20u);

    const auto outcome = [&] (RenderContext& context, PatchModel& preset)
    {
        for (auto* record : preset.pages)
            record->isFixed = false;

        RenderResult result;
        EXPECT_TRUE (context.render (preset, settings, CancellationToken(), result)) << preset.name;
        juce::MemoryOutputStream bytes;
        result.midiFile.writeTo (bytes);
        juce::String text = juce::String::toHexString (bytes.getData(), (int) bytes.getDataSize());

        for (auto* record : preset.pages)
            text << "\n" << (record->getPageXml() != nullptr ? record->getPageXml()->toString() : juce::String ("none"));

        return text;
    };

    std::map<PatchModel*, juce::String> alone;

    for (auto* preset : presets)
    {
        RenderContext fresh (model->getRenderOwner());
        alone[preset] = outcome (fresh, *preset);
    }

    std::vector<PatchModel*> reversed (presets.rbegin(), presets.rend()), shuffled (presets);
    std::shuffle (shuffled.begin(), shuffled.end(), std::mt19937 (7));

    RenderContext shared (model->getRenderOwner());

    for (const auto* order : { &presets, &reversed, &shuffled })
        for (auto* preset : *order)
            EXPECT_EQ (outcome (shared, *preset), alone[preset]) << preset->name;
}
