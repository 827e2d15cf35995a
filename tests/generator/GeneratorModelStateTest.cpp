/*
 * Checks that a generator writes its state as a "Generator" element and takes such an element back
 * through setModelFromXml. The written element has a "general" child and a "chordProgression"
 * child. The helpers build chord sequences, flatten note events into comparable (tick, on/off,
 * note) triples, and wrap a single attribute in a minimal state. The cases cover a round trip into
 * a second instance, out-of-range numbers, tag and preset lookup, how cost grows with long inputs,
 * and the messages a restore queues. settle() lets queued messages run, so checks that follow it
 * see what those messages changed.
 */
#include "generator/BuiltInPages.h"
#include "generator/GeneratorFixture.h"
#include "harmony/ScaleModel.h"
#include "storage/MidiDataModel.h"
#include "support/ThreadCpuTime.h"

using testenv::MessageRecorder;

namespace
{
// Every note starts at start and stops at end on channel 1. updateMatchedPairs links each note-on
// to its note-off, which getIndexOfMatchingKeyUp relies on in the checks below.
juce::MidiMessageSequence chord (std::initializer_list<int> notes, double start, double end)
{
    juce::MidiMessageSequence s;
    for (int n : notes)
    {
        s.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100), start);
        s.addEvent (juce::MidiMessage::noteOff (1, n, (juce::uint8) 0), end);
    }
    s.updateMatchedPairs();
    return s;
}

// Note events as (tick, status, note) triples.
std::vector<std::array<int, 3>> notesOf (const juce::MidiMessageSequence& s)
{
    std::vector<std::array<int, 3>> out;
    // The timestamp is cut to an int tick. Note-ons give 1 and note-offs give 0, and every other
    // event is skipped, so two sequences compare equal on their notes alone.
    for (auto* e : s)
        if (e->message.isNoteOnOrOff())
            out.push_back ({ (int) e->message.getTimeStamp(), e->message.isNoteOn() ? 1 : 0, e->message.getNoteNumber() });
    return out;
}

// The state holds one attribute in a single "general" child, so setModelFromXml is judged on that
// value with nothing else present.
std::unique_ptr<juce::XmlElement> stateWith (const juce::String& attribute, const juce::String& value)
{
    auto xml = std::make_unique<juce::XmlElement> ("Generator");
    xml->createNewChildElement ("general")->setAttribute (attribute, value);
    return xml;
}
}

using GeneratorState = GeneratorFixture;

TEST_F (GeneratorState, AFullElementComesBackAsItWasWritten)
{
    auto& g = gen();
    auto* active = addPatch ("Deep 2");
    addPatch ("Other");
    setEverySetting (g);
    g.activePatchModel = active;
    synth().volumeGain = 0.4f;
    g.chordProgressionModel.numerator = 3;
    g.chordProgressionModel.originalSequence = chord ({ 48, 52, 55 }, 0, 288);
    g.chordProgressionModel.transformedSequence = chord ({ 36, 52, 55 }, 0, 288);

    // The written state must have exactly two children, in the order general, then
    // chordProgression.
    const auto xml = g.createStateXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Generator");
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "general");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "chordProgression");

    MidiDataModel written;
    // The original progression is stored as a MidiDataModel string in "originalMidiFile". Reading
    // it back shows the tempo, the numerator 3 and 96 ticks per quarter note stored with it.
    written.setFromString (xml->getChildElement (1)->getStringAttribute ("originalMidiFile"));
    EXPECT_EQ (written.bpm, 97.25);
    EXPECT_EQ (written.numerator, 3);
    EXPECT_EQ (written.ticksPerQuarterNote, 96);

    // Another instance takes it all back.
    auto& h = makeGenerator();
    // Selected tags come back only if the generator already knows them, so the second instance
    // needs the same tag list.
    h.allTags = g.allTags;
    // The active preset is restored by its name, so a preset named "Deep 2" must exist here, and
    // the restore must pick this one.
    auto* hActive = addPatch ("Deep 2");
    // The gain is moved away from 0.4 first, so finding 0.4 afterwards proves it was read from the
    // state.
    synth().volumeGain = 1.0f;
    h.setModelFromXml (*xml);
    settle();

    EXPECT_EQ (settingsOf (h), settingsOf (g));
    EXPECT_EQ (h.activePatchModel, hActive);
    EXPECT_FLOAT_EQ (synth().volumeGain, 0.4f);
    EXPECT_EQ (notesOf (h.chordProgressionModel.originalSequence), notesOf (g.chordProgressionModel.originalSequence));
    EXPECT_EQ (notesOf (h.chordProgressionModel.transformedSequence), notesOf (g.chordProgressionModel.transformedSequence));
    // The transformed MIDI file is rebuilt from the restored sequence as one track with a time
    // format of 96.
    ASSERT_EQ (h.chordProgressionModel.transformedMidiFile.getNumTracks(), 1);
    EXPECT_EQ (notesOf (*h.chordProgressionModel.transformedMidiFile.getTrack (0)), notesOf (g.chordProgressionModel.transformedSequence));
    EXPECT_EQ (h.chordProgressionModel.transformedMidiFile.getTimeFormat(), 96);
    // The sequences and their time signature are taken; the progression waits to be
    // confirmed again.
    EXPECT_EQ (h.chordProgressionModel.numerator, 3);
    EXPECT_EQ (h.chordProgressionModel.denominator, 4);
    // The availability flag is not restored, so a restored progression has to be confirmed again
    // before it counts as available.
    EXPECT_FALSE (h.chordProgressionModel.chordProgressionAvailable);
}

