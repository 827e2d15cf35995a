#pragma once

#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "subprojects/SubProjectBase.h"
#include "support/MessageRecorder.h"
#include "support/ViewHarness.h"
#include "ui/subprojects/SubProjectControlFactory.h"

namespace controltest
{
using testenv::MessageRecorder;

inline void deliver() { EXPECT_TRUE (testenv::deliverPostedMessages()); }

// A bare sub-project: no generation, no timer, but seeds drawn as the real ones draw them.
struct TestSubProject : SubProject
{
    explicit TestSubProject (PluginModel* m) : SubProject (m->getSubProjectOwner()) {}
    juce::String getProjectName() const override { return "testProject"; }
    void generate() override {}
};

struct TestState : SubProjectStateComponent
{
    using SubProjectStateComponent::SubProjectStateComponent;
    void calculateDataString (int) override {}
    void performAction() override { ++actions; }
    void triggerDrawing() override {}
    int actions = 0;
};

struct ParameterControls : ::testing::Test
{
    // Gives the sub-project's parameters their controls and lets the first messages arrive.
    void createControls()
    {
        SubProjectControlFactory::createControls (sub);
        deliver();
    }

    // createControls, then the component of type T that shows the parameter (or null).
    template <typename T>
    T* createControlsAndFind (SubProjectParameter& parameter)
    {
        createControls();
        return componentOf<T> (parameter);
    }

    template <typename T>
    static T* componentOf (SubProjectParameter& parameter)
    {
        return parameter.control != nullptr ? dynamic_cast<T*> (parameter.control->getComponent()) : nullptr;
    }

    static juce::Label* captionOf (SubProjectParameter& parameter)
    {
        return parameter.control != nullptr ? dynamic_cast<juce::Label*> (parameter.control->getCaption()) : nullptr;
    }

    PluginModel model { BuildConfig { "Tonalyx", "0" } };
    TestSubProject sub { &model };
};
}
