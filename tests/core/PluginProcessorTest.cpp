/*
 * Checks the processor's host-facing behaviour in the four build flavours: names and buses, the
 * single internal-change parameter, saving and restoring state, and MIDI in bypass. The helpers
 * build a processor for a flavour, take its state block, pass hand-made XML through the
 * framework's binary container, and reach a pattern by page and slot. HostEar counts what reaches
 * the host listener and the parameter listener. With these counts the tests show that a restore
 * tells no one of a change and that a later user edit is told once. Several tests replace the
 * model's clock so they can stay inside the host quiet period or step past it without waiting.
 */
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "support/HostileXml.h"
#include "support/MessageRecorder.h"

#include <chrono>
#include <cstring>
#include <future>
#include <limits>
#include <vector>

namespace
{
// Only the flavour varies; the product name stays fixed, and the tests pass "0" to "3".
BuildConfig flavour (const char* f) { return { "Tonalyx", f }; }

// Takes the processor's state the way a host does, so two instances can be compared byte for byte.
juce::MemoryBlock stateOf (ArdentixAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Takes the same path as a host's saved block: the XML goes into the framework's binary container
// and then through setStateInformation. Tests use it to hand-build states that no instance would
// write.
void restore (ArdentixAudioProcessor& p, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Maps the page's slot to its pattern id and then to the model's pattern. There is no bounds
// check, so the page and slot must exist in the flavour under test.
PatternModel* pattern (ArdentixAudioProcessor& p, int page, int slot)
{
    return p.pluginModel.getPatternModelForId (p.pluginModel.pages[page]->patternIds[slot]);
}

// What the host and the parameter's listeners are told of the parameter.
struct HostEar : juce::AudioProcessorListener, juce::AudioProcessorParameter::Listener
{
    // The processor-listener callback is how the host hears of a parameter change, so each call
    // counts as one host notification. The other two overrides ignore their calls.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++hostCalls; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Counts the second path a change could take, the parameter's own listeners.
    void parameterValueChanged (int, float) override { ++parameterCalls; }
    void parameterGestureChanged (int, bool) override {}
    int hostCalls = 0, parameterCalls = 0;
};
}

TEST (PluginProcessor, AnswersTheHostAsAStereoMidiInstrument)
{
    // Each flavour has a name of its own in a host's list; the identity behind the
    // folders and the state stays the product's.
    const std::pair<const char*, const char*> names[] { { "0", "Tonalyx Player" }, { "1", "Tonalyx" },
                                                        { "2", "Tonalyx Generator" }, { "3", "Tonalyx Converter" } };
    for (const auto& [f, name] : names)
    {
        ArdentixAudioProcessor p (flavour (f));
        SCOPED_TRACE (f);
        EXPECT_EQ (p.getName(), juce::String (name));
        EXPECT_EQ (p.pluginModel.productIdentity(), "Tonalyx");
        // No input bus, but MIDI goes both in and out through one stereo output named "Output".
        // The instrument shows the host an audio bus even though it only handles MIDI.
        EXPECT_EQ (p.getBusCount (true), 0);
        ASSERT_EQ (p.getBusCount (false), 1);
        EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
        EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (p.acceptsMidi());
        EXPECT_TRUE (p.producesMidi());
        EXPECT_FALSE (p.isMidiEffect());
        EXPECT_EQ (p.getNumPrograms(), 1);
        EXPECT_EQ (p.getProgramName (0), juce::String ("Default"));
        EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    }
}

TEST (PluginProcessor, InternalChangeParameterExistsExceptInTheGenerator)
{
    for (const char* f : { "0", "1", "3" })
    {
        ArdentixAudioProcessor p (flavour (f));
        // Exactly one parameter in these flavours. The streamed flavour names the failing case.
        ASSERT_EQ (p.getParameters().size(), 1) << f;
        auto* param = dynamic_cast<juce::AudioParameterInt*> (p.getParameters()[0]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterID(), "mInternalChangeParameter");
        EXPECT_EQ (param->getName (100), "InternalChange");
        EXPECT_EQ (param->getRange().getStart(), 0);
        EXPECT_EQ (param->getRange().getEnd(), 1000);
        EXPECT_EQ (param->get(), 0);
    }

    // The generator flavour exposes no parameter and does not use the plugin model, yet it still
    // makes a clock tick manager.
    ArdentixAudioProcessor generator (flavour ("2"));
    EXPECT_TRUE (generator.getParameters().isEmpty());
    EXPECT_NE (generator.clockTickManager, nullptr);
    EXPECT_FALSE (generator.usesPluginModel);
}

TEST (PluginProcessor, OnlyStereoOutputLayoutsAreSupported)
{
    ArdentixAudioProcessor p (flavour ("1"));
    juce::AudioProcessor::BusesLayout layout;

    EXPECT_FALSE (p.isBusesLayoutSupported (layout)); // no output bus
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (p.isBusesLayoutSupported (layout));
    // Replacing mono with stereo on the same bus is the only difference between the layout refused
    // above and the one accepted here.
    layout.outputBuses.set (0, juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.isBusesLayoutSupported (layout));
    layout.inputBuses.add (juce::AudioChannelSet::mono()); // the input side is not looked at
    EXPECT_TRUE (p.isBusesLayoutSupported (layout));
}

TEST (PluginProcessor, HostParameterChangesReachTheModel)
{
    ArdentixAudioProcessor p (flavour ("1"));
    auto* param = p.internalChangeParameter;
    // The host sends a normalised value. Converting 321 into 0..1 must land back on exactly 321 in
    // the model's counter, so the parameter writes straight into the model.
    param->setValueNotifyingHost (param->convertTo0to1 (321.0f));
    EXPECT_EQ (p.pluginModel.internalChangeNumber, 321);
}

TEST (PluginProcessor, ChangeCounterIsPushedToTheHostAfterTheQuietPeriod)
{
    ArdentixAudioProcessor p (flavour ("0"));
    auto& model = p.pluginModel;
    // The model reads time through a replaceable clock. Fixing both the clock and the construction
    // time lets the test decide exactly when the quiet period ends.
    double now = 5.0e6;
    model.clock = [&] { return now; };
    model.constructionTimeMs = now;

    model.internalChangeNumber = 12;
    // Any action message makes the processor consider pushing the counter to its parameter; inside
    // the quiet period it must leave the parameter at 0.
    model.sendActionMessage ("anything");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (p.internalChangeParameter->get(), 0); // inside the quiet period

    // 10600 ms after construction the quiet period is over. The push goes through the message
    // loop, so the test pumps until the parameter shows 12.
    now += 10600.0;
    model.sendActionMessage ("anything");
    EXPECT_TRUE (testenv::pumpUntil ([&] { return p.internalChangeParameter->get() == 12; }));
    EXPECT_EQ (p.internalChangeParameter->get(), 12);
}

// A host reads its parameters right after a restore: the parameter holds the restored
// counter at once, and the restore tells neither the host nor the parameter's listeners
// of it, inside the quiet period or after it. Inside the quiet period nothing follows.
TEST (PluginProcessor, ARestoredCounterIsTheParameterAtOnceWithoutTellingTheHost)
{
    struct Case { const char* flavour; int counter; bool quietPeriodOver; };
    // 997 is the largest counter value, because the counter wraps modulo 998. The last case runs
    // with notification already armed.
    const Case cases[] = { { "0", 437, false }, { "1", 12, false }, { "3", 997, false }, { "1", 437, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.flavour) + " " + juce::String (c.counter) + (c.quietPeriodOver ? " armed" : ""));
        ArdentixAudioProcessor saved (flavour (c.flavour));
        saved.pluginModel.internalChangeNumber = c.counter;
        const auto block = stateOf (saved);

        ArdentixAudioProcessor fresh (flavour (c.flavour));
        // Arming by hand makes the instance behave as if its quiet period had passed, without
        // moving a clock.
        fresh.pluginModel.hostNotificationArmed = c.quietPeriodOver;
        HostEar ear;
        fresh.addListener (&ear);
        fresh.internalChangeParameter->addListener (&ear);

        // The restore must set the parameter at once, before any posted message is delivered,
        // because a host may read it straight after.
        fresh.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (fresh.internalChangeParameter->get(), c.counter);
        EXPECT_FLOAT_EQ (fresh.getParameters()[0]->getValue(), fresh.internalChangeParameter->convertTo0to1 ((float) c.counter));
        EXPECT_EQ (ear.hostCalls, 0);
        EXPECT_EQ (ear.parameterCalls, 0);

        // When unarmed, delivering everything the restore posted must still leave the counter, the
        // parameter and both listeners unchanged.
        if (! c.quietPeriodOver)
        {
            EXPECT_TRUE (testenv::deliverPostedMessages());
            EXPECT_EQ (fresh.pluginModel.internalChangeNumber, c.counter);
            EXPECT_EQ (fresh.internalChangeParameter->get(), c.counter);
            EXPECT_EQ (ear.hostCalls, 0);
            EXPECT_EQ (ear.parameterCalls, 0);
        }

        // ear is destroyed before fresh, so both registrations are undone while ear still exists.
        fresh.internalChangeParameter->removeListener (&ear);
        fresh.removeListener (&ear);
    }
}

// A restore is the host's own act, also long after the instance was made: once the message
// loop has delivered all that the restore sent, the counter is the restored one and neither
// the host, the parameter's listeners nor the processor heard of a change; the user's next
// change is one change, told once. A VST3 host on Linux restores from a thread of its own.
TEST (PluginProcessor, ARestoreAfterTheQuietPeriodIsNoChangeButTheNextEditIs)
{
    struct Case { const char* flavour; int counter; bool fromHostThread; };
    const Case cases[] = { { "0", 932, false }, { "1", 932, false }, { "3", 932, false }, { "1", 997, false },
                           { "0", 40, true },   { "1", 932, true },  { "3", 5, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.flavour) + " " + juce::String (c.counter) + (c.fromHostThread ? " host thread" : ""));
        ArdentixAudioProcessor saved (flavour (c.flavour));
        // The saved instance differs from a fresh one in patterns, transformers, swing, scale
        // root, current page and counter, so the block carries real content to restore.
        pattern (saved, 2, 3)->setActive (1, true);
        pattern (saved, 2, 3)->setFromPatternString ("0|2|-|1");
        pattern (saved, 7, 0)->inputTransformer.setValuesFromString ("1,0,0,0,0,0,0_1000");
        saved.pluginModel.pages[2]->setSwing (0.58);
        saved.pluginModel.pages[9]->inputTransformer.setValuesFromString ("1,0,0,0,0,0,0_1000");
        saved.pluginModel.pages[9]->scaleModel.setRootNote (5);
        saved.pluginModel.setCurrentPageNumber (2, false);
        saved.pluginModel.internalChangeNumber = c.counter;
        const auto block = stateOf (saved);

        ArdentixAudioProcessor fresh (flavour (c.flavour));
        auto& model = fresh.pluginModel;
        double now = 1.0e7;
        // The clock is captured by reference, so later changes to now move the model's time.
        model.clock = [&now] { return now; };
        model.constructionTimeMs = now;

        HostEar ear;
        fresh.addListener (&ear);
        fresh.internalChangeParameter->addListener (&ear);
        testenv::MessageRecorder toProcessor (model);   // hears what the processor hears
        // One number sums processor messages and both listener counts; pumpUntilQuiet waits for it
        // to stop changing.
        const auto activity = [&] { return toProcessor.messages.size() + ear.hostCalls + ear.parameterCalls; };
        // Construction posts messages of its own. Draining them first keeps them out of the counts
        // taken around the restore.
        ASSERT_TRUE (testenv::MessageRecorder::pumpUntilQuiet (activity));
        // Confirms that the restore will really change this instance, so the checks below are not
        // passing by default.
        ASSERT_NE (stateOf (fresh), block);
        // Moves the clock past the quiet period, so from here on a change is pushed to the host.
        now += PluginModel::hostQuietPeriodMs + 1000.0;
        const auto edit = [&] (double swing)
        {
            // Changing the current page's swing is a user edit and must advance the counter.
            model.pages[model.currentPageNumber]->setSwing (swing);
            return testenv::MessageRecorder::pumpUntilQuiet (activity);
        };

        // The instance tells the host of an edit, so it would tell it of the restore's.
        ASSERT_TRUE (edit (0.66));
        // The counter starts at 0, so one edit gives exactly one host call and a parameter value
        // of 1.
        ASSERT_EQ (ear.hostCalls, 1);
        ASSERT_EQ (fresh.internalChangeParameter->get(), 1);

        // Counts are reset so that only what the restore causes is measured.
        ear.hostCalls = ear.parameterCalls = 0;
        toProcessor.messages.clear();

        if (c.fromHostThread)
        {
            // The host thread holds the message thread still, which takes the loop's help.
            auto restoring = std::async (std::launch::async, [&] { fresh.setStateInformation (block.getData(), (int) block.getSize()); });
            // The zero-timeout check inside pumpUntil keeps the message loop running between
            // polls, so a restore that needs the message thread can finish.
            testenv::pumpUntil ([&] { return restoring.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; });
            // Fails the case if pumpUntil gave up before the restore thread finished.
            ASSERT_EQ (restoring.wait_for (std::chrono::milliseconds (0)), std::future_status::ready);
        }
        else
        {
            fresh.setStateInformation (block.getData(), (int) block.getSize());
        }

        // Even from another thread, the parameter holds the restored counter as soon as
        // setStateInformation returns.
        EXPECT_EQ (fresh.internalChangeParameter->get(), c.counter);
        ASSERT_TRUE (testenv::MessageRecorder::pumpUntilQuiet (activity));

        EXPECT_GE (toProcessor.count (PluginModel::repaintEverythingMessage), 1);
        // No counter-change message: the restore does not count as an edit, even though the quiet
        // period is long over. It still asks for a full repaint.
        EXPECT_EQ (toProcessor.count (PluginModel::internalChangeNumberChangeMessage), 0);
        EXPECT_EQ (model.internalChangeNumber, c.counter);
        EXPECT_EQ (fresh.internalChangeParameter->get(), c.counter);
        EXPECT_EQ (ear.hostCalls, 0);
        EXPECT_EQ (ear.parameterCalls, 0);
        // Saving again gives the identical block, so nothing the delivered messages triggered
        // changed the restored state.
        EXPECT_EQ (stateOf (fresh), block);

        // The user's next edit is one change.
        ASSERT_TRUE (edit (0.71));
        // The counter wraps modulo 998: 932 becomes 933, 40 becomes 41, and 997 becomes 0.
        const int next = (c.counter + 1) % 998;
        EXPECT_EQ (toProcessor.count (PluginModel::internalChangeNumberChangeMessage), 1);
        EXPECT_EQ (model.internalChangeNumber, next);
        EXPECT_EQ (fresh.internalChangeParameter->get(), next);
        EXPECT_EQ (ear.hostCalls, 1);
        EXPECT_EQ (ear.parameterCalls, 1);

        fresh.internalChangeParameter->removeListener (&ear);
        fresh.removeListener (&ear);
    }
}

