#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "support/ViewHarness.h"

// A generator-flavour plug-in model in a fresh home, for the side panels. The tests set
// the variables they read themselves, so the shipped values don't matter.
class PanelFixture : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        plugin = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "2" });
        ASSERT_NE (plugin->generatorModel, nullptr);
        settle();
    }

    void TearDown() override
    {
        settle();
        plugin.reset();
        FreshDocumentsFolder::TearDown();
    }

    GeneratorModel& gen() { return *plugin->generatorModel; }

    // Lets the messages sent so far arrive, so that only what follows counts.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            testenv::MessageRecorder::pump (20);
    }

    std::unique_ptr<PluginModel> plugin;
};
