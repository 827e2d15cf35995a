#pragma once

// A model in a fresh home with a frame for its step-effects editor, and a step
// sequencer 900 x 300 on the first pattern of page 0, emptied to sixteen steps.

#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "support/ViewHarness.h"
#include "ui/patterneditor/PatternExtraDataComponent.h"
#include "ui/patterneditor/StepComponent.h"
#include "ui/patterneditor/StepSequencerComponent.h"

namespace stepviews
{
// Holds the Command key (or nothing) as the framework sees it for one scope.
struct ScopedModifiers
{
    explicit ScopedModifiers (juce::ModifierKeys mods) : previous (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = mods;
    }

    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = previous; }

    static juce::ModifierKeys command (bool held)
    {
        return held ? juce::ModifierKeys (juce::ModifierKeys::commandModifier) : juce::ModifierKeys();
    }

    juce::ModifierKeys previous;
};

inline juce::DragAndDropTarget::SourceDetails dragOf (juce::Component& source, const juce::String& description)
{
    return { description, &source, {} };
}

class Fixture : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        LoadSave::createFolders();
        frame.setSize (1000, 600);
        makeModel ({ "Tonalyx", "0" });
    }

    void TearDown() override
    {
        dropModel();
        FreshDocumentsFolder::TearDown();
    }

    void makeModel (const BuildConfig& config)
    {
        dropModel();
        model = std::make_unique<PluginModel> (config);
        model->editorHooks.mainContentComponent = &frame;

        // The first pattern of a new page has notes; the tests start from sixteen empty steps.
        pattern().setFromPatternString (juce::String::repeatedString ("-|", 15) + "-");
    }

    void dropModel()
    {
        sequencer.reset();

        if (model == nullptr)
            return;

        PatternExtraDataComponent::deleteInstance (model.get(), frame);
        model->editorHooks.mainContentComponent = nullptr;
        model.reset();
    }

    PageModel& page() { return *model->pages[0]; }
    PatternModel& pattern() { return *page().getPatternModels()[0]; }
    StepData& step (int index) { return *pattern().steps[index]; }

    StepSequencerComponent& makeSequencer (int width = 900, int height = 300)
    {
        sequencer = std::make_unique<StepSequencerComponent> (&pattern());
        sequencer->setSize (width, height);
        return *sequencer;
    }

    StepComponent& view (int index) { return *sequencer->getStepView (index); }

    // The model's step-effects editor, made visible.
    PatternExtraDataComponent& openEffectsEditor()
    {
        auto* editor = PatternExtraDataComponent::getInstance (model.get());
        EXPECT_NE (editor, nullptr);
        editor->setVisible (true);
        return *editor;
    }

    bool effectsEditorVisible() const
    {
        auto* editor = PatternExtraDataComponent::_instances[model.get()];
        return editor != nullptr && editor->isVisible();
    }

    static void deliver() { EXPECT_TRUE (testenv::deliverPostedMessages()); }

    juce::Component frame;
    std::unique_ptr<PluginModel> model;
    std::unique_ptr<StepSequencerComponent> sequencer;
};
}
