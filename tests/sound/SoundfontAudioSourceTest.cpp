/*
 * Tests the sound-font side of SynthAudioSource. They check how a sound name is turned into a font
 * file and program, how gain files set the FluidSynth gain, how MIDI reaches FluidSynth, how the
 * list of names is built and cached, how broken fonts are handled, and that pitch holds at other
 * host rates and in compressed and real fonts. Each test writes fonts into the fixture's fresh
 * temporary folders and then chooses a sound by setting soundName and calling
 * setUsingSoundFontSound, in that order. It then either reads FluidSynth's state directly or
 * queues notes, renders blocks and measures the pitch with estimateFrequency.
 */
#include "sound/SoundTestFixture.h"
#include <set>
#include <string>
#include <vector>

using namespace soundtest;

namespace
{
using SoundfontSourceTest = SoundFixture;

// MIDI channel 1 and velocity 100 unless given.
juce::MidiMessage noteOn (int note, int channel = 1, juce::uint8 velocity = 100)
{
    return juce::MidiMessage::noteOn (channel, note, velocity);
}

juce::String relativePath (const juce::File& file, const juce::File& root)
{
    // A default File gives "none", the same word the lookup cases use for "no font file, sine".
    return file == juce::File() ? juce::String ("none") : file.getRelativePathFrom (root);
}
}

// ---------------------------------------------------------------------------
// Finding the font file for a sound name.

namespace
{
// One lookup scenario: which font files exist, which name is chosen, and which file, program and
// final sound name should result.
struct LookupCase
{
    const char* label;
    juce::StringArray files;     // "user/..." or "shared/..."
    const char* soundName;
    const char* expectedFile;    // relative to the temporary root, or "none" for the sine
    int expectedProgram;
    const char* expectedSoundName;
};

// gtest prints the label instead of a byte dump of the case.
void PrintTo (const LookupCase& c, std::ostream* os) { *os << c.label; }

class SoundfontLookup : public SoundFixture, public ::testing::WithParamInterface<LookupCase> {};
}

TEST_P (SoundfontLookup, NameFindsFileInFolderOrderWithFallbacks)
{
    const auto c = GetParam();

    // Paths that start with "user/" go into the user sounds folder and all others into the shared
    // one; each file is a sine font, so presets 0 and 5 both exist.
    for (auto& path : c.files)
        writeSineFont (base.root.getChildFile (path.startsWith ("user/") ? "user/data/sounds/" + path.fromFirstOccurrenceOf ("/", false, false)
                                                                          : "shared/data/sounds/" + path.fromFirstOccurrenceOf ("/", false, false)));

    auto synth = makeFontSynth (c.soundName);

    EXPECT_EQ (relativePath (synth->soundfontSource.getFontFile(), base.root), juce::String (c.expectedFile));
    EXPECT_EQ (synth->soundName, juce::String (c.expectedSoundName));

    // With no file the source must be in mode 2, which the case's field comment ties to the sine,
    // and hold no FluidSynth instance; with a file it must be in mode 3, not suspended, with the
    // expected program on channel 1.
    if (juce::String (c.expectedFile) == "none")
    {
        EXPECT_EQ (synth->soundMode.load(), 2);
        EXPECT_EQ (synth->soundfontSource.getCurrentSynth(), nullptr);
    }
    else
    {
        EXPECT_EQ (synth->soundMode.load(), 3);
        EXPECT_FALSE (synth->suspended.load());
        ASSERT_NE (synth->soundfontSource.getCurrentSynth(), nullptr);
        EXPECT_EQ (programOnChannel1 (*synth), c.expectedProgram);
    }
}

