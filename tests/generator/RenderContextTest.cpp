#include "generator/RenderFixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "core/MidiFileRecorder.h"
#include "core/Sequencer.h"
#include "core/SequencerPool.h"
#include "generator/PageScriptPages.h"
#include "generator/PatchPageModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/PageFixtures.h"
#include "support/MessageRecorder.h"

using testenv::MessageRecorder;

class RenderContextTest : public RenderFixture
{
protected:
    static std::vector<Chord> bars (int count, int ticksPerBar = 384)
    {
        const std::vector<std::vector<int>> triads = { { 48, 52, 55 }, { 45, 48, 52 }, { 53, 57, 60 }, { 55, 59, 62 } };
        std::vector<Chord> chords;
        for (int b = 0; b < count; ++b)
            chords.push_back ({ b * ticksPerBar, (b + 1) * ticksPerBar, triads[(size_t) b % triads.size()] });
        return chords;
    }

    // The bytes of a file as written to disk.
    static juce::MemoryBlock bytesOf (const juce::MidiFile& file)
    {
        juce::MemoryOutputStream out;
        file.writeTo (out);
        return out.getMemoryBlock();
    }

    // The velocities of the note-ons of the first track.
    static std::vector<int> velocitiesOf (const juce::MidiFile& file)
    {
        std::vector<int> velocities;
        if (file.getNumTracks() > 0)
            for (const auto* holder : *file.getTrack (0))
                if (holder->message.isNoteOn (true))
                    velocities.push_back (holder->message.getVelocity());
        return velocities;
    }

    // A preset of one page whose velocity and input texts are given (a page record as the
    // script reader makes it).
    std::unique_ptr<PatchModel> onePagePreset (const juce::String& name, const juce::String& velocity)
    {
        auto preset = makePreset (BuiltInPages::chords(), name);
        auto* page = preset->pages.add (new PatchPageModel (preset.get(), 0, BuiltInPages::chords()));
        page->velocity = velocity;
        page->input = "chords";
        return preset;
    }

    // The twelve pages of a model as page XML with their octave shifts, one text.
    static juce::String pagesOf (PluginModel& m)
    {
        juce::String text;
        for (int i = 0; i < m.pages.size(); ++i)
            text << m.loadSave->getXmlForPageModel (m.pages[i], i, true)->toString() << "\noctave " << m.pages[i]->octaveShift << "\n";
        return text;
    }

    // The pages a fresh context prepares for the preset.
    juce::String freshPagesOf (PatchModel& preset, const RenderSettings& settings)
    {
        RenderContext context (model->getRenderOwner());
        preset.preparePages (context.getModel(), &settings);
        return pagesOf (PluginModel::of (context.getModel()));
    }

    // The "Chords" page with its one-quarter pattern stretched to the given quarters.
    static juce::String pageOfQuarters (int quarters)
    {
        const auto source = LoadSave::convertDatastringToString (BuiltInPages::chords().removeCharacters (" "));
        const auto stretched = source.replace ("length=\"1\" weight", "length=\"" + juce::String (quarters) + "\" weight");
        return LoadSave::convertStringToDatastring (stretched, "txp1");
    }
};

