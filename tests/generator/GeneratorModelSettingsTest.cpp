/*
 * Tests the generator's settings setters on the shared GeneratorFixture: which messages each one
 * sends, when it sends none, and what it does to presets, the preview synthesiser and both preview
 * players. Each test first lets earlier messages arrive with settle() and only then attaches a
 * MessageRecorder, so only messages caused by the call under test are counted. A setter is
 * expected to stay silent when the value does not change. Several cases set fields directly to
 * build a starting state without sending messages.
 */
#include "generator/GeneratorFixture.h"

using testenv::MessageRecorder;

using GeneratorSettings = GeneratorFixture;

TEST_F (GeneratorSettings, PageChangesAreAnnouncedOnlyWhenThePageChanges)
{
    auto& g = gen();
    settle();
    MessageRecorder recorder (g);

    struct Step { int page; int messages; };
    // Running message count after each step. Starting on page 0, setting 0 sends nothing, each
    // real change adds one, and the repeated 3 adds none. The values -1 and 9 are stored as given.
    const Step steps[] = { { 0, 0 }, { 3, 1 }, { 3, 1 }, { 9, 2 }, { -1, 3 }, { 2, 4 }, { 0, 5 } };

    for (const auto& s : steps)
    {
        g.setCurrentPageIndex (s.page);
        settle();
        EXPECT_EQ (g.currentPageIndex, s.page);
        EXPECT_EQ (recorder.count (GeneratorModel::pageIndexMessage), s.messages) << s.page;
    }

    // Five messages in total and all of them page messages, so the setter sends nothing else.
    EXPECT_EQ (recorder.messages.size(), 5) << recorder.messages.joinIntoString (", ");
}

TEST_F (GeneratorSettings, TheEffectiveSoundName)
{
    auto& g = gen();
    // Keys maps to Organ; an unmapped name such as Unknown behaves like the automatic sound.
    g.soundNameMap.set ("Keys", "Organ");
    auto* patch = addPatch ("P", "Own Sound");

    struct Case { const char* soundName; bool active; const char* expected; };
    // The automatic sound and unknown names give the active preset's own sound, or an empty name
    // when no preset is active. A mapped name wins whether or not a preset is active.
    const Case cases[] = {
        { GeneratorModel::automaticSound, true, "Own Sound" },
        { GeneratorModel::automaticSound, false, "" },
        { "Keys", true, "Organ" },
        { "Keys", false, "Organ" },
        { "Unknown", true, "Own Sound" },
        { "Unknown", false, "" },
    };

    for (const auto& c : cases)
    {
        g.soundName = c.soundName;
        g.activePatchModel = c.active ? patch : nullptr;
        EXPECT_EQ (g.getEffectiveSoundName(), c.expected) << c.soundName << " " << c.active;
    }
}

TEST_F (GeneratorSettings, SetSoundNameAppliesTheEffectiveSoundWhenThereIsOne)
{
    auto& g = gen();
    g.soundNameMap.set ("Keys", "Organ");
    auto* patch = addPatch ("P", "Own Sound");

    struct Case { const char* start; const char* name; bool active; const char* synthSound; bool message; };
    // Only an unchanged name sends nothing. In every other case the message goes out, even when
    // the effective sound is empty and the synthesiser keeps Before.
    const Case cases[] = {
        { "Keys", "Keys", false, "Before", false },                           // unchanged: nothing at all
        { GeneratorModel::automaticSound, "Keys", false, "Organ", true },     // mapped, even without a preset
        { GeneratorModel::automaticSound, "Unknown", false, "Before", true }, // no effective sound
        { "Keys", GeneratorModel::automaticSound, false, "Before", true },
        { "Keys", GeneratorModel::automaticSound, true, "Own Sound", true },
        { GeneratorModel::automaticSound, "Unknown", true, "Own Sound", true },
    };

    synth().soundMode = 2;

    for (const auto& c : cases)
    {
        g.soundName = c.start;
        g.activePatchModel = c.active ? patch : nullptr;
        // "Before" and 0.5 mark an untouched synthesiser; a case that applies a sound also sets
        // previewGain to 1.0.
        synth().soundName = "Before";
        synth().previewGain = 0.5f;
        settle();
        MessageRecorder recorder (g);

        g.setSoundName (c.name);
        settle();

        const juce::String label = juce::String (c.start) + " -> " + c.name;
        EXPECT_EQ (g.soundName, c.name) << label;
        EXPECT_EQ (synth().soundName, c.synthSound) << label;
        EXPECT_FLOAT_EQ (synth().previewGain, juce::String (c.synthSound) == "Before" ? 0.5f : 1.0f) << label;
        EXPECT_EQ (recorder.count (GeneratorModel::soundNameChangeMessage), c.message ? 1 : 0) << label;
    }
}

