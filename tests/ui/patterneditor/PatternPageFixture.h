#pragma once

// A pattern page editor 1100 x 660 on a model of flavour "1", the pattern of slot 0 of
// page 0 to edit, scripted dialogs, and an opener that records what it is handed back.

#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"
#include "subprojects/RowButtons.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "ui/patterneditor/PatternExtraDataComponent.h"
#include "ui/patterneditor/PatternPageComponent.h"

namespace patternpage
{
inline juce::String textOf (const PatternModel& pattern) { return pattern.getPatternStringForArea (0, pattern.length); }

inline void deliver() { EXPECT_TRUE (testenv::deliverPostedMessages()); }

// Records the calls of the editor on its opener, as "callback <text>" and "finalize <text>".
struct RecordingReceiver : CallBackReceiver
{
    void callback (juce::String result) override { calls.add ("callback " + result); }
    void finalize (juce::String result) override { calls.add ("finalize " + result); }
    juce::StringArray calls;
};

struct Fixture : ::testing::Test
{
    Fixture() { makeEditor(); }

    ~Fixture() override
    {
        editor.reset();
        PatternExtraDataComponent::deleteInstance (&model, frame);
        model.stateXml.deleteCachedXml();
    }

    void makeEditor (int width = 1100, int height = 660)
    {
        editor.reset();
        editor = std::make_unique<PatternPageComponent> (&model);
        editor->setBounds (0, 0, width, height);
    }

    PageModel& page() { return *model.pages[0]; }
    PatternModel& pattern (int slot = 0) { return *model.getPatternModelForId (page().patternIds[slot]); }

    // Gives the pattern this text and binds it once the pattern's messages are out.
    PatternModel& bind (const juce::String& text, int slot = 0)
    {
        auto& p = pattern (slot);
        p.setFromPatternString (text);
        deliver();
        editor->bindPattern (&p);
        return p;
    }

    // What an opener does: keeps the page and freezes the state, switches page selection
    // by notes off, loads its pattern into the page and opens the editor on it.
    void openAsAnOpenerDoes (const juce::String& text)
    {
        model.pageSwitchingEnabled = false;
        model.stateXml.setCachedXml (model.stateXml.getXml());
        model.copyPage (&page(), -1, true);
        pattern().setFromPatternString (text);
        ASSERT_TRUE (model.editorHooks.openPatternEditor);
        ASSERT_TRUE (model.editorHooks.openPatternEditor (pattern(), text, receiver));
    }

    // The page as the host would store it.
    juce::String pageText() { return model.loadSave->getXmlForPageModel (&page(), 0, true)->toString(); }

    // The step-effects editor of the model, shown, in a frame of its own.
    PatternExtraDataComponent& showStepEffectsEditor()
    {
        PatternExtraDataComponent::createInstanceIfNeeded (&model, frame);
        auto* effects = PatternExtraDataComponent::getInstance (&model);
        effects->setVisible (true);
        return *effects;
    }

    testenv::ScriptedUserInteraction ui;
    PluginModel model { BuildConfig { "Tonalyx", "1" } };
    juce::Component frame;
    RecordingReceiver receiver;
    std::unique_ptr<PatternPageComponent> editor;
};
}
