// Hostile plug-in states given to tonalyx-host: the plug-in restores or refuses each at
// once and keeps playing.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <vector>

#include "support/HostRunner.h"
#include "support/HostileXml.h"
#include "support/ThreadCpuTime.h"

using namespace hosttest;

namespace
{
// A host state as tonalyx-host saves it, around the text of the plug-in's block.
void writeHostStateText (const juce::File& file, const juce::String& componentText)
{
    juce::XmlElement container ("VST3PluginState");
    container.createNewChildElement ("IComponent")->addTextElement (componentText);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (container, block);
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
}

// The same around the plug-in's raw state bytes.
void writeHostState (const juce::File& file, const juce::MemoryBlock& pluginBytes)
{
    writeHostStateText (file, pluginBytes.toBase64Encoding());
}

struct HostileState
{
    const char* name;
    juce::MemoryBlock bytes;
};

constexpr size_t largeStateBytes = 50 * 1024 * 1024;

// The plug-in refuses a hostile state in one linear pass at most, cheaper than the host's
// decoding of the same bytes; a reader that went deeper with the nesting would cost many
// times the host's share.
constexpr double maxCostOverHostShare = 2.0;

std::vector<HostileState> hostileStates()
{
    // As large as the largest state below: the plug-in refuses it at its first bytes, so
    // its time is the host's own work of handing over that many bytes.
    juce::MemoryBlock randomBytes (largeStateBytes);
    juce::Random (2024).fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    // Bytes 00 3c 61 3e f7 inside a value of otherwise valid XML.
    auto invalidUtf8 = hostilexml::stateBlock ("<Embrosa a=\"-----\"/>");
    const juce::uint8 bad[] = { 0x00, 0x3c, 0x61, 0x3e, 0xf7 };
    std::memcpy (static_cast<char*> (invalidUtf8.getData()) + 8 + 12, bad, sizeof (bad));

    return {
        { "random bytes", randomBytes },
        { "invalid UTF-8 inside XML", invalidUtf8 },
        { "processing instruction then text", hostilexml::stateBlock (hostilexml::processingInstructionThenText ("Embrosa")) },
        { "50 MB of nested elements", hostilexml::stateBlock (hostilexml::deeplyNested ("Embrosa", largeStateBytes / 7)) },
    };
}

class HostileStateHostTest : public ::testing::TestWithParam<const char*> {};
}

