/*
 * Shared fixture for the page header tests. SetUp gives each test a fresh documents folder with
 * the load/save folders created and a default model. Helpers build a 900 x 50 PageBorderComponent
 * on page 0, write page files as presets, and find the header's buttons, sliders and preset box.
 * Because the header is given a page of the model, makeModel, makeHeader and TearDown always
 * destroy the header before replacing or freeing the model. deliver() runs posted messages so that
 * page changes reach the controls.
 */
#pragma once

#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "ui/pageheader/PageBorderComponent.h"

// A model in a fresh home, scripted dialogs, and a page header 900 x 50 on page 0.
class PageHeaderTest : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        LoadSave::createFolders();
        makeModel ({ "Tonalyx", "0" });
    }

    void TearDown() override
    {
        // Destroyed before the model because it holds a pointer to one of the model's pages.
        header.reset();
        model.reset();
        // Restores the global scale factor so a test that changes it cannot alter the layout of
        // later tests.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        FreshDocumentsFolder::TearDown();
    }

    void makeModel (const BuildConfig& config)
    {
        // Any existing header goes first, since it points into the model about to be destroyed.
        header.reset();
        model.reset();
        model = std::make_unique<PluginModel> (config);
    }

    void makeHeader (bool showPresetList = true)
    {
        header.reset();
        // Bound to page 0 at construction. The fixed 900 x 50 bounds are the size that the
        // expected layouts in the tests assume.
        header = std::make_unique<PageBorderComponent> (&page(), showPresetList);
        header->setBounds (0, 0, 900, 50);
    }

    PageModel& page (int index = 0) { return *model->pages[index]; }

    // Marks the current test failed if deliverPostedMessages reports false, but does not stop it.
    static void deliver() { EXPECT_TRUE (testenv::deliverPostedMessages()); }

    // A page file whose tags name it, so that a test sees which file was loaded.
    void writePage (const juce::File& file, const juce::String& tags)
    {
        // Page 11 serves as scratch space: its tags are set and it is saved as XML under index 11,
        // so this requires the model to have at least twelve pages.
        auto& scratch = page (11);
        scratch.setTags (tags);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (model->loadSave->getXmlForPageModel (&scratch, 11, false)->writeTo (file));
    }

    // The relative path doubles as the tag, so a preset named "One" carries the tag "One".
    void writePreset (const juce::String& relativePath) { writePage (presets (relativePath + ".pge"), relativePath); }

    static juce::File presets (const juce::String& relativePath)
    {
        return LoadSave::presetsDirectory().getChildFile (relativePath);
    }

    juce::ComboBox& presetBox() { return *viewharness::findChild<ComboBoxWithArrows> (*header)->comboBox; }

    // The item texts joined by " | ".
    juce::String presetItems()
    {
        juce::StringArray items;
        for (int i = 0; i < presetBox().getNumItems(); ++i)
            items.add (presetBox().getItemText (i));
        return items.joinIntoString (" | ");
    }

    // Chooses the item with this text as a user does.
    void choosePreset (const juce::String& text)
    {
        auto& box = presetBox();
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
            {
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
                deliver();
                return;
            }

        // Reached only when no item text matches, so a misspelt choice fails the test instead of
        // silently selecting nothing.
        ADD_FAILURE() << "no item " << text;
    }

    juce::Button& button (const juce::String& textOrName)
    {
        auto* b = viewharness::findButton (*header, textOrName);
        EXPECT_NE (b, nullptr) << textOrName;
        // A failed lookup is recorded as a test failure, and fallbackButton is returned so that
        // the caller can go on without dereferencing null.
        return b != nullptr ? *b : fallbackButton;
    }

    juce::Slider& slider (const juce::String& name)
    {
        auto* s = viewharness::findChild<juce::Slider> (*header, [&] (juce::Slider& c) { return c.getName() == name; });
        EXPECT_NE (s, nullptr) << name;
        return s != nullptr ? *s : fallbackSlider;
    }

    testenv::ScriptedUserInteraction ui;
    std::unique_ptr<PluginModel> model;
    std::unique_ptr<PageBorderComponent> header;
    juce::TextButton fallbackButton;
    juce::Slider fallbackSlider;
};
