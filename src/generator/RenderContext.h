#pragma once

#include <memory>

#include "generator/CancellationToken.h"
#include "generator/RenderModel.h"
#include "generator/RenderResult.h"
#include "generator/RenderSettings.h"

class PatchModel;
class RenderOwner;
class RenderScratchPage;
struct RenderContextOrigin;

// One place to render presets offline: a quiet model of its own, made by the owner's
// factory (pages, pattern registry, sequencers, recorder, input transformation; no
// synthesiser, no messages), so
// that a render never touches the instance's model or its audio callback lock. A context
// is used by one thread at a time; each render worker owns one.
class RenderContext
{
public:
    // Made on any thread from what was copied from the instance's model, with a quiet
    // model that makeModel makes from it.
    RenderContext (const RenderContextOrigin& origin, RenderModelFactory makeModel);
    // Made on the message thread from what the owner gives now.
    explicit RenderContext (const RenderOwner& owner);
    ~RenderContext();

    // Renders the preset over settings.chords: lays the progression out, prepares the
    // preset's pages on this context's pages, runs the block processing over the whole
    // length and fills result. Writes the preset's render inputs (generationLength,
    // generationTimeFormat, chordChanges, octaveShiftApplied) and its page records; the
    // MIDI and the generated flag are for the caller to apply on the message thread.
    // False (result.rendered false) for SMPTE timing or when cancelled.
    bool render (PatchModel& patch, const RenderSettings& settings, const CancellationToken& cancel,
                 RenderResult& result);

    RenderModel& getModel() noexcept { return *model; }

private:
    void lendScratchPage();

    std::unique_ptr<RenderModel> model;
    std::unique_ptr<RenderScratchPage> scratchPage;   // goes first: its patterns leave model's registry

    JUCE_DECLARE_NON_COPYABLE (RenderContext)
};
