#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "core/Sequencer.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProject.h"
#include "support/MessageRecorder.h"
#include "support/PumpUntil.h"
#include "support/ThreadCpuTime.h"

#include <atomic>
#include <future>
#include <map>
#include <thread>
#include <utility>

namespace
{
BuildConfig flavour (const char* f) { return { "Tonalyx", f }; }

// How long a test waits for something that should happen at once before it calls it a
// hang; it only keeps a broken build from blocking the suite.
constexpr auto giveUp = std::chrono::seconds (20);

PatternModel& patternOf (ArdentixAudioProcessor& p, int page, int slot)
{
    return *p.pluginModel.pages[page]->getPatternInSlot (slot);
}

juce::String stepsOf (const PatternModel& pattern)
{
    return pattern.getPatternStringForArea (0, pattern.length);
}

juce::MemoryBlock stateOf (ArdentixAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (ArdentixAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// The restore as it was made before pages were read aside: the page XML reader works on
// the live page inside the callback lock.
void restoreInPlace (ArdentixAudioProcessor& p, const juce::MemoryBlock& block)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    auto& model = p.pluginModel;
    const StateRestoreQuiet::Scope quiet (model.restoreQuiet);

    for (auto* child : xml->getChildIterator())
    {
        if (child->hasTagName ("general"))
        {
            p.pluginModel.stateXml.restoreGeneral (*child);
        }
        else if (child->hasTagName ("page"))
        {
            const juce::ScopedLock sl (p.getCallbackLock());
            model.loadSave->setPageModelFromXml (model.pages[child->getIntAttribute ("index")], child, true, true);
        }
    }

    model.sendActionMessage (PluginModel::repaintEverythingMessage);
}

// The preset files the tests and the factory content hold, in a fixed order.
juce::Array<juce::File> presetFiles()
{
    juce::Array<juce::File> files;

    for (const auto& folder : { juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources/factory/content"),
                                juce::File (TONALYX_TEST_DATA_DIR).getChildFile ("presets"),
                                juce::File (TONALYX_TEST_DATA_DIR).getChildFile ("concepts") })
        files.addArray (folder.findChildFiles (juce::File::findFiles, true, "*.pge"));

    files.sort();
    return files;
}

// A state whose twelve pages come from preset files (from the first one on), with page
// settings, long patterns and the current page varied by the seed.
juce::MemoryBlock stateFromPresets (const char* f, const juce::Array<juce::File>& files, int first, int seed)
{
    ArdentixAudioProcessor p (flavour (f));
    auto& model = p.pluginModel;
    juce::Random rng (seed);

    for (int index = 0; index < 12; ++index)
    {
        auto* page = model.pages[index];

        if (auto xml = juce::parseXML (files[(first + index) % files.size()]))
            model.loadSave->setPageModelFromXml (page, xml.get(), true, true);

        page->setSwing (0.5 + 0.05 * rng.nextInt (5));
        page->setSwingType (rng.nextBool() ? 8 : 16);
        page->setSpeedModificator (rng.nextBool() ? 1.0 : 0.5);
        page->setDeterministicFactor (rng.nextInt (3) - 1);
        page->setOctaveShift (rng.nextInt (3) - 1);
        page->setPresetName (rng.nextBool() ? juce::String() : "Preset " + juce::String (seed));
        page->setTags (rng.nextBool() ? juce::String() : "a|b");
        page->setArpType (rng.nextInt (3));
        page->setPatternTriggerType (rng.nextInt (3));
        page->scaleModel.setRootNote (rng.nextInt (12));
        page->scaleModel.setScaleNumber (rng.nextInt (6));
        page->inputTransformer.setValuesFromString (rng.nextBool() ? juce::String() : "1,0,0,0,0,0,0_1000");

        auto& pattern = *page->getPatternInSlot (rng.nextInt (PageModel::numPatterns));
        pattern.setFromPatternString (rng.nextBool() ? "0|1{v(50,-10)}|2S(5)|#|-|3B|0V(60)|1{n(40,2)}|2|-|-|3|0|0|1|2|3|-|-|1"
                                                     : "0|-");
        pattern.setActive (1, true);
        pattern.setChannel (1 + rng.nextInt (16));
    }

    model.setCurrentPageNumber (rng.nextInt (12), false);
    return stateOf (p);
}

// Every message that reaches the listeners of the model, its pages, their scales and
// transformations, patterns and steps, the synthesiser and the sub-project, in order.
struct MessageLog
{
    struct Tap : juce::ActionListener
    {
        Tap (MessageLog& l, juce::ActionBroadcaster& b, juce::String n) : log (l), broadcaster (b), name (std::move (n))
        {
            broadcaster.addActionListener (this);
        }

        ~Tap() override { broadcaster.removeActionListener (this); }

        void actionListenerCallback (const juce::String& message) override { log.lines.add (name + ": " + message); }

        MessageLog& log;
        juce::ActionBroadcaster& broadcaster;
        juce::String name;
    };

    void listen (juce::ActionBroadcaster& b, const juce::String& name) { taps.push_back (std::make_unique<Tap> (*this, b, name)); }

    void listenToEverything (PluginModel& model)
    {
        listen (model, "model");
        listen (*model.synthAudioSource, "synth");

        if (auto* sub = model.subProject.get())
        {
            listen (*sub, "subProject");

            for (auto* parameter : sub->parameters)
                listen (*parameter, "parameter " + parameter->key);
        }

        for (int index = 0; index < model.pages.size(); ++index)
        {
            auto& page = *model.pages[index];
            const auto pageName = "page " + juce::String (index);
            listen (page, pageName);
            listen (page.scaleModel, pageName + " scale");
            listen (page.inputTransformer, pageName + " transformation");

            for (int slot = 0; slot < PageModel::numPatterns; ++slot)
            {
                auto& pattern = *page.getPatternInSlot (slot);
                const auto patternName = pageName + " pattern " + juce::String (slot);
                listen (pattern, patternName);
                listen (pattern.inputTransformer, patternName + " transformation");
                listen (pattern.chordChangeStep, patternName + " chord change");

                for (int i = 0; i < pattern.steps.size(); ++i)
                    listen (*pattern.steps[i], patternName + " step " + juce::String (i));
            }
        }
    }

    // Lets the message loop deliver until nothing more comes.
    void pumpUntilQuiet()
    {
        EXPECT_TRUE (testenv::MessageRecorder::pumpUntilQuiet ([this] { return lines.size(); }));
    }

    juce::StringArray lines;
    std::vector<std::unique_ptr<Tap>> taps;
};

// Calls of the patterns' content listeners, by pattern.
struct ContentCalls : PatternModel::ContentListener
{
    void patternContentWillBeReplaced (PatternModel& pattern) override { ++replaced[&pattern]; }
    void patternWillBeDeleted (PatternModel&) override {}
    std::map<PatternModel*, int> replaced;
};

// What one can see of an instance after a restore.
struct AfterRestore
{
    juce::MemoryBlock state;
    juce::StringArray messages;
    int changeNumber = 0;
    std::vector<int> patternIds;
    std::vector<int> contentReplacements;
    juce::StringArray stepTexts;   // every step object of every pattern, with markers, and the chord-change step
    int heldNotes = 0;
    int sequencers = 0;
    int stoppedSequencers = 0;
};

// Restores state into an instance that held `before` (none: a new one) while it plays a
// held chord, in place or through setStateInformation, and records what happened.
AfterRestore restoreAndWatch (const char* f, const juce::MemoryBlock* before, const juce::MemoryBlock& state, bool inPlace)
{
    ArdentixAudioProcessor p (flavour (f));
    auto& model = p.pluginModel;
    model.clock = [] { return 1.0e7; };
    model.hostNotificationArmed = true;

    // The sub-project's own timer would generate pages whenever the message loop lets it.
    if (auto* sub = model.subProject.get())
        sub->respondsToParameterChanges = false;

    if (before != nullptr)
        restore (p, *before);

    // Markers are not part of the state: a restore leaves them where they are.
    for (int slot : { 0, 7 })
        model.pages[model.currentPageNumber]->getPatternInSlot (slot)->setFromPatternString ("0M(2)|1M(3)|-|2B|3M(1)");

    // A chord held on the current page, with its sequencers running.
    p.prepareToPlay (44100.0, 256);
    {
        juce::AudioBuffer<float> audio (2, 256);
        juce::MidiBuffer midi;
        for (int note : { 48, 60, 64, 67 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        const juce::ScopedLock sl (p.getCallbackLock());
        p.processBlock (audio, midi);
    }

    // What the block left in the chord-change steps depends on chance: a known content instead.
    for (auto* page : model.pages)
        for (auto* pattern : page->getPatternModels())
            pattern->chordChangeStep.setFromString ("2B(2)V(40)M(5){v(50,-10)}");

    MessageLog log;
    log.pumpUntilQuiet();
    log.lines.clear();
    log.listenToEverything (model);

    ContentCalls calls;
    for (auto* page : model.pages)
        for (auto* pattern : page->getPatternModels())
            pattern->addContentListener (&calls);

    if (inPlace)
        restoreInPlace (p, state);
    else
        restore (p, state);

    log.pumpUntilQuiet();

    AfterRestore seen;
    seen.state = stateOf (p);
    seen.messages = log.lines;
    seen.changeNumber = model.internalChangeNumber;
    seen.heldNotes = model.heldNotes.count();
    seen.sequencers = model.sequencers.size();

    for (auto* sequencer : model.sequencers)
        seen.stoppedSequencers += sequencer->stopped ? 1 : 0;

    for (auto* page : model.pages)
    {
        for (auto* pattern : page->getPatternModels())
        {
            seen.patternIds.push_back (pattern->id);
            seen.contentReplacements.push_back (calls.replaced[pattern]);
            juce::StringArray tokens;
            for (auto* step : pattern->steps)
                tokens.add (step->getString());
            seen.stepTexts.add (tokens.joinIntoString ("|") + " / " + pattern->chordChangeStep.getString());
            pattern->removeContentListener (&calls);
        }
    }

    return seen;
}
}

// Reading the pages aside and swapping them in changes nothing that can be seen: the
// state written back, every message in its order, the host's change counter, the pattern
// ids, the content listeners' calls and what happens to the playing chord are those of
// reading each page in place.
TEST (StateRestore, ReadingPagesAsideEndsAsReadingThemInPlace)
{
    const auto files = presetFiles();
    ASSERT_GE (files.size(), 24);

    struct Case
    {
        const char* flavour;
        int first;            // preset of page 0 of the restored state
        int beforeFirst;      // of the state the instance held before; -1: a new instance
    };

    const Case cases[] = {
        { "0", 0, -1 },  { "0", 12, 30 }, { "0", 40, 3 },   { "0", 60, 60 },
        { "1", 0, -1 },  { "1", 24, 7 },  { "1", 50, 18 },  { "1", 70, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.flavour) + " " + juce::String (c.first) + " over " + juce::String (c.beforeFirst));
        const auto state = stateFromPresets (c.flavour, files, c.first, c.first + 1);
        juce::MemoryBlock before;

        if (c.beforeFirst >= 0)
            before = stateFromPresets (c.flavour, files, c.beforeFirst, c.beforeFirst + 2);

        const auto* held = c.beforeFirst >= 0 ? &before : nullptr;
        const auto inPlace = restoreAndWatch (c.flavour, held, state, true);
        const auto aside = restoreAndWatch (c.flavour, held, state, false);

        EXPECT_EQ (aside.state, inPlace.state);
        EXPECT_GT (inPlace.messages.size(), 100);
        EXPECT_EQ (aside.messages, inPlace.messages);
        EXPECT_EQ (aside.changeNumber, inPlace.changeNumber);
        EXPECT_EQ (aside.patternIds, inPlace.patternIds);
        EXPECT_EQ (aside.contentReplacements, inPlace.contentReplacements);
        EXPECT_EQ (aside.stepTexts, inPlace.stepTexts);
        EXPECT_EQ (aside.heldNotes, inPlace.heldNotes);
        EXPECT_EQ (aside.sequencers, inPlace.sequencers);
        EXPECT_EQ (aside.stoppedSequencers, inPlace.stoppedSequencers);
    }
}

namespace
{
// Pages that play without chance: one leading pattern per page and its children, no
// random effects; the trigger type and strings differ by the variant.
void fillPlainly (ArdentixAudioProcessor& p, int variant)
{
    const char* strings[] = { "0|1|2|3", "0|-|2|#", "3B|2|1V(70)|0", "0S(4)|-|-|1" };

    for (int index = 0; index < 12; ++index)
    {
        auto& page = *p.pluginModel.pages[index];
        page.setPatternTriggerType ((index + variant) % 3);
        page.setSwing (variant == 0 ? 0.5 : 0.6);
        page.setDeterministicFactor (3 + variant);

        for (int slot = 0; slot < 4 + variant; ++slot)
        {
            auto& pattern = *page.getPatternInSlot (slot);
            pattern.setFromPatternString (strings[(slot + variant) % 4]);
            pattern.setActive (1, true);
            pattern.setChannel (slot + 1);
            pattern.setInputSource (slot == 0 ? 0 : -1);
        }
    }
}

// The output of blocks with a chord struck and let go again, as text.
juce::String play (ArdentixAudioProcessor& p, int blocks)
{
    juce::String out;
    juce::AudioBuffer<float> audio (2, 256);

    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b % 40 == 0)
            for (int note : { 48, 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (b % 40 == 30)
            for (int note : { 48, 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        {
            const juce::ScopedLock sl (p.getCallbackLock());
            p.processBlock (audio, midi);
        }
        for (const auto m : midi)
            out << b << ":" << m.samplePosition << ":" << juce::String::toHexString (m.data, m.numBytes) << " ";
    }

    return out;
}
}

// What plays after a restore that came in the middle of a held chord, on every trigger
// type (the releases and clock restarts of the reading), is what plays after reading the
// pages in place.
TEST (StateRestore, PlayingOnAfterARestoreIsAsAfterReadingInPlace)
{
    ArdentixAudioProcessor source (flavour ("0"));
    fillPlainly (source, 1);
    source.pluginModel.setCurrentPageNumber (4, false);
    const auto state = stateOf (source);

    juce::String played[2];

    for (const bool inPlace : { true, false })
    {
        ArdentixAudioProcessor p (flavour ("0"));
        p.prepareToPlay (44100.0, 256);
        fillPlainly (p, 0);
        p.pluginModel.setCurrentPageNumber (4, false);
        played[inPlace ? 0 : 1] = play (p, 25);

        if (inPlace)
            restoreInPlace (p, state);
        else
            restore (p, state);

        played[inPlace ? 0 : 1] << "| " << play (p, 200);
    }

    EXPECT_GT (played[0].length(), 500);
    EXPECT_EQ (played[1], played[0]);
}

// A block that comes while a restore is under way runs at once: the restore reads each
// page aside and holds the callback lock only to swap it in. The restore is held where
// it tells the live pattern's content listeners that the content is about to change.
TEST (StateRestore, ABlockDuringARestoreDoesNotWaitForIt)
{
    ArdentixAudioProcessor source (flavour ("0"));
    patternOf (source, 0, 0).setFromPatternString ("3|2|1|0");
    const auto state = stateOf (source);

    ArdentixAudioProcessor p (flavour ("0"));
    p.prepareToPlay (44100.0, 256);
    auto& live = patternOf (p, 0, 0);
    const auto before = stepsOf (live);
    ASSERT_NE (before, "3|2|1|0");

    std::promise<void> go, blockDone;
    std::thread audio ([&]
    {
        go.get_future().wait();
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const juce::ScopedLock sl (p.getCallbackLock());
        p.processBlock (buffer, midi);
        blockDone.set_value();
    });

    struct HoldRestore : PatternModel::ContentListener
    {
        std::function<void()> once;
        void patternContentWillBeReplaced (PatternModel&) override
        {
            if (auto f = std::exchange (once, nullptr))
                f();
        }
        void patternWillBeDeleted (PatternModel&) override {}
    } hold;

    bool ranDuringRestore = false;
    juce::String contentDuringRestore;
    auto done = blockDone.get_future();
    hold.once = [&]
    {
        go.set_value();
        ranDuringRestore = done.wait_for (giveUp) == std::future_status::ready;
        contentDuringRestore = stepsOf (live);
    };

    live.addContentListener (&hold);
    restore (p, state);
    live.removeContentListener (&hold);

    const bool restoreToldTheListener = hold.once == nullptr;
    if (! restoreToldTheListener)
        go.set_value();
    audio.join();

    EXPECT_TRUE (restoreToldTheListener);
    EXPECT_TRUE (ranDuringRestore);
    EXPECT_EQ (contentDuringRestore, before);   // nothing of the page changed yet
    EXPECT_EQ (stepsOf (live), "3|2|1|0");
}

// What a restore replaces leaves with the copy it was read into, which goes on the
// restoring thread after the swap; the live page keeps its pattern and step objects,
// whatever the audio thread does meanwhile.
TEST (StateRestore, OldContentLeavesWithTheCopyOnTheRestoringThread)
{
    ArdentixAudioProcessor source (flavour ("0"));
    patternOf (source, 2, 5).setFromPatternString ("0|1|2|3|4|5|6|7|0|1|2|3|4|5|6|7|0|1|2|3");
    patternOf (source, 2, 5).setActive (1, true);
    const auto state = stateOf (source);

    ArdentixAudioProcessor p (flavour ("0"));
    p.prepareToPlay (44100.0, 256);
    auto& model = p.pluginModel;
    auto& live = patternOf (p, 2, 5);
    live.setFromPatternString ("0{v(50,-10)}|-|1");
    const auto oldSteps = stepsOf (live);
    const juce::Array<StepData*> oldStepObjects (live.steps.getRawDataPointer(), live.steps.size());

    struct Goes : PatternModel::ContentListener
    {
        void patternContentWillBeReplaced (PatternModel&) override {}
        void patternWillBeDeleted (PatternModel& pattern) override
        {
            threads.push_back (std::this_thread::get_id());
            if (pattern.id == watchedId)
                watchedContent = stepsOf (pattern);
        }
        std::vector<std::thread::id> threads;
        int watchedId = -1;
        juce::String watchedContent;
    } goes;

    goes.watchedId = live.id;
    int pagesReadAside = 0;
    model.stateXml.pageReadAside = [&] (PageModel&, PageModel& aside)
    {
        ++pagesReadAside;
        for (auto* pattern : aside.getPatternModels())
            pattern->addContentListener (&goes);
    };

    // Blocks run all along, holding a chord.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread::id audioThread;
    std::promise<void> started;
    std::thread audio ([&]
    {
        audioThread = std::this_thread::get_id();
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int b = 0; ! stop.load(); ++b)
        {
            midi.clear();
            if (b % 20 == 0)
                for (int note : { 48, 60, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 0);
            {
                const juce::ScopedLock sl (p.getCallbackLock());
                p.processBlock (buffer, midi);
            }
            if (++blocks == 1)
                started.set_value();
        }
    });
    started.get_future().wait();

    restore (p, state);
    stop = true;
    audio.join();

    EXPECT_EQ (pagesReadAside, 12);
    EXPECT_EQ ((int) goes.threads.size(), 12 * PageModel::numPatterns);
    for (const auto& thread : goes.threads)
        EXPECT_EQ (thread, std::this_thread::get_id());
    EXPECT_NE (audioThread, std::this_thread::get_id());
    EXPECT_EQ (goes.watchedContent, oldSteps);

    EXPECT_EQ (stepsOf (live), "0|1|2|3|4|5|6|7|0|1|2|3|4|5|6|7|0|1|2|3");
    ASSERT_GE (live.steps.size(), 20);
    for (int i = 0; i < oldStepObjects.size(); ++i)
        EXPECT_EQ (live.steps[i], oldStepObjects[i]) << i;
    for (auto* step : live.steps)
        EXPECT_EQ (step->patternModel, &live);
}

// Restores while blocks play, for the thread checkers: pages and patterns swap under the
// callback lock while the audio thread reads them.
TEST (StateRestore, RestoresWhileBlocksArePlayed)
{
    const auto files = presetFiles();
    const juce::MemoryBlock states[] = { stateFromPresets ("0", files, 0, 1), stateFromPresets ("0", files, 20, 2),
                                         stateFromPresets ("0", files, 40, 3) };

    ArdentixAudioProcessor p (flavour ("0"));
    p.prepareToPlay (44100.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int b = 0; ! stop.load(); ++b)
        {
            midi.clear();
            if (b % 30 == 0)
                for (int note : { 50, 57, 62, 65 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 3);
            if (b % 30 == 20)
                for (int note : { 50, 57, 62, 65 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 5);
            if (b % 45 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, b % 12, (juce::uint8) 100), 7);
            {
                const juce::ScopedLock sl (p.getCallbackLock());
                p.processBlock (buffer, midi);
            }
            ++blocks;
        }
    });

    for (int i = 0; i < 9; ++i)
    {
        restore (p, states[i % 3]);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    const int target = blocks.load() + 50;
    while (blocks.load() < target)
        std::this_thread::yield();

    stop = true;
    audio.join();

    const auto after = stateOf (p);
    auto written = juce::AudioProcessor::getXmlFromBinary (after.getData(), (int) after.getSize());
    auto wanted = juce::AudioProcessor::getXmlFromBinary (states[2].getData(), (int) states[2].getSize());
    ASSERT_NE (written, nullptr);
    ASSERT_NE (wanted, nullptr);

    // The pages are those of the last state (the blocks may have switched the page).
    for (int index = 0; index < 12; ++index)
        EXPECT_TRUE (written->getChildElement (index + 1)->isEquivalentTo (wanted->getChildElement (index + 1), false)) << index;
}

namespace
{
// The state's elements: "general" first, then its pages in order.
struct StateParts
{
    explicit StateParts (const juce::MemoryBlock& block)
        : xml (juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
    {
        for (auto* child : xml->getChildIterator())
            (child->hasTagName ("page") ? pages : general).add (child);
    }

    std::unique_ptr<juce::XmlElement> xml;
    juce::Array<juce::XmlElement*> general, pages;
};

// A state of these elements, copied, as a host block.
juce::MemoryBlock blockOf (const juce::Array<juce::XmlElement*>& elements)
{
    juce::XmlElement state ("Embrosa");
    for (auto* e : elements)
        state.addChildElement (new juce::XmlElement (*e));

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

// What an instance of the flavour saves after restoring block into it.
juce::MemoryBlock savedAfterRestoring (const char* f, const juce::MemoryBlock& block)
{
    ArdentixAudioProcessor p (flavour (f));
    restore (p, block);
    return stateOf (p);
}
}

// A state may name a page more than once; the last element of each page is the one read,
// so the instance saves what it saves after a state with that element alone.
TEST (StateRestore, APageGivenMoreThanOnceIsReadFromItsLastElement)
{
    const auto files = presetFiles();
    const juce::XmlElement emptyPage = [] { juce::XmlElement e ("page"); e.setAttribute ("index", 0); return e; }();

    enum class Layout { eachPageThrice, allPagesTwice, otherPagesFirst, emptyPagesFirst };
    const std::pair<Layout, const char*> layouts[] = { { Layout::eachPageThrice, "each page thrice" },
                                                       { Layout::allPagesTwice, "all pages twice" },
                                                       { Layout::otherPagesFirst, "other pages first" },
                                                       { Layout::emptyPagesFirst, "2000 empty page 0 first" } };

    for (const char* f : { "0", "1", "3" })
    {
        const auto single = stateFromPresets (f, files, 5, 11);
        const auto other = stateFromPresets (f, files, 33, 12);
        const StateParts parts (single), otherParts (other);
        ASSERT_EQ (parts.pages.size(), 12);
        const auto expected = savedAfterRestoring (f, single);
        ASSERT_EQ (expected, single);

        for (const auto& [layout, name] : layouts)
        {
            SCOPED_TRACE (juce::String (f) + ", " + name);
            auto elements = parts.general;

            if (layout == Layout::otherPagesFirst)
                elements.addArray (otherParts.pages);

            for (int i = 0; i < 2000 && layout == Layout::emptyPagesFirst; ++i)
                elements.add (const_cast<juce::XmlElement*> (&emptyPage));

            for (auto* page : parts.pages)
                for (int copy = 0; copy < (layout == Layout::eachPageThrice ? 3 : 1); ++copy)
                    elements.add (page);

            if (layout == Layout::allPagesTwice)
                elements.addArray (parts.pages);

            EXPECT_EQ (savedAfterRestoring (f, blockOf (elements)), expected);
        }
    }
}

// Restoring a state of real pages given over and over (1,500 and 3,000 page elements), with
// the messages the restore sends delivered: twice the pages cost at most about twice as
// much. Reading every element and delivering all their messages grows by more than three.
TEST (StateRestore, ARestoreOfRepeatedPagesCostsInProportionToTheState)
{
    const auto single = stateFromPresets ("0", presetFiles(), 17, 21);
    const StateParts parts (single);
    const int copies[] = { 125, 250 };
    juce::MemoryBlock blocks[2];

    for (int i = 0; i < 2; ++i)
    {
        auto elements = parts.general;
        for (int copy = 0; copy < copies[i]; ++copy)
            elements.addArray (parts.pages);
        blocks[i] = blockOf (elements);
    }

    ArdentixAudioProcessor p (flavour ("0"));
    bool allDelivered = true;

    // The restore, then the message loop until what the restore sent has come through.
    const auto restoreAndDeliver = [&] (int i)
    {
        return [&, i]
        {
            restore (p, blocks[i]);
            allDelivered = testenv::deliverPostedMessages() && allDelivered;
        };
    };

    const auto [smaller, larger] = testenv::leastThreadCpuSecondsByTurns (3, restoreAndDeliver (0), restoreAndDeliver (1));

    EXPECT_TRUE (allDelivered);
    EXPECT_EQ (stateOf (p), single);
    EXPECT_GT (blocks[1].getSize(), 1000000u);
    EXPECT_LT (testenv::costGrowth (smaller, larger), 2.5) << smaller << " and " << larger;
}