TEST_F (GeneratorSettings, SwingTypeAndHashInvalidateTheRenders)
{
    auto& g = gen();
    auto* active = addPatch ("Active");
    auto* other = addPatch ("Other");
    g.activePatchModel = active;

    struct Case { const char* name; std::function<void()> change; const char* message; };
    const Case cases[] = {
        { "swing type", [&] { g.setSwingType (8); }, GeneratorModel::swingTypeChangeMessage },
        { "hash", [&] { g.setHashCodeForChordsAndScale (4711); }, GeneratorModel::hashCodeChangeMessage },
    };

    for (const auto& c : cases)
    {
        // Both presets start generated and showing, so the test can see what each change clears.
        for (auto* p : { active, other })
        {
            p->isDataGenerated = true;
            p->isShowing = true;
        }
        settle();
        MessageRecorder recorder (g);

        c.change();
        c.change();   // the same value again changes nothing
        settle();

        // The setter is called twice but sends one message, because the second call repeats the
        // value.
        EXPECT_EQ (recorder.messages, juce::StringArray (c.message)) << c.name;
        // The active preset loses its render but stays showing; the other preset loses both.
        EXPECT_FALSE (active->isDataGenerated) << c.name;
        EXPECT_TRUE (active->isShowing) << c.name;
        EXPECT_FALSE (other->isDataGenerated) << c.name;
        EXPECT_FALSE (other->isShowing) << c.name;
    }

    EXPECT_EQ (g.swingType, 8);
    EXPECT_EQ (g.hashCodeForChordsAndScale, 4711);
}

TEST_F (GeneratorSettings, APackageIsActiveOnlyWithItsCover)
{
    auto& g = gen();
    // A package counts as having a cover when packages/<name>.jpg exists under the data directory.
    const auto packages = LoadSave::dataDirectory().getChildFile ("packages");
    writeFile (packages.getChildFile ("Pads.jpg"), "cover");
    // getChildFile would take "~Odd.jpg" for a path in the home folder.
    writeFile (juce::File (packages.getFullPathName() + "/~Odd.jpg"), "cover");
    // Outside.jpg lies one level above packages, so "../Outside" would find a cover if path steps
    // were followed.
    writeFile (LoadSave::dataDirectory().getChildFile ("Outside.jpg"), "cover");

    struct Case { const char* name; const char* expected; };
    // Pads.v2 resolves to Pads.jpg and Pads.jpg to itself, so both find the cover but keep the
    // name as given. Names with path steps, separators or control characters fall back to the
    // general collection even where a file could match.
    const Case cases[] = {
        { "Pads", "Pads" },
        { "", GeneratorModel::generalCollection },
        { "Missing", GeneratorModel::generalCollection },
        { "Pads.v2", "Pads.v2" },                         // the part from the last dot is replaced
        { "Pads.jpg", "Pads.jpg" },
        { "~Odd", "~Odd" },
        { "../Outside", GeneratorModel::generalCollection },
        { "..", GeneratorModel::generalCollection },
        { "sub/Pads", GeneratorModel::generalCollection },
        { "sub\\Pads", GeneratorModel::generalCollection },
        { "Pa\nds", GeneratorModel::generalCollection },
        { "Pads\x7f", GeneratorModel::generalCollection },
    };

    for (const auto& c : cases)
    {
        // Start has no cover, so every case begins from the general collection.
        g.setActivePackage ("Start");
        g.setActivePackage (c.name);
        EXPECT_EQ (g.activePackageName, c.expected) << c.name;
    }

    // An extra preset folder switches the cover check off.
    plugin->variables.setString ("loadPatchesInTvlDirectory", "Tonalyx/presets");
    g.setActivePackage ("Missing");
    EXPECT_EQ (g.activePackageName, "Missing");
}

TEST_F (GeneratorSettings, ThePackageMessageGoesOutOnlyWhenTheNameChanges)
{
    auto& g = gen();
    writeFile (LoadSave::dataDirectory().getChildFile ("packages").getChildFile ("Pads.jpg"), "cover");
    settle();
    MessageRecorder recorder (g);

    // Neither call changes the name, so neither may announce anything; only the first Pads call
    // does.
    g.setActivePackage ("");          // already the general collection
    g.setActivePackage ("Missing");   // falls back to it: no change either
    g.setActivePackage ("Pads");
    g.setActivePackage ("Pads");
    settle();

    EXPECT_EQ (recorder.messages, juce::StringArray (GeneratorModel::activePackageNameChangedMessage));
}

