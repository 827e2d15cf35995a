#pragma once

#include <gtest/gtest.h>

#include "generator/RenderRunFixture.h"
#include "support/ViewHarness.h"

// A generator-flavour model (plain or Alverine) whose presets the test makes and whose
// renders run through a function of the test, for the views of the preset page.
class GeneratorViewFixture : public renderruns::RenderRunFixture
{
protected:
    // Rebuilds the plug-in model as the Alverine identity (before any view is made).
    void useAlverine()
    {
        executor().cancelAndWait();
        plugin.reset();
        plugin = std::make_unique<PluginModel> (BuildConfig { "Alverine", "2" });
        ASSERT_TRUE (plugin->isAlverineIdentity);
        gen().patchModels.clear();
        forgetPackages();
        useRender ([] (PatchModel&, const CancellationToken&) { return true; });
    }

    void SetUp() override
    {
        renderruns::RenderRunFixture::SetUp();
        forgetPackages();
    }

    // The side list fills an empty package list from the presets the test makes.
    void forgetPackages()
    {
        if (auto* browser = gen().packageBrowserModel.get())
        {
            browser->focusedPackage = nullptr;
            browser->focusedPackageName = {};
            browser->packages.clear();
        }
    }

    // Presets in packages "Pack 0" .. "Pack <packages - 1>", round robin; not rendered,
    // not showing, available.
    juce::Array<PatchModel*> addPackagedPresets (int count, int packages = 1)
    {
        auto presets = addPresets (count, false);

        for (int i = 0; i < presets.size(); ++i)
            presets[i]->variablesFromScript.set ("Package", "Pack " + juce::String (i % packages));

        return presets;
    }

    static juce::Array<int> showingIndices (const juce::Array<PatchModel*>& presets)
    {
        juce::Array<int> indices;

        for (int i = 0; i < presets.size(); ++i)
            if (presets[i]->isShowing)
                indices.add (i);

        return indices;
    }

    // Lets posted calls and debounced requests run; renders finish.
    void settleRenders()
    {
        ASSERT_TRUE (pumpUntil ([this] { return ! executor().isRunning() && ! executor().isRequestPending(); }));
        EXPECT_TRUE (testenv::deliverPostedMessages (2));
    }
};
