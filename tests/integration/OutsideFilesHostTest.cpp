// Names in a plug-in state that lead out of the data folders, through the headless host:
// the sentinel files placed outside are never loaded.
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "sound/SoundTestSupport.h"
#include "storage/LoadSave.h"
#include "support/HostRunner.h"
#include "support/TestEnvironment.h"

using namespace hosttest;

namespace
{
double rmsOfWav (const juce::File& file, double fromSeconds, double toSeconds)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return -1.0;

    const auto start = (juce::int64) (fromSeconds * reader->sampleRate);
    const auto length = (int) ((toSeconds - fromSeconds) * reader->sampleRate);
    juce::AudioBuffer<float> audio ((int) reader->numChannels, length);
    reader->read (&audio, 0, length, start, true, true);
    return audio.getRMSLevel (0, 0, length);
}

int noteOns (const juce::File& midi)
{
    int n = 0;
    for (const auto& e : readMidi (midi).noteEvents())
        n += (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0 ? 1 : 0;
    return n;
}

juce::File writeState (const juce::File& file, const juce::String& body)
{
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Embrosa>\n" + body + "</Embrosa>\n");
    return file;
}
}

// A sound name naming a font outside the sounds folders: the instance plays its own piano
// instead. The outside font comes with a gain file of 0, so had it been loaded, the
// preview would be silent.
TEST (OutsideFilesHost, SoundNamesOutsideTheSoundsFoldersAreNotLoaded)
{
    auto dir = workFolder();
    const auto outside = dir.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (soundtest::systemPianoFont().copyFileTo (outside.getChildFile ("Evil.sf2")));
    ASSERT_TRUE (outside.getChildFile ("Evilgain.txt").replaceWithText ("0"));

    const auto sounds = LoadSave::dataDirectory().getChildFile ("sounds");
    const juce::String names[] = { outside.getChildFile ("Evil").getFullPathName(),
                                   outside.getChildFile ("Evil").getRelativePathFrom (sounds) };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        const auto state = writeState (dir.getChildFile ("sound.xml"),
                                       "  <general currentPageNumber=\"0\" soundNumber=\"3\" soundName=\"" + name + "\"/>\n");
        const auto wav = dir.getChildFile ("out.wav");

        const auto run = runHost ({ "--plugin", bundle ("1").getFullPathName(), "--midi", dataPath ("c-major-chord.mid"),
                                    "--state-xml", state.getFullPathName(), "--bpm", "120", "--bars", "2",
                                    "--out-midi", dir.getChildFile ("out.mid").getFullPathName(),
                                    "--out-wav", wav.getFullPathName(), "--print-state" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto printed = printedState (run);
        ASSERT_NE (printed, nullptr) << run.output;
        auto* general = printed->getChildByName ("general");
        ASSERT_NE (general, nullptr);
        EXPECT_EQ (general->getStringAttribute ("soundName"), "Grand Piano");
        EXPECT_GT (rmsOfWav (wav, 0.5, 3.5), 0.01);
    }
}

// A chord-row concept naming a page file outside the concept folders: the page is
// generated without it, so nothing plays. The same file inside the chords folder plays,
// which shows that the restored page is generated anew.
TEST (OutsideFilesHost, ConceptNamesOutsideTheConceptFoldersAreNotRead)
{
    auto dir = workFolder();
    const auto chords = LoadSave::dataDirectory().getChildFile ("chords");
    const auto sentinel = testenv::dataFolder().getChildFile ("concepts/chords/Two chords.pge");
    const auto outside = dir.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (sentinel.copyFileTo (outside.getChildFile ("Evil.pge")));
    ASSERT_TRUE (chords.createDirectory().wasOk());
    ASSERT_TRUE (sentinel.copyFileTo (chords.getChildFile ("Sentinel inside.pge")));

    struct Case { juce::String concept; bool plays; };
    const Case cases[] = {
        { "Sentinel inside", true },
        { outside.getChildFile ("Evil").getFullPathName(), false },
        { outside.getChildFile ("Evil").getRelativePathFrom (chords), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.concept);
        // Page 1, not generated yet, becomes the current page after it is read: the switch
        // generates it from its row settings.
        const auto state = writeState (dir.getChildFile ("concept.xml"),
            "  <page index=\"1\" subProjectGeneratedDataBefore=\"0\">\n"
            "    <subProject projectName=\"Tonalyx\" index=\"1\" chordsPattern=\"" + c.concept + "\"/>\n"
            "  </page>\n"
            "  <general currentPageNumber=\"1\" soundNumber=\"0\"/>\n");
        const auto mid = dir.getChildFile ("out.mid");

        const auto run = runHost ({ "--plugin", bundle ("1").getFullPathName(), "--midi", dataPath ("c-major-chord.mid"),
                                    "--state-xml", state.getFullPathName(), "--bpm", "120", "--bars", "4",
                                    "--out-midi", mid.getFullPathName(),
                                    "--out-wav", dir.getChildFile ("out.wav").getFullPathName(), "--print-state" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto printed = printedState (run);
        ASSERT_NE (printed, nullptr) << run.output;
        EXPECT_EQ (currentPage (*printed), "1");

        if (c.plays)
            EXPECT_GT (noteOns (mid), 0);
        else
            EXPECT_EQ (noteOns (mid), 0);
    }
}
