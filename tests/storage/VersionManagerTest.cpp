/*
 * Tests the installer that unpacks a product's factory archive into the base folder and writes a
 * version marker into the settings folder. makeInstaller builds a VersionManager from the LoadSave
 * folders, a list of marker names, an identity and a flavour; installArchive hands it an archive
 * and runs copyFiles with no progress display. shouldWork decides whether unpacking is due from
 * the flavour, the caller, the marker and the archive. copyFiles then writes the entries, skipping
 * and counting those it refuses. The tests cover first and later starts, a newer version, refused
 * paths, links, packages, write failures and names that are not UTF-8.
 */
#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "storage/FactoryArchiveSupport.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "storage/VersionManager.h"
#include "support/FileSizeLimit.h"
#include "support/RawFileNames.h"
#include "support/ScriptedProgress.h"

#include <cstring>

namespace
{
// Marker names of the current version; a finished install writes only the first of them, as the
// first test checks.
const juce::StringArray markerNames { "2.6.0", "2.6.0_0", "2.6.0_1", "2.6.0_2" };

// The main marker file, named after the first entry of markerNames.
juce::File marker() { return LoadSave::settingsDirectory().getChildFile ("2.6.0"); }

// The defaults give an installer of identity "Tonalyx", flavour "1" and the current markers; the
// tests vary each argument on its own.
std::unique_ptr<VersionManager> makeInstaller (const juce::String& identity = "Tonalyx", const juce::String& flavour = "1",
                                               const juce::StringArray& markers = markerNames)
{
    return std::make_unique<VersionManager> (LoadSave::baseDirectory(), LoadSave::settingsDirectory(), markers,
                                             identity, flavour);
}

// A product-"1" installer that has unpacked the given archive.
std::unique_ptr<VersionManager> installArchive (const juce::MemoryBlock& archive)
{
    auto installer = makeInstaller();
    installer->setArchive (archive.getData(), archive.getSize());
    // A null progress runs the unpacking to its end in one call.
    installer->copyFiles (nullptr);
    return installer;
}
}

using VersionManagerInstall = FreshDocumentsFolder;

TEST_F (VersionManagerInstall, NewInstanceOnAMachineWithoutTheProductFolderUnpacksEverythingAndWritesTheMarker)
{
    // The fixture starts with no product folder, so everything checked below comes from the
    // model's construction.
    ASSERT_FALSE (LoadSave::baseDirectory().exists());
    const auto archive = factoryarchive::embeddedArchive();
    ASSERT_GT (archive.getSize(), 0u);

    {
        // The model lives only in this block; building it is what unpacks the archive for flavour
        // "1".
        PluginModel model (BuildConfig { "Tonalyx", "1" });
    }

    const auto entries = factoryarchive::readEntries (archive);
    ASSERT_FALSE (entries.empty());

    // Entries ending in '/' are folders and must exist as such; every other entry must be on disk
    // byte for byte as in the archive.
    for (const auto& [path, bytes] : entries)
    {
        const auto target = LoadSave::baseDirectory().getChildFile (path);

        if (path.endsWithChar ('/'))
        {
            EXPECT_TRUE (target.isDirectory()) << path;
        }
        else
        {
            juce::MemoryBlock onDisk;
            EXPECT_TRUE (target.loadFileAsData (onDisk)) << path;
            EXPECT_TRUE (onDisk == bytes) << path;
        }
    }

    EXPECT_TRUE (LoadSave::dataDirectory().getChildFile ("sounds").getChildFile ("Grand Piano.sf2").existsAsFile());
    // The marker holds the text "true".
    EXPECT_EQ (marker().loadFileAsString(), juce::String ("true"));
    // Only the main marker is written.
    EXPECT_FALSE (LoadSave::settingsDirectory().getChildFile ("2.6.0_0").exists());
}

