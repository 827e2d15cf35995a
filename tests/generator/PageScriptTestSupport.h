#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PageScriptActions.h"
#include "generator/PageScriptState.h"
#include "generator/PatchModel.h"
#include "generator/PatchPageModel.h"
#include "generator/RenderSettings.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/FreshDocumentsFolder.h"

// The working state of one page-script run without the interpreter: a generator-flavour
// plug-in model in a fresh home, a preset with one page record, a scratch page and, after
// target(), a current target on the scratch page's first pattern.
class PageScriptFixture : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        plugin = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "2" });
        ASSERT_NE (plugin->generatorModel, nullptr);
        preset = std::make_unique<PatchModel> (&plugin->getRenderModel(), plugin->generatorModel.get());
        preset->setName ("Bass");
        record = std::make_unique<PatchPageModel> (preset.get(), 1, juce::String());
        makeState (nullptr);
    }

    void TearDown() override
    {
        state.reset();
        record.reset();
        preset.reset();
        plugin.reset();
        FreshDocumentsFolder::TearDown();
    }

    // A fresh working state reading settings (null: the generator's own fields), with a
    // fresh scratch page and the page seed of the preset's name and the record's index.
    void makeState (const RenderSettings* settings)
    {
        state.reset();
        record->pageModel = std::make_unique<PageModel> (plugin.get(), PatchPageModel::scratchPageIndex);
        state = std::make_unique<PageScriptState> (*record, plugin->getRenderModel(), settings);
        state->page = record->pageModel.get();
        state->pageSeed = state->seedFromText (preset->name + juce::String (record->pageIndex));
    }

    // Sets the scratch page's first pattern and makes it the current target.
    PatternModel& target (const juce::String& patternString, bool active = true)
    {
        auto* p = state->page->getPatternModels()[0];
        p->setFromPatternString (patternString);
        p->setActive (active ? 1 : 0, false);
        state->target = std::make_unique<PatternTransformer> (plugin.get(), p, state->pageSeed);
        return *p;
    }

    PatternModel& pattern() { return *state->pattern(); }

    juce::String patternString() const
    {
        const auto* p = state->pattern();
        return p->getPatternStringForArea (0, p->length);
    }

    bool run (const juce::String& name, const juce::String& arguments)
    {
        return PageScriptActions::run (*state, name, arguments);
    }

    std::unique_ptr<PluginModel> plugin;
    std::unique_ptr<PatchModel> preset;
    std::unique_ptr<PatchPageModel> record;
    std::unique_ptr<PageScriptState> state;
};