// The lengths of a render: the progression laid out as often as the preset needs, never
// more than 64 bars, whatever the numbers (beats near the int range, tiny speeds, bars
// shorter than a quarter note).
TEST_F (RenderContextTest, LengthAndRepetitionTable)
{
    struct Case
    {
        const char* name;
        int numerator, denominator, numBars;
        juce::String beats;
        double speed;
        int always;
        int quarters;            // length of the page's pattern
        int expectedLength;      // speed x rendered ticks
        int expectedChanges;
    };

    const Case cases[] = {
        // 16 quarters present, 32 needed: two copies, 3072 ticks.
        { "4 bars, 32 beats", 4, 4, 4, "32", 1.0, 0, 1, 3072, 8 },
        // Double speed: 16 needed, none repeated; the render lasts 2 x 1536.
        { "4 bars, 32 beats, speed 2", 4, 4, 4, "32", 2.0, 0, 1, 3072, 4 },
        // Measured 5 quarters, raised to 8: 8 needed, 4 present, two copies of one bar.
        { "measured to whole fours", 4, 4, 1, "1", 1.0, 2, 5, 768, 2 },
        // A bar of 1/8 is 48 ticks, less than a quarter: counted as one quarter, so 4
        // quarters need 4 copies.
        { "bar shorter than a quarter", 1, 8, 1, "4", 1.0, 0, 1, 192, 4 },
        // 1000 quarters asked for: 64 bars at most.
        { "capped at 64 bars", 4, 4, 1, "1000", 1.0, 0, 1, 64 * 384, 64 },
        // beats / speed is past the int range.
        { "beats past int at half speed", 4, 4, 1, "2147483647", 0.5, 0, 1, 32 * 384, 64 },
        // 80000 quarters needed: 64 bars; every chord starts at render tick 0, 1 or 2.
        { "tiny speed", 4, 4, 2, "8", 0.0001, 0, 1, 2, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        generator().chordProgressionModel.numerator = c.numerator;
        generator().chordProgressionModel.denominator = c.denominator;
        generator().speedModificator = c.speed;

        const int ticksPerBar = c.numerator * 384 / c.denominator;
        auto preset = makePreset (pageOfQuarters (c.quarters));
        preset->variablesFromScript.set ("NumberOfBeats", c.beats);
        auto settings = settingsFor (sequenceOf (bars (c.numBars, ticksPerBar)));
        settings.alwaysCalculateNumberOfBeatsAutomatically = c.always;

        RenderResult result;
        ASSERT_TRUE (generator().getRenderContext().render (*preset, settings, CancellationToken(), result));

        EXPECT_EQ (result.generationLength, c.expectedLength);
        EXPECT_EQ (preset->generationLength, c.expectedLength);
        EXPECT_EQ (preset->chordChanges.size(), c.expectedChanges);
        EXPECT_EQ (result.chordChanges.size(), c.expectedChanges);
    }
}

// The velocity of the input notes: the generator's choice, else the one page's text;
// a fixed velocity too low to be played is raised so the preset never renders silent.
TEST_F (RenderContextTest, VelocityTable)
{
    struct Case { const char* name; juce::String presetName; int choice; juce::String pageVelocity; std::vector<int> expected; };
    const std::vector<int> asTheyCame = { 40, 40, 40, 40, 70, 70, 70, 70 };
    const Case cases[] = {
        { "choice 90", "Pad 1", 90, "fixed 100", std::vector<int> (8, 90) },
        { "empty text keeps them", "Pad 1", 0, "", asTheyCame },
        { "page text", "Pad 1", 0, "fixed 64", std::vector<int> (8, 64) },
        { "other text", "Pad 1", 0, "curve", std::vector<int> (8, 100) },
        // The block processing plays input notes of velocity 2 and above.
        { "fixed 0", "Pad 1", 0, "fixed 0", std::vector<int> (8, 2) },
        { "fixed 1", "Pad 1", 0, "fixed 1", std::vector<int> (8, 2) },
        { "fixed 256", "Pad 1", 256, "", std::vector<int> (8, 2) },
        { "fixed 127 and above", "Pad 1", 200, "", std::vector<int> (8, 127) },
        // The "Chords" preset takes no choice of the generator: its page's text.
        { "Chords ignores the choice", "Chords", 90, "fixed 33", std::vector<int> (8, 33) },
    };

    juce::MidiMessageSequence sequence;
    const std::vector<Chord> chords = bars (2);
    for (size_t i = 0; i < chords.size(); ++i)
        for (int note : chords[i].notes)
        {
            const auto velocity = (juce::uint8) (i == 0 ? 40 : 70);
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, velocity).withTimeStamp (chords[i].start));
            sequence.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (chords[i].end));
        }
    sequence.updateMatchedPairs();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        generator().velocityInputChoice = c.choice;
        auto preset = onePagePreset (c.presetName, c.pageVelocity);
        renderPreset (*preset, sequence);
        EXPECT_EQ (velocitiesOf (preset->midiFile), c.expected);
    }
}

