#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "ui/inputtransform/InputTransformEditorContent.h"
#include "ui/pages/PatternComponent.h"

// A model in a fresh home with scripted dialogs, and pattern rows of its pages.
class PagesViewTest : public FreshDocumentsFolder
{
protected:
    static constexpr int rowWidth = 1097, rowHeight = 187;

    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        LoadSave::createFolders();
        makeModel ({ "Tonalyx", "0" });
    }

    void TearDown() override
    {
        rows.clear();
        model.reset();
        deliver();
        FreshDocumentsFolder::TearDown();
    }

    void makeModel (const BuildConfig& config)
    {
        rows.clear();
        model.reset();
        model = std::make_unique<PluginModel> (config);
    }

    PageModel& page (int index = 0) { return *model->pages[index]; }
    PatternModel& pattern (int slot, int pageIndex = 0) { return *page (pageIndex).getPatternModels()[slot]; }

    // A row of the pattern in this slot, at its size in the pages view.
    PatternComponent& makeRow (int slot, int pageIndex = 0)
    {
        auto* row = rows.add (new PatternComponent (&pattern (slot, pageIndex), slot == 0, model.get()));
        row->setSize (rowWidth, rowHeight);
        return *row;
    }

    static void deliver() { EXPECT_TRUE (testenv::deliverPostedMessages()); }

    // The transformation editor the last click opened; null when none is open.
    InputTransformEditorContent* openTransformEditor()
    {
        if (ui.openWindowContents.empty())
            return nullptr;

        return dynamic_cast<InputTransformEditorContent*> (ui.openWindowContents.rbegin()->second.get());
    }

    testenv::ScriptedUserInteraction ui;
    std::unique_ptr<PluginModel> model;
    juce::OwnedArray<PatternComponent> rows;
};