TEST (PluginProcessor, StateRestoresPagesAndCurrentPageIntoANewInstance)
{
    ArdentixAudioProcessor a (flavour ("0"));
    pattern (a, 3, 4)->setActive (1, true);
    pattern (a, 3, 4)->setFromPatternString ("0|1|-|2");
    a.pluginModel.pages[3]->setSwing (0.62);
    a.pluginModel.setCurrentPageNumber (3, false);

    auto block = stateOf (a);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    // The root tag is "Embrosa", not the product name shown by the host.
    EXPECT_EQ (xml->getTagName(), "Embrosa");

    ArdentixAudioProcessor b (flavour ("0"));
    b.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (b.pluginModel.currentPageNumber, 3);
    EXPECT_EQ (pattern (b, 3, 4)->active, 1);
    EXPECT_EQ (pattern (b, 3, 4)->getPatternStringForArea (0, pattern (b, 3, 4)->length), "0|1|-|2");
    EXPECT_DOUBLE_EQ (b.pluginModel.pages[3]->swing, 0.62);
    // Page 0 was never edited, so it comes back with the pattern a fresh instance has there.
    EXPECT_EQ (pattern (b, 0, 0)->getPatternStringForArea (0, pattern (b, 0, 0)->length), "0|-|1|-|2|-");
}