// A progression of another resolution is read at 96 ticks per quarter note: the same
// chords at 480 render exactly as at 96.
TEST_F (RenderContextTest, OtherResolutionsAreRescaled)
{
    const auto at96 = sequenceOf (bars (4));
    const auto reference = render (BuiltInPages::chords(), bars (4));
    ASSERT_EQ (reference->generationLength, 1536);

    for (int ticksPerQuarter : { 480, 120, 48 })
    {
        SCOPED_TRACE (ticksPerQuarter);
        juce::MidiMessageSequence scaled;
        for (const auto* holder : at96)
            scaled.addEvent (holder->message.withTimeStamp (holder->message.getTimeStamp() * ticksPerQuarter / 96.0));
        scaled.updateMatchedPairs();

        auto settings = settingsFor (scaled);
        settings.chordFile.setTicksPerQuarterNote (ticksPerQuarter);
        auto preset = makePreset (BuiltInPages::chords());
        RenderResult result;
        ASSERT_TRUE (generator().getRenderContext().render (*preset, settings, CancellationToken(), result));

        EXPECT_EQ (result.generationLength, 1536);
        EXPECT_EQ (result.generationTimeFormat, 96);
        EXPECT_EQ (result.midiFile.getTimeFormat(), 96);
        EXPECT_EQ (describe (notesOf (result.midiFile)), describe (notesOf (reference->midiFile)));
        ASSERT_EQ (result.chordChanges.size(), 4);
        EXPECT_EQ (result.chordChanges[3].position, 3 * 384);
    }
}

