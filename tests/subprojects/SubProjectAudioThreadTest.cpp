// Page switches by notes 0 to 11 on the audio thread: pages play what was generated
// before, and a page never generated is generated on the message thread, never on the
// audio thread.
#include "subprojects/SubProjectTestSupport.h"
#include "support/BlockDriver.h"

#include <atomic>
#include <thread>

using subtest::activePatterns;
using subtest::pump;
using subtest::stepsOf;

namespace
{
// The chord-row sub-project, noting on which thread each generation runs.
struct WatchedTonalyx : SubProjectTonalyx
{
    using SubProjectTonalyx::SubProjectTonalyx;

    void generate() override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            ++onMessageThread;
        else
            ++elsewhere;

        SubProjectTonalyx::generate();
    }

    std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };
};

struct SubProjectAudioThread : ::testing::Test
{
    SubProjectAudioThread()
    {
        auto* watched = new WatchedTonalyx (model.getSubProjectOwner());
        model.subProject.reset (watched);
        sub = watched;

        // The pages' contents belong to these parameters, as after a restored state.
        for (int page = 0; page < 12; ++page)
        {
            auto xml = sub->getXmlForPage (page);
            xml->setAttribute ("parametersChecksum", sub->getChecksumForParameters (page));
            sub->setFromXml (*xml, page);
        }

        subtest::settle (*sub);
        sub->onMessageThread = 0;
    }

    // Runs blocks on a thread of its own, a note-on of the page note in each.
    void switchOnAudioThread (std::vector<int> notes)
    {
        std::thread audio ([this, notes]
        {
            testenv::BlockDriver driver (model, 256);
            for (int note : notes)
            {
                juce::MidiBuffer in;
                in.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 10);
                driver.run (testenv::BlockDriver::stopped(), in);
            }
        });
        audio.join();
    }

    subtest::ConceptRootGuard guard;
    PluginModel model { BuildConfig { "Tonalyx", "1" } };
    WatchedTonalyx* sub = nullptr;
};
}

TEST_F (SubProjectAudioThread, AGeneratedPagePlaysAsItWasGenerated)
{
    const auto before = stepsOf (*activePatterns (*model.pages[5])[0]);

    switchOnAudioThread ({ 5 });
    EXPECT_EQ (model.currentPageNumber, 5);
    EXPECT_EQ (sub->currentPageNumber.load(), 5);
    EXPECT_EQ (sub->chords.pattern.currentPage.load(), 5);

    pump (200);   // a fixed time: the message thread generates nothing
    EXPECT_EQ (sub->elsewhere.load(), 0);
    EXPECT_EQ (sub->onMessageThread.load(), 0);
    EXPECT_EQ (stepsOf (*activePatterns (*model.pages[5])[0]), before);
}

TEST_F (SubProjectAudioThread, APageNeverGeneratedIsHandedToTheMessageThread)
{
    // Page 3 holds something else and was never generated with these parameters.
    {
        const juce::ScopedLock sl (model.getCallbackLock());
        model.pages[3]->subProjectGeneratedDataBefore = false;
    }
    auto* first = activePatterns (*model.pages[3])[0];
    first->setFromPatternString ("5|5|5");
    sub->chords.velocity.setValue (0.5, 3, false);

    switchOnAudioThread ({ 3 });
    EXPECT_EQ (model.currentPageNumber, 3);
    EXPECT_EQ (sub->elsewhere.load(), 0);
    EXPECT_EQ (sub->onMessageThread.load(), 0);   // not yet: the message thread catches up
    EXPECT_FALSE (model.pages[3]->subProjectGeneratedDataBefore);

    EXPECT_TRUE (subtest::pumpUntil ([this] { return model.pages[3]->subProjectGeneratedDataBefore; }));
    subtest::settle (*sub);
    EXPECT_EQ (sub->elsewhere.load(), 0);
    EXPECT_EQ (sub->onMessageThread.load(), 1);
    EXPECT_TRUE (model.pages[3]->subProjectGeneratedDataBefore);
    ASSERT_EQ (activePatterns (*model.pages[3]).size(), 1);
    EXPECT_EQ (stepsOf (*activePatterns (*model.pages[3])[0]), "0|-|1|-|#|-|2|-");
    EXPECT_EQ (subtest::velocitiesOf (*activePatterns (*model.pages[3])[0]), juce::Array<double> ({ 0.5, 0.25, 0.5 }));
    EXPECT_EQ (sub->getLastGenerateChecksum (3), sub->getChecksumForParameters (3));

    // Later visits keep it.
    switchOnAudioThread ({ 0, 3 });
    pump (200);   // a fixed time: no second generation comes
    EXPECT_EQ (sub->onMessageThread.load(), 1);
}

TEST_F (SubProjectAudioThread, SwitchingWhileTheMessageThreadWorks)
{
    for (int page : { 2, 6, 9 })
    {
        const juce::ScopedLock sl (model.getCallbackLock());
        model.pages[page]->subProjectGeneratedDataBefore = false;
    }

    std::atomic<bool> done { false };
    std::thread audio ([this, &done]
    {
        testenv::BlockDriver driver (model, 128);
        for (int i = 0; i < 600; ++i)
        {
            juce::MidiBuffer in;
            in.addEvent (juce::MidiMessage::noteOn (1, (i * 5) % 12, (juce::uint8) 100), 3);
            in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 5);
            in.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
            driver.run (testenv::BlockDriver::stopped(), in);
            if (i % 50 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        done = true;
    });

    // Meanwhile the message thread changes parameters and regenerates.
    int round = 0;
    while (! done)
    {
        sub->chords.velocity.setValue (0.5 + 0.05 * (round++ % 10), -1, true);
        sub->chords.pattern.setValue (round % 2 == 0 ? "04s beat" : "Two chords", -1, true);
        pump (15);
    }
    audio.join();

    // End on each of the pages once more, from the audio thread, and let the message thread catch up.
    for (int page : { 2, 6, 9 })
    {
        switchOnAudioThread ({ page });
        EXPECT_TRUE (subtest::pumpUntil ([this, page] { return model.pages[page]->subProjectGeneratedDataBefore; }));
    }

    EXPECT_EQ (sub->elsewhere.load(), 0);
    EXPECT_GT (sub->onMessageThread.load(), 0);
    for (auto* page : model.pages)
        EXPECT_TRUE (page->subProjectGeneratedDataBefore) << page->index;
}