TEST_F (GeneratorSettings, TheProgressionEndsAtItsLatestEvent)
{
    auto& g = gen();
    auto& file = g.chordProgressionModel.transformedMidiFile;

    // The end is the latest event time over all tracks, cut to an int: 383.7 gives 383, the
    // three-track case gives 1536, and 1e12 is held at INT_MAX instead of overflowing.
    struct Case { std::vector<std::vector<double>> tracks; int expected; };
    const Case cases[] = {
        { {}, 0 },
        { { {} }, 0 },
        { { { 0.0, 383.7 } }, 383 },
        { { { 10.0, 1536.0 }, {}, { 5.0, 700.0 } }, 1536 },
        { { { 0.0, 1.0e12 } }, std::numeric_limits<int>::max() },
    };

    for (const auto& c : cases)
    {
        // Cleared for each case, so tracks from the previous case cannot raise the end.
        file.clear();
        for (const auto& times : c.tracks)
        {
            juce::MidiMessageSequence track;
            for (double t : times)
                track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), t);
            file.addTrack (track);
        }
        EXPECT_EQ (g.getChordProgressionEnd(), c.expected) << c.tracks.size();
    }
}

namespace
{
// One note 48 from tick 0 to end, at 96 ticks per quarter note; updateMatchedPairs links the
// note-off to its note-on.
juce::MidiFile fileWithNoteUntil (double end)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 48), end);
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

// Counts events over all tracks, so an empty file counts 0.
int numEventsOf (const juce::MidiFile& file)
{
    int n = 0;
    for (int i = 0; i < file.getNumTracks(); ++i)
        n += file.getTrack (i)->getNumEvents();
    return n;
}
}

// Every page switch stops both previews; page 1 then previews the transformed chords in
// whole bars, page 2 the active preset over the progression's length.
TEST_F (GeneratorSettings, PageSwitchesStopThePreviewsAndStartTheirOwn)
{
    auto& g = gen();
    auto* preset = addPatch ("Preset", "Preset Sound");
    preset->midiFile = fileWithNoteUntil (300.0);
    preset->gainModificator = 0.7f;

    struct Case
    {
        const char* name;
        int from, to;
        double chordsEnd;       // < 0: no chords at all
        bool active;
        int loopLength;         // of the host-synchronised preview afterwards
        int events;             // in its file
        float previewGain;
        const char* synthSound;
        juce::StringArray messages;
    };
    // At 96 ticks per quarter note, chords ending at 700 round up to 768 = 2 × 384. The preset
    // case uses the progression's 1500, which rounds up to 1536 = 4 × 384. Without chords, the
    // chords page still sends a file but the player ends up empty. Without a preset, and on pages
    // 3 and 0, the preview is only cleared and the synthesiser is left untouched.
    const Case cases[] = {
        { "chords", 0, 1, 700.0, false, 768, 2, 1.0f, "", { "gmSetMidiFileForDawPlay", "gmPageIndex" } },
        { "no chords", 0, 1, -1.0, false, 0, 0, 1.0f, "", { "gmSetMidiFileForDawPlay", "gmPageIndex" } },
        { "preset", 0, 2, 1500.0, true, 1536, 2, 0.7f, "Preset Sound", { "gmSetMidiFileForDawPlay", "gmPageIndex" } },
        { "no preset", 0, 2, 1500.0, false, 0, 0, 0.4f, "Before", { "gmPageIndex" } },
        { "package browser", 0, 3, 1500.0, true, 0, 0, 0.4f, "Before", { "gmPageIndex" } },
        { "chooser", 2, 0, 1500.0, true, 0, 0, 0.4f, "Before", { "gmPageIndex" } },
    };

    for (const auto& c : cases)
    {
        // Set directly rather than through the setter, so nothing is sent or started before the
        // recorder is attached.
        g.currentPageIndex = c.from;
        g.activePatchModel = c.active ? preset : nullptr;
        g.chordProgressionModel.transformedMidiFile = c.chordsEnd < 0 ? juce::MidiFile() : fileWithNoteUntil (c.chordsEnd);
        // An old loop of 384 and a playing tile player let the test see that the switch stops and
        // replaces both.
        g.dawSyncedMidiFilePlayer.setMidiFileForDawPlay (fileWithNoteUntil (100.0), 384);
        g.generatorMidiPlayer->play (nullptr);
        synth().soundName = "Before";
        synth().previewGain = 0.4f;
        settle();
        MessageRecorder recorder (g);

        g.setCurrentPageIndex (c.to);
        settle();

        EXPECT_EQ (g.currentPageIndex, c.to) << c.name;
        // The tile player is stopped in every case, whichever page is chosen.
        EXPECT_EQ (g.generatorMidiPlayer->playState.load(), -2) << c.name;
        EXPECT_EQ (g.dawSyncedMidiFilePlayer.loopLength.load(), c.loopLength) << c.name;
        EXPECT_EQ (numEventsOf (g.dawSyncedMidiFilePlayer.getMidiFile()), c.events) << c.name;
        EXPECT_FLOAT_EQ (synth().previewGain, c.previewGain) << c.name;
        EXPECT_EQ (synth().soundName, c.synthSound) << c.name;
        // When a preview is started, its message arrives before the page message.
        EXPECT_EQ (recorder.messages, c.messages) << c.name;
    }
}
