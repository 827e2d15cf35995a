#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "storage/LoadSave.h"
#include "support/MessageRecorder.h"

namespace
{
// An editor of nothing, as a program's views would make one.
struct PlainEditor : juce::AudioProcessorEditor
{
    explicit PlainEditor (ArdentixAudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (10, 10); }
};

int editorsMade = 0;

juce::AudioProcessorEditor* makePlainEditor (ArdentixAudioProcessor& p)
{
    ++editorsMade;
    return new PlainEditor (p);
}

// Sets the factory for one test and takes it away again.
struct ScopedEditorFactory
{
    explicit ScopedEditorFactory (ArdentixAudioProcessor::EditorFactory f) { ArdentixAudioProcessor::setEditorFactory (f); }
    ~ScopedEditorFactory() { ArdentixAudioProcessor::setEditorFactory (nullptr); }
};

juce::File firstOpenMarker() { return LoadSave::settingsDirectory().getChildFile ("wasShownAtLeastOnce.dat"); }
}

// A program of the engine alone has no editor, and asking for one starts no first-open work.
TEST (PluginProcessorEditorFactory, WithoutFactoryThereIsNoEditorAndNoFirstOpenWork)
{
    ArdentixAudioProcessor::setEditorFactory (nullptr);
    firstOpenMarker().deleteFile();
    ArdentixAudioProcessor processor ({ "Tonalyx", "1" });
    const int pageBefore = processor.pluginModel.mainScreenPage;

    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditor(), nullptr);

    EXPECT_FALSE (firstOpenMarker().existsAsFile());
    EXPECT_FALSE (processor.pluginModel.editorCreatedOnce);
    EXPECT_FALSE (processor.pluginModel.firstOpenWorkDue);
    EXPECT_FALSE (processor.pluginModel.showOnboardingWhenUiOpens);
    EXPECT_EQ (processor.pluginModel.mainScreenPage, pageBefore);
    EXPECT_TRUE (testenv::deliverPostedMessages());
}

// The factory's editor is the processor's, with the first-open work as before: the marker
// written and the onboarding asked for once, the work due once per instance.
TEST (PluginProcessorEditorFactory, TheFactorysEditorIsReturnedWithTheFirstOpenWork)
{
    ScopedEditorFactory factory (makePlainEditor);
    firstOpenMarker().deleteFile();
    ArdentixAudioProcessor processor ({ "Tonalyx", "1" });
    editorsMade = 0;

    EXPECT_TRUE (processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (dynamic_cast<PlainEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editorsMade, 1);
    EXPECT_EQ (editor->getAudioProcessor(), &processor);

    EXPECT_TRUE (firstOpenMarker().existsAsFile());
    EXPECT_TRUE (processor.pluginModel.showOnboardingWhenUiOpens);
    EXPECT_EQ (processor.pluginModel.mainScreenPage, 2);
    EXPECT_TRUE (processor.pluginModel.editorCreatedOnce);

    // A second editor of the same instance: the marker stays, no new onboarding.
    processor.pluginModel.showOnboardingWhenUiOpens = false;
    editor.reset();
    editor.reset (processor.createEditor());
    EXPECT_EQ (editorsMade, 2);
    EXPECT_FALSE (processor.pluginModel.showOnboardingWhenUiOpens);

    editor.reset();
    EXPECT_TRUE (testenv::deliverPostedMessages());
}