TEST_F (GeneratorState, HostileNumbersKeepTheirDefaults)
{
    // Each case gives an attribute, its text and the value expected after the restore. Unparseable
    // or out-of-range text gives the default. For example, bpm takes 20 and 400 but turns 19.99
    // and 400.5 into 120, swingType turns 12 into 16, and trailing text such as " dB" is ignored.
    struct Case { const char* attribute; const char* text; double expected; };
    const Case cases[] = {
        { "bpm", "96.5", 96.5 },
        { "bpm", "20", 20.0 },
        { "bpm", "400", 400.0 },
        { "bpm", "0", 120.0 },
        { "bpm", "19.99", 120.0 },
        { "bpm", "400.5", 120.0 },
        { "bpm", "-120", 120.0 },
        { "bpm", "1e999", 120.0 },
        { "bpm", "abc", 120.0 },
        { "bpm", "1e-4294967297", 120.0 },      // a ten-digit exponent must not overflow into 0.1
        { "bpm", "1.5e+4294967297", 120.0 },
        { "speedModificator", "2", 2.0 },
        { "speedModificator", "0.25", 0.25 },
        { "speedModificator", "4", 4.0 },
        { "speedModificator", "0", 1.0 },
        { "speedModificator", "0.2", 1.0 },
        { "speedModificator", "4.01", 1.0 },
        { "speedModificator", "2.5e-4294967297", 1.0 },
        { "swing", "0.62", 0.62 },
        { "swing", "5e-4294967297", 0.0 },
        { "swing", "1e999", 0.5 },
        { "currentPageIndex", "3", 3.0 },
        { "currentPageIndex", "9", 0.0 },
        { "currentPageIndex", "-1", 0.0 },
        { "currentPageIndex", "4294967297", 0.0 },
        { "swingType", "8", 8.0 },
        { "swingType", "12", 16.0 },
        { "swingType", "0", 16.0 },
        { "scaleNumber", "17", 17.0 },
        { "scaleNumber", "18", 2.0 },
        { "scaleNumber", "-1", 2.0 },
        { "scaleRootNote", "11", 11.0 },
        { "scaleRootNote", "12", 0.0 },
        { "scaleRootNote", "-3", 0.0 },
        { "outputGain", "0.75 dB", 0.75 },
        { "outputGain", "7e-4294967297", 0.0 },
        { "outputGain", "1e999", 0.3 },
        { "outputGain", "1e300", 0.3 },        // finite, but beyond a float
    };

    auto& g = gen();

    for (const auto& c : cases)
    {
        // Rejected outputGain text leaves the synthesiser's gain alone, so it is reset to 0.3 each
        // round and the rejected cases expect 0.3.
        synth().volumeGain = 0.3f;
        g.setModelFromXml (*stateWith (c.attribute, c.text));

        const juce::String attribute (c.attribute);
        // Picks the field that the case's attribute restores. Any attribute not named here is
        // outputGain, which is read from the synthesiser volume.
        const double value = attribute == "bpm"                ? g.bpm.load()
                           : attribute == "speedModificator"   ? g.speedModificator
                           : attribute == "swing"              ? g.swing
                           : attribute == "currentPageIndex"   ? (double) g.currentPageIndex
                           : attribute == "swingType"          ? (double) g.swingType
                           : attribute == "scaleNumber"        ? (double) g.scaleModel.scaleNumber
                           : attribute == "scaleRootNote"      ? (double) g.scaleModel.rootNote
                                                               : (double) synth().volumeGain;

        EXPECT_NEAR (value, c.expected, 1e-6) << c.attribute << " " << c.text;
        // Putting the page back to 0 between cases keeps a page case from being judged against a
        // page left by an earlier case, such as 3.
        g.setCurrentPageIndex (0);
    }
}

