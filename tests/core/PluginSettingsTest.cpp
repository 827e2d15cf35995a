/*
 * Checks how the plugin model writes and reads its settings.xml. The tests cover which keys each
 * flavour writes and in what order, the CR LF line ends, and how special characters in text are
 * stored as escape words. They also cover how the scale factor is limited and what a missing,
 * broken, foreign or hostile file changes. The fixture builds its model after the base class's
 * SetUp and destroys it before the base TearDown. Most tests write a document by hand, call
 * settings.load, and read the values back through the model.
 */
#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "harmony/InputTransformer.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/HostileXml.h"

class PluginSettingsFile : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        // Built after the base SetUp, so the settings load the model does while being built sees
        // the directory the base prepared.
        model = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "1" });
    }

    void TearDown() override
    {
        model.reset();
        FreshDocumentsFolder::TearDown();
    }

    juce::File settingsFile() const { return LoadSave::settingsDirectory().getChildFile ("settings.xml"); }

    void writeSettings (const juce::String& document)
    {
        // ASSERT in a void helper only returns from the helper; the calling test goes on with
        // whatever file is on disk.
        ASSERT_TRUE (settingsFile().replaceWithText (document));
    }

    std::unique_ptr<PluginModel> model;
};

TEST_F (PluginSettingsFile, SavedFileHoldsExactlyTheThreeKeysOfThisFlavour)
{
    model->inputTransformer->setValuesFromString ("3,5,0,0,0,0,0_1000");
    model->variables.setString ("lastMidiPatternImportFolder", "/home/me/midi");
    // Set, but it must not appear, because this flavour writes only three keys.
    model->variables.setString ("lastMidiImportFolder", "/not/written/here");
    model->variables.setDouble ("uiScaleFactor", 1.25);

    model->settings.save();

    const auto text = settingsFile().loadFileAsString();
    // The file starts with the XML declaration. Once every CR LF is removed, no bare LF may
    // remain.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends with CR LF";

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), juce::String ("settings"));
    // Exactly three attributes in a fixed order, and no child elements.
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), juce::String ("inputTransform"));
    EXPECT_EQ (xml->getAttributeName (1), juce::String ("lastMidiPatternImportFolder"));
    EXPECT_EQ (xml->getAttributeName (2), juce::String ("uiScaleFactor"));
    EXPECT_EQ (xml->getStringAttribute ("inputTransform"), juce::String ("3,5,0,0,0,0,0_1000"));
    // Each slash in the path is stored as the word __SLASH__.
    EXPECT_EQ (xml->getStringAttribute ("lastMidiPatternImportFolder"), juce::String ("__SLASH__home__SLASH__me__SLASH__midi"));
    EXPECT_EQ (xml->getStringAttribute ("uiScaleFactor"), juce::String ("1.25"));
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_F (PluginSettingsFile, UnsetValuesAreWrittenAsEmptyTextAndOne)
{
    model->settings.save();

    auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    // The "missing" default tells an empty attribute apart from an absent one. Both text keys are
    // written, as empty text.
    EXPECT_EQ (xml->getStringAttribute ("inputTransform", "missing"), juce::String());
    EXPECT_EQ (xml->getStringAttribute ("lastMidiPatternImportFolder", "missing"), juce::String());
    EXPECT_EQ (xml->getStringAttribute ("uiScaleFactor"), juce::String ("1"));
}

TEST_F (PluginSettingsFile, ValuesComeBackInAnotherInstance)
{
    // Backslash, slash, angle brackets and ampersand in one text, so every escape word is used.
    const juce::String folder ("C:\\Music/<new> & old");
    model->inputTransformer->setValuesFromString ("7,0,0,0,0,0,0_1001");
    model->variables.setString ("lastMidiPatternImportFolder", folder);
    model->variables.setDouble ("uiScaleFactor", 0.75);
    model->settings.save();

    // Every special character is stored by its word.
    auto xml = juce::parseXML (settingsFile());
    EXPECT_EQ (xml->getStringAttribute ("lastMidiPatternImportFolder"),
               juce::String ("C:__BACKSLASH__Music__SLASH____LT__new__GT__ __AND__ old"));

    PluginModel other (BuildConfig { "Tonalyx", "1" });   // loads the settings while it is built
    EXPECT_EQ (other.inputTransformer->dataString, juce::String ("7,0,0,0,0,0,0_1001"));
    EXPECT_EQ (other.getStringVariable ("lastMidiPatternImportFolder", "unset"), folder);
    EXPECT_DOUBLE_EQ (other.getDoubleVariable ("uiScaleFactor", 0.0), 0.75);
}