// The render runs in its own model: it never needs the instance's audio callback lock,
// which another thread holds for the whole render here; neither does the generator's
// render of one preset, which goes through a context of its own.
TEST_F (RenderContextTest, RendersWhileTheCallbackLockIsHeld)
{
    juce::CriticalSection callbackLock;
    PluginModel owner (BuildConfig { "Tonalyx", "2" }, &callbackLock);
    RenderContext context (owner.getRenderOwner());
    auto settings = owner.generatorModel->makeRenderSettings();
    settings.chords = sequenceOf (bars (8));
    settings.chordFile = fileOf (settings.chords);
    settings.inputTransformation = "0,0,20,0,0,0,0_";
    PatchModel preset (&owner.getRenderModel(), owner.generatorModel.get());
    preset.setName ("Chords");
    preset.setModelFromScript ("simple: " + BuiltInPages::chords());

    // Runs the render on a thread while another one holds the callback lock; true when it
    // finished before the lock was let go.
    auto finishesWhileLocked = [&callbackLock] (std::function<void()> render)
    {
        std::atomic<bool> locked { false }, release { false }, done { false };
        std::thread holder ([&]
        {
            const juce::ScopedLock sl (callbackLock);
            locked = true;
            while (! release)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });

        while (! locked)
            std::this_thread::yield();

        std::thread renderer ([&] { render(); done = true; });

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (! done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

        const bool finished = done.load();
        release = true;
        holder.join();
        renderer.join();
        return finished;
    };

    RenderResult result;
    EXPECT_TRUE (finishesWhileLocked ([&] { context.render (preset, settings, CancellationToken(), result); }));
    EXPECT_TRUE (result.rendered);
    EXPECT_EQ (notesOf (result.midiFile).size(), 8 * 4);

    PatchModel other (&owner.getRenderModel(), owner.generatorModel.get());
    other.setName ("Chords");
    other.setModelFromScript ("simple: " + BuiltInPages::chords());
    owner.generatorModel->messagesEnabled = false;   // the preset is told nothing off the message thread
    EXPECT_TRUE (finishesWhileLocked ([&] { owner.generatorModel->generateMidiDataForPatch (&other, settings.chordFile, settings.chords); }));
    EXPECT_TRUE (other.isDataGenerated);
    EXPECT_FALSE (notesOf (other.midiFile).isEmpty());
}

// A render touches nothing of the instance: its pages, pattern registry, current page
// and input transformation stay, and neither the instance, its pages nor the context
// send a message (the preset hears of the result only when it is applied).
TEST_F (RenderContextTest, LeavesTheInstanceAloneAndSendsNothing)
{
    // Past the quiet period after start, so that the host would hear of changes.
    model->clock = [] { return 1.0e6; };
    model->constructionTimeMs = 1.0e6 - 20000.0;
    pagefixtures::fillPage (*model->pages[0], 1);
    pagefixtures::fillPage (*model->pages[3], 2);
    model->setCurrentPageNumber (3, false);
    model->inputTransformer->setValuesFromString ("3,5,0,0,0,0,0_1000");
    EXPECT_TRUE (testenv::deliverPostedMessages (4));

    juce::StringArray before;
    for (auto* page : model->pages)
        before.add (pagefixtures::describePage (*page));
    const auto registrySize = model->patternRegistry.size();
    const int changeNumber = model->internalChangeNumber;

    auto& context = generator().getRenderContext();
    MessageRecorder instance (*model), page0 (*model->pages[0]), page3 (*model->pages[3]),
                    contextModel (PluginModel::of (context.getModel())), contextPage (*PluginModel::of (context.getModel()).pages[0]);

    auto preset = makePreset (BuiltInPages::chords(), "Keys 2");
    MessageRecorder presetMessages (*preset);
    generator().speedModificator = 2.0;
    generator().swing = 0.6;
    generator().octaveShift = 1;

    RenderResult result;
    ASSERT_TRUE (context.render (*preset, settingsFor (sequenceOf (bars (4))), CancellationToken(), result));
    ASSERT_FALSE (notesOf (result.midiFile).isEmpty());

    // The context's pages got the generator's settings.
    for (auto* page : PluginModel::of (context.getModel()).pages)
    {
        EXPECT_DOUBLE_EQ (page->speedModificator, 2.0);
        EXPECT_DOUBLE_EQ (page->swing, 0.6);
        EXPECT_EQ (page->octaveShift, 1);
    }

    // The voicing of a progression renders in the context as well.
    generator().chordProgressionModel.setOriginal (sequenceOf (bars (4)));
    generator().chordProgressionModel.transformOriginalWithPotentialMovements();

    // Delivers what the changes posted, then a fixed time: nothing reaches the instance.
    EXPECT_TRUE (testenv::deliverPostedMessages (4));
    MessageRecorder::pump (100);

    for (int i = 0; i < model->pages.size(); ++i)
        EXPECT_EQ (pagefixtures::describePage (*model->pages[i]), before[i]) << "page " << i;

    EXPECT_EQ (model->patternRegistry.size(), registrySize);
    EXPECT_EQ (model->currentPageNumber.load(), 3);
    EXPECT_EQ (model->inputTransformer->dataString, "3,5,0,0,0,0,0_1000");
    EXPECT_EQ ((int) model->internalChangeNumber, changeNumber);
    EXPECT_EQ (model->offlineRenderActive, 0);
    EXPECT_TRUE (page0.messages.isEmpty()) << page0.messages.joinIntoString (" ");
    EXPECT_TRUE (page3.messages.isEmpty()) << page3.messages.joinIntoString (" ");
    EXPECT_TRUE (contextModel.messages.isEmpty()) << contextModel.messages.joinIntoString (" ");
    EXPECT_TRUE (contextPage.messages.isEmpty()) << contextPage.messages.joinIntoString (" ");
    EXPECT_TRUE (presetMessages.messages.isEmpty()) << presetMessages.messages.joinIntoString (" ");
    EXPECT_EQ (instance.count (PluginModel::pageChangeMessage), 0);
    EXPECT_EQ (instance.count ("internalChangeNumberChange"), 0);
}

// Renders do not grow the context's pattern registry.
TEST_F (RenderContextTest, RegistryStaysFlatOverManyRenders)
{
    auto& context = generator().getRenderContext();
    const auto settings = settingsFor (sequenceOf (bars (1)));
    auto preset = makePreset (BuiltInPages::chords());

    RenderResult result;
    ASSERT_TRUE (context.render (*preset, settings, CancellationToken(), result));
    const auto size = PluginModel::of (context.getModel()).patternRegistry.size();

    for (int i = 0; i < 1000; ++i)
        context.render (*preset, settings, CancellationToken(), result);

    EXPECT_EQ (PluginModel::of (context.getModel()).patternRegistry.size(), size);
    EXPECT_TRUE (result.rendered);
}

// The same preset and settings give byte-identical files in two contexts on two
// threads, after-effects with random draws included, and again in the same context.
TEST_F (RenderContextTest, RendersAreRepeatableAcrossContextsAndThreads)
{
    auto settings = settingsFor (sequenceOf (bars (8)));
    settings.hashCodeForChordsAndScale = 1234;

    auto makeLivelyPreset = [this]
    {
        generator().resetNameCounts();   // both presets are called "Lively"
        auto preset = makePreset (BuiltInPages::chords(), "Lively 3");
        preset->afterFX = { "velocityRnd(30)", "positionRnd(4)", "minimumOverlapLegato(3)" };
        preset->variablesFromScript.set ("PostprocessingVelocityRnd", "10");
        return preset;
    };

    RenderContext first (model->getRenderOwner()), second (model->getRenderOwner());
    auto presetA = makeLivelyPreset(), presetB = makeLivelyPreset();
    RenderResult a, b, again;

    std::thread ta ([&] { first.render (*presetA, settings, CancellationToken(), a); });
    std::thread tb ([&] { second.render (*presetB, settings, CancellationToken(), b); });
    ta.join();
    tb.join();

    ASSERT_TRUE (a.rendered && b.rendered);
    EXPECT_TRUE (bytesOf (a.midiFile) == bytesOf (b.midiFile));
    first.render (*presetA, settings, CancellationToken(), again);
    EXPECT_TRUE (bytesOf (again.midiFile) == bytesOf (a.midiFile));

    // The draws did change the velocities (else the check above proves little).
    const auto velocities = velocitiesOf (a.midiFile);
    EXPECT_NE (std::count (velocities.begin(), velocities.end(), 100), (long) velocities.size());
}

// A render context makes no sequencer before it renders, then only those its renders
// use, and renders the same files as with a pool made up front.
TEST_F (RenderContextTest, SequencersAreMadeAsTheRendersNeedThem)
{
    const auto settings = settingsFor (sequenceOf (bars (8)));
    RenderContext lazy (model->getRenderOwner()), upFront (model->getRenderOwner());
    EXPECT_EQ (PluginModel::of (lazy.getModel()).sequencerPool->getNumMade(), 0);
    PluginModel::of (upFront.getModel()).sequencerPool = std::make_unique<SequencerPool>();

    for (const auto& page : { BuiltInPages::chords(), BuiltInPages::chordsWithoutBass() })
    {
        generator().resetNameCounts();
        auto presetA = makePreset (page, "Pool");
        generator().resetNameCounts();
        auto presetB = makePreset (page, "Pool");
        RenderResult a, b;

        ASSERT_TRUE (lazy.render (*presetA, settings, CancellationToken(), a));
        ASSERT_TRUE (upFront.render (*presetB, settings, CancellationToken(), b));
        EXPECT_TRUE (bytesOf (a.midiFile) == bytesOf (b.midiFile));
        EXPECT_GT (a.midiFile.getTrack (0)->getNumEvents(), 8);
    }

    const int made = PluginModel::of (lazy.getModel()).sequencerPool->getNumMade();
    EXPECT_GT (made, 0);
    EXPECT_LT (made, SequencerPool::capacity);

    // Further renders take the sequencers made before.
    auto preset = makePreset (BuiltInPages::chords(), "Pool");
    RenderResult result;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (lazy.render (*preset, settings, CancellationToken(), result));

    EXPECT_EQ (PluginModel::of (lazy.getModel()).sequencerPool->getNumMade(), made);
}

// A cancelled token stops the render (before it or inside the block); the token stays
// cancelled and the context renders the next preset in full.
TEST_F (RenderContextTest, CancellationStopsTheRenderAndIsNeverReset)
{
    auto& context = generator().getRenderContext();
    const auto settings = settingsFor (sequenceOf (bars (8)));
    auto preset = makePreset (BuiltInPages::chords());

    RenderResult full;
    ASSERT_TRUE (context.render (*preset, settings, CancellationToken(), full));

    CancellationToken before;
    before.cancel();
    RenderResult result;
    EXPECT_FALSE (context.render (*preset, settings, before, result));
    EXPECT_FALSE (result.rendered);

    // Cancelled by the first input note the block reads.
    CancellationToken during;
    int calls = 0;
    PluginModel::of (context.getModel()).clock = [&] { if (++calls == 1) during.cancel(); return 1.0e6; };
    EXPECT_FALSE (context.render (*preset, settings, during, result));
    EXPECT_FALSE (result.rendered);
    EXPECT_GT (calls, 0);
    EXPECT_TRUE (during.isCancelled());
    EXPECT_FALSE (PluginModel::of (context.getModel()).offlineRendering.load());
    PluginModel::of (context.getModel()).clock = nullptr;

    RenderResult next;
    ASSERT_TRUE (context.render (*preset, settings, CancellationToken(), next));
    EXPECT_TRUE (bytesOf (next.midiFile) == bytesOf (full.midiFile));
}

// An offline block only records: the buffer it returns stays empty.
TEST_F (RenderContextTest, OfflineBlockDoesNotFillItsOutput)
{
    auto& context = generator().getRenderContext();
    auto preset = makePreset (BuiltInPages::chords());
    RenderResult result;
    ASSERT_TRUE (context.render (*preset, settingsFor (sequenceOf (bars (2))), CancellationToken(), result));

    auto& m = PluginModel::of (context.getModel());
    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
    input.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), 0);
    input.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 10);
    input.addEvent (juce::MidiMessage::noteOff (1, 48), (int) (m.tickClock.samplesPerTick() * 300));
    m.offlineRendering = true;
    m.resetClock();
    const auto& out = m.processBlock ((int) (m.tickClock.samplesPerTick() * 384), input, nullptr, preset.get());
    const int outEvents = out.getNumEvents();
    const int recorded = m.midiFileRecorder->events().getNumEvents();
    m.hostStopsPlaying();
    m.offlineRendering = false;

    EXPECT_EQ (outEvents, 0);
    EXPECT_GT (recorded, 0);
}

