#pragma once

#include <gtest/gtest.h>
#include <functional>

#include "core/PluginProcessor.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "ui/frame/ArdentixAudioProcessorEditor.h"

// Opens the real editor of a flavour in a fresh home. Nothing goes on the desktop: the
// editor is built headless, and dialogs and progress windows go to the scripted
// UserInteraction. The global UI scale factor is set back after each test.
class EditorFixture : public FreshDocumentsFolder
{
protected:
    void TearDown() override
    {
        editor.reset();
        processor.reset();
        EXPECT_TRUE (testenv::deliverPostedMessages());
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        FreshDocumentsFolder::TearDown();
    }

    void makeProcessor (const BuildConfig& config)
    {
        editor.reset();
        processor.reset();
        processor = std::make_unique<ArdentixAudioProcessor> (config);
    }

    ArdentixAudioProcessorEditor& openEditor()
    {
        editor.reset();
        editor.reset (dynamic_cast<ArdentixAudioProcessorEditor*> (processor->createEditor()));
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    ArdentixAudioProcessorEditor& open (const BuildConfig& config)
    {
        makeProcessor (config);
        return openEditor();
    }

    PluginModel& model() { return processor->pluginModel; }

    // Makes the start-up write test of the settings folder fail for the next instance.
    static void blockSettingsFolderWrites()
    {
        LoadSave::createFolders();
        const auto testWrite = LoadSave::settingsDirectory().getChildFile ("testWrite");
        testWrite.deleteRecursively();
        ASSERT_TRUE (testWrite.createDirectory().wasOk());   // a folder of that name can't be replaced by a file
        ASSERT_TRUE (testWrite.getChildFile ("keep").replaceWithText ("x"));
    }

    static bool pumpUntil (const std::function<bool()>& done) { return testenv::pumpUntil (done); }

    testenv::ScriptedUserInteraction ui;
    std::unique_ptr<ArdentixAudioProcessor> processor;
    std::unique_ptr<ArdentixAudioProcessorEditor> editor;
};
