#include "ui/frame/EditorFixture.h"

#include "core/OnboardingDialog.h"
#include "ui/frame/InstallViews.h"
#include "ui/frame/OnboardingDialogComponent.h"
#include "ui/shared/JuceUserInteraction.h"

// What a program that links the views gets once it has installed them (the test program
// did so at start-up; doing it again changes nothing): the framework's dialogs whenever
// no other answers are installed, and the views' editor.
TEST (InstallViews, TheFrameworkAsksTheUserWhenNothingElseIsInstalled)
{
    installTonalyxViews();
    EXPECT_NE (dynamic_cast<JuceUserInteraction*> (&UserInteraction::get()), nullptr);

    {
        testenv::ScriptedUserInteraction scripted;
        EXPECT_EQ (&UserInteraction::get(), &scripted);
    }

    EXPECT_NE (dynamic_cast<JuceUserInteraction*> (&UserInteraction::get()), nullptr);
}

// The engine shows the onboarding dialog the views lay out.
TEST (InstallViews, TheViewsMakeTheOnboardingDialog)
{
    installTonalyxViews();
    const juce::Image picture (juce::Image::RGB, 40, 20, true);
    const auto content = OnboardingDialog::makeContent (picture, true);
    ASSERT_NE (dynamic_cast<OnboardingDialogComponent*> (content.get()), nullptr);
    EXPECT_EQ (content->getComponent().getLocalBounds(), juce::Rectangle<int> (42, 78));
}

class InstallViewsEditor : public EditorFixture
{
};

TEST_F (InstallViewsEditor, TheProcessorOpensTheViewsEditor)
{
    installTonalyxViews();
    makeProcessor ({ "Tonalyx", "1" });
    EXPECT_TRUE (processor->hasEditor());
    openEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getAudioProcessor(), processor.get());
}
