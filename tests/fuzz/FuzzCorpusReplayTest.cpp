// Every file of every fuzz corpus goes through its harness, each under a hang watchdog
// (work that grows out of bounds with the input is the harnesses' own finding).
// Files named in corpus/PENDING are skipped: their faults are known and not fixed yet.
#include <gtest/gtest.h>

#include <ostream>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "support/HangWatchdog.h"

// Test names and failures show the harness by its name.
void PrintTo (const FuzzHarness& harness, std::ostream* out)
{
    *out << harness.name;
}

namespace
{
juce::File corpusFolder()
{
    return juce::File (TONALYX_SOURCE_DIR).getChildFile ("tests/fuzz/corpus");
}

// "<harness>/<file>" lines, each maybe followed by what the file finds; blank lines and "#"
// comments are ignored.
juce::StringArray pendingFiles()
{
    juce::StringArray pending;

    for (auto line : juce::StringArray::fromLines (corpusFolder().getChildFile ("PENDING").loadFileAsString()))
    {
        line = line.upToFirstOccurrenceOf ("#", false, false).trim().initialSectionNotContaining (" \t");

        if (line.isNotEmpty())
            pending.add (line);
    }

    return pending;
}

class FuzzCorpusReplay : public ::testing::TestWithParam<FuzzHarness>
{
protected:
    static void TearDownTestSuite() { fuzzsupport::releaseSharedObjects(); }
};
}

TEST_P (FuzzCorpusReplay, EveryFileRunsThroughItsHarness)
{
    const auto& harness = GetParam();
    const auto folder = corpusFolder().getChildFile (harness.name);
    const auto pending = pendingFiles();

    ASSERT_TRUE (folder.isDirectory()) << "no corpus for " << harness.name;

    auto files = folder.findChildFiles (juce::File::findFiles, false);
    files.sort();
    ASSERT_FALSE (files.isEmpty()) << "empty corpus for " << harness.name;

    {
        SCOPED_TRACE ("empty input");
        const testenv::HangWatchdog watchdog (juce::String (harness.name) + " with an empty input");
        EXPECT_EQ (harness.run (nullptr, 0), 0);
    }

    int replayed = 0;

    for (const auto& file : files)
    {
        const auto name = juce::String (harness.name) + "/" + file.getFileName();

        if (pending.contains (name))
            continue;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << name;

        SCOPED_TRACE (name);
        const testenv::HangWatchdog watchdog (name);
        EXPECT_EQ (harness.run (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()), 0);
        ++replayed;
    }

    EXPECT_GT (replayed, 0) << "every file of " << harness.name << " is pending";
}

INSTANTIATE_TEST_SUITE_P (Harnesses, FuzzCorpusReplay, ::testing::ValuesIn (fuzzHarnesses()),
                          [] (const ::testing::TestParamInfo<FuzzHarness>& info) { return std::string (info.param.name); });

TEST (FuzzCorpus, EveryCorpusFolderAndPendingFileBelongsToAHarness)
{
    juce::StringArray names;

    for (const auto& harness : fuzzHarnesses())
        names.add (harness.name);

    for (const auto& folder : corpusFolder().findChildFiles (juce::File::findDirectories, false))
        EXPECT_TRUE (names.contains (folder.getFileName())) << folder.getFileName().toStdString();

    for (const auto& line : pendingFiles())
        EXPECT_TRUE (corpusFolder().getChildFile (line).existsAsFile()) << line;
}