// Taken together the cases show that the shared folder wins over the user folder, .sf2 wins over
// .sf3, the plain name wins over the one ending in "_", only the last "_instrument" suffix is
// read, a bad or out-of-range number gives program 0, and a missing name falls back to the user
// folder's "Grand Piano", whose name replaces the chosen one.
INSTANTIATE_TEST_SUITE_P (SoundfontNames, SoundfontLookup, ::testing::Values (
    LookupCase { "instrumentSuffix", { "user/Strings.sf2" }, "Strings_instrument5", "user/data/sounds/Strings.sf2", 5, "Strings_instrument5" },
    LookupCase { "sharedShadowsUser", { "user/Strings.sf2", "shared/Strings_.sf3" }, "Strings", "shared/data/sounds/Strings_.sf3", 0, "Strings" },
    LookupCase { "endingOrder", { "shared/Strings.sf3", "shared/Strings_.sf2" }, "Strings", "shared/data/sounds/Strings_.sf2", 0, "Strings" },
    LookupCase { "plainBeforeUnderscore", { "user/Strings_.sf2", "user/Strings.sf2" }, "Strings", "user/data/sounds/Strings.sf2", 0, "Strings" },
    LookupCase { "lastInstrumentWins", { "user/A_instrument2.sf2" }, "A_instrument2_instrument5", "user/data/sounds/A_instrument2.sf2", 5, "A_instrument2_instrument5" },
    LookupCase { "instrumentWithoutNumber", { "user/Strings.sf2" }, "Strings_instrumentX", "user/data/sounds/Strings.sf2", 0, "Strings_instrumentX" },
    LookupCase { "instrumentWithBlank", { "user/Strings.sf2" }, "Strings_instrument 5", "user/data/sounds/Strings.sf2", 5, "Strings_instrument 5" },
    // 2^32 + 5: no such program, not program 5
    LookupCase { "instrumentBeyondTheIntRange", { "user/Strings.sf2" }, "Strings_instrument4294967301", "user/data/sounds/Strings.sf2", 0, "Strings_instrument4294967301" },
    LookupCase { "missingFallsBackToGrandPiano", { "user/Grand Piano.sf2" }, "Missing_instrument5", "user/data/sounds/Grand Piano.sf2", 0, "Grand Piano" },
    LookupCase { "fallbackEndingOrder", { "user/Grand Piano_.sf3", "user/Grand Piano_.sf2" }, "Missing", "user/data/sounds/Grand Piano_.sf2", 0, "Grand Piano" },
    LookupCase { "fallbackOnlyInUserFolder", { "shared/Grand Piano.sf2" }, "Missing", "none", 0, "Missing" },
    LookupCase { "nothingGivesSine", {}, "Missing", "none", 0, "Missing" },
    LookupCase { "caseMatters", { "user/strings.sf2", "user/Grand Piano.sf2" }, "Strings", "user/data/sounds/Grand Piano.sf2", 0, "Grand Piano" },
    LookupCase { "folderIsNoFont", { "user/Grand Piano.sf2" }, "Dir", "user/data/sounds/Grand Piano.sf2", 0, "Grand Piano" }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST_F (SoundfontSourceTest, AFolderNamedLikeAFontIsSkipped)
{
    // A directory with a font's name must not be taken for the font, so the underscore variant is
    // the one picked.
    base.userSounds().getChildFile ("Strings.sf2").createDirectory();
    addSineFont ("Strings_.sf2");

    auto synth = makeFontSynth ("Strings");

    EXPECT_EQ (synth->soundfontSource.getFontFile(), base.userSounds().getChildFile ("Strings_.sf2"));
}

TEST_F (SoundfontSourceTest, InstrumentNumberSelectsTheProgramThatSounds)
{
    addSineFont ("Sine.sf2");

    // Each name gets a fresh source; the 0.3% tolerance allows 1.32 Hz at 440 and 2.64 Hz at 880.
    for (auto [name, frequency] : { std::pair<const char*, double> { "Sine", 440.0 }, { "Sine_instrument5", 880.0 } })
    {
        auto synth = makeFontSynth (name);
        queue (*synth, noteOn (69));
        auto audio = renderBlocks (*synth, 2, 512, 16384);
        // Measuring from sample 4096 skips the attack and leaves the steady looped tone.
        EXPECT_NEAR (frequencyOf (audio, 0, 4096, 8192), frequency, frequency * 0.003) << name;
    }
}

TEST_F (SoundfontSourceTest, ChoosingThePlayingFontAgainKeepsItsNotesAndSwitchesOnlyTheProgram)
{
    auto file = addSineFont ("Sine.sf2");
    auto synth = makeFontSynth ("Sine");
    auto* first = synth->soundfontSource.getCurrentSynth();
    queue (*synth, noteOn (69));
    // Four blocks of 512 let the queued note start before its voice is counted.
    renderBlocks (*synth, 2, 512, 2048);
    ASSERT_EQ (activeFontVoices (*synth), 1);

    // The gain file sits next to the font and is named after its base name plus "gain.txt", here
    // "Sinegain.txt".
    file.withFileExtension ("").getParentDirectory().getChildFile ("Sinegain.txt").replaceWithText ("0.25");
    synth->soundName = "Sine_instrument5";
    synth->setUsingSoundFontSound();

    EXPECT_EQ (synth->soundfontSource.getCurrentSynth(), first);     // not reloaded
    EXPECT_EQ (synth->soundfontSource.getNumCachedSynths(), 1);
    EXPECT_EQ (activeFontVoices (*synth), 1);                         // not reset
    EXPECT_EQ (programOnChannel1 (*synth), 5);
    EXPECT_DOUBLE_EQ (synth->soundFontGain, 0.25);                    // gain file read again
}

TEST_F (SoundfontSourceTest, LoadedFontsAreCachedAndResetOnTheWayOut)
{
    addSineFont ("A.sf2");
    addSineFont ("B.sf2");
    auto synth = makeFontSynth ("A");
    auto* a = synth->soundfontSource.getCurrentSynth();
    queue (*synth, noteOn (69));
    renderBlocks (*synth, 2, 512, 2048);
    // A is read straight from its FluidSynth instance, since the source will stop reporting it
    // after the switch.
    ASSERT_EQ (fluid_synth_get_active_voice_count (a), 1);

    synth->soundName = "B";
    synth->setUsingSoundFontSound();
    auto* b = synth->soundfontSource.getCurrentSynth();
    // One block is rendered with B current before A is examined.
    renderBlocks (*synth, 2, 512, 512);

    EXPECT_NE (b, a);

    // The looped note would sound for ever; after the reset A renders nothing.
    std::vector<float> left (4096), right (4096);
    // A is rendered directly, outside the source, 4 × 4096 frames.
    for (int i = 0; i < 4; ++i)
        fluid_synth_write_float (a, 4096, left.data(), 0, 1, right.data(), 0, 1);
    EXPECT_EQ (fluid_synth_get_active_voice_count (a), 0);
    EXPECT_LT (peak (left.data(), 4096), 1.0e-3f);

    synth->soundName = "A";
    synth->setUsingSoundFontSound();

    // Choosing A again gives back the cached instance instead of loading a third one.
    EXPECT_EQ (synth->soundfontSource.getCurrentSynth(), a);
    EXPECT_EQ (synth->soundfontSource.getNumCachedSynths(), 2);
}

// ---------------------------------------------------------------------------
// Gain files.

namespace
{
// One gain-file scenario: font file name, gain file name, its text, and the gain expected after
// loading.
struct GainCase
{
    const char* label;
    const char* fontFile;
    const char* gainFile;
    const char* content;       // null: no gain file
    double expectedGain;
};

void PrintTo (const GainCase& c, std::ostream* os) { *os << c.label; }

// A number followed by more than any gain file holds.
const std::string oversizedGainFile = "0.5" + std::string (2000, ' ');

class SoundfontGain : public SoundFixture, public ::testing::WithParamInterface<GainCase> {};
}

TEST_P (SoundfontGain, GainFileSetsTheFontGain)
{
    const auto c = GetParam();
    addSineFont (c.fontFile);

    // A null content means no gain file is written at all.
    if (c.content != nullptr)
        base.userSounds().getChildFile (c.gainFile).replaceWithText (c.content);

    auto synth = makeFontSynth ("Strings");

    EXPECT_DOUBLE_EQ (synth->soundFontGain, c.expectedGain);
    ASSERT_NE (synth->soundfontSource.getCurrentSynth(), nullptr);
    // The gain must also have been handed to FluidSynth, which stores it as a float.
    EXPECT_FLOAT_EQ (fluid_synth_get_gain (synth->soundfontSource.getCurrentSynth()), (float) c.expectedGain);
}

INSTANTIATE_TEST_SUITE_P (SoundfontGains, SoundfontGain, ::testing::Values (
    GainCase { "halfWithLineEnd", "Strings.sf2", "Stringsgain.txt", "0.5\n", 0.5 },
    GainCase { "underscoreSf3", "Strings_.sf3", "Strings_gain.txt", "0.75", 0.75 },
    GainCase { "blanksAndCrLf", "Strings.sf2", "Stringsgain.txt", "  2.25 \r\n", 2.25 },
    GainCase { "empty", "Strings.sf2", "Stringsgain.txt", "", 1.0 },
    GainCase { "onlyLineEnds", "Strings.sf2", "Stringsgain.txt", "\n\n", 1.0 },
    GainCase { "missing", "Strings.sf2", "Stringsgain.txt", nullptr, 1.0 },
    GainCase { "garbage", "Strings.sf2", "Stringsgain.txt", "loud", 0.0 },
    GainCase { "numberThenGarbage", "Strings.sf2", "Stringsgain.txt", "0.6 dB", 0.6 },
    GainCase { "linesJoined", "Strings.sf2", "Stringsgain.txt", "0.3\n0.7", 0.3 },
    GainCase { "notANumber", "Strings.sf2", "Stringsgain.txt", "nan", 0.0 },
    GainCase { "overflow", "Strings.sf2", "Stringsgain.txt", "1e999", 0.0 },
    GainCase { "tooBigToBeAGainFile", "Strings.sf2", "Stringsgain.txt", oversizedGainFile.c_str(), 1.0 },
    // Ten-digit exponents would overflow the framework's int (to 1 and -1 here).
    GainCase { "tenDigitExponent", "Strings.sf2", "Stringsgain.txt", "1e4294967297", 0.0 },
    GainCase { "tenDigitNegativeExponent", "Strings.sf2", "Stringsgain.txt", "1e-4294967297", 0.0 },
    GainCase { "exponentWithLeadingZeros", "Strings.sf2", "Stringsgain.txt", "5e-00000000000000000001", 0.5 }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST_F (SoundfontSourceTest, NewGainGoesToEveryCachedFont)
{
    addSineFont ("A.sf2");
    addSineFont ("B.sf2");
    base.userSounds().getChildFile ("Bgain.txt").replaceWithText ("0.4");

    // A gets no gain file of its own, so after B is chosen A's gain of 0.4 can only have come from
    // B's.
    auto synth = makeFontSynth ("A");
    auto* a = synth->soundfontSource.getCurrentSynth();
    synth->soundName = "B";
    synth->setUsingSoundFontSound();

    EXPECT_FLOAT_EQ (fluid_synth_get_gain (a), 0.4f);
    EXPECT_FLOAT_EQ (fluid_synth_get_gain (synth->soundfontSource.getCurrentSynth()), 0.4f);
}

// ---------------------------------------------------------------------------
// MIDI into FluidSynth.

TEST_F (SoundfontSourceTest, EveryChannelButSixteenPlaysTheMelodicChannel)
{
    // The font named "Grand Piano" here is the sine font, so a sounding channel gives 440 Hz.
    addSineFont ("Grand Piano.sf2");

    struct Case { int channel; bool sounds; };

    // A fresh source for each channel, so a note left over from one case cannot sound in the next.
    for (auto c : { Case { 1, true }, Case { 10, true }, Case { 15, true }, Case { 16, false } })
    {
        auto synth = makeFontSynth ("Grand Piano");
        queue (*synth, noteOn (69, c.channel));
        auto audio = renderBlocks (*synth, 2, 512, 16384);

        if (c.sounds)
            EXPECT_NEAR (frequencyOf (audio, 0, 4096, 8192), 440.0, 1.5) << c.channel;
        else
            EXPECT_LT (audio.getMagnitude (0, 16384), 1.0e-6f) << c.channel; // the reverb's anti-denormal offset only
    }
}

TEST_F (SoundfontSourceTest, ProgramChangeMessagesAreIgnored)
{
    addSineFont ("Grand Piano.sf2");
    auto synth = makeFontSynth ("Grand Piano");

    // A change to program 5 would raise note 69 to 880 Hz, so both the program and the 440 Hz
    // pitch show that it was dropped.
    queue (*synth, juce::MidiMessage::programChange (1, 5));
    queue (*synth, noteOn (69));
    auto audio = renderBlocks (*synth, 2, 512, 16384);

    EXPECT_EQ (programOnChannel1 (*synth), 0);
    EXPECT_NEAR (frequencyOf (audio, 0, 4096, 8192), 440.0, 1.5);
}

TEST_F (SoundfontSourceTest, ControllersAndPitchBendReachChannel1)
{
    addSineFont ("Grand Piano.sf2");
    auto synth = makeFontSynth ("Grand Piano");
    auto* fs = synth->soundfontSource.getCurrentSynth();

    // processMidi is called directly, skipping the collector and rendering, so the effect can be
    // read at once.
    synth->soundfontSource.processMidi (juce::MidiMessage::pitchWheel (3, 12345));
    synth->soundfontSource.processMidi (juce::MidiMessage::controllerEvent (5, 7, 90));
    // Sent last, so if channel 16 were not ignored the volume would read 10 instead of 90.
    synth->soundfontSource.processMidi (juce::MidiMessage::controllerEvent (16, 7, 10)); // channel 16: ignored

    int bend = -1, volume = -1;
    fluid_synth_get_pitch_bend (fs, 1, &bend);
    fluid_synth_get_cc (fs, 1, 7, &volume);
    EXPECT_EQ (bend, 12345);
    EXPECT_EQ (volume, 90);
}

TEST_F (SoundfontSourceTest, ModulationIsZeroBeforeEveryNoteOnExceptForThePsyleadFont)
{
    addSineFont ("Grand Piano.sf2");
    addSineFont ("my psylead01 font.sf2");

    auto synth = makeFontSynth ("Grand Piano");
    auto* fs = synth->soundfontSource.getCurrentSynth();
    // The mod wheel (controller 1) is set to 100 first, so a 0 afterwards shows the note-on reset
    // it.
    synth->soundfontSource.processMidi (juce::MidiMessage::controllerEvent (1, 1, 100));
    synth->soundfontSource.processMidi (noteOn (60));
    int value = -1;
    fluid_synth_get_cc (fs, 1, 1, &value);
    EXPECT_EQ (value, 0);

    synth->soundName = "my psylead01 font";
    synth->setUsingSoundFontSound();
    // Choosing the other font gives a different FluidSynth instance, so the pointer is fetched
    // again.
    fs = synth->soundfontSource.getCurrentSynth();
    std::set<int> seen;

    // Over 200 note-ons the controller must stay in 0..63 and take more than 20 distinct values.
    for (int i = 0; i < 200; ++i)
    {
        synth->soundfontSource.processMidi (noteOn (60 + i % 12));
        fluid_synth_get_cc (fs, 1, 1, &value);
        ASSERT_GE (value, 0);
        ASSERT_LE (value, 63);
        seen.insert (value);
    }

    EXPECT_GT (seen.size(), 20u); // drawn, not fixed
}

// ---------------------------------------------------------------------------
// The list of sound names.

namespace
{
// One listing scenario: files to create under "user/" or "shared/" and the names expected, in
// order.
struct NamesCase
{
    const char* label;
    juce::StringArray files;
    juce::StringArray expected;
};

void PrintTo (const NamesCase& c, std::ostream* os) { *os << c.label; }

class SoundfontNameList : public SoundFixture, public ::testing::WithParamInterface<NamesCase> {};
}

TEST_P (SoundfontNameList, NamesComeFromBothFoldersSorted)
{
    const auto c = GetParam();

    for (auto& path : c.files)
    {
        auto file = base.root.getChildFile (path.upToFirstOccurrenceOf ("/", false, false) + "/data/sounds/"
                                            + path.fromFirstOccurrenceOf ("/", false, false));
        file.getParentDirectory().createDirectory();
        // The contents are never parsed, so the list is built from file names alone.
        file.replaceWithText ("not read");
    }

    auto synth = std::make_unique<SynthAudioSource> (base.folders());
    auto names = synth->getAvailableSoundFontNames();

    // Two names that differ only in case compare equal when case is ignored, so this case checks
    // their positions without fixing their order.
    if (juce::String (c.label) == "caseKept")
    {
        // Both spellings, next to each other; their mutual order is the sort's.
        ASSERT_EQ (names.size(), 3);
        EXPECT_EQ (names[0], "Bass");
        EXPECT_TRUE ((names[1] == "piano" && names[2] == "Piano") || (names[1] == "Piano" && names[2] == "piano"));
        return;
    }

    EXPECT_EQ (names, c.expected);
    // The list the constructor stored must match the returned one.
    EXPECT_EQ (synth->soundFontNames, c.expected);
}

// The cases show that one trailing underscore is dropped ("Pad__" lists as "Pad_"), names are
// sorted ignoring case, a name found in both folders or with both endings appears once, and only
// .sf2 and .sf3 files directly in the sounds folders count.
INSTANTIATE_TEST_SUITE_P (SoundfontNames, SoundfontNameList, ::testing::Values (
    NamesCase { "underscoreMerged", { "user/Piano.sf2", "user/Piano_.sf2" }, { "Piano" } },
    NamesCase { "caseKept", { "user/piano.sf2", "user/Piano.sf2", "shared/Bass.sf3" }, {} },
    NamesCase { "sortedIgnoringCase", { "user/strings.sf2", "shared/Bass.sf3", "user/alto_.sf3", "shared/Celesta.sf2" },
                { "alto", "Bass", "Celesta", "strings" } },
    NamesCase { "bothFoldersNoDuplicates", { "user/Organ.sf2", "shared/Organ.sf3" }, { "Organ" } },
    NamesCase { "otherFilesIgnored", { "user/Organ.sf2", "user/Organgain.txt", "user/readme.txt", "user/Organ.sf2.bak" }, { "Organ" } },
    NamesCase { "onlyOneUnderscoreDropped", { "user/Pad__.sf2" }, { "Pad_" } },
    NamesCase { "subFoldersNotListed", { "user/Organ.sf2", "user/more/Flute.sf2" }, { "Organ" } },
    NamesCase { "empty", {}, {} }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST_F (SoundfontSourceTest, NameListIsReadOnceWhenItFoundSomething)
{
    addSineFont ("Organ.sf2");
    auto synth = std::make_unique<SynthAudioSource> (base.folders());
    // Added after construction, so it must not show up: a non-empty list is kept and not scanned
    // again.
    addSineFont ("Flute.sf2");

    EXPECT_EQ (synth->getAvailableSoundFontNames(), juce::StringArray ("Organ"));
}

TEST_F (SoundfontSourceTest, EmptyNameListIsScannedAgainOnEveryCall)
{
    auto synth = std::make_unique<SynthAudioSource> (base.folders());
    EXPECT_TRUE (synth->getAvailableSoundFontNames().isEmpty());

    addSineFont ("Flute.sf2");

    EXPECT_EQ (synth->getAvailableSoundFontNames(), juce::StringArray ("Flute"));
    // The rescan finds Flute but does not store it.
    EXPECT_TRUE (synth->soundFontNames.isEmpty()); // only the constructor stores the list
}

TEST_F (SoundfontSourceTest, MissingSoundsFoldersGiveNoNamesAndTheSine)
{
    base.root.getChildFile ("user").deleteRecursively();
    base.root.getChildFile ("shared").deleteRecursively();

    // Both deleted folders and default-constructed folders must leave the source in mode 2 after
    // either kind of sound selection.
    for (auto folders : { base.folders(), SoundFontFolders {} })
    {
        SynthAudioSource synth (folders);
        EXPECT_TRUE (synth.getAvailableSoundFontNames().isEmpty());

        synth.setSoundNumber (1);
        EXPECT_EQ (synth.soundMode.load(), 2);

        synth.setUsingSoundFontSound();
        EXPECT_EQ (synth.soundMode.load(), 2);
    }
}

// ---------------------------------------------------------------------------
// Broken fonts.

namespace
{
struct BrokenCase
{
    const char* label;
    // Built lazily, when the test runs, instead of when the cases are listed.
    std::function<juce::MemoryBlock()> content;
};

void PrintTo (const BrokenCase& c, std::ostream* os) { *os << c.label; }

juce::MemoryBlock goodFont() { return makeSineFont(); }

// Keeps the first size bytes of a valid font.
juce::MemoryBlock truncated (size_t size)
{
    auto data = goodFont();
    data.setSize (size);
    return data;
}

class SoundfontBrokenFile : public SoundFixture, public ::testing::WithParamInterface<BrokenCase> {};
}

TEST_P (SoundfontBrokenFile, BrokenFontIsSilentAndTheNextGoodFontPlays)
{
    const auto data = GetParam().content();
    auto broken = base.userSounds().getChildFile ("Broken.sf2");
    // The file is created even when the content is empty, so the "empty" case tests an existing
    // zero-length file.
    ASSERT_TRUE (broken.create());
    if (data.getSize() > 0)
        broken.replaceWithData (data.getData(), data.getSize());
    addSineFont ("Good.sf2");

    auto synth = makeFontSynth ("Broken");

    // The broken file is still the chosen font: mode 3 and its file are kept, but there is no
    // FluidSynth instance and nothing is cached.
    EXPECT_EQ (synth->soundMode.load(), 3);
    EXPECT_EQ (synth->soundfontSource.getFontFile(), base.userSounds().getChildFile ("Broken.sf2"));
    EXPECT_EQ (synth->soundfontSource.getCurrentSynth(), nullptr);
    EXPECT_EQ (synth->soundfontSource.getNumCachedSynths(), 0);

    queue (*synth, noteOn (69));
    auto audio = renderBlocks (*synth, 2, 512, 8192);
    // Exact silence is expected, not merely quiet output.
    EXPECT_EQ (audio.getMagnitude (0, 8192), 0.0f);

    synth->soundName = "Good";
    synth->setUsingSoundFontSound();
    queue (*synth, noteOn (69));
    audio = renderBlocks (*synth, 2, 512, 16384);
    EXPECT_NEAR (frequencyOf (audio, 0, 4096, 8192), 440.0, 1.5);
}

// headerOnly keeps 12 bytes, that is the RIFF id, the size and the form type; wrongForm overwrites
// the form type at offset 8; garbage uses a fixed seed, so every run reads the same bytes.
INSTANTIATE_TEST_SUITE_P (SoundfontBroken, SoundfontBrokenFile, ::testing::Values (
    BrokenCase { "empty", [] { return juce::MemoryBlock(); } }, // an empty file
    BrokenCase { "headerOnly", [] { return truncated (12); } },
    BrokenCase { "cutIn100Bytes", [] { return truncated (100); } },
    BrokenCase { "cutInSamples", [] { return truncated (goodFont().getSize() / 2); } },
    BrokenCase { "cutInPresetData", [] { return truncated (goodFont().getSize() - 60); } },
    BrokenCase { "garbage", []
                 {
                     juce::MemoryBlock data (65536);
                     juce::Random random (42);
                     for (size_t i = 0; i < data.getSize(); ++i)
                         data[i] = (char) random.nextInt (256);
                     return data;
                 } },
    BrokenCase { "wrongForm", []
                 {
                     auto data = goodFont();
                     std::memcpy (static_cast<char*> (data.getData()) + 8, "WAVE", 4);
                     return data;
                 } }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST_F (SoundfontSourceTest, ABrokenFontIsNotRetriedUntilAnotherFontWasChosen)
{
    auto broken = base.userSounds().getChildFile ("Broken.sf2");
    broken.replaceWithText ("not a font");
    addSineFont ("Good.sf2");
    auto synth = makeFontSynth ("Broken");
    ASSERT_EQ (synth->soundfontSource.getCurrentSynth(), nullptr);

    // The file on disk is now a valid font, yet choosing the same name again must not load it.
    writeSineFont (broken); // mended on disk
    synth->setUsingSoundFontSound();
    EXPECT_EQ (synth->soundfontSource.getCurrentSynth(), nullptr);

    // Choosing another font in between is what allows the broken one to be tried again.
    synth->soundName = "Good";
    synth->setUsingSoundFontSound();
    synth->soundName = "Broken";
    synth->setUsingSoundFontSound();
    EXPECT_NE (synth->soundfontSource.getCurrentSynth(), nullptr);
}

// ---------------------------------------------------------------------------
// Pitch of real fonts and of other sample rates.

namespace
{
// A host sample rate and whether prepareToPlay comes before or after the font is loaded.
struct RateCase
{
    double sampleRate;
    bool prepareAfterLoading;
};

void PrintTo (const RateCase& c, std::ostream* os)
{
    *os << c.sampleRate << (c.prepareAfterLoading ? " Hz, prepared after loading" : " Hz, prepared before loading");
}

class SoundfontSampleRate : public SoundFixture, public ::testing::WithParamInterface<RateCase> {};
}

TEST_P (SoundfontSampleRate, NoteKeepsItsPitchAtTheHostRate)
{
    const auto c = GetParam();
    addSineFont ("Grand Piano.sf2");
    auto synth = std::make_unique<SynthAudioSource> (base.folders());

    if (! c.prepareAfterLoading)
        synth->prepareToPlay (512, c.sampleRate);

    // Only the sound number is chosen here, with no soundName set; the test expects the Grand
    // Piano font to be the one that plays.
    synth->setSoundNumber (3);

    if (c.prepareAfterLoading)
        synth->prepareToPlay (512, c.sampleRate);

    queue (*synth, noteOn (69));
    auto audio = renderBlocks (*synth, 2, 512, 16384);

    // The estimate uses the host rate; at 44100 Hz the 44000 Hz sample still has to come out at
    // 440 Hz.
    EXPECT_NEAR (frequencyOf (audio, 0, 4096, 8192, c.sampleRate), 440.0, 1.5);
}

INSTANTIATE_TEST_SUITE_P (SoundfontRates, SoundfontSampleRate, ::testing::Values (
    RateCase { 44100.0, false }, RateCase { 48000.0, false }, RateCase { 48000.0, true }, RateCase { 96000.0, true }));

TEST_F (SoundfontSourceTest, CompressedSf3FontPlaysItsPitch)
{
    SineFontOptions options;
    options.compressed = true;
    // The compressed font is not looped; its default 44000 frames last one second, enough to cover
    // the window from 4096 to 12288.
    addSineFont ("Vorbis.sf3", false, options);

    auto synth = makeFontSynth ("Vorbis");
    ASSERT_NE (synth->soundfontSource.getCurrentSynth(), nullptr);
    queue (*synth, noteOn (69));
    auto audio = renderBlocks (*synth, 2, 512, 16384);

    EXPECT_NEAR (frequencyOf (audio, 0, 4096, 8192), 440.0, 1.5);
    // The level check makes sure a real tone was measured, not leftover noise.
    EXPECT_GT (rmsOf (audio, 0, 4096, 8192), 0.01);
}

TEST_F (SoundfontSourceTest, FactoryGrandPianoPlaysTheNotesPitch)
{
    addGrandPiano();
    auto synth = makeFontSynth ("Grand Piano");

    for (auto [note, frequency] : { std::pair<int, double> { 69, 440.0 }, { 57, 220.0 } })
    {
        queue (*synth, noteOn (note));
        auto audio = renderBlocks (*synth, 2, 512, 16384);
        // The note is released and 44100 samples are rendered so that it dies away before the next
        // note.
        queue (*synth, juce::MidiMessage::noteOff (1, note, (juce::uint8) 0));
        renderBlocks (*synth, 2, 512, 44100);

        // Sampled pianos are tuned by ear: within 10 cents.
        EXPECT_NEAR (frequencyOf (audio, 0, 2048, 8192), frequency, frequency * 0.006) << note;
        EXPECT_NEAR (frequencyOf (audio, 1, 2048, 8192), frequency, frequency * 0.006) << note;
    }
}
