/*
 * Checks the embedded factory archive two ways: as raw zip entries, and as content read through a
 * live model. The plain tests share one path-to-bytes map from entries() and small helpers to
 * check folder layout, theme images, page XML, packages and the page player's second archive. The
 * fixture tests build a PluginModel in a new, empty home folder and reach the chord-row
 * sub-project. They then read concept files and presets from that folder through LoadSave and the
 * sub-project. SetUp must redirect HOME before the model is built, and TearDown must destroy the
 * model before HOME is restored.
 */
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/FactoryArchiveSupport.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "storage/VersionManager.h"
#include "subprojects/ConceptFiles.h"
#include "subprojects/SubProjectTonalyx.h"

namespace
{
// The static local unzips the archive once, on the first call, and every later test reads the same
// map. The map is sorted by stored path, and folder entries appear under their trailing-slash path
// with empty bytes.
const auto& entries()
{
    static const auto all = factoryarchive::readEntries (factoryarchive::embeddedArchive());
    return all;
}

// A plain prefix and suffix match on stored paths, so files in nested subfolders count too, in the
// map's sorted order; for example "presets/" with ".pge" also picks "presets/A/b.pge".
juce::StringArray filesBelow (const juce::String& folder, const juce::String& extension)
{
    juce::StringArray files;

    for (const auto& [path, bytes] : entries())
        if (path.startsWith (folder) && path.endsWith (extension))
            files.add (path);

    return files;
}

// Gives null for malformed XML, which every caller asserts against before touching the element.
std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes)
{
    return juce::XmlDocument::parse (bytes.toString());
}

// The image format is detected from the bytes. A failed decode gives an invalid image of width and
// height 0, so the size checks fail instead of crashing.
juce::Image decode (const juce::MemoryBlock& bytes)
{
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

// Counts patterns whose active flag is exactly 1; with toplevelOnly it also requires inputSource
// >= 0. For example, active patterns with inputSource -1, 0 and 2 count 3 without the filter and 2
// with it.
int countActive (PageModel& page, bool toplevelOnly)
{
    int n = 0;

    for (auto* pattern : page.getPatternModels())
        if (pattern->active == 1 && (! toplevelOnly || pattern->inputSource >= 0))
            ++n;

    return n;
}
}

TEST (FactoryContent, ArchiveHoldsTheFolderLayoutThemesAndTheDefaultSound)
{
    ASSERT_FALSE (entries().empty());

    // Each folder must be stored as its own entry with a trailing slash, exactly once, not just
    // implied by the files below it.
    for (const char* folder : { "presets/", "data/chords/", "data/merged/", "data/ud/", "patterns/", "presets_new/",
                                "settings/", "themes/" })
        EXPECT_EQ (entries().count (folder), 1u) << folder;

    for (const auto& [path, bytes] : entries())
    {
        // The path check runs on folder entries as well as files.
        EXPECT_TRUE (VersionManager::isSafeEntryPath (path)) << path;
        // Installing must never touch the user's settings.
        EXPECT_TRUE (! path.startsWith ("settings/") || path == "settings/") << path;
    }

    // Each named theme must exist and decode at exactly 900 by 410.
    for (const char* theme : { "Dark Side", "Silver Surfer", "Space Time", "Standard", "Textured", "Washroom" })
    {
        const auto path = juce::String ("themes/") + theme + ".png";
        ASSERT_EQ (entries().count (path), 1u) << path;
        const auto image = decode (entries().at (path));
        EXPECT_EQ (image.getWidth(), 900) << path;
        EXPECT_EQ (image.getHeight(), 410) << path;
    }

    // Because filesBelow matches by prefix, this also fails on an extra PNG in a nested theme
    // folder.
    EXPECT_EQ (filesBelow ("themes/", ".png").size(), 6);

    // The preview synthesiser's fallback sound: the Debian General MIDI font, unchanged.
    ASSERT_EQ (entries().count ("data/sounds/Grand Piano.sf2"), 1u);
    // The bundled font is compared byte for byte with a file on the test machine. A machine
    // without that file fails here instead of skipping.
    const auto& font = entries().at ("data/sounds/Grand Piano.sf2");
    juce::MemoryBlock debianFont;
    ASSERT_TRUE (juce::File ("/usr/share/sounds/sf2/TimGM6mb.sf2").loadFileAsData (debianFont));
    EXPECT_TRUE (font == debianFont);
}

