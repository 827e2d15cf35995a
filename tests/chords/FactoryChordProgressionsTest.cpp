/*
 * Checks the factory chord progressions built from a text list of sources: how FactoryChordSources
 * reads note names and source lines, that a build stopped by a file-size limit undoes only what it
 * made, and that building every shipped source reproduces the committed files byte for byte and
 * matches the embedded archive. Each entry is read once with read, turned into a path with
 * installedPath and written with build; the last test loads every committed file into a
 * PluginModel to check its key. All paths inside the target folders go through
 * SafePaths::descendantOf.
 */
#include <gtest/gtest.h>

#include "chords/ChordProgressionModel.h"
#include "chords/FactoryChordSources.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "storage/FactoryArchiveSupport.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/FileSizeLimit.h"
#include "support/HostRunner.h"
#include "tools/SafePaths.h"

namespace
{
// The source tree's root comes from the TONALYX_SOURCE_DIR build definition, so these tests read
// the repository's own resources.
const juce::File sourceRoot (TONALYX_SOURCE_DIR);
// The committed output folder that a fresh build must match.
const juce::File installed = sourceRoot.getChildFile ("resources/factory/content/data/chord progressions");

// A parse failure is only an EXPECT here, so the returned entries may be partial or empty; the
// callers guard against that with their own checks.
juce::Array<FactoryChordSources::Entry> shippedEntries()
{
    juce::Array<FactoryChordSources::Entry> entries;
    const auto text = sourceRoot.getChildFile ("resources/factory/chordsources/progressions.txt").loadFileAsString();
    const auto result = FactoryChordSources::read (text, entries);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return entries;
}
}

TEST (FactoryChordSources, NoteNamesAndLines)
{
    // The expected numbers put C4 at 60 and A0 at 21, read letters in either case, and give -1 for
    // a letter outside A to G, for a missing octave and for a negative octave.
    const std::pair<const char*, int> notes[] = { { "C4", 60 }, { "c4", 60 }, { "F#2", 42 }, { "Bb1", 34 }, { "A0", 21 },
                                                  { "G9", 127 }, { "H2", -1 }, { "C", -1 }, { "C#", -1 }, { "E-1", -1 } };

    for (const auto& [name, number] : notes)
        EXPECT_EQ (FactoryChordSources::noteNumber (name), number) << name;

    // A line is "folder | name | chords" with comma-separated chords; refused are a chord count
    // that does not divide the bars, a name with no key, an unknown note, a folder that climbs out
    // with "..", and a missing chords field. A comment line and a blank line read fine.
    const std::pair<const char*, bool> lines[] = {
        { "# only a comment\n\n", true },
        { "Pop | C Four | C2 E4 G4, G1 D4 G4 B4", true },
        { "Pop | C Four | C2 E4 G4, G1 D4 G4 B4, A1 E4 A4, F1 F4 A4, G1 D4 G4", false },   // five chords do not divide the bars
        { "Pop | Four chords | C2 E4 G4", false },                      // no key in the name
        { "Pop | C Four | C2 E4 X4", false },
        { "../up | C Four | C2 E4 G4", false },
        { "Pop | C Four", false },
    };

    for (const auto& [text, ok] : lines)
    {
        // A fresh array for each line, so one line's result never depends on entries left by an
        // earlier one.
        juce::Array<FactoryChordSources::Entry> entries;
        EXPECT_EQ (FactoryChordSources::read (text, entries).wasOk(), ok) << text;
    }
}

