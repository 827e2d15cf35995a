#pragma once

#include <gtest/gtest.h>

#include <atomic>

#include "support/ScriptedUserInteraction.h"
#include "ui/generator/GeneratorViewFixture.h"
#include "ui/generator/alverine/AlverineMainComponentHolder.h"

// The other identity in a fresh home, with presets whose renders the test controls, a
// chord progression loaded, and the platform scripted.
class AlverineFrameFixture : public GeneratorViewFixture
{
protected:
    void SetUp() override
    {
        GeneratorViewFixture::SetUp();
        useAlverine();
        gen().chordProgressionModel.loadTestChordProgression (false);
        settle();
    }

    void TearDown() override
    {
        release.signal();
        GeneratorViewFixture::TearDown();
    }

    // Shows page index and lets its messages and the renders it starts come to an end.
    void showPage (int index)
    {
        gen().setCurrentPageIndex (index);
        settle();
        settleRenders();
    }

    // Starts a run whose first preset's render waits until the test releases it (or the
    // fixture ends), and returns once that render is held.
    void holdARender (const juce::Array<PatchModel*>& presets)
    {
        useRender ([this, first = presets[0]] (PatchModel& patch, const CancellationToken&)
                   {
                       if (&patch == first)
                       {
                           held = true;
                           release.wait (renderruns::giveUpMs);
                       }
                       return true;
                   });

        executor().setNumThreads (1);
        gen().invalidateRenders();
        for (auto* p : presets)
            p->setIsShowing (true);
        gen().generatePatchesOutput (true, true, false, {});
        ASSERT_TRUE (pumpUntil ([this] { return held.load(); }));
        ASSERT_TRUE (gen().renderTaskRunning.load());
    }

    testenv::ScriptedUserInteraction ui;
    juce::WaitableEvent release { true };
    std::atomic<bool> held { false };
};