TEST_F (VersionManagerInstall, SecondStartOfTheSameVersionUnpacksNothing)
{
    {
        PluginModel first (BuildConfig { "Tonalyx", "1" });
    }

    // One factory file is deleted and another is changed, so any second unpacking would show by
    // bringing them back.
    const auto deleted = LoadSave::presetsDirectory().getChildFile ("Foundations").getChildFile ("Quarter chords.pge");
    const auto changed = LoadSave::dataDirectory().getChildFile ("chords").getChildFile ("04s beat.pge");
    ASSERT_TRUE (deleted.deleteFile());
    ASSERT_TRUE (changed.replaceWithText ("mine"));
    // Taken before the second start, to prove the marker is not rewritten.
    const auto markerTime = marker().getLastModificationTime();

    {
        PluginModel second (BuildConfig { "Tonalyx", "1" });
        // With the marker present, the installer reports no work for the constructor's call.
        EXPECT_FALSE (second.versionManager->shouldWork (false));
    }

    EXPECT_FALSE (deleted.exists());
    EXPECT_EQ (changed.loadFileAsString(), juce::String ("mine"));
    EXPECT_EQ (marker().getLastModificationTime(), markerTime);
}

TEST_F (VersionManagerInstall, ANewVersionReplacesFactoryFilesAndKeepsTheUsersOwn)
{
    // Installs the current version directly, without a model.
    makeInstaller()->copyFiles (nullptr);

    const auto factoryPreset = LoadSave::presetsDirectory().getChildFile ("Grooves").getChildFile ("Random groove.pge");
    const auto original = factoryPreset.loadFileAsString();
    const auto settings = LoadSave::settingsDirectory().getChildFile ("settings.xml");
    const auto ownPreset = LoadSave::presetsDirectory().getChildFile ("Grooves").getChildFile ("My own.pge");
    // The user changes a factory preset and settings.xml and adds a preset of their own.
    ASSERT_TRUE (factoryPreset.replaceWithText ("changed by the user"));
    ASSERT_TRUE (settings.replaceWithText ("<settings inputTransform=\"x\"/>"));
    ASSERT_TRUE (ownPreset.replaceWithText ("own"));

    // The next version has a marker of another name.
    auto next = makeInstaller ("Tonalyx", "1", { "2.7.0", "2.7.0_0", "2.7.0_1", "2.7.0_2" });
    // The new marker is absent, so work is due even for the constructor.
    ASSERT_TRUE (next->shouldWork (true));
    next->copyFiles (nullptr);

    // Factory files are overwritten with the archive's content, while settings.xml and files that
    // are not in the archive stay as the user left them.
    EXPECT_EQ (factoryPreset.loadFileAsString(), original);
    EXPECT_EQ (settings.loadFileAsString(), juce::String ("<settings inputTransform=\"x\"/>"));
    EXPECT_EQ (ownPreset.loadFileAsString(), juce::String ("own"));
    EXPECT_TRUE (LoadSave::settingsDirectory().getChildFile ("2.7.0").existsAsFile());
    // Nothing in the real archive is refused.
    EXPECT_EQ (next->getNumberOfSkippedEntries(), 0);
}

TEST_F (VersionManagerInstall, ContentIsDueByFlavourCallerMarkerAndArchive)
{
    // fromConstructor is the argument passed to shouldWork, markerPresent is the state of the
    // marker before the call, and expected is the answer.
    struct Case
    {
        const char* identity;
        const char* flavour;
        bool fromConstructor;
        bool markerPresent;
        bool expected;
    };

    // Flavour "0" has an archive of its own ("factorydata_zip") but leaves it to the
    // editor's first opening.
    const Case cases[] = {
        { "Tonalyx", "1", true, false, true },
        { "Tonalyx", "1", false, false, true },
        { "Tonalyx", "2", true, false, true },
        { "Tonalyx", "0", true, false, false },
        { "Tonalyx", "0", false, false, true },
        { "Tonalyx", "1", true, true, false },
        { "Tonalyx", "1", false, true, false },
        { "Nobody", "1", false, false, false },
    };

    LoadSave::createFolders();

    for (const auto& c : cases)
    {
        // Each row sets the marker state itself, so the rows do not depend on one another.
        if (c.markerPresent)
            ASSERT_TRUE (marker().replaceWithText ("true"));
        else
            marker().deleteFile();

        // The rows read: flavour "1" is due from both callers, flavour "2" from the constructor,
        // and flavour "0" only from the editor; a present marker stops both callers, and identity
        // "Nobody" is never due.
        EXPECT_EQ (makeInstaller (c.identity, c.flavour)->shouldWork (c.fromConstructor), c.expected)
            << c.identity << " " << c.flavour << " " << c.fromConstructor << " " << c.markerPresent;
    }

    // In flavour "0" only the constructor is told no; the archive decides otherwise.
    auto plain = makeInstaller ("Tonalyx", "0");
    marker().deleteFile();
    // A one-entry archive handed directly to a flavour "0" installer.
    const auto archive = factoryarchive::makeArchive ({ { "presets/a.pge", "a" } });
    plain->setArchive (archive.getData(), archive.getSize());
    EXPECT_FALSE (plain->shouldWork (true));
    EXPECT_TRUE (plain->shouldWork (false));
}

