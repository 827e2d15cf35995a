/*
 * Checks how a generator is built from plugin variables and data files, what init(true) resets,
 * how its tempo drives the plugin's tick clock, how chord texts reach it, how it reacts to chord
 * model messages, and how it is torn down. clearGeneratorVariables empties the variables that
 * construction reads, so each test sets only the ones it checks before makeGenerator builds a
 * fresh generator. A MessageRecorder records the generator's messages, and settle() lets queued
 * ones run, so message order is read after settle.
 */
#include "generator/GeneratorFixture.h"
#include "tools/Tools.h"

using testenv::MessageRecorder;

namespace
{
void clearGeneratorVariables (PluginModel& plugin)
{
    for (auto* name : { "chordTransformActions", "chordProgressionGeneratorsInvisible", "chordProgressionGenerators",
                        "automaticSoundsFromNames", "loadPatchesInTvlDirectory" })
        plugin.variables.setString (name, {});
}

// The Name line gives the name under which the algorithm is listed, so the list shows "Plain" and
// not the variable name.
const char* const algorithmText = "Name: Plain\nKey: C\nScale: Major\nBars: 4\n";
}

using GeneratorConstruction = GeneratorFixture;

TEST_F (GeneratorConstruction, WithoutVariablesOrSoundNamesTheGeneratorIsBare)
{
    clearGeneratorVariables (*plugin);
    // The factory content installs sound names for its piano.
    Tools::getBaseDirectory (plugin->productIdentity(), true).getChildFile ("data/sounds/names.txt").deleteFile();
    // The user data copy of the names file goes too, so no sound names remain from either place.
    LoadSave::dataDirectory().getChildFile ("sounds/names.txt").deleteFile();
    auto& g = makeGenerator();

    EXPECT_TRUE (g.chordProgressionModel.generator.algorithmNames.isEmpty());
    EXPECT_EQ (g.chordProgressionModel.generator.algorithms.size(), 0);
    EXPECT_EQ (g.chordProgressionModel.chordTransformMap.size(), 0);
    // With no sound names, only the automatic sound is offered.
    EXPECT_EQ (g.soundNames, juce::StringArray (GeneratorModel::automaticSound));
    EXPECT_EQ (g.chordProgressionModel.generatorModel, &g);
    EXPECT_EQ (g.activePackageName, GeneratorModel::generalCollection);
    EXPECT_TRUE (g.messagesEnabled);
}

TEST (GeneratorWithoutPluginModel, HasOnlyItsDefaults)
{
    // Without a plugin model the generator still creates its MIDI player and keeps the default
    // tempo of 120.
    GeneratorModel g (nullptr, nullptr);
    EXPECT_EQ (g.soundNames, juce::StringArray (GeneratorModel::automaticSound));
    EXPECT_EQ (g.chordProgressionModel.chordTransformMap.size(), 0);
    EXPECT_NE (g.generatorMidiPlayer, nullptr);
    EXPECT_EQ (g.bpm, 120.0);
}

TEST_F (GeneratorConstruction, ChordTransformActionsAreKeyValuePiecesSplitAtSemicolons)
{
    clearGeneratorVariables (*plugin);
    // Keys and values are trimmed. "no pair here" has no "=" and the empty piece between ";;" is
    // skipped, so three keys remain.
    plugin->variables.setString ("chordTransformActions",
                                 " Up = 20,9,0_ ;\nno pair here;Down=\n2,9,0_;; Up = 1,1,1_ ; Key = a=b ");
    auto& g = makeGenerator();
    const auto& map = g.chordProgressionModel.chordTransformMap;

    EXPECT_EQ (map.size(), 3);
    EXPECT_EQ (map["Up"], "1,1,1_");      // a later equal key replaces the earlier value
    EXPECT_EQ (map["Down"], "2,9,0_");    // line breaks removed
    EXPECT_EQ (map["Key"], "a=b");        // split at the first "="
}

