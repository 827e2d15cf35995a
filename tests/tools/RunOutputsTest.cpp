#include "tools/RunOutputs.h"

#include "tools/NameSwapHook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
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