TEST_P (HostileStateHostTest, EachStateIsRestoredOrRefusedAtOnceAndTheNotesStillPlay)
{
    const auto dir = workFolder();
    const auto plugin = bundle (GetParam()).getFullPathName();

    auto play = [&] (const juce::StringArray& extra, const juce::String& outName)
    {
        juce::StringArray args { "--plugin", plugin, "--midi", dataPath ("c-major-chord.mid"), "--bars", "2",
                                 "--tail-ms", "0", "--out-midi", dir.getChildFile (outName + ".mid").getFullPathName(),
                                 "--out-wav", dir.getChildFile (outName + ".wav").getFullPathName() };
        args.addArray (extra);
        return runHost (args, 60);
    };

    const auto fresh = play ({}, "fresh");
    ASSERT_EQ (fresh.exitCode, 0) << fresh.output;
    const auto freshNotes = readMidi (dir.getChildFile ("fresh.mid")).noteEvents();
    ASSERT_FALSE (freshNotes.empty());

    // The host's share of a restore (reading its own container, decoding, copying) grows
    // with the state's size. The random state is as large as the largest other one and the
    // plug-in refuses it at its first bytes, so its restore is the host's share alone: no
    // state may cost more than twice that, by the host's thread CPU time in this run.
    // (A state that hung the plug-in would not let the host end at all.)
    double hostShare = 0.0;

    for (const auto& state : hostileStates())
    {
        const auto stateFile = dir.getChildFile ("hostile.state");
        writeHostState (stateFile, state.bytes);

        const auto run = play ({ "--state-in", stateFile.getFullPathName() }, "hostile");
        ASSERT_EQ (run.exitCode, 0) << state.name << "\n" << run.output.substring (0, 2000);

        const auto cpuSeconds = run.value ("stateRestoreCpuSeconds").getDoubleValue();

        if (hostShare == 0.0)
            hostShare = cpuSeconds;

        EXPECT_LT (testenv::costGrowth (hostShare, cpuSeconds), maxCostOverHostShare)
            << state.name << ": " << cpuSeconds << " s against " << hostShare << " s for the random state";
        EXPECT_EQ (readMidi (dir.getChildFile ("hostile.mid")).noteEvents(), freshNotes) << state.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostileStateHostTest, ::testing::Values ("1"),
                          [] (const auto& info) { return std::string ("Flavour") + info.param; });

TEST (HostileStateXmlHostTest, MixedContentIsRestoredAndHostileXmlRefused)
{
    const auto dir = workFolder();
    const auto plugin = bundle ("1").getFullPathName();

    // Text before an element that has children: the framework's single-line writer
    // crashes on it.
    const auto mixed = dir.getChildFile ("mixed.xml");
    ASSERT_TRUE (mixed.replaceWithText ("<Embrosa>x<page index=\"0\"><pattern index=\"0\"/></page></Embrosa>"));
    const auto restored = runHost ({ "--plugin", plugin, "--state-xml", mixed.getFullPathName(), "--print-state" }, 60);
    ASSERT_EQ (restored.exitCode, 0) << restored.output;
    const auto state = printedState (restored);
    ASSERT_NE (state, nullptr) << restored.output;
    EXPECT_TRUE (state->hasTagName ("Embrosa"));

    const auto hostile = dir.getChildFile ("hostile.xml");

    for (const auto& d : hostilexml::documents ("Embrosa"))
    {
        ASSERT_TRUE (hostile.replaceWithText (d.text));
        const auto run = runHost ({ "--plugin", plugin, "--state-xml", hostile.getFullPathName(), "--print-state" }, 60);
        EXPECT_EQ (run.exitCode, 1) << d.name << "\n" << run.output;
        EXPECT_TRUE (run.output.contains ("cannot read state XML")) << d.name << "\n" << run.output;
    }
}

//==============================================================================
// What a restore refuses is said on the host's stderr, one line each; the run goes on
// with the rest of the state, as before.

struct RefusedStateCase
{
    const char* name;
    const char* flavour;
    const char* xml;
    std::vector<const char*> refusals;   // after the log's prefix, in order
};

void PrintTo (const RefusedStateCase& c, std::ostream* out) { *out << c.name; }

class RestoreRefusalHostTest : public ::testing::TestWithParam<RefusedStateCase> {};

TEST_P (RestoreRefusalHostTest, EachRefusalIsALineOnStderrAndTheRunGoesOn)
{
    const auto& c = GetParam();
    const auto dir = workFolder();
    const auto stateFile = dir.getChildFile ("state.xml");
    ASSERT_TRUE (stateFile.replaceWithText (c.xml));

    const auto run = runHost ({ "--plugin", bundle (c.flavour).getFullPathName(), "--state-xml", stateFile.getFullPathName(),
                                "--print-state" }, 60);
    EXPECT_EQ (run.exitCode, 0) << run.output;

    juce::StringArray expected;
    for (auto* refusal : c.refusals)
        expected.add (juce::String ("State restore refused: ") + refusal);

    EXPECT_EQ (run.linesStartingWith ("State restore refused: "), expected) << run.output;
    EXPECT_NE (printedState (run), nullptr) << run.output;
}

INSTANTIATE_TEST_SUITE_P (States, RestoreRefusalHostTest, ::testing::Values (
    RefusedStateCase { "PagesRestored", "1",
                       "<Embrosa><general currentPageNumber=\"1\"/><page index=\"1\" versionCode=\"1.0\"/></Embrosa>", {} },
    RefusedStateCase { "PagesOfANewerVersion", "1",
                       "<Embrosa><page index=\"2\" versionCode=\"99.0\"/><page index=\"3\"/>"
                       "<page index=\"11\" versionCode=\"99.0\"/></Embrosa>",
                       { "The page of index 2 was not restored: The file was saved with a newer version. Please do an"
                         " update to be able to load the file.",
                         "The page of index 11 was not restored: The file was saved with a newer version. Please do an"
                         " update to be able to load the file." } },
    RefusedStateCase { "GeneratorStateInThePagePlayer", "0", "<Generator><general bpm=\"90\"/></Generator>",
                       { "The state's root element is \"Generator\", where this plug-in's is \"Embrosa\"; nothing was restored." } },
    RefusedStateCase { "PagesInTheGenerator", "2", "<Embrosa><page index=\"0\"/></Embrosa>",
                       { "The state's root element is \"Embrosa\", where this plug-in's is \"Generator\"; nothing was restored." } },
    RefusedStateCase { "AChordProgressionTooLong", "2",
                       "<Generator><chordProgression midiFile=\"mt:4;mb:4;tpq:96;data:N60,100:0|n60:786432|;\"/></Generator>",
                       { "The chord progression is longer than 1024 bars of 4/4. The generator was restored without it." } }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// A state that is no state at all is said as a refusal too: by the plug-in, or by the host
// where the framework hands the plug-in nothing (an empty block). A block the framework
// would misread (its size, a dot and that many bytes in base64, or else) is refused before
// the plug-in is loaded.

struct UnreadableStateCase
{
    const char* name;
    juce::String componentText;
    int exitCode;
    juce::String said;
};

void PrintTo (const UnreadableStateCase& c, std::ostream* out) { *out << c.name; }

std::vector<UnreadableStateCase> unreadableStates()
{
    juce::MemoryBlock junk (64);
    juce::Random (11).fillBitsRandomly (junk.getData(), junk.getSize());
    const auto whole = hostilexml::stateBlock ("<Embrosa><general currentPageNumber=\"3\"/></Embrosa>");
    const juce::MemoryBlock half (whole.getData(), whole.getSize() / 2);
    const auto brokenBlock = "cannot read state file {}: its IComponent block is broken: not its size, a dot and that many"
                             " bytes in base64";

    return {
        { "Junk", junk.toBase64Encoding(), 0,
          "State restore refused: The state is not a saved state (64 bytes without a state's mark); nothing was restored." },
        { "Empty", juce::MemoryBlock().toBase64Encoding(), 0, "State restore refused: The state is empty; nothing was restored." },
        { "EmptyWithItsSizeSpelledLong", "00000.", 0, "State restore refused: The state is empty; nothing was restored." },
        { "CutShort", half.toBase64Encoding(), 0,
          "State restore refused: The state is cut short (" + juce::String ((int) half.getSize()) + " of its "
              + juce::String ((int) whole.getSize()) + " bytes); nothing was restored." },
        { "Base64ShorterThanItsSize", "1000.ABCD", 1, brokenBlock },
        { "Base64LongerThanItsSize", "1." + juce::String::repeatedString ("AB", 5000), 1, brokenBlock },
        { "Base64WithANegativeSize", "-1.", 1, brokenBlock },
        { "NoBase64", "not a state", 1, brokenBlock },
    };
}

class UnreadableStateHostTest : public ::testing::TestWithParam<UnreadableStateCase> {};

TEST_P (UnreadableStateHostTest, IsSaidAndThePlugInKeepsAFreshState)
{
    const auto& c = GetParam();
    const auto dir = workFolder();
    const auto plugin = bundle ("1").getFullPathName();
    const auto stateFile = dir.getChildFile ("unreadable.state");
    writeHostStateText (stateFile, c.componentText);

    const auto run = runHost ({ "--plugin", plugin, "--state-in", stateFile.getFullPathName(), "--print-state" }, 60);
    EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE (run.output.contains (c.said.replace ("{}", stateFile.getFullPathName()))) << run.output;

    if (c.exitCode != 0)
        return;

    const auto fresh = runHost ({ "--plugin", plugin, "--print-state" }, 60);
    const auto freshState = printedState (fresh);
    const auto state = printedState (run);
    ASSERT_NE (freshState, nullptr) << fresh.output;
    ASSERT_NE (state, nullptr) << run.output;
    EXPECT_TRUE (state->isEquivalentTo (freshState.get(), false)) << state->toString();
}

INSTANTIATE_TEST_SUITE_P (Forms, UnreadableStateHostTest, ::testing::ValuesIn (unreadableStates()),
                          [] (const auto& info) { return std::string (info.param.name); });
