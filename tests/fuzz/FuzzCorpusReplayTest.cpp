// Every file of every fuzz corpus goes through its harness, with a time limit per file.
// Files named in corpus/PENDING are skipped: their faults are known and not fixed yet.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <thread>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"

// Test names and failures show the harness by its name.
void PrintTo (const FuzzHarness& harness, std::ostream* out)
{
    *out << harness.name;
}

namespace
{
// Far above what any corpus file takes; a hang, or work that grows out of bounds with
// the input, is what it catches.
constexpr int secondsPerFile = 10;

juce::File corpusFolder()
{
    return juce::File (TONALYX_SOURCE_DIR).getChildFile ("tests/fuzz/corpus");
}

// "<harness>/<file>" lines; blank lines and "#" comments are ignored.
juce::StringArray pendingFiles()
{
    juce::StringArray pending;

    for (auto line : juce::StringArray::fromLines (corpusFolder().getChildFile ("PENDING").loadFileAsString()))
    {
        line = line.upToFirstOccurrenceOf ("#", false, false).trim();

        if (line.isNotEmpty())
            pending.add (line);
    }

    return pending;
}

// Ends the process when a file takes longer than the limit: the harness runs on the
// message thread and cannot be stopped from outside, and the test must not block.
class Watchdog
{
public:
    Watchdog (const juce::String& what, int seconds)
        : thread ([this, what, seconds]
          {
              std::unique_lock<std::mutex> lock (mutex);

              if (! finished.wait_for (lock, std::chrono::seconds (seconds), [this] { return done; }))
              {
                  std::fprintf (stderr, "\nfuzz corpus replay: %s took longer than %d s\n", what.toRawUTF8(), seconds);
                  std::fflush (stderr);
                  std::_Exit (1);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        finished.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};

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
        const Watchdog watchdog (juce::String (harness.name) + " with an empty input", secondsPerFile);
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
        const Watchdog watchdog (name, secondsPerFile);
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