TEST (FactoryContent, ConceptAndPresetFilesAreWellFormedPages)
{
    // Pages come from three folders and are checked together; the assert makes sure an empty
    // archive cannot pass vacuously.
    auto pages = filesBelow ("data/chords/", ".pge");
    pages.addArray (filesBelow ("data/merged/", ".pge"));
    pages.addArray (filesBelow ("presets/", ".pge"));
    ASSERT_GT (pages.size(), 0);

    for (const auto& path : pages)
    {
        auto xml = parse (entries().at (path));
        ASSERT_NE (xml, nullptr) << path;
        EXPECT_TRUE (xml->hasTagName ("page")) << path;
        // Readable by a build with a sub-project, which refuses newer pages.
        EXPECT_EQ (xml->getStringAttribute ("versionCode"), juce::String ("2.6.0")) << path;

        for (auto* pattern : xml->getChildWithTagNameIterator ("pattern"))
        {
            // The pattern's length attribute must match the length on its patternsteps child.
            const int length = pattern->getIntAttribute ("length");
            auto* steps = pattern->getChildByName ("patternsteps");
            ASSERT_NE (steps, nullptr) << path;
            EXPECT_EQ (steps->getIntAttribute ("length"), length) << path;

            // One step element per step, in order: a missing or extra step would silently
            // shift the rhythm.
            int expectedIndex = 0;
            // The default of -1 makes a step without an index attribute fail the comparison.
            for (auto* step : steps->getChildWithTagNameIterator ("step"))
                EXPECT_EQ (step->getIntAttribute ("index", -1), expectedIndex++) << path;
            // After the loop expectedIndex equals the number of step elements; a 16-step pattern
            // needs exactly steps 0 to 15.
            EXPECT_EQ (expectedIndex, length) << path;
        }
    }
}

TEST (FactoryContent, EveryPackageHasACoverAnInfoTextAndPresets)
{
    juce::StringArray packages;

    // Any folder entry below presets/ counts as a package, nested folders included, so each one
    // needs its own cover, info text and pages.
    for (const auto& [path, bytes] : entries())
        if (path.startsWith ("presets/") && path.endsWith ("/") && path != "presets/")
            packages.add (path);

    EXPECT_GE (packages.size(), 2);

    for (const auto& package : packages)
    {
        ASSERT_EQ (entries().count (package + "cover.png"), 1u) << package;
        // Decoded, not just present, so an empty or damaged cover fails.
        EXPECT_TRUE (decode (entries().at (package + "cover.png")).isValid()) << package;
        ASSERT_EQ (entries().count (package + "info.txt"), 1u) << package;
        EXPECT_TRUE (entries().at (package + "info.txt").toString().trim().isNotEmpty()) << package;
        EXPECT_GT (filesBelow (package, ".pge").size(), 0) << package;
    }
}

