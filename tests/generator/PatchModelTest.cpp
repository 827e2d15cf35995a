#include <gtest/gtest.h>
#include <functional>

#include "core/PluginModel.h"
#include "generator/BuiltInPages.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"

using testenv::MessageRecorder;

TEST (PatchModelName, NameBaseDropsTrailingDigits)
{
    struct Case { const char* name; const char* base; };
    const Case cases[] = {
        { "Strings 12", "Strings" },
        { "Warm Pad 2", "Warm Pad" },
        { "Bass 002", "Bass" },
        { "Chords", "Chords" },
        { "Piano2", "Piano" },
        { "4 Beats", "4 Beats" },
        { "123", "" },
        { "Lead 7 ", "Lead 7" },   // digits count only at the very end
    };

    for (const auto& c : cases)
    {
        PatchModel preset (nullptr, nullptr);
        preset.setName (c.name);
        EXPECT_EQ (preset.name, c.name);
        EXPECT_EQ (preset.nameBase, c.base) << c.name;
    }
}

TEST (PatchModelVariables, InitFillsTheDefaults)
{
    PatchModel preset (nullptr, nullptr);
    EXPECT_EQ (preset.getNumberOfBeats(), 1);          // no variables before init
    EXPECT_EQ (preset.getParentPackage(), "");
    EXPECT_EQ (preset.getVariableFromScript ("Package", "none"), "none");

    preset.setName ("Bass 3");
    preset.init();

    struct Case { const char* key; const char* value; };
    const Case defaults[] = {
        { "Name", "Bass 3" }, { "Tags", "" }, { "Additional tags", "" }, { "Remove tags", "" },
        { "NumberOfBeats", "1" }, { "PostprocessingVelocityRnd", "0" }, { "PostprocessingPositionRnd", "0" },
        { "Type", "simple" }, { "Package", "General Collection" }, { "Info", "" }, { "PresetType", "" },
        { "Origin", "" },
    };

    for (const auto& d : defaults)
        EXPECT_EQ (preset.getVariableFromScript (d.key, "missing"), d.value) << d.key;

    EXPECT_EQ (preset.variablesFromScript.size(), (int) std::size (defaults));
    EXPECT_EQ (preset.getVariableFromScript ("Colour", "red"), "red");
    EXPECT_EQ (preset.getParentPackage(), "General Collection");

    struct Beats { const char* text; int beats; };
    for (const auto& b : { Beats { "4", 4 }, Beats { "16 beats", 16 }, Beats { "x", 0 }, Beats { "", 0 } })
    {
        preset.variablesFromScript.set ("NumberOfBeats", b.text);
        EXPECT_EQ (preset.getNumberOfBeats(), b.beats) << b.text;
    }
}

// Presets of a generator-flavour plug-in model.
class PatchModelInPlugin : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        model = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "2" });
    }

    void TearDown() override
    {
        model.reset();
        FreshDocumentsFolder::TearDown();
    }

    std::unique_ptr<PluginModel> model;
};

// Every "pm" message goes out on a change only, and only while the generator lets
// messages out.
TEST_F (PatchModelInPlugin, MessagesGoOutOnChangesWhileEnabled)
{
    struct Case
    {
        const char* name;
        std::function<void (PatchModel&)> change;
        const char* message;   // nullptr: nothing is sent
    };

    const Case cases[] = {
        { "name", [] (PatchModel& p) { p.setName ("Keys 2"); }, PatchModel::newNameMessage },
        { "same name", [] (PatchModel& p) { p.setName ("Keys"); }, nullptr },
        { "script", [] (PatchModel& p) { p.setModelFromScript ("simple: x"); }, PatchModel::newScriptMessage },
        { "same script", [] (PatchModel& p) { p.setModelFromScript ("Name: Keys"); }, nullptr },
        { "not showing", [] (PatchModel& p) { p.setIsShowing (false); }, PatchModel::showingChangedMessage },
        { "still showing", [] (PatchModel& p) { p.setIsShowing (true); }, nullptr },
        { "not available", [] (PatchModel& p) { p.setIsCurrentlyAvailable (false); }, PatchModel::availabilityChangedMessage },
        { "still available", [] (PatchModel& p) { p.setIsCurrentlyAvailable (true); }, nullptr },
        { "not generated", [] (PatchModel& p) { p.setIsDataGenerated (false, false); }, PatchModel::generatedDataChangedMessage },
        { "not generated, silent", [] (PatchModel& p) { p.setIsDataGenerated (false, true); }, nullptr },
        { "still generated", [] (PatchModel& p) { p.setIsDataGenerated (true, false); }, nullptr },
    };

    for (bool enabled : { true, false })
    {
        for (const auto& c : cases)
        {
            auto& generator = *model->generatorModel;
            generator.messagesEnabled = true;
            generator.resetNameCounts();   // each case reads "Name: Keys" into a library of its own
            PatchModel preset (model.get(), &generator);
            preset.setName ("Keys");
            preset.setModelFromScript ("Name: Keys");
            MessageRecorder::pump();

            MessageRecorder messages (preset);
            generator.messagesEnabled = enabled;
            c.change (preset);
            generator.messagesEnabled = true;
            MessageRecorder::pump();

            if (c.message != nullptr && enabled)
                EXPECT_EQ (messages.messages, juce::StringArray (c.message)) << c.name;
            else
                EXPECT_TRUE (messages.messages.isEmpty()) << c.name << " enabled " << (int) enabled;
        }
    }
}