TEST (PluginProcessor, StateRoundTripIsByteIdenticalInEveryFlavour)
{
    for (const char* f : { "0", "1", "2", "3" })
    {
        SCOPED_TRACE (f);
        ArdentixAudioProcessor a (flavour (f));

        // Edits are made only where page 3 exists, so every flavour is still round-tripped with
        // whatever pages it has.
        if (a.pluginModel.pages.size() > 3)
        {
            pattern (a, 3, 4)->setActive (1, true);
            pattern (a, 3, 4)->setFromPatternString ("0|1|-|2");
            a.pluginModel.pages[3]->setSwing (0.62);
            a.pluginModel.setCurrentPageNumber (3, false);
        }

        // A sound name with multi-byte UTF-8, an ampersand, quotes and angle brackets must survive
        // escaping when written and unescaping when read.
        if (a.pluginModel.synthAudioSource != nullptr)
            a.pluginModel.synthAudioSource->soundName = juce::String::fromUTF8 ("Fl\xc3\xbcgel & \"Horn\" <1>");

        const auto block = stateOf (a);
        ArdentixAudioProcessor b (flavour (f));
        b.setStateInformation (block.getData(), (int) block.getSize());
        // Byte equality of the block saved again shows nothing was lost, reordered or reformatted.
        EXPECT_EQ (stateOf (b), block);
    }
}