// The page player's archive: the product's presets, package by package and name by name,
// as plain pages (the player has no sub-project to fill them), with their texts and
// covers, and the same default sound.
TEST (FactoryContent, ThePlayerArchiveHoldsEveryPresetAsAPlainPage)
{
    // The player's archive is a second embedded resource, loaded by name and read separately from
    // the shared map.
    const auto player = factoryarchive::readEntries (factoryarchive::embeddedArchive ("factorydata_zip"));
    ASSERT_FALSE (player.empty());

    juce::StringArray expected, found;

    // Folders and covers are left out of both lists, so the comparison covers pages and info texts
    // by path.
    for (const auto& [path, bytes] : entries())
        if (path.startsWith ("presets/") && ! path.endsWith ("/") && ! path.endsWith ("cover.png"))
            expected.add (path);

    for (const auto& [path, bytes] : player)
        if (path.startsWith ("presets/") && ! path.endsWith ("/") && ! path.endsWith ("cover.png"))
            found.add (path);

    // Both lists are sorted the same case-sensitive way, so only their contents decide equality.
    expected.sort (false);
    found.sort (false);
    EXPECT_EQ (found, expected);

    for (const auto& path : found)
    {
        if (! path.endsWith (".pge"))
            continue;

        auto xml = parse (player.at (path));
        ASSERT_NE (xml, nullptr) << path;
        // A player page must carry no subProject element at all.
        EXPECT_EQ (xml->getChildByName ("subProject"), nullptr) << path;

        int active = 0;
        // Here any non-zero active value counts, unlike countActive, which needs exactly 1.
        for (auto* pattern : xml->getChildWithTagNameIterator ("pattern"))
            active += pattern->getIntAttribute ("active") != 0 ? 1 : 0;
        EXPECT_GT (active, 0) << path;
    }

    // Covers only need to be present in the player archive, so the player may hold covers the
    // product lacks.
    for (const auto& [path, bytes] : entries())
        if (path.startsWith ("presets/") && path.endsWith ("cover.png"))
            EXPECT_EQ (player.count (path), 1u) << path;

    ASSERT_EQ (player.count ("data/sounds/Grand Piano.sf2"), 1u);
    // The player's font must match the product's byte for byte, which by the earlier test also
    // matches the system file.
    EXPECT_TRUE (player.at ("data/sounds/Grand Piano.sf2") == entries().at ("data/sounds/Grand Piano.sf2"));
}

//==============================================================================
// The content as the installed product sees it: a new instance unpacks it, and its
// chord-row sub-project reads the concept folders while it is built.
class FactoryContentInstalled : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        // conceptRoot() hands out a shared value that outlives each test. Clearing it before the
        // model is built makes the sub-project start from an empty root, not from whatever an
        // earlier test left there.
        SubProjectTonalyx::conceptRoot() = juce::File();
        model = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "1" });
        // The cast gives null if the model holds another kind of sub-project; the assert in SetUp
        // keeps the test body from running.
        subProject = dynamic_cast<SubProjectTonalyx*> (model->subProject.get());
        ASSERT_NE (subProject, nullptr);
    }

    void TearDown() override
    {
        // The model is destroyed while LoadSave's folders still point into the test home.
        model.reset();
        FreshDocumentsFolder::TearDown();
    }

    std::unique_ptr<PluginModel> model;
    SubProjectTonalyx* subProject = nullptr;
};

TEST_F (FactoryContentInstalled, TheDefaultConceptOfEveryRowIsInTheArchive)
{
    // The chords row looks in data/chords/; the other three rows look in data/merged/.
    for (auto* row : { &subProject->top, &subProject->chords, &subProject->bottom, &subProject->extra })
    {
        const auto concept = row->pattern.defaultValue;

        if (concept == "Nothing")
            continue;

        const auto folder = row->prefix == "chords" ? juce::String ("data/chords/") : juce::String ("data/merged/");
        // A default such as "04s beat" on the chords row passes with either "data/chords/04s
        // beat.pge" or its first numbered variant "data/chords/04s beat 01.pge".
        EXPECT_TRUE (entries().count (folder + concept + ".pge") + entries().count (folder + concept + " 01.pge") > 0)
            << row->prefix << ": " << concept;
    }

    EXPECT_EQ (subProject->chords.pattern.defaultValue, juce::String ("04s beat"));
    EXPECT_TRUE (subProject->chords.pattern.entries.contains ("04s beat"));
}

