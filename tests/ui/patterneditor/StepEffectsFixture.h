#pragma once

// A plug-in model with a stand-in frame that holds its step-effects editor, a pattern of
// that model, and lookups of the editor's controls.

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "ui/patterneditor/PatternExtraDataComponent.h"

namespace stepeffects
{
// A model whose open editor window is a plain component of the frame's size.
struct ModelWithFrame
{
    explicit ModelWithFrame (const BuildConfig& config, bool vst3 = false) : model (config)
    {
        model.isVst3Wrapper = vst3;
        frame.setSize (1024, 700);
        model.editorHooks.mainContentComponent = &frame;
        PatternExtraDataComponent::createInstanceIfNeeded (&model);
    }

    ~ModelWithFrame()
    {
        PatternExtraDataComponent::deleteInstance (&model, frame);
        model.editorHooks.mainContentComponent = nullptr;
    }

    PatternExtraDataComponent& editor() { return *PatternExtraDataComponent::getInstance (&model); }

    PatternModel& pattern (int slot = 0)
    {
        auto& p = *model.getCurrentPage()->getPatternModels()[slot];
        p.extendStepDataMemoryIfNeeded (16);
        return p;
    }

    StepData& step (int i, const juce::String& effects = {})
    {
        auto& s = *pattern().steps[i];
        s.clearExtraDataValues();
        s.setExtraDataValuesFromString (effects);
        return s;
    }

    PluginModel model;
    juce::Component frame;
};

// A control the tests rely on is gone: nothing after this can be trusted.
[[noreturn]] inline void missingControl (const char* kind, const juce::String& name)
{
    std::fprintf (stderr, "The step-effects editor has no %s named \"%s\"\n", kind, name.toRawUTF8());
    std::abort();
}

inline juce::Slider& slider (juce::Component& editor, const juce::String& name)
{
    auto* s = viewharness::findChild<juce::Slider> (editor, [&] (juce::Slider& c) { return c.getName() == name; });
    if (s == nullptr)
        missingControl ("slider", name);
    return *s;
}

inline juce::ComboBox& box (juce::Component& editor, const juce::String& name)
{
    auto* b = viewharness::findChild<juce::ComboBox> (editor, [&] (juce::ComboBox& c) { return c.getName() == name; });
    if (b == nullptr)
        missingControl ("box", name);
    return *b;
}

inline juce::Label* labelWithText (juce::Component& editor, const juce::String& text)
{
    return viewharness::findChild<juce::Label> (editor, [&] (juce::Label& l)
    {
        return l.getText() == text && l.getParentComponent() == &editor;
    });
}

// The effects of a key as "v1,v2,...", or "absent".
inline juce::String listOf (const StepData& step, juce::juce_wchar key)
{
    const auto* values = step.extraData.find (key);
    if (values == nullptr)
        return "absent";

    juce::StringArray parts;
    for (auto v : *values)
        parts.add (juce::String (v));
    return parts.joinIntoString (",");
}

// Moves a control as a user does (the change is reported at once).
inline void move (juce::Slider& s, double value) { s.setValue (value, juce::sendNotificationSync); }
inline void choose (juce::ComboBox& b, int id) { b.setSelectedId (id, juce::sendNotificationSync); }
}