TEST (PluginProcessor, BadStateBlocksChangeNothing)
{
    ArdentixAudioProcessor p (flavour ("0"));
    p.pluginModel.setCurrentPageNumber (4, false);
    // The full state XML as text is the reference that every bad input below must leave unchanged.
    const auto before = p.pluginModel.stateXml.getXml()->toString();

    // A fixed seed gives the same garbage bytes on every run.
    juce::Random rng (42);
    juce::MemoryBlock garbage (4096);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) rng.nextInt (256);
    p.setStateInformation (garbage.getData(), (int) garbage.getSize());
    // A null pointer with size zero is refused in the same way.
    p.setStateInformation (nullptr, 0);

    // a valid container around text that is not XML
    juce::MemoryBlock notXml;
    {
        juce::MemoryOutputStream out (notXml, false);
        out.writeInt (0x21324356); // the framework's magic number
        out.writeInt (10);
        out.write ("<<<<<<<<<<", 10);
    }
    p.setStateInformation (notXml.getData(), (int) notXml.getSize());

    // Well-formed XML in a valid container, but with a root tag that is not accepted.
    restore (p, juce::XmlElement ("SomethingElse"));

    EXPECT_EQ (p.pluginModel.stateXml.getXml()->toString(), before);
    EXPECT_EQ (p.pluginModel.currentPageNumber, 4);
}