// The sequencers of a context read the hash code of chords and scale of the render's
// settings, not the instance generator's.
TEST_F (RenderContextTest, SequencersSeeTheRendersHashCode)
{
    generator().setHashCodeForChordsAndScale (111);
    auto& context = generator().getRenderContext();
    auto settings = settingsFor (sequenceOf (bars (1)));
    settings.hashCodeForChordsAndScale = 777;
    auto preset = makePreset (BuiltInPages::chords());
    RenderResult result;
    ASSERT_TRUE (context.render (*preset, settings, CancellationToken(), result));

    auto& m = PluginModel::of (context.getModel());
    auto* sequencer = m.sequencerPool->acquire (&m, m.pages[0], 0, 0, 100);
    ASSERT_NE (sequencer, nullptr);
    EXPECT_EQ (sequencer->getGeneratorChecksum(), 777);
    m.sequencerPool->release (sequencer);
}

// Sequencers choose between patterns of equal weight at random; in a render context the
// draws come from the preset and the chords, so two contexts whose pattern ids differ
// render the same file, and the draws still vary from chord to chord.
TEST_F (RenderContextTest, RandomPatternChoicesAreRepeatableAcrossContexts)
{
    const auto page = pagescripttest::makePageDataString (*model, { { 0, "0|-|-|-", true, 24 }, { 1, "1|-|-|-", true, 24 } });
    auto settings = settingsFor (sequenceOf (bars (8)));

    RenderContext first (model->getRenderOwner()), second (model->getRenderOwner());
    RenderResult warmUp, a, b;

    // The second context hands out other pattern ids for the same pages.
    auto other = makePreset (BuiltInPages::chords(), "Other");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (second.render (*other, settings, CancellationToken(), warmUp));

    generator().resetNameCounts();
    auto presetA = makePreset (page, "Choices");
    generator().resetNameCounts();
    auto presetB = makePreset (page, "Choices");

    ASSERT_TRUE (first.render (*presetA, settings, CancellationToken(), a));
    ASSERT_TRUE (second.render (*presetB, settings, CancellationToken(), b));
    EXPECT_TRUE (bytesOf (a.midiFile) == bytesOf (b.midiFile));

    // Within one chord the quarters play the first or the second note as drawn: some chord
    // shows both.
    bool varied = false;
    for (const auto& chord : bars (8))
    {
        std::set<int> pitches;
        for (const auto& note : notesOf (a.midiFile))
            if (note.start >= chord.start && note.start < chord.end)
                pitches.insert (note.pitch);
        varied = varied || pitches.size() > 1;
    }
    EXPECT_TRUE (varied);
}