TEST_F (GeneratorConstruction, AlgorithmsAndSeparatorsComeFromTheVariableLists)
{
    clearGeneratorVariables (*plugin);
    plugin->variables.setString ("cpgPlain", algorithmText);
    plugin->variables.setString ("cpgHidden", "Name: Hidden\nKey: D\n");
    plugin->variables.setString ("chordProgressionGeneratorsInvisible", "cpgHidden");
    // Each entry names a variable holding an algorithm. "---" is kept in the names as a separator,
    // and "cpgMissing" names no variable, so it is dropped.
    plugin->variables.setString ("chordProgressionGenerators", "cpgPlain; ---; cpgMissing");
    auto& g = makeGenerator();
    const auto& generator = g.chordProgressionModel.generator;

    EXPECT_EQ (generator.algorithmNames, juce::StringArray ("Plain", "---"));
    // The invisible list loads its algorithm without adding its name to algorithmNames.
    EXPECT_TRUE (generator.algorithms.contains ("Hidden"));
    EXPECT_TRUE (generator.algorithms.contains ("Plain"));
}

TEST_F (GeneratorConstruction, SoundNamesListOnlyInstalledSoundFonts)
{
    // The first installed font is used, so mapped lines can resolve to a sound that exists.
    const auto installed = synth().getAvailableSoundFontNames();
    ASSERT_FALSE (installed.isEmpty());
    const auto font = installed[0];

    struct Case { const char* name; juce::String text; juce::StringArray names; };
    const Case cases[] = {
        { "mapped and skipped lines",
          "Piano = " + font + "\n\n   \nno pair\n// Old = " + font + "\nBroken = Not Installed\n Keys=" + font + " \n",
          { GeneratorModel::automaticSound, "----", "Piano", "Keys" } },
        { "nothing installed", "A = Not Installed\nB = Missing Too\n", { GeneratorModel::automaticSound } },
        { "empty file", "", { GeneratorModel::automaticSound } },
    };

    const auto file = LoadSave::dataDirectory().getChildFile ("sounds").getChildFile ("names.txt");

    for (const auto& c : cases)
    {
        writeFile (file, c.text);
        auto& g = makeGenerator();

        EXPECT_EQ (g.soundNames, c.names) << c.name;

        // Starts at 2 to skip the automatic sound and the separator. Every listed name maps to the
        // installed font.
        for (int i = 2; i < c.names.size(); ++i)
            EXPECT_EQ (g.soundNameMap[c.names[i]], font) << c.name;
    }
}

TEST_F (GeneratorConstruction, AutomaticSoundsFollowTheFirstRuleWhoseKeywordsAllMatch)
{
    clearGeneratorVariables (*plugin);
    // Rules are split at ";" and their keywords at "+", and keywords match whatever their case or
    // order. "Fat\nBass" loses its line break and becomes "FatBass". "no rule here" has no "=" and
    // is skipped.
    plugin->variables.setString ("automaticSoundsFromNames",
                                 "soft + PIANO = Soft Keys;\nbass = Fat\nBass; no rule here; piano = Grand; + = Anything");
    plugin->variables.setString ("chordProgressionGenerators", {});
    // The library comes from a preset folder: init builds it anew.
    plugin->variables.setString ("loadPatchesInTvlDirectory", "Tonalyx/soundTest");

    struct Case { const char* name; const char* expected; };
    const Case cases[] = {
        { "Soft Piano 1", "Soft Keys" },
        { "Piano Soft", "Soft Keys" },
        { "Hard Piano", "Grand" },
        { "Deep Bass", "FatBass" },
        { "Strings", "Anything" },   // a rule without keywords matches every preset
    };

    const auto folder = LoadSave::getSubFolderFromTavernelDirectory ("Tonalyx/soundTest");

    // Each case becomes a preset file whose name is the case name.
    for (const auto& c : cases)
        writeFile (folder.getChildFile (juce::String (c.name) + ".pge"), "<page/>");

    auto& g = makeGenerator();
    ASSERT_EQ (g.patchModels.size(), (int) std::size (cases));

    for (const auto& c : cases)
    {
        const PatchModel* patch = nullptr;

        for (const auto* p : g.patchModels)
            if (p->name == "General/" + juce::String (c.name))
                patch = p;

        ASSERT_NE (patch, nullptr) << c.name;
        EXPECT_EQ (patch->soundName, c.expected) << c.name;
    }
}