// A state's jump array of any length restores the jumps a scale holds, and twice as long
// a one costs no more; the state written next carries only those.
TEST_F (GeneratorState, ALongScaleJumpArrayRestoresTheJumpsAScaleHolds)
{
    // Linear cost would give a ratio of 2 for twice the text, so 2.5 leaves room for timing noise
    // while still failing quadratic growth.
    constexpr double maxGrowthForTwiceTheText = 2.5;
    const int lengths[] = { 200000, 400000 };
    double cost[2] {};
    auto& g = gen();

    for (int i = 0; i < 2; ++i)
    {
        // Repeats the seven-character pattern lengths[i] / 7 times, e.g. 200000 / 7 = 28571
        // copies, giving 199997 characters.
        const auto text = juce::String::repeatedString ("0212212", lengths[i] / 7);
        const auto state = stateWith ("scaleNoteJumpArray", text);
        cost[i] = testenv::leastThreadCpuSeconds (2, [&]
        {
            // Each timed run first sets the array to "0", so every run starts from the same short
            // array before restoring the long text.
            g.scaleModel.setScaleNoteJumpArrayFromString ("0");
            g.setModelFromXml (*state);
        });

        const auto written = g.createStateXml();
        ASSERT_NE (written, nullptr);
        const auto jumps = written->getChildByName ("general")->getStringAttribute ("scaleNoteJumpArray");
        // The written array has exactly ScaleModel::maxJumps entries and is a prefix of the input,
        // so a restore keeps only the leading jumps.
        EXPECT_EQ (jumps.length(), ScaleModel::maxJumps);
        EXPECT_TRUE (text.startsWith (jumps));
    }

    EXPECT_LT (testenv::costGrowth (cost[0], cost[1]), maxGrowthForTwiceTheText);
}

TEST_F (GeneratorState, AnEmptyElementGivesTheDefaultsAndAnotherTagNothing)
{
    auto& g = gen();
    auto* patch = addPatch ("Active");
    g.activePatchModel = patch;
    g.bpm = 90.0;
    g.soundName = "Piano";
    settle();
    MessageRecorder recorder (g);

    // An element with another tag changes nothing and sends no message.
    g.setModelFromXml (juce::XmlElement ("Embrosa"));
    settle();
    EXPECT_EQ (g.bpm, 90.0);
    EXPECT_EQ (g.activePatchModel, patch);
    EXPECT_TRUE (recorder.messages.isEmpty());

    // The lower-case tag is still taken as a state. An element with no children resets the
    // settings to their defaults and drops the active preset.
    g.setModelFromXml (juce::XmlElement ("generator"));
    settle();
    EXPECT_EQ (g.bpm, 120.0);
    EXPECT_EQ (g.soundName, GeneratorModel::automaticSound);
    EXPECT_EQ (g.activePatchModel, nullptr);
    EXPECT_EQ (g.currentPageIndex, 0);
    // Exactly one message follows the restore, and messages are enabled again once it ends.
    EXPECT_EQ (recorder.messages, juce::StringArray (GeneratorModel::setModelFromXmlMessage));
    EXPECT_TRUE (g.messagesEnabled);
}

