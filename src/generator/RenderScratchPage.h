#pragma once

#include <memory>

#include "harmony/ScaleModel.h"
#include "model/PatternModel.h"
#include "model/StepData.h"

class ModelOwner;
class PageModel;

// The scratch page of a render context's page-script runs, made once and kept from run to
// run: building a page and its thirty patterns for every run cost more than the run. Each
// run gets it back as a new page would be, every setting, pattern, step and transformation
// included, so that nothing carries over from one preset to the next. Its patterns stay
// in the model's registry under the same ids. One thread at a time, as its context.
class RenderScratchPage
{
public:
    explicit RenderScratchPage (ModelOwner& renderModel);
    ~RenderScratchPage();

    // The page as a new one holds it.
    PageModel& fresh();

private:
    void reset (PageModel& scratch);

    std::unique_ptr<PageModel> page;
    bool used = false;

    // What a new page and its patterns hold, taken from new ones outside the registry.
    struct PageSettings
    {
        bool muted = false;
        bool subProjectGeneratedDataBefore = false;
        int patternTriggerType = 0;
        int arpType = 0;
        double swing = 0.0;
        int swingType = 0;
        int octaveShift = 0;
        juce::String presetName;
        int deterministicFactor = 0;
        juce::String tags;
        double speedModificator = 0.0;
    };
    PageSettings newPage;
    ScaleModel newScale;
    PatternModel newPattern { "0|-|-|-", nullptr };
    StepData newStep { "-", 0, nullptr, false };

    JUCE_DECLARE_NON_COPYABLE (RenderScratchPage)
};