// A context keeps the pages it decoded lately; rendering presets in turn in one context
// gives what each gives in a fresh context, and the octave of the render applies each time.
TEST_F (RenderContextTest, DecodedPagesAreReusedWithoutCarryingState)
{
    auto settings = settingsFor (sequenceOf (bars (4)));
    settings.octaveShift = 1;

    auto chords = makePreset (BuiltInPages::chords(), "Keys");
    auto withoutBass = makePreset (BuiltInPages::chordsWithoutBass(), "Pads");

    auto fresh = [&] (PatchModel& preset)
    {
        RenderContext context (model->getRenderOwner());
        RenderResult result;
        EXPECT_TRUE (context.render (preset, settings, CancellationToken(), result));
        return bytesOf (result.midiFile);
    };

    const auto chordsAlone = fresh (*chords), withoutBassAlone = fresh (*withoutBass);
    ASSERT_FALSE (chordsAlone == withoutBassAlone);

    RenderContext shared (model->getRenderOwner());
    for (int round = 0; round < 3; ++round)
        for (auto* preset : { chords.get(), withoutBass.get() })
        {
            RenderResult result;
            ASSERT_TRUE (shared.render (*preset, settings, CancellationToken(), result));
            EXPECT_TRUE (bytesOf (result.midiFile) == (preset == chords.get() ? chordsAlone : withoutBassAlone))
                << "round " << round << ", " << preset->name;
            EXPECT_EQ (PluginModel::of (shared.getModel()).pages[0]->octaveShift, 1);
        }

    EXPECT_LE (PluginModel::of (shared.getModel()).renderCaches.parsedPages.size(), 2u);
}

