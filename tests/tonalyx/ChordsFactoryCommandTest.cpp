#include <gtest/gtest.h>

#include "tonalyx/FolderCases.h"

namespace
{
// The relative paths of every file and folder below root, sorted, one a line.
std::string itemsBelow (const juce::File& root)
{
    juce::StringArray paths;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        paths.add (entry.getFile().getRelativePathFrom (root));

    paths.sort (false);
    return paths.joinIntoString ("\n").toStdString();
}

juce::int64 largestFileBelow (const juce::File& folder)
{
    juce::int64 largest = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        largest = std::max (largest, entry.getFileSize());

    return largest;
}
}

// A run cut short by a full disk (a file-size limit) says why and takes back everything
// it made, OUTDIR too when it made it, so that the same command then works. The cut falls
// on the first source, inside the first conversion and on the second entry after the
// first was installed; the limits come from a full run, whose small first entry fits
// below the second entry's source.
TEST (ChordsFactoryCommand, ARunCutShortCanBeRunAgain)
{
    const auto work = hosttest::workFolder();
    const auto sources = work.getChildFile ("progressions.txt");
    ASSERT_TRUE (sources.replaceWithText ("Pop | C Small | C2 E4 G4\n"
                                          "Jazz | Am Big | A1 E4 A4 C5, F1 F4 A4 C5, C2 E4 G4 C5, G1 D4 G4 B4, "
                                          "A1 E4 A4 C5, F1 F4 A4 C5, C2 E4 G4 C5, E2 E4 G#4 B4\n"));
    ASSERT_TRUE (tooltest::writeBelow (work, "keep/notes.txt", "not the tool's"));

    const auto reference = work.getChildFile ("reference");
    const auto full = hosttest::runTool ({ "chords", "factory", sources.getFullPathName(), reference.getFullPathName() }, 120);
    ASSERT_EQ (full.exitCode, 0) << full.output;

    const auto firstSource = reference.getChildFile ("sources/C Small.mid").getSize();
    const auto firstInstalled = reference.getChildFile ("chord progressions/Pop/Small.cps").getSize();
    const auto firstEntry = std::max ({ firstSource, firstInstalled, largestFileBelow (reference.getChildFile ("work/1")) });
    ASSERT_GT (largestFileBelow (reference.getChildFile ("work/1")), firstInstalled) << "the first conversion is never cut";
    ASSERT_LT (firstEntry, reference.getChildFile ("sources/Am Big.mid").getSize()) << "the second entry is never cut";

    struct Row { const char* output; bool madeFirst; juce::int64 limit; };
    const Row rows[] = { { "new", false, firstSource - 1 },
                         { "empty", true, firstInstalled },
                         { "parents/of/new", false, firstEntry } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.output);
        const auto out = work.getChildFile (row.output);
        if (row.madeFirst)
            ASSERT_TRUE (out.createDirectory().wasOk());

        const juce::StringArray command { "chords", "factory", sources.getFullPathName(), out.getFullPathName() };
        const testenv::FolderContents before (work);
        tooltest::expectRefusedAndUnchanged (hosttest::runToolWithFileSizeLimit (command, row.limit), "cannot write", before, work);

        const auto again = hosttest::runTool (command, 120);
        EXPECT_EQ (again.exitCode, 0) << again.output;
        EXPECT_EQ (again.linesStartingWith ("installed: ").joinIntoString ("\n"), full.linesStartingWith ("installed: ").joinIntoString ("\n"));
        EXPECT_EQ (itemsBelow (out), itemsBelow (reference));
    }
}