TEST_F (FactoryContentInstalled, EveryConceptThatTheRowsOfferHasPatternsToCopy)
{
    // One page is reused for every concept read below.
    PageModel conceptPage (model.get(), 42);

    for (auto* row : { &subProject->top, &subProject->chords, &subProject->bottom, &subProject->extra })
    {
        const auto& names = row->pattern.entries;
        ASSERT_GT (names.size(), 1) << row->prefix;   // "Nothing" and at least one concept
        EXPECT_EQ (names[0], juce::String ("Nothing"));

        // Some concept per folder has several variants, so "Generate new variation" has
        // something to choose from.
        EXPECT_TRUE (names.joinIntoString ("|").contains ("Random")) << row->prefix;

        // The row's key is its prefix plus "Pattern", and the sub-project turns it into the
        // concept folder on disk.
        const auto folder = subProject->getConceptFolderForKey (row->prefix + "Pattern");

        for (int i = 1; i < names.size(); ++i)
        {
            const auto file = ConceptFiles::getPatternForConceptName (folder, names[i], 7);
            ASSERT_TRUE (file.existsAsFile()) << row->prefix << ": " << names[i];
            ASSERT_TRUE (ConceptFiles::readIntoPage (*model->loadSave, conceptPage, file)) << file.getFullPathName();

            const int active = countActive (conceptPage, false);
            // Each concept needs at least one active pattern with inputSource >= 0, and at most 30
            // active patterns in all.
            EXPECT_GE (countActive (conceptPage, true), 1) << names[i];
            EXPECT_LE (active, 30) << names[i];

            // A "Random" concept must exist only as variants, with no single file that the
            // single-file selector could pick.
            if (names[i].contains ("Random"))
                EXPECT_EQ (ConceptFiles::getPatternForConceptName (folder, names[i], ConceptFiles::singleFileSelector)
                               .existsAsFile(),
                           false)
                    << names[i];
        }
    }
}

TEST_F (FactoryContentInstalled, PresetsLoadWithValuesTheirControlsOfferAndGenerateAPage)
{
    // The home folder starts empty, so any preset found here was placed by the model built in
    // SetUp.
    const auto presets = LoadSave::presetsDirectory().findChildFiles (juce::File::findFiles, true, "*.pge");
    ASSERT_GE (presets.size(), 6);
    EXPECT_GE (LoadSave::getPackagesList (model.get()).size(), 2);

    // These attributes of the subProject element are not looked up as parameters.
    const juce::StringArray notParameters { "versionCode", "projectName", "index", "rndSeed", "parametersChecksum" };
    auto* page = model->getCurrentPage();

    for (const auto& preset : presets)
    {
        auto xml = juce::XmlDocument::parse (preset);
        ASSERT_NE (xml, nullptr) << preset.getFullPathName();
        auto* element = xml->getChildByName ("subProject");
        ASSERT_NE (element, nullptr) << preset.getFullPathName();

        // Called before each preset so that every preset starts from the same reset state.
        subProject->callBeforePresetLoad();
        ASSERT_TRUE (model->loadSave->setPageModelFromXml (page, xml.get(), false, true))
            << preset.getFullPathName() << ": " << model->loadSave->errorText;
        // The sub-project's own reader, so that the values are checked whichever way the
        // page reader hands the element on.
        ASSERT_TRUE (subProject->setFromXml (*element, -1)) << preset.getFileName() << ": " << subProject->loadErrorText;

        for (int i = 0; i < element->getNumAttributes(); ++i)
        {
            const auto key = element->getAttributeName (i);
            const auto value = element->getAttributeValue (i);

            if (notParameters.contains (key))
                continue;

            SubProjectParameter* parameter = nullptr;
            // A linear search by key; if two parameters shared a key, the last one would win.
            for (auto* p : subProject->parameters)
                if (p->key == key)
                    parameter = p;

            ASSERT_NE (parameter, nullptr) << preset.getFileName() << ": no parameter " << key;

            // A combo-box string must hold a value its control offers.
            if (auto* text = dynamic_cast<SubProjectParameterString*> (parameter); text != nullptr && text->isComboBoxStyle())
                EXPECT_TRUE (text->entries.contains (value)) << preset.getFileName() << ": " << key << " = " << value;

            // Every string parameter must read back the stored value exactly after setFromXml.
            if (auto* text = dynamic_cast<SubProjectParameterString*> (parameter))
                EXPECT_EQ (text->getValue (-1), value) << preset.getFileName() << ": " << key;
        }

        // Generation from each loaded preset must give the current page at least one active
        // pattern.
        subProject->generate();
        EXPECT_GE (countActive (*page, false), 1) << preset.getFileName();
    }
}
