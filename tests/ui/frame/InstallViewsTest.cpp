#include "ui/frame/EditorFixture.h"

#include "ui/frame/InstallViews.h"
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
