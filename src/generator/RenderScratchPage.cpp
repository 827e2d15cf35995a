#include "generator/RenderScratchPage.h"

#include "generator/PatchPageModel.h"
#include "model/PageModel.h"

#include <utility>

// Made with its context, so that no render pays for it.
RenderScratchPage::RenderScratchPage (ModelOwner& renderModel)
    : page (std::make_unique<PageModel> (&renderModel, PatchPageModel::scratchPageIndex))
{
    const auto& p = *page;
    newPage = { p.muted, p.subProjectGeneratedDataBefore, p.patternTriggerType, p.arpType, p.swing, p.swingType,
                p.octaveShift, p.presetName, p.deterministicFactor, p.tags, p.speedModificator };
    newScale.copyValuesFrom (p.scaleModel);
}

// The page goes before its model: its patterns leave the registry with it.
RenderScratchPage::~RenderScratchPage() = default;

PageModel& RenderScratchPage::fresh()
{
    if (std::exchange (used, true))
        reset (*page);

    return *page;
}

// Written directly: a scratch page sends nothing and only this context's thread sees it.
void RenderScratchPage::reset (PageModel& scratch)
{
    scratch.muted = newPage.muted;
    scratch.subProjectGeneratedDataBefore = newPage.subProjectGeneratedDataBefore;
    scratch.patternTriggerType = newPage.patternTriggerType;
    scratch.arpType = newPage.arpType;
    scratch.swing = newPage.swing;
    scratch.swingType = newPage.swingType;
    scratch.octaveShift = newPage.octaveShift;
    scratch.presetName = newPage.presetName;
    scratch.deterministicFactor = newPage.deterministicFactor;
    scratch.tags = newPage.tags;
    scratch.speedModificator = newPage.speedModificator;
    scratch.scaleModel.copyValuesFrom (newScale);
    scratch.inputTransformer.reset();
    scratch.inputTransformer.clearPreviousChord();

    // A new page's patterns lie in slot order of their ids.
    scratch.patternIds.sort();

    for (auto* pattern : scratch.getPatternModels())
    {
        if (pattern == nullptr)
            continue;

        auto& n = newPattern;
        pattern->length = n.length;
        pattern->weight = n.weight;
        pattern->active = n.active;
        pattern->startHere = n.startHere;
        pattern->inputSource = n.inputSource;
        pattern->repeat = n.repeat;
        pattern->octShift = n.octShift;
        pattern->gate = n.gate;
        pattern->mode = n.mode;
        pattern->noteLength = n.noteLength;
        pattern->channel = n.channel;
        pattern->hasBeenTouched = n.hasBeenTouched;
        pattern->displayStepOffset = n.displayStepOffset;
        pattern->inputTransformer.reset();
        pattern->inputTransformer.clearPreviousChord();
        pattern->chordChangeStep.copyContentFrom (n.chordChangeStep);

        // Steps only grow: those past a new pattern's hold what a step made later would.
        for (int i = 0; i < pattern->steps.size(); ++i)
            pattern->steps.getUnchecked (i)->copyContentFrom (i < n.steps.size() ? *n.steps.getUnchecked (i) : newStep);
    }
}