// A render loads the page element a record's run made, never its data string: for every
// preset of the library the pages prepared from the elements equal those prepared from
// the elements' data strings (records fixed, so that they are not run again).
TEST_F (RenderContextTest, PageElementsLoadAsTheirDataStrings)
{
    auto settings = settingsFor (sequenceOf (bars (4)));
    settings.octaveShift = -1;
    ASSERT_FALSE (generator().patchModels.isEmpty());
    std::set<juce::String> distinct;

    for (auto* preset : generator().patchModels)
    {
        ASSERT_FALSE (preset->pages.isEmpty()) << preset->name;
        RenderContext fromElements (model->getRenderOwner()), fromTexts (model->getRenderOwner());
        preset->preparePages (fromElements.getModel(), &settings);
        const auto expected = pagesOf (PluginModel::of (fromElements.getModel()));
        distinct.insert (expected);

        for (auto* record : preset->pages)
        {
            ASSERT_NE (record->getPageXml(), nullptr) << preset->name;
            record->setDataString (record->getDataString());
            ASSERT_EQ (record->getPageXml(), nullptr);
            record->isFixed = true;
        }

        preset->preparePages (fromTexts.getModel(), &settings);
        EXPECT_EQ (pagesOf (PluginModel::of (fromTexts.getModel())), expected) << preset->name;
    }

    EXPECT_GT (distinct.size(), generator().patchModels.size() / 2);   // the presets do differ
}