TEST_F (VersionManagerInstall, WithoutAnArchiveNothingIsUnpackedAndNoMarkerWritten)
{
    LoadSave::createFolders();
    auto installer = makeInstaller ("Nobody", "1");

    installer->copyFiles (nullptr);

    // With no archive there is no marker, and the presets folder made by createFolders stays
    // empty.
    EXPECT_FALSE (marker().exists());
    EXPECT_EQ (LoadSave::presetsDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (VersionManagerInstall, WithTheMarkerPresentCopyFilesDoesNothing)
{
    LoadSave::createFolders();
    ASSERT_TRUE (marker().replaceWithText ("true"));

    makeInstaller()->copyFiles (nullptr);

    // The chords folder comes only from the archive, so its absence shows that nothing was
    // unpacked.
    EXPECT_FALSE (LoadSave::dataDirectory().getChildFile ("chords").exists());
}

// The editor's first opening unpacks under a progress window: the bar follows the
// entries, and an instance that goes meanwhile stops the work and leaves the rest to the
// next start.
TEST_F (VersionManagerInstall, UnpackingShowsItsProgressAndStopsWhenAsked)
{
    const auto entries = factoryarchive::readEntries (factoryarchive::embeddedArchive());
    // At least four entries are needed, so that the stopped run ends well before the last one.
    ASSERT_GT (entries.size(), 3u);
    const int n = (int) entries.size();

    auto installer = makeInstaller();
    // The expected values below show the bar at 0 before the first entry and at 1/n before the
    // second when this run stops.
    testenv::ScriptedProgress stopping (2);
    installer->copyFiles (&stopping);

    EXPECT_EQ (stopping.shown, (juce::Array<double> { 0.0, 1.0 / n }));
    EXPECT_FALSE (marker().exists());
    // The stopped run leaves no marker, so the work is still due at the next call.
    EXPECT_TRUE (installer->shouldWork (false));

    testenv::ScriptedProgress watching;
    // A second run without stopping finishes and writes the marker.
    installer->copyFiles (&watching);

    EXPECT_TRUE (marker().existsAsFile());
    // One report per entry, each i/n taken before entry i: with n = 4 they are 0, 0.25, 0.5 and
    // 0.75, never 1.
    ASSERT_EQ (watching.shown.size(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_DOUBLE_EQ (watching.shown[i], (double) i / n) << i;
}

TEST_F (VersionManagerInstall, EntriesThatWouldLandOutsideTheBaseFolderAreRefused)
{
    LoadSave::createFolders();
    const auto base = LoadSave::baseDirectory();
    const auto absoluteTarget = home.getChildFile ("absolute.txt");

    // One plain entry, five that would leave the base folder by '..', a backslash, an absolute
    // path or a leading '~', and one that comes back inside after a '..'.
    const auto archive = factoryarchive::makeArchive ({
        { "presets/ok.pge", "inside" },
        { "../parent.txt", "escape" },
        { "presets/../../up-and-out.txt", "escape" },
        { "..\\backslash.txt", "escape" },
        { absoluteTarget.getFullPathName(), "escape" },
        { "~/tilde.txt", "escape" },
        { "data/../presets/inside-again.pge", "inside" },
    });

    auto installer = installArchive (archive);

    EXPECT_EQ (base.getChildFile ("presets/ok.pge").loadFileAsString(), juce::String ("inside"));
    // tavernel() is checked for each escaping name; the backslash name is checked both as a path
    // and as a literal file name.
    EXPECT_FALSE (tavernel().getChildFile ("parent.txt").exists());
    EXPECT_FALSE (tavernel().getChildFile ("up-and-out.txt").exists());
    EXPECT_FALSE (tavernel().getChildFile ("backslash.txt").exists());
    EXPECT_FALSE (tavernel().getChildFile ("..\\backslash.txt").exists());
    EXPECT_FALSE (absoluteTarget.exists());
    EXPECT_FALSE (home.getChildFile ("tilde.txt").exists());
    // Refused as a whole because of its ".." part, although it would end inside.
    EXPECT_FALSE (base.getChildFile ("presets/inside-again.pge").exists());
    // Six refusals: every entry except presets/ok.pge.
    EXPECT_EQ (installer->getNumberOfSkippedEntries(), 6);

    // The refusals do not stop the installation from finishing.
    EXPECT_EQ (marker().loadFileAsString(), juce::String ("true"));
}

TEST_F (VersionManagerInstall, LinkEntriesAreRefused)
{
    LoadSave::createFolders();
    const auto scratch = home.getChildFile ("scratch");
    ASSERT_TRUE (scratch.createDirectory().wasOk());
    const auto outside = home.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const auto link = scratch.getChildFile ("link");
    // scratch/link points at the outside folder.
    ASSERT_TRUE (outside.createSymbolicLink (link, true));

    // A link entry pointing out of the base folder, then a file written through it.
    juce::ZipFile::Builder builder;
    // The link itself is added under presets/link, followed by an entry whose path runs through
    // that name.
    builder.addFile (link, 0, "presets/link");
    builder.addEntry (new juce::MemoryInputStream ("x", 1, true), 0, "presets/link/through.txt", juce::Time());
    juce::MemoryOutputStream out;
    ASSERT_TRUE (builder.writeToStream (out, nullptr));

    auto installer = makeInstaller();
    installer->setArchive (out.getData(), out.getDataSize());
    installer->copyFiles (nullptr);

    // The link is not recreated, nothing is written through it, and the install still finishes.
    EXPECT_FALSE (LoadSave::presetsDirectory().getChildFile ("link").isSymbolicLink());
    EXPECT_FALSE (outside.getChildFile ("through.txt").exists());
    EXPECT_TRUE (marker().existsAsFile());
}

TEST (VersionManagerPaths, OnlyRelativePathsWithoutParentPartsAreSafe)
{
    // Only whole '..' parts count, so "a..b/c" passes; '..' with either separator, a leading '/',
    // '\' or '~', and drive letters with or without a separator are refused.
    const std::pair<const char*, bool> cases[] = {
        { "presets/a.pge", true },
        { "data/sounds/Grand Piano.sf2", true },
        { "themes/", true },
        { "a..b/c", true },
        { "..", false },
        { "../a", false },
        { "a/../../b", false },
        { "a/..", false },
        { "..\\a", false },
        { "a\\..\\..\\b", false },
        { "/etc/passwd", false },
        { "\\server\\share", false },
        { "~/a", false },
        { "C:/a", false },
        { "c:a", false },
    };

    for (const auto& [path, safe] : cases)
        EXPECT_EQ (VersionManager::isSafeEntryPath (path), safe) << path;
}

TEST_F (VersionManagerInstall, PackagesToCopyAreAddedToThePresetsFolderOnlyWhenMissing)
{
    LoadSave::createFolders();
    const auto existing = LoadSave::presetsDirectory().getChildFile ("Existing");
    ASSERT_TRUE (existing.createDirectory().wasOk());
    ASSERT_TRUE (existing.getChildFile ("mine.pge").replaceWithText ("mine"));

    // Folders under data/packagesToCopyToTX are copied into presets by their top folder: Fresh,
    // which is missing, arrives with its subfolder, while Existing is left alone, so other.pge is
    // not added and mine.pge keeps its text.
    const auto archive = factoryarchive::makeArchive ({
        { "data/packagesToCopyToTX/Fresh/one.pge", "one" },
        { "data/packagesToCopyToTX/Fresh/Sub/two.pge", "two" },
        { "data/packagesToCopyToTX/Existing/other.pge", "other" },
    });

    auto installer = installArchive (archive);

    const auto fresh = LoadSave::presetsDirectory().getChildFile ("Fresh");
    EXPECT_EQ (fresh.getChildFile ("one.pge").loadFileAsString(), juce::String ("one"));
    EXPECT_EQ (fresh.getChildFile ("Sub/two.pge").loadFileAsString(), juce::String ("two"));
    EXPECT_FALSE (existing.getChildFile ("other.pge").exists());
    EXPECT_EQ (existing.getChildFile ("mine.pge").loadFileAsString(), juce::String ("mine"));
}

// A package may hold a folder or file named "~": it is copied as such, never into the
// home folder.
TEST_F (VersionManagerInstall, PackageItemsNamedLikeTheHomeFolderStayInThePresetsFolder)
{
    LoadSave::createFolders();

    const auto archive = factoryarchive::makeArchive ({
        { "data/packagesToCopyToTX/Pack/~/escaped.pge", "deep" },
        { "data/packagesToCopyToTX/Pack/~x.pge", "file named like a user's home" },
        { "data/packagesToCopyToTX/~/top.pge", "top" },
    });

    auto installer = installArchive (archive);

    const auto presets = LoadSave::presetsDirectory();
    EXPECT_FALSE (home.getChildFile ("escaped.pge").exists());
    EXPECT_FALSE (home.getChildFile ("top.pge").exists());
    // Paths are joined as text, so that '~' is looked up as a literal folder name inside presets.
    EXPECT_EQ (juce::File (presets.getFullPathName() + "/~/top.pge").loadFileAsString(), juce::String ("top"));
    EXPECT_EQ (juce::File (presets.getFullPathName() + "/Pack/~/escaped.pge").loadFileAsString(), juce::String ("deep"));
    EXPECT_EQ (juce::File (presets.getFullPathName() + "/Pack/~x.pge").loadFileAsString(), juce::String ("file named like a user's home"));
}

TEST_F (VersionManagerInstall, AnEntryThatCannotBeWrittenIsSkippedAndTheRestInstalled)
{
    LoadSave::createFolders();
    // A folder where the archive has a file.
    ASSERT_TRUE (LoadSave::presetsDirectory().getChildFile ("blocked.pge").createDirectory().wasOk());
    // A file inside keeps the folder non-empty.
    ASSERT_TRUE (LoadSave::presetsDirectory().getChildFile ("blocked.pge/keep").replaceWithText ("k"));

    const auto archive = factoryarchive::makeArchive ({
        { "presets/blocked.pge", "new" },
        { "presets/after.pge", "after" },
    });

    auto installer = installArchive (archive);

    // The blocked entry leaves the folder in place and counts as one skip, while the later entry
    // and the marker are still written.
    EXPECT_TRUE (LoadSave::presetsDirectory().getChildFile ("blocked.pge").isDirectory());
    EXPECT_EQ (LoadSave::presetsDirectory().getChildFile ("after.pge").loadFileAsString(), juce::String ("after"));
    EXPECT_EQ (installer->getNumberOfSkippedEntries(), 1);
    EXPECT_TRUE (marker().existsAsFile());
}

// Under a file-size limit (as a full disk or a quota would) a file that cannot be written
// whole is removed again, the unpacking stops with the reason and no marker is written,
// so that the next start tries again. A child process is limited, with the limit's signal
// ignored as our programs ignore it.
TEST_F (VersionManagerInstall, AFileThatDoesNotFitStopsTheInstallWithTheReasonAndLeavesNoPart)
{
    LoadSave::createFolders();
    const auto presets = LoadSave::presetsDirectory();
    // Counted first, so that afterwards only the one expected new item is allowed.
    const auto itemsBefore = presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
    // 20000 bytes exceed the 4096-byte limit set below; the other two entries fit.
    const std::string big (20000, 'x');
    const auto archive = factoryarchive::makeArchive ({
        { "presets/small.pge", "small" },
        { "presets/big.pge", big.c_str() },
        { "presets/after.pge", "after" },
    });

    // The child process returns 0 only when the write error names big.pge and carries the system's
    // "File too large" text.
    ASSERT_EQ (testenv::exitCodeUnderFileSizeLimit (4096, [&]
    {
        const auto installer = installArchive (archive);
        return installer->getWriteError().contains ("big.pge") && installer->getWriteError().contains ("File too large") ? 0 : 1;
    }), 0) << "no reason naming the file and the limit (-1: the install did not end on its own)";
    EXPECT_EQ (presets.getChildFile ("small.pge").loadFileAsString(), "small");
    // big.pge is removed again and after.pge is never written, because the unpacking stopped at
    // big.pge.
    EXPECT_FALSE (presets.getChildFile ("big.pge").exists());
    EXPECT_FALSE (presets.getChildFile ("after.pge").exists());
    // Only small.pge is new.
    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), itemsBefore + 1)
        << "something half-written was left";
    EXPECT_FALSE (marker().exists());
}

// Entry names are bytes that need not be UTF-8; the framework's walk over such a name
// runs past its end.
TEST (VersionManagerPaths, NamesThatAreNotUtf8AreUnsafe)
{
    // Each name holds bytes that do not form UTF-8, at different positions in the path, and each
    // is refused.
    for (const std::string name : { "presets/caf\xe9.pge", "caf\xe9", "x\xc3", "\xc0\xae\xc0\xae/x", "a/\xff\xfe/b",
                                    "\xe9/../x", "presets/\xf0\x9f\x8e" })
        EXPECT_FALSE (VersionManager::isSafeEntryPath (testenv::stringOfBytes (name))) << testenv::printableBytes (name);

    // The same kind of name with é encoded as UTF-8 passes.
    EXPECT_TRUE (VersionManager::isSafeEntryPath (juce::String::fromUTF8 ("presets/caf\xc3\xa9.pge")));
}

TEST_F (VersionManagerInstall, EntriesWithNamesThatAreNotUtf8AreSkipped)
{
    LoadSave::createFolders();

    // The builder writes names as UTF-8; the Latin-1 byte is put in afterwards.
    auto archive = factoryarchive::makeArchive ({
        { "presets/ok.pge", "inside" },
        { "presets/cafX.pge", "latin" },
        { "presets/endX", "latin" },
    });

    // Every occurrence of each name in the archive bytes is patched, so the name changes wherever
    // the zip stores it, and the placeholder X becomes byte 0xE9.
    for (const std::string& name : { std::string ("presets/cafX.pge"), std::string ("presets/endX") })
    {
        auto* bytes = static_cast<char*> (archive.getData());
        const auto size = archive.getSize();

        // The bound keeps memcmp within the archive's size.
        for (size_t i = 0; i + name.size() <= size; ++i)
            if (std::memcmp (bytes + i, name.data(), name.size()) == 0)
                bytes[i + name.find ('X')] = '\xe9';
    }

    auto installer = installArchive (archive);

    EXPECT_EQ (LoadSave::presetsDirectory().getChildFile ("ok.pge").loadFileAsString(), juce::String ("inside"));
    // Both patched entries are skipped, while ok.pge is installed and the marker is written.
    EXPECT_EQ (installer->getNumberOfSkippedEntries(), 2);
    // Checked by raw byte path with access, which returns nonzero when no such file exists.
    EXPECT_NE (::access (testenv::rawPath (LoadSave::presetsDirectory(), "caf\xe9.pge").c_str(), F_OK), 0);
    EXPECT_NE (::access (testenv::rawPath (LoadSave::presetsDirectory(), "end\xe9").c_str(), F_OK), 0);
    EXPECT_EQ (marker().loadFileAsString(), juce::String ("true"));
}