TEST_F (GeneratorState, SelectedTagsAreKnownTagsTakenOnceIntoTheirClusters)
{
    auto& g = gen();
    g.allTags = { "Bass", "Dark", "Soft" };
    g.tagClusters.clear();   // the shipped clusters would take "Bass"
    // The cluster's tag list ends in a trailing separator, which must not create an empty tag.
    g.tagClusters.set ("Mood", "Dark, Soft, ");
    settle();
    MessageRecorder recorder (g);

    // Trace: "Dark" is kept, "Unknown" is not in allTags, the empty pieces are skipped, "Bass" is
    // kept, the second "Dark" is a duplicate, "dark" differs in case, and "Soft" is kept, giving
    // Dark, Bass, Soft.
    g.setModelFromXml (*stateWith ("selectedTags", "Dark|Unknown||Bass|Dark|dark|Soft|"));
    settle();

    EXPECT_EQ (g.selectedTags, juce::StringArray ("Dark", "Bass", "Soft"));
    EXPECT_EQ (g.selectedTagsPerCluster["Mood"], juce::StringArray ("Dark", "Soft"));
    // A tag that belongs to no cluster is filed under the empty cluster name.
    EXPECT_EQ (g.selectedTagsPerCluster[""], juce::StringArray ("Bass"));
    EXPECT_EQ (recorder.count (GeneratorModel::selectTagMessage), 0);   // sent while messages were off

    // With no known tags, every selected tag is dropped.
    g.allTags.clear();
    g.setModelFromXml (*stateWith ("selectedTags", "Dark|Bass"));
    EXPECT_TRUE (g.selectedTags.isEmpty());
}

TEST_F (GeneratorState, TheActivePresetIsFoundByItsExactName)
{
    auto& g = gen();
    addPatch ("Pad");
    // Of the two presets named "Pad 2", the first is taken. "Pad" is not matched as a prefix.
    auto* first = addPatch ("Pad 2");
    addPatch ("Pad 2");

    // The preset has no tracks before the restore, so tracks afterwards prove the restore rendered
    // it.
    ASSERT_EQ (first->midiFile.getNumTracks(), 0);
    g.setModelFromXml (*stateWith ("activePatchModelName", "Pad 2"));
    EXPECT_EQ (g.activePatchModel, first);
    // Marked stale and showing, then rendered before the restore went on.
    EXPECT_TRUE (first->isShowing);
    EXPECT_TRUE (first->isDataGenerated);
    EXPECT_GT (first->midiFile.getNumTracks(), 0);
    EXPECT_EQ (g.activePackageName, GeneratorModel::generalCollection);

    // A case difference, an unknown name and an empty name all leave no active preset.
    for (auto* name : { "pad 2", "Pad 3", "" })
    {
        g.setModelFromXml (*stateWith ("activePatchModelName", name));
        EXPECT_EQ (g.activePatchModel, nullptr) << name;
    }
}

// A restore renders its active preset over the restored chords before it returns: twice
// the chords cost at most three times as much (linear gives two, quadratic four; a busy
// machine's caches spread the least of three CPU times by a few tenths).
TEST_F (GeneratorState, ARestoreWithAnActivePresetCostsInProportionToItsChords)
{
    auto& g = gen();
    // The preset gets a script from the built-in chords page, so rendering it has work for every
    // restored chord.
    addPatch ("Chords")->setModelFromScript ("simple: " + BuiltInPages::chords());
    const int counts[] = { 1500, 3000 };
    std::unique_ptr<juce::XmlElement> states[2];
    int noteOns[2] {};

    for (int i = 0; i < 2; ++i)
    {
        // Three-note chords on eighth notes, changing each time.
        juce::String data ("bpm:120;mt:4;mb:4;tpq:96;data:");
        for (int c = 0; c < counts[i]; ++c)
            for (int note : { 48 + c % 5, 53 + c % 3, 57 + c % 4 })
                data << "N" << note << ",100:" << c * 48 << "|n" << note << ":" << (c + 1) * 48 - 1 << "|";
        data << ";";

        states[i] = stateWith ("activePatchModelName", "Chords");
        states[i]->createNewChildElement ("chordProgression")->setAttribute ("midiFile", data);
    }

    // restore(i) makes a callable that restores state i. Both callables are timed three times and
    // each keeps its least CPU time.
    const auto restore = [&] (int i) { return [&g, &states, i] { g.setModelFromXml (*states[i]); }; };
    const auto [smaller, larger] = testenv::leastThreadCpuSecondsByTurns (3, restore (0), restore (1));
    const double cost[2] { smaller, larger };

    for (int i = 0; i < 2; ++i)
    {
        // Runs each restore again outside the timing, to check what it rendered.
        g.setModelFromXml (*states[i]);
        ASSERT_NE (g.activePatchModel, nullptr);
        ASSERT_TRUE (g.activePatchModel->isDataGenerated);
        ASSERT_GT (g.activePatchModel->midiFile.getNumTracks(), 0);
        for (const auto* holder : *g.activePatchModel->midiFile.getTrack (0))
            noteOns[i] += holder->message.isNoteOn() ? 1 : 0;
    }

    // More than two note-ons per chord shows that the rendering covered the chords and not just a
    // few of them. For example, 1500 chords need over 3000 note-ons.
    EXPECT_GT (noteOns[0], 2 * counts[0]);
    EXPECT_GT (noteOns[1], 2 * counts[1]);
    EXPECT_LT (testenv::costGrowth (cost[0], cost[1]), 3.0) << cost[0] << " and " << cost[1];
}