// A context that prepared other pages before prepares each preset as a fresh one does:
// page elements, data texts and a record whose data string was set after its run, one
// after the other in one context.
TEST_F (RenderContextTest, PreparedPagesFollowEachPreset)
{
    const auto settings = settingsFor (sequenceOf (bars (4)));
    ASSERT_GE (generator().patchModels.size(), 3);
    auto& first = *generator().patchModels[0];
    auto& second = *generator().patchModels[1];
    auto& third = *generator().patchModels[2];
    auto simple = makePreset (BuiltInPages::chordsWithoutBass(), "Pads");

    RenderContext shared (model->getRenderOwner());
    const auto check = [&] (PatchModel& preset, const char* step)
    {
        const auto expected = freshPagesOf (preset, settings);
        preset.preparePages (shared.getModel(), &settings);
        EXPECT_EQ (pagesOf (PluginModel::of (shared.getModel())), expected) << step;
        return expected;
    };

    const auto firstPages = check (first, "first");
    check (first, "first again");
    EXPECT_NE (check (second, "second"), firstPages);
    check (*simple, "simple");
    check (first, "first after the simple one");

    // Set to the data string of another preset's run: that text counts, not its own element.
    third.preparePages (shared.getModel(), &settings);
    auto& record = *third.pages[0];
    record.setDataString (second.pages[0]->getDataString());
    record.isFixed = true;
    check (third, "third with the second's data string");
    check (second, "second after the same data as text");
    check (first, "first at the end");
}

// Decoded page texts are kept per text, at most maxParsedPages of them; each text
// loads the page the plain decoder gives, also after it made room for others.
TEST_F (RenderContextTest, DecodedPageTextsAreKeptPerTextAndBounded)
{
    RenderContext context (model->getRenderOwner());
    auto& m = PluginModel::of (context.getModel());
    PageModel plain (model.get(), 1234), cached (&m, PatchPageModel::scratchPageIndex);

    const auto textFor = [&] (int i)
    {
        const auto pattern = juce::String (i % 7) + "|-|" + juce::String (i / 7 % 7) + "|#|" + juce::String (i / 49);
        return "Page 1\n" + pagescripttest::makePageDataString (*model, { { i % 30, pattern.toRawUTF8(), true, 12 + i % 3 * 12 } }, i % 5 - 2);
    };

    const auto matches = [&] (const juce::String& text)
    {
        const bool loaded = LoadSave::loadFirstPageDataString (&plain, text);
        return loaded == PatchModel::loadPageDataText (context.getModel(), &cached, text)
            && model->loadSave->getXmlForPageModel (&plain, 0, true)->isEquivalentTo (
                   m.loadSave->getXmlForPageModel (&cached, 0, true).get(), false)
            && plain.octaveShift == cached.octaveShift;
    };

    const int count = (int) RenderCaches::maxParsedPages + 20;

    for (int i = 0; i < count; ++i)
        ASSERT_TRUE (matches (textFor (i))) << i;

    EXPECT_EQ (m.renderCaches.parsedPages.size(), RenderCaches::maxParsedPages);
    EXPECT_TRUE (matches (textFor (0)));            // made room for the others, decoded again
    EXPECT_TRUE (matches (textFor (count - 1)));    // still kept
    EXPECT_TRUE (matches ("Page 1\nno page here"));  // nothing to load: both pages stay as they were
    EXPECT_EQ (m.renderCaches.parsedPages.size(), RenderCaches::maxParsedPages);
}