TEST_F (PatchModelInPlugin, FlagsFollowTheirSetters)
{
    PatchModel preset (model.get(), model->generatorModel.get());
    EXPECT_TRUE (preset.isDataGenerated);
    EXPECT_TRUE (preset.isShowing);
    EXPECT_TRUE (preset.isCurrentlyAvailable);

    preset.setIsDataGenerated (false, true);
    preset.setIsShowing (false);
    preset.setIsCurrentlyAvailable (false);
    EXPECT_FALSE (preset.isDataGenerated);
    EXPECT_FALSE (preset.isShowing);
    EXPECT_FALSE (preset.isCurrentlyAvailable);

    // Messages off change the flags all the same.
    model->generatorModel->messagesEnabled = false;
    preset.setIsDataGenerated (true, false);
    preset.setIsShowing (true);
    preset.setIsCurrentlyAvailable (true);
    EXPECT_TRUE (preset.isDataGenerated);
    EXPECT_TRUE (preset.isShowing);
    EXPECT_TRUE (preset.isCurrentlyAvailable);
}

TEST_F (PatchModelInPlugin, NewScriptResetsTheVariables)
{
    PatchModel preset (model.get(), model->generatorModel.get());
    preset.setName ("Keys");
    preset.setModelFromScript ("one");
    preset.variablesFromScript.set ("Package", "Drums");
    preset.gainModificator = 0.5f;

    preset.setModelFromScript ("one");
    EXPECT_EQ (preset.getParentPackage(), "Drums");   // the same script changes nothing

    preset.setModelFromScript ("two");
    EXPECT_EQ (preset.script, "two");
    EXPECT_EQ (preset.getParentPackage(), "General Collection");
    EXPECT_EQ (preset.getVariableFromScript ("Name"), "Keys");
    EXPECT_FLOAT_EQ (preset.gainModificator, 1.0f);
}

// A "simple:" script is one page: preparing it makes page 0 current and loads the page
// data string that the script carries, without asking or telling the user anything.
TEST_F (PatchModelInPlugin, SimpleScriptLoadsItsPageIntoPageZero)
{
    struct Case { const char* name; juce::String script; bool loads; };
    const Case cases[] = {
        { "simple", "simple: " + BuiltInPages::chordsWithoutBass(), true },
        { "any case, other lines", "Name: Keys\nSIMPLE:\n" + BuiltInPages::chordsWithoutBass() + "\n", true },
        { "no simple", BuiltInPages::chordsWithoutBass(), false },
        { "simple without data", "simple: nothing here", false },
    };

    for (const auto& c : cases)
    {
        testenv::ScriptedUserInteraction ui;
        auto& page0 = *model->pages[0];
        page0.init (true, true);
        model->setCurrentPageNumber (3, false);

        PatchModel preset (model.get(), model->generatorModel.get());
        preset.setModelFromScript (c.script);
        preset.preparePages();

        auto* pattern = model->getPatternModelForId (page0.patternIds[0]);
        EXPECT_EQ (pattern->active, c.loads ? 1 : 0) << c.name;
        EXPECT_EQ (pattern->mode, c.loads ? 2 : 1) << c.name;
        EXPECT_EQ (pattern->inputTransformer.dataString, c.loads ? "20,1,0,0,0,0,0_0" : "") << c.name;
        EXPECT_EQ (model->currentPageNumber.load(), c.loads || c.script.containsIgnoreCase ("simple:") ? 0 : 3) << c.name;

        MessageRecorder::pump();
        EXPECT_TRUE (ui.boxes.isEmpty()) << c.name;
    }
}