TEST_F (GeneratorState, TheRestoredSoundNameLeavesTheSynthesiserAlone)
{
    auto& g = gen();
    // The name maps to another sound, yet the synthesiser keeps its sound: the restore stores the
    // name only.
    g.soundNameMap.set ("Keys", "Organ");
    synth().soundName = "Grand Piano";

    g.setModelFromXml (*stateWith ("soundName", "Keys"));

    EXPECT_EQ (g.soundName, "Keys");
    EXPECT_EQ (synth().soundName, "Grand Piano");
}

TEST_F (GeneratorState, AProgressionWithOnlyItsOriginalLeavesAnEmptyTransformedTrack)
{
    auto& g = gen();
    // A transformed sequence and the availability flag are set first, so the test shows the
    // restore clearing both.
    g.chordProgressionModel.transformedSequence = chord ({ 40 }, 0, 96);
    g.chordProgressionModel.chordProgressionAvailable = true;

    MidiDataModel original;
    original.sequence = chord ({ 48, 52 }, 0, 384);
    auto xml = std::make_unique<juce::XmlElement> ("Generator");
    // The state has only the original progression and no general child.
    xml->createNewChildElement ("chordProgression")->setAttribute ("originalMidiFile", original.getString());

    g.setModelFromXml (*xml);

    auto& chords = g.chordProgressionModel;
    EXPECT_EQ (chords.transformedSequence.getNumEvents(), 0);
    ASSERT_EQ (chords.transformedMidiFile.getNumTracks(), 1);
    EXPECT_EQ (chords.transformedMidiFile.getTrack (0)->getNumEvents(), 0);
    EXPECT_EQ (notesOf (chords.originalSequence), notesOf (original.sequence));
    ASSERT_EQ (chords.originalMidiFile.getNumTracks(), 1);
    // Index 0 is the first note-on, and index 2 is its note-off after both note-ons at tick 0, so
    // the restored sequence has its pairs matched.
    EXPECT_EQ (chords.originalSequence.getIndexOfMatchingKeyUp (0), 2);
    EXPECT_FALSE (chords.chordProgressionAvailable);
}

TEST_F (GeneratorState, PageTwoComesOnlyThroughTheChordModelsMessage)
{
    auto& g = gen();
    auto* active = addPatch ("Active");
    auto* other = addPatch ("Other");
    settle();
    MessageRecorder recorder (g);

    auto xml = stateWith ("currentPageIndex", "2");
    xml->getChildElement (0)->setAttribute ("activePatchModelName", "Active");
    g.setModelFromXml (*xml);

    // Page 2 is not set by the restore itself. It arrives only after the queued messages run, in
    // the order checked below.
    EXPECT_EQ (g.currentPageIndex, 0);
    settle();
    EXPECT_EQ (g.currentPageIndex, 2);
    EXPECT_EQ (recorder.messages, juce::StringArray ({ GeneratorModel::setModelFromXmlMessage, GeneratorModel::filterPatchesMessage,
                                                       "gmSetMidiFileForDawPlay", GeneratorModel::pageIndexMessage }));
    // The active preset is shown but, unlike the restore that stays on page 0, is left not
    // generated. The other preset is not shown.
    EXPECT_FALSE (active->isDataGenerated);
    EXPECT_TRUE (active->isShowing);
    EXPECT_FALSE (other->isShowing);

    // Page 1 is taken at once, with no message needed.
    g.setModelFromXml (*stateWith ("currentPageIndex", "1"));
    EXPECT_EQ (g.currentPageIndex, 1);
}