TEST_F (PluginSettingsFile, ScaleFactorIsLimitedWhenRead)
{
    struct Case
    {
        const char* stored;
        double expected;
    };

    // The stored text is read as a number and limited to 0.5..2.0. Unreadable, empty, negative,
    // NaN and infinite values give 0.5, and anything too large gives 2.0. A leading number
    // followed by other text keeps the number, so "1.5x" reads as 1.5.
    const Case cases[] = {
        { "3", 2.0 }, { "0.1", 0.5 }, { "1.25", 1.25 }, { "0.5", 0.5 }, { "2", 2.0 },
        { "abc", 0.5 }, { "", 0.5 }, { "-1", 0.5 }, { "nan", 0.5 }, { "inf", 0.5 }, { "1e9", 2.0 },
        { "1.5x", 1.5 },
    };

    for (const auto& c : cases)
    {
        writeSettings (juce::String (R"(<?xml version="1.0" encoding="UTF-8"?><settings uiScaleFactor=")")
                       + c.stored + "\"/>");
        // No case expects 1.0, so resetting to 1.0 before each load shows that every stored value
        // is actually applied.
        model->variables.setDouble ("uiScaleFactor", 1.0);
        model->settings.load();
        EXPECT_DOUBLE_EQ (model->getDoubleVariable ("uiScaleFactor", -1.0), c.expected) << "stored: " << c.stored;
    }
}

TEST_F (PluginSettingsFile, AllTextKeysAreReadInEveryFlavourAndUnescaped)
{
    // A flavour "1" model reads the generator's keys too: reading takes every known key, whatever
    // this flavour writes.
    writeSettings (R"(<settings lastMidiImportFolder="__SLASH__in" lastMidiExportFolder="__SLASH__out"
                                lockGeneratorScale="1" lastMidiPatternImportFolder="a__AND__b"
                                inputTransform="2,0,0,0,0,0,0_0"/>)");
    model->settings.load();

    EXPECT_EQ (model->getStringVariable ("lastMidiImportFolder", "unset"), juce::String ("/in"));
    EXPECT_EQ (model->getStringVariable ("lastMidiExportFolder", "unset"), juce::String ("/out"));
    EXPECT_EQ (model->getStringVariable ("lockGeneratorScale", "unset"), juce::String ("1"));
    // The escape word __AND__ reads back as an ampersand.
    EXPECT_EQ (model->getStringVariable ("lastMidiPatternImportFolder", "unset"), juce::String ("a&b"));
    EXPECT_EQ (model->inputTransformer->dataString, juce::String ("2,0,0,0,0,0,0_0"));
}

TEST_F (PluginSettingsFile, AnEscapeWordInAStoredTextReadsBackAsItsCharacter)
{
    // The text already contains an escape word. It is written unchanged, but on reading it becomes
    // a real slash, so this round trip is not exact.
    model->variables.setString ("lastMidiPatternImportFolder", "a__SLASH__b");
    model->settings.save();

    EXPECT_EQ (juce::parseXML (settingsFile())->getStringAttribute ("lastMidiPatternImportFolder"),
               juce::String ("a__SLASH__b"));

    model->settings.load();
    EXPECT_EQ (model->getStringVariable ("lastMidiPatternImportFolder", {}), juce::String ("a/b"));
}

TEST_F (PluginSettingsFile, RootTagIsComparedIgnoringCase)
{
    writeSettings (R"(<Settings uiScaleFactor="1.5"/>)");
    model->settings.load();
    EXPECT_DOUBLE_EQ (model->getDoubleVariable ("uiScaleFactor", 0.0), 1.5);
    // An empty error text shows the capitalised root counts as valid.
    EXPECT_EQ (model->settings.errorText, juce::String());
}

TEST_F (PluginSettingsFile, AWrongRootOnlyResetsTheTransformation)
{
    model->inputTransformer->setValuesFromString ("3,0,0,0,0,0,0_0");
    model->variables.setDouble ("uiScaleFactor", 1.25);
    writeSettings (R"(<preferences uiScaleFactor="1.5" inputTransform="2,0,0,0,0,0,0_0"/>)");

    model->settings.load();

    // A foreign root sets the error text and clears the transformation, but the file's scale
    // factor is not applied.
    EXPECT_EQ (model->settings.errorText, juce::String ("File format not compatible."));
    EXPECT_EQ (model->inputTransformer->dataString, juce::String());
    EXPECT_DOUBLE_EQ (model->getDoubleVariable ("uiScaleFactor", 0.0), 1.25);
}