// A build cut short by a full disk (a file-size limit that the first entry fits and the
// second entry's source does not) takes back what it made, and nothing else: the files
// that were in its folders before, one it wrote over among them, stay.
TEST (FactoryChordSources, ABuildCutShortKeepsWhatWasThereBefore)
{
    // The second entry has eight four-note chords, so its MIDI source is larger than the first
    // entry's three-note one.
    juce::Array<FactoryChordSources::Entry> entries;
    ASSERT_TRUE (FactoryChordSources::read ("Pop | C Small | C2 E4 G4\n"
                                            "Jazz | Am Big | A1 E4 A4 C5, F1 F4 A4 C5, C2 E4 G4 C5, G1 D4 G4 B4, "
                                            "A1 E4 A4 C5, F1 F4 A4 C5, C2 E4 G4 C5, E2 E4 G#4 B4", entries).wasOk());

    const auto work = hosttest::workFolder();
    const auto sources = work.getChildFile ("sources"), target = work.getChildFile ("installed");
    // notes sits in the sources folder before the build, mine sits in the target but is not
    // something the build makes, and replaced is the very path the first entry installs to.
    const auto notes = sources.getChildFile ("notes.txt"), mine = target.getChildFile ("Pop/mine.cps");
    const auto replaced = SafePaths::descendantOf (target, FactoryChordSources::installedPath (entries[0]));

    // All three exist with a marker text before the build starts, so any removal or overwrite can
    // be seen afterwards.
    for (const auto& file : { notes, mine, replaced })
        ASSERT_TRUE (file.create().wasOk() && file.replaceWithText ("not the build's"));

    // One byte less than the second entry's MIDI data, so the first entry's files fit under the
    // limit and the second entry's source does not.
    const auto limit = (long long) FactoryChordSources::midiFileOf (entries[1]).getSize() - 1;
    // The build runs under the limit and reports 1 only when it fails on the second entry's source
    // path, 2 for any other failure and 0 for success.
    const auto status = testenv::exitCodeUnderFileSizeLimit (limit, [&]
    {
        const auto result = FactoryChordSources::build (entries, sources, work.getChildFile ("work"), target);
        return result.wasOk() ? 0 : result.getErrorMessage().contains ("cannot write " + sources.getChildFile ("Am Big.mid").getFullPathName()) ? 1 : 2;
    });
    ASSERT_EQ (status, 1) << "not cut short at the second entry's source";

    // After the failure, the build's work folder and the second entry's folder are gone, the
    // sources folder holds only the file that was there before, and the earlier files keep their
    // text; for replaced only its existence is checked.
    EXPECT_FALSE (work.getChildFile ("work").exists());
    EXPECT_FALSE (target.getChildFile ("Jazz").exists());
    EXPECT_EQ (sources.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (notes.loadFileAsString(), "not the build's");
    EXPECT_EQ (mine.loadFileAsString(), "not the build's");
    EXPECT_TRUE (replaced.existsAsFile()) << "a file that was there before was taken away";
}

class FactoryChordProgressions : public FreshDocumentsFolder
{
};

TEST_F (FactoryChordProgressions, ConvertingEverySourceGivesTheCommittedAndArchivedFiles)
{
    // At least eight entries, so a parse failure that left few entries stops the test here.
    const auto entries = shippedEntries();
    ASSERT_GE (entries.size(), 8);

    const auto built = home.getChildFile ("built");
    // The build goes into the fixture's home folder, never over the committed resources.
    const auto result = FactoryChordSources::build (entries, home.getChildFile ("sources"), home.getChildFile ("work"), built);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto archive = factoryarchive::readEntries (factoryarchive::embeddedArchive());
    juce::StringArray folders;

    for (const auto& entry : entries)
    {
        const auto path = FactoryChordSources::installedPath (entry);
        SCOPED_TRACE (path);
        folders.addIfNotAlreadyThere (entry.folder);

        juce::MemoryBlock fresh, committed;
        // Both sides must load: a missing built or committed file stops this entry.
        ASSERT_TRUE (SafePaths::descendantOf (built, path).loadFileAsData (fresh));
        ASSERT_TRUE (SafePaths::descendantOf (installed, path).loadFileAsData (committed));
        EXPECT_TRUE (fresh == committed);

        // Archive entries are keyed by the installed path under "data/chord progressions/".
        const auto archived = archive.find ("data/chord progressions/" + path);
        ASSERT_NE (archived, archive.end());
        EXPECT_TRUE (archived->second == committed);
    }

    // The shipped sources must spread over at least two folders.
    EXPECT_GE (folders.size(), 2);

    // Nothing is installed that no source makes.
    EXPECT_EQ (installed.findChildFiles (juce::File::findFiles, true, "*").size(), entries.size());
}

TEST_F (FactoryChordProgressions, EveryInstalledProgressionLoadsInItsKey)
{
    PluginModel plugin (BuildConfig { "Tonalyx", "2" });
    auto& model = plugin.generatorModel->chordProgressionModel;

    for (const auto& entry : shippedEntries())
    {
        const auto path = FactoryChordSources::installedPath (entry);
        SCOPED_TRACE (path);
        const auto text = SafePaths::descendantOf (installed, path).loadFileAsString().trim();
        ASSERT_TRUE (model.loadChordProgressionFromDataString (text, false));

        // A source name whose first word holds an "m" (such as "Am Big") is minor; the committed
        // files are expected to be in A minor or C major accordingly.
        const bool minor = entry.sourceName.upToFirstOccurrenceOf (" ", false, false).containsChar ('m');
        EXPECT_EQ (plugin.generatorModel->scaleModel.getScaleNameIncludingRoot(), minor ? "A Minor" : "C Major");
        // The loaded progression must yield at least one note-on after transformation.
        EXPECT_EQ (ChordProgressionModel::hasNoteOn (model.transformedSequence), true);
    }
}
