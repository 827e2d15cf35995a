#include "tools/RunOutputs.h"

#include "tools/NameSwapHook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include "support/NameSwap.h"
#include "support/ScratchFolder.h"

namespace
{
using Place = testenv::ScratchFolder;

// Where a later output is to go, something that no output may replace takes its place
// as the run puts that output in place.
juce::String& blockedFolder()
{
    static juce::String folder;
    return folder;
}

void blockTheOutput (const char* temporaryPath)
{
    const auto path = juce::String::fromUTF8 (temporaryPath);

    if (blockedFolder().isNotEmpty() && path.startsWith (blockedFolder() + "/"))
    {
        juce::File (blockedFolder()).getChildFile ("s.bin").createDirectory();
        blockedFolder().clear();
    }
}
}

// An output that must be written into its file (it has a second name) is written last:
// when another output of the run fails as it is put in place, the file still holds what
// it held, by each of its names.
TEST (RunOutputsTest, AnOutputWrittenInPlaceIsLeftAsItWasWhenAnotherOutputFails)
{
    Place place;
    const auto wav = place.folder.getChildFile ("w.wav");
    const auto otherName = place.folder.getChildFile ("w-link.wav");
    const auto stateFolder = place.folder.getChildFile ("state");
    ASSERT_TRUE (wav.replaceWithText ("earlier audio"));
    ASSERT_EQ (::link (wav.getFullPathName().toRawUTF8(), otherName.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (stateFolder.createDirectory().wasOk());

    juce::String why;
    {
        RunOutputs outputs;
        ASSERT_TRUE (outputs.add (wav, OutputFile::Fifo::needsReader, "audio").stage ("new audio, longer than before", 28).isEmpty());
        ASSERT_TRUE (outputs.add (stateFolder.getChildFile ("s.bin"), OutputFile::Fifo::needsReader, "state").stage ("state", 5).isEmpty());

        blockedFolder() = stateFolder.getFullPathName();
        NameSwapHook::set (&blockTheOutput);
        why = outputs.putInPlace();
        NameSwapHook::set (nullptr);
    }

    EXPECT_TRUE (blockedFolder().isEmpty()) << "the run never came to the state output";
    EXPECT_TRUE (why.startsWith ("cannot write state: ")) << why;
    EXPECT_EQ (wav.loadFileAsString(), "earlier audio");
    EXPECT_EQ (otherName.loadFileAsString(), "earlier audio");
    EXPECT_EQ (wav.getSize(), 13);
}

// A later output's temporary file swapped for a link, as the run checks it before anything
// moves or as it is put in place after an earlier output: the run fails with its reason,
// an earlier new file is taken back, a file that was there keeps what it held, and what
// the link leads to stays as it was.
TEST (RunOutputsTest, AnOutputSwappedAwayLeavesEveryOtherOutputAsItWas)
{
    struct Row
    {
        const char* what;
        bool wavWasThere;
        int atMoment;   // the state's first moment: its check; the second: its rename
    };

    const Row rows[] = {
        { "a new WAV, the state swapped as it is checked", false, 1 },
        { "a WAV that was there, the state swapped as it is checked", true, 1 },
        { "a new WAV, the state swapped as it is put in place", false, 2 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Place place;
        const auto wav = place.folder.getChildFile ("w.wav");
        const auto stateFolder = place.folder.getChildFile ("state");
        const auto victim = place.folder.getChildFile ("private.bin");
        ASSERT_TRUE (stateFolder.createDirectory().wasOk());
        ASSERT_TRUE (victim.replaceWithText ("secret"));
        if (row.wavWasThere)
            ASSERT_TRUE (wav.replaceWithText ("earlier audio"));
        const auto victimBefore = testenv::everythingOf (victim);

        juce::String why;
        {
            RunOutputs outputs;
            ASSERT_TRUE (outputs.add (wav, OutputFile::Fifo::needsReader, "audio").stage ("new audio", 9).isEmpty());
            ASSERT_TRUE (outputs.add (stateFolder.getChildFile ("s.bin"), OutputFile::Fifo::needsReader, "state").stage ("state", 5).isEmpty());
            testenv::NameSwap swap (victim, stateFolder.getFullPathName() + "/", row.atMoment);
            why = outputs.putInPlace();
            EXPECT_TRUE (swap.swapped.isNotEmpty()) << "the state's temporary file was swapped";
        }

        EXPECT_TRUE (why.startsWith ("cannot write state: ")) << why;
        EXPECT_EQ (testenv::everythingOf (victim), victimBefore);
        EXPECT_FALSE (stateFolder.getChildFile ("s.bin").exists());

        if (row.wavWasThere)
            EXPECT_EQ (wav.loadFileAsString(), "earlier audio");
        else
            EXPECT_FALSE (wav.exists()) << "the new WAV was taken back";
    }
}