TEST_F (PluginSettingsFile, AMissingOrBrokenFileChangesNothingButTheTransformation)
{
    // A missing file and a non-XML file take the same path: the transformation is cleared, the
    // other variables stay, and no error text is set.
    for (bool broken : { false, true })
    {
        settingsFile().deleteFile();
        if (broken)
            writeSettings ("uiScaleFactor = 1.5");   // not an XML document

        model->inputTransformer->setValuesFromString ("3,0,0,0,0,0,0_0");
        model->variables.setString ("lastMidiPatternImportFolder", "kept");
        model->variables.setDouble ("uiScaleFactor", 1.75);
        // Cleared each round, so an error left over from the round before cannot hide or fake a
        // result.
        model->settings.errorText = {};

        model->settings.load();

        EXPECT_EQ (model->inputTransformer->dataString, juce::String());
        EXPECT_EQ (model->getStringVariable ("lastMidiPatternImportFolder", {}), juce::String ("kept"));
        EXPECT_DOUBLE_EQ (model->getDoubleVariable ("uiScaleFactor", 0.0), 1.75);
        EXPECT_EQ (model->settings.errorText, juce::String());
    }
}

TEST_F (PluginSettingsFile, HostileFilesAreRefusedQuickly)
{
    for (const auto& d : hostilexml::documents ("settings"))
    {
        writeSettings (d.text);
        model->variables.setString ("lastMidiPatternImportFolder", "kept");
        model->settings.errorText = {};

        hostilexml::endsWithoutHanging (d.name, [&] { model->settings.load(); });

        EXPECT_EQ (model->getStringVariable ("lastMidiPatternImportFolder", {}), juce::String ("kept")) << d.name;
        // Hostile documents are refused without any error text, unlike a wrong root, and no
        // variable changes.
        EXPECT_EQ (model->settings.errorText, juce::String()) << d.name;
    }
}

TEST_F (PluginSettingsFile, AbsentKeysLeaveTheirVariables)
{
    model->variables.setString ("lastMidiImportFolder", "kept");
    model->variables.setDouble ("uiScaleFactor", 1.75);
    // Only inputTransform is present, so every key missing from the file must keep its current
    // value.
    writeSettings (R"(<settings inputTransform="2,0,0,0,0,0,0_0"/>)");

    model->settings.load();

    EXPECT_EQ (model->getStringVariable ("lastMidiImportFolder", {}), juce::String ("kept"));
    EXPECT_DOUBLE_EQ (model->getDoubleVariable ("uiScaleFactor", 0.0), 1.75);
}

TEST (PluginSettingsFileGenerator, TheGeneratorFlavourWritesItsThreeExtraKeys)
{
    // Runs in the test program's own home folder: only the settings file is looked at.
    PluginModel model (BuildConfig { "Tonalyx", "2" });
    model.variables.setString ("lastMidiImportFolder", "/in");
    model.variables.setString ("lockGeneratorScale", "1");

    model.settings.save();

    auto xml = juce::parseXML (LoadSave::settingsDirectory().getChildFile ("settings.xml"));
    ASSERT_NE (xml, nullptr);
    // The generator writes six keys, with its three extra keys between inputTransform and the
    // common folder key, in this order.
    const juce::StringArray expected { "inputTransform", "lastMidiImportFolder", "lastMidiExportFolder",
                                       "lockGeneratorScale", "lastMidiPatternImportFolder", "uiScaleFactor" };
    ASSERT_EQ (xml->getNumAttributes(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), expected[i]);

    EXPECT_EQ (xml->getStringAttribute ("lastMidiImportFolder"), juce::String ("__SLASH__in"));
    // A folder never set is written as empty text.
    EXPECT_EQ (xml->getStringAttribute ("lastMidiExportFolder"), juce::String());
    EXPECT_EQ (xml->getStringAttribute ("lockGeneratorScale"), juce::String ("1"));

    // This test uses the real settings directory, so it removes the file it wrote.
    LoadSave::settingsDirectory().getChildFile ("settings.xml").deleteFile();
}