TEST_F (GeneratorConstruction, InitWithTrueResetsOnlyTheSettings)
{
    auto& g = gen();
    g.patchModels.clear();   // only the preset of this test, not the shipped library
    auto* patch = addPatch ("Keep");
    g.activePatchModel = patch;
    setEverySetting (g);
    g.activePackageName = "Pads";
    g.chordProgressionModel.numerator = 3;

    // init(true) clears the settings, the tags and the active preset, but keeps the preset list
    // and the active package.
    g.init (true);

    EXPECT_EQ (g.currentPageIndex, 0);
    EXPECT_EQ (g.bpm, 120.0);
    EXPECT_EQ (g.swing, 0.5);
    EXPECT_EQ (g.swingType, 16);
    EXPECT_EQ (g.octaveShift, 0);
    EXPECT_EQ (g.speedModificator, 1.0);
    EXPECT_EQ (g.externalInputChoice, 0);
    EXPECT_EQ (g.velocityInputChoice, 0);
    EXPECT_EQ (g.hashCodeForChordsAndScale, 0);
    EXPECT_EQ (g.soundName, GeneratorModel::automaticSound);
    EXPECT_EQ (g.scaleModel.rootNote, 0);
    EXPECT_EQ (g.scaleModel.scaleNumber, 2);
    EXPECT_TRUE (g.searchString.isEmpty());
    EXPECT_TRUE (g.selectedTags.isEmpty());
    EXPECT_EQ (g.selectedTagsPerCluster.size(), 0);
    EXPECT_EQ (g.activePatchModel, nullptr);
    EXPECT_EQ (g.activePackageName, "Pads");
    EXPECT_EQ (g.patchModels.size(), 1);
    EXPECT_EQ (g.chordProgressionModel.numerator, 3);   // the progression is not reset
}

TEST_F (GeneratorConstruction, TheTimingFollowsTheGeneratorTempo)
{
    gen().bpm = 60.0;
    // At 60 bpm a quarter note lasts one second, so with 96 ticks per quarter each tick spans
    // sampleRate / 96 samples.
    plugin->recomputeTimingValues();

    EXPECT_DOUBLE_EQ (plugin->tickClock.tempo(), 60.0);
    EXPECT_DOUBLE_EQ (plugin->tickClock.samplesPerGeneratorTick, plugin->tickClock.sampleRate() / 96.0);
    EXPECT_DOUBLE_EQ (plugin->tickClock.samplesPerTick(), plugin->tickClock.sampleRate() / 96.0);
}

TEST_F (GeneratorConstruction, ThePluginModelLoadsChordTextsIntoTheGenerator)
{
    auto& g = makeGenerator();
    ASSERT_TRUE ((bool) plugin->loadChordProgressionIntoGenerator);
    // The text sets scale root 2 and scale 2 and holds two notes that start at tick 0 and stop at
    // tick 384, which makes four events.
    const juce::String part = "bpm:120;mt:4;mb:4;tpq:96;sRoot:2;sScale:2;data:N50,100:0|N54,100:0|n50:384|n54:384|;";

    // Two parts joined by "^" fill both the original and the transformed sequence and mark the
    // progression available.
    plugin->loadChordProgressionIntoGenerator (part + "^" + part);

    EXPECT_TRUE (g.chordProgressionModel.chordProgressionAvailable);
    EXPECT_EQ (g.chordProgressionModel.originalSequence.getNumEvents(), 4);
    EXPECT_EQ (g.chordProgressionModel.transformedSequence.getNumEvents(), 4);
    EXPECT_EQ (g.scaleModel.rootNote, 2);
}

//==============================================================================
// The chord model's messages

using GeneratorHooks = GeneratorFixture;

