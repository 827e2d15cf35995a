#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PackageBrowserModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "support/TestPictures.h"
#include "support/ViewHarness.h"
#include "tools/Tools.h"

// A generator-flavour plug-in model in a fresh home whose package list and presets are
// the test's own: the packages folder holds only the covers a test writes.
class PackagesFixture : public FreshDocumentsFolder
{
protected:
    void TearDown() override
    {
        plugin.reset();
        FreshDocumentsFolder::TearDown();
    }

    void makePlugin (const juce::String& identity = "Tonalyx")
    {
        plugin = std::make_unique<PluginModel> (BuildConfig { identity, "2" });
        ASSERT_NE (plugin->generatorModel, nullptr);
        settle();

        // The sizes the views fall back on, whatever a product sets.
        plugin->variables.setInt ("packageWidth", 267);
        plugin->variables.setInt ("packageHeight", 96);
        plugin->variables.setInt ("packageBrowserBorderSize", 20);

        auto& g = gen();
        g.activePatchModel = nullptr;
        g.patchModels.clear();
        g.searchString.clear();
        g.selectedTags.clear();
        g.selectedTagsPerCluster.clear();

        packagesFolder().deleteRecursively();
        ASSERT_TRUE (packagesFolder().createDirectory().wasOk());
        g.packageBrowserModel = std::make_unique<PackageBrowserModel> (packagesFolder());
        g.packageBrowserModel->messagesEnabled = &g.messagesEnabled;
    }

    GeneratorModel& gen() { return *plugin->generatorModel; }
    PackageBrowserModel& browser() { return *gen().packageBrowserModel; }

    juce::File dataFolder() const { return Tools::getBaseDirectory (plugin->productIdentity(), false).getChildFile ("data"); }
    juce::File packagesFolder() const { return dataFolder().getChildFile ("packages"); }

    // A package with a cover of one colour (transparent: no cover file, the drawn cover)
    // and a description.
    PackageModel* addPackage (const juce::String& name, juce::Colour cover = {}, const juce::String& description = {})
    {
        if (! cover.isTransparent())
            writePicture (packagesFolder().getChildFile (name + ".jpg"), cover);

        if (description.isNotEmpty())
        {
            EXPECT_TRUE (packagesFolder().getChildFile (name + ".txt").replaceWithText (description));
        }

        browser().addPackage (name);
        return browser().findPackage (name);
    }

    // A PNG of one colour (the decoder goes by the bytes, not the file's extension).
    static void writePicture (const juce::File& file, juce::Colour colour, int width = 64, int height = 24)
    {
        const auto bytes = testpictures::written ("png", width, height, colour);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    PatchModel* addPreset (const juce::String& name, const juce::String& package)
    {
        auto* patch = gen().patchModels.add (new PatchModel (&plugin->getRenderModel(), &gen()));
        patch->init();
        patch->setName (name);
        patch->variablesFromScript.set ("Package", package);
        return patch;
    }

    // Lets the messages sent so far arrive.
    static void settle() { EXPECT_TRUE (testenv::deliverPostedMessages (3)); }

    std::unique_ptr<PluginModel> plugin;
};