TEST (PluginProcessor, HostileStatesAreRefusedQuicklyAndChangeNothing)
{
    for (const char* f : { "1", "2" })
    {
        SCOPED_TRACE (f);
        ArdentixAudioProcessor p (flavour (f));
        const auto before = stateOf (p);
        // The root tag is taken from the instance's own state, so each hostile document gets past
        // the root check and reaches the parser's deeper paths.
        const auto root = juce::AudioProcessor::getXmlFromBinary (before.getData(), (int) before.getSize())->getTagName();

        // Invalid UTF-8 inside otherwise valid XML: 00 3c 61 3e f7 in a value.
        auto invalidUtf8 = hostilexml::stateBlock ("<" + root + " a=\"-----\"/>");
        const juce::uint8 bad[] = { 0x00, 0x3c, 0x61, 0x3e, 0xf7 };
        // The five bytes overwrite exactly the five dashes of the attribute value. The offset
        // skips the container's eight-byte header plus "<", the root and ` a="`; for a
        // seven-letter root that is 8 + 7 + 5 = 20.
        std::memcpy (static_cast<char*> (invalidUtf8.getData()) + 8 + root.length() + 5, bad, sizeof (bad));

        std::vector<std::pair<juce::String, juce::MemoryBlock>> blocks { { "invalid UTF-8", invalidUtf8 } };

        for (const auto& d : hostilexml::documents (root))
            blocks.push_back ({ d.name, hostilexml::stateBlock (d.text) });

        for (const auto& [name, block] : blocks)
        {
            // The init-capture binds block by reference, since C++17 lambdas cannot capture a
            // structured binding directly.
            hostilexml::endsWithoutHanging (name.toRawUTF8(), [&, &block = block] {
                p.setStateInformation (block.getData(), (int) block.getSize());
            });

            // A refused document must leave the saved state identical to before, byte for byte.
            EXPECT_EQ (stateOf (p), before) << name;
        }
    }
}

TEST (PluginProcessor, StateWithOutOfRangeNumbersKeepsValidPages)
{
    ArdentixAudioProcessor p (flavour ("0"));
    p.pluginModel.setCurrentPageNumber (2, false);

    juce::XmlElement state ("eMbRoSa"); // the root tag is compared ignoring case
    auto* general = state.createNewChildElement ("GENERAL");
    // Page 99 and page indexes 99 and -1 lie outside the twelve pages. The current page must stay
    // in range and the page count must stay twelve.
    general->setAttribute ("currentPageNumber", 99);
    auto* page = state.createNewChildElement ("page");
    page->setAttribute ("index", 99);
    auto* negative = state.createNewChildElement ("page");
    negative->setAttribute ("index", -1);
    restore (p, state);

    EXPECT_GE (p.pluginModel.currentPageNumber, 0);
    EXPECT_LT (p.pluginModel.currentPageNumber, 12);
    EXPECT_EQ (p.pluginModel.pages.size(), 12);

    // A valid page number under a lower-case "general" is applied, so the child tag is also
    // matched ignoring case.
    juce::XmlElement five ("Embrosa");
    five.createNewChildElement ("general")->setAttribute ("currentPageNumber", 5);
    restore (p, five);
    EXPECT_EQ (p.pluginModel.currentPageNumber, 5);

    // a state without "general" leaves the current page and counter alone
    p.pluginModel.internalChangeNumber = 17;
    restore (p, juce::XmlElement ("Embrosa"));
    EXPECT_EQ (p.pluginModel.currentPageNumber, 5);
    EXPECT_EQ (p.pluginModel.internalChangeNumber, 17);
}