TEST_F (GeneratorHooks, ChordModelMessagesSwitchPages)
{
    auto& g = gen();
    auto* active = addPatch ("Active");
    auto* other = addPatch ("Other");
    g.activePatchModel = active;
    settle();
    MessageRecorder recorder (g);

    // Each step gives the message sent, the page expected after it, and the count of page messages
    // so far.
    struct Step { const char* message; int page; int pageMessages; };
    const Step steps[] = {
        { ChordProgressionModel::initMessage, 0, 0 },
        { "cpmSomethingElse", 0, 0 },
        { ChordProgressionModel::availableMessage, 1, 1 },
        { ChordProgressionModel::availableMessage, 1, 1 },   // page 1 already: nothing
        { ChordProgressionModel::transformedIsOkMessage, 2, 2 },
    };

    for (const auto& s : steps)
    {
        g.chordProgressionModel.sendActionMessage (s.message);
        settle();
        EXPECT_EQ (g.currentPageIndex, s.page) << s.message;
        EXPECT_EQ (recorder.count (GeneratorModel::pageIndexMessage), s.pageMessages) << s.message;
    }

    // Each switch starts the page's host-synced preview before it tells the views; the
    // ready transformed progression filters the presets first.
    EXPECT_EQ (recorder.messages.joinIntoString (", "),
               "gmSetMidiFileForDawPlay, gmPageIndex, gmFilterPatches, gmSetMidiFileForDawPlay, gmPageIndex");
    // Neither preset is rendered by the switches, and only the active one is showing.
    EXPECT_FALSE (active->isDataGenerated);
    EXPECT_TRUE (active->isShowing);
    EXPECT_FALSE (other->isDataGenerated);
    EXPECT_FALSE (other->isShowing);
}

TEST_F (GeneratorHooks, NothingIsSentWhileMessagesAreDisabled)
{
    auto& g = gen();
    settle();
    MessageRecorder recorder (g);
    g.messagesEnabled = false;

    g.setCurrentPageIndex (3);
    g.setSoundName ("Other");
    g.setSwingType (8);
    g.setHashCodeForChordsAndScale (12);
    // The state still changes while messages are disabled. Setting an empty package after "Pads"
    // ends on the general collection.
    g.setActivePackage ("Missing Cover");
    g.activePackageName = "Pads";
    g.setActivePackage ({});
    g.sendMessageIfEnabled ("gmAnything");
    settle();

    EXPECT_TRUE (recorder.messages.isEmpty()) << recorder.messages.joinIntoString (", ");
    EXPECT_EQ (g.currentPageIndex, 3);
    EXPECT_EQ (g.swingType, 8);
    EXPECT_EQ (g.hashCodeForChordsAndScale, 12);
    EXPECT_EQ (g.activePackageName, GeneratorModel::generalCollection);
}

TEST_F (GeneratorHooks, TheClockHooksReturnNothing)
{
    juce::Array<juce::MidiMessage> messages;
    juce::MidiBuffer buffer;
    // A tick leaves the message array empty, and a loop restart adds nothing.
    gen().newTickHasHappened (5, 7, true, &buffer, 100.0, 0, messages);
    gen().loopRestartHasHappened();
    EXPECT_TRUE (messages.isEmpty());
}

//==============================================================================
// Destruction

using GeneratorDestruction = GeneratorFixture;

// The generator goes while presets exist, one is active and its preview plays: everything
// that could still reach a preset or the player stops first (an address sanitiser build
// shows any use after deletion).
TEST_F (GeneratorDestruction, PresetsAndPlayerGoAfterEveryUserStopped)
{
    auto& g = makeGenerator();
    // The plugin's chord loader is set while the generator exists, and it must be cleared once the
    // generator is gone.
    EXPECT_TRUE ((bool) plugin->loadChordProgressionIntoGenerator);

    auto* active = addPatch ("Active");
    addPatch ("Other");
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 384.0);
    active->midiFile.addTrack (notes);
    g.activePatchModel = active;
    // Page 2, a playing preview and a queued message from the chord model leave work pending when
    // the generator goes.
    g.setCurrentPageIndex (2);
    g.generatorMidiPlayer->setMidiFile (active->midiFile, 384);
    g.generatorMidiPlayer->play (nullptr);
    g.chordProgressionModel.sendActionMessage (ChordProgressionModel::transformedIsOkMessage);

    // Destroys the generator first, then lets the queued messages run, so any message that still
    // reaches it runs after deletion.
    generator.reset();
    settle();

    EXPECT_FALSE ((bool) plugin->loadChordProgressionIntoGenerator);
}