// The framework's int reader wraps digits beyond the int range round (2^32 + 5 reads as
// 5); a state's numbers read as the nearest int instead, which no page or sound has.
TEST (PluginProcessor, StateNumbersBeyondTheIntRangeDoNotWrapIntoRange)
{
    ArdentixAudioProcessor p (flavour ("0"));
    p.pluginModel.setCurrentPageNumber (2, false);
    pattern (p, 0, 0)->setFromPatternString ("7|-|7|-");
    // Page 0 is serialised after its pattern is set, so any write reaching it through a wrapped
    // index would show up in this text.
    auto pageText = [&p] (int index) { return p.pluginModel.loadSave->getXmlForPageModel (p.pluginModel.pages[index], index, true)->toString(); };
    const auto pageZero = pageText (0);
    const int soundMode = p.pluginModel.synthAudioSource->soundMode.load();

    juce::XmlElement state ("Embrosa");
    auto* general = state.createNewChildElement ("general");
    general->setAttribute ("currentPageNumber", "4294967301");    // 2^32 + 5
    general->setAttribute ("soundNumber", "4294967298");          // 2^32 + 2, the sine
    general->setAttribute ("internalChangeNumber", "4294967313"); // 2^32 + 17
    state.createNewChildElement ("page")->setAttribute ("index", "4294967296");   // 2^32
    restore (p, state);

    // Nothing wrapped down to 5 or 2. The nearest int, 2^31 - 1, is no page and no sound, so the
    // current page and the sound mode stay as they were.
    EXPECT_EQ (p.pluginModel.currentPageNumber, 2);
    EXPECT_EQ (p.pluginModel.synthAudioSource->soundMode.load(), soundMode);
    // The counter, unlike the page and the sound, keeps the clamped value.
    EXPECT_EQ (p.pluginModel.internalChangeNumber, std::numeric_limits<int>::max());
    EXPECT_EQ (pageText (0), pageZero);

    // The counter goes on from there modulo 998: (2^31 - 1 + 1) mod 998 = 222. Changes
    // count once the message loop has delivered what the restore sent.
    ASSERT_TRUE (testenv::pumpUntil ([&] { return ! p.pluginModel.restoreQuiet.isQuiet(); }));
    // Arming by hand skips the quiet period, so the next call advances the counter at once.
    p.pluginModel.hostNotificationArmed = true;
    p.pluginModel.informHostAboutChanges();
    EXPECT_EQ (p.pluginModel.internalChangeNumber, 222);
}

TEST (PluginProcessor, BypassRunsTheModelButGivesTheHostNoMidi)
{
    ArdentixAudioProcessor p (flavour ("0"));
    p.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 3);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // In bypass, input still runs through the model, so note 60 is recorded as held, but the
    // buffer handed back to the host is emptied.
    p.processBlockBypassed (audio, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_TRUE (p.pluginModel.heldNotes.isHeld (60));

    juce::MidiBuffer pass;
    pass.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 3);
    // Normal processing keeps the controller: exactly one controller event is left in the output.
    p.processBlock (audio, pass);
    int controllers = 0;
    for (const auto meta : pass)
        controllers += meta.getMessage().isController() ? 1 : 0;
    EXPECT_EQ (controllers, 1);
}

TEST (PluginProcessor, TranslationTableMapsFile)
{
    // The processor is built only for its effect on the global translations. Both lookups show the
    // key is matched ignoring case.
    ArdentixAudioProcessor p (flavour ("1"));
    EXPECT_EQ (juce::translate ("file:"), "File:");
    EXPECT_EQ (juce::translate ("FILE:"), "File:");
}
