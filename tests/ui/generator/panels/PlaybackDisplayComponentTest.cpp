#include "PanelFixture.h"

#include "ui/generator/panels/PlaybackDisplayComponent.h"

using namespace viewharness;
using testenv::MessageRecorder;

namespace
{
const juce::Colour accent { 0xff45b46a }, track { 0xff464646 };
}

// The bar over a player whose state the test sets by hand (the audio thread is not running).
class PlaybackDisplayTest : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        plugin->variables = ProductVariables();   // no bar colour of the product's
        bar = std::make_unique<PlaybackDisplayComponent> (plugin.get());
        bar->setSize (200, 4);
        bar->startTimer (PlaybackDisplayComponent::startIntervalMs);
    }

    void TearDown() override
    {
        bar.reset();
        PanelFixture::TearDown();
    }

    void player (bool playing, int position = 0, int loopLength = 384)
    {
        auto& p = gen().dawSyncedMidiFilePlayer;
        p.position = position;
        p.loopLength = loopLength;
        p.isPlaying = playing;
    }

    std::unique_ptr<PlaybackDisplayComponent> bar;
};

TEST_F (PlaybackDisplayTest, ProgressAndPollingFollowThePlayer)
{
    struct Step { bool playing; int position; double progress; int intervalMs; };
    const Step steps[] = {
        { false, 0, -1.0, 75 },      // standing from the start: nothing changes
        { true, 96, 0.25, 35 },      // the first playing tick speeds polling up
        { true, 192, 0.5, 35 },
        { false, 192, 0.5, 100 },    // stopped: the bar stays until the pause is over
        { false, 192, -1.0, 150 },   // still standing after it: the bar goes
        { false, 0, -1.0, 150 },
        { true, 288, 0.75, 35 },
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& s = steps[i];
        player (s.playing, s.position);
        bar->timerCallback();
        EXPECT_DOUBLE_EQ (bar->progress, s.progress) << "step " << i;
        EXPECT_EQ (bar->getTimerInterval(), s.intervalMs) << "step " << i;
        EXPECT_EQ (bar->wasPlaying, s.playing) << "step " << i;
    }
}

TEST_F (PlaybackDisplayTest, TheStopTickReturnsWithTheBarStillShown)
{
    player (true, 96);
    bar->timerCallback();

    // The stop tick must not wait for the pause: right after it the player still stands,
    // yet the bar is shown until a later tick has looked again.
    player (false, 96);
    bar->timerCallback();
    EXPECT_DOUBLE_EQ (bar->progress, 0.25);
    EXPECT_TRUE (bar->stopPending);
    EXPECT_GT (inkOf (paintComponent (*bar)).pixels, 0);
}

TEST_F (PlaybackDisplayTest, ALoopThatPlaysAgainWithinThePauseKeepsTheBar)
{
    player (true, 96);
    bar->timerCallback();
    player (false, 96);
    bar->timerCallback();

    player (true, 120);
    bar->timerCallback();   // the end of the pause
    EXPECT_DOUBLE_EQ (bar->progress, 0.25);
    EXPECT_EQ (bar->getTimerInterval(), 150);
    EXPECT_FALSE (bar->wasPlaying);

    bar->timerCallback();   // the next poll sees the loop playing
    EXPECT_DOUBLE_EQ (bar->progress, 120.0 / 384.0);
    EXPECT_EQ (bar->getTimerInterval(), 35);
}

TEST_F (PlaybackDisplayTest, TheRunningTimerTakesTheBarAwayAfterAStop)
{
    using testenv::pumpUntil;

    player (true, 192);
    ASSERT_TRUE (pumpUntil ([&] { return bar->progress == 0.5; }));
    EXPECT_EQ (bar->getTimerInterval(), 35);

    player (false, 192);
    ASSERT_TRUE (pumpUntil ([&] { return bar->progress == -1.0; }));
    EXPECT_EQ (bar->getTimerInterval(), 150);
}

TEST_F (PlaybackDisplayTest, PaintsThePlayedPartOverTheTrack)
{
    struct Case { int position, loopLength; int barEnd; };   // barEnd -1: nothing drawn
    const Case cases[] = {
        { 96, 384, 50 },
        { 1, 384, 0 },       // a sliver below one pixel: the track only
        { 384, 384, 200 },
        { 500, 384, 200 },   // beyond the loop: kept within the bar
        { 0, 384, -1 },      // at the start: nothing
        { 0, 0, -1 },        // no loop
        { 10, 0, -1 },
    };

    for (const auto& c : cases)
    {
        bar->progress = -1.0;
        bar->wasPlaying = false;
        player (true, c.position, c.loopLength);
        bar->timerCallback();
        const auto image = paintComponent (*bar);

        if (c.barEnd < 0)
        {
            EXPECT_EQ (inkOf (image).pixels, 0) << c.position << "/" << c.loopLength;
            continue;
        }

        for (int x : { 0, c.barEnd - 1, c.barEnd, 199 })
            if (x >= 0 && x < 200)
                EXPECT_EQ (image.getPixelAt (x, 2), x < c.barEnd ? accent : track)
                    << c.position << "/" << c.loopLength << " at " << x;
    }
}

TEST_F (PlaybackDisplayTest, TheProductsBarColourWinsWhenDefined)
{
    EXPECT_EQ (bar->getBarColour(), accent);

    const juce::Colour own { 0xff2050c0 };
    plugin->variables.setColour ("cModificatorPanelProgressBar", own);
    player (true, 192);
    bar->timerCallback();
    const auto image = paintComponent (*bar);
    EXPECT_EQ (image.getPixelAt (10, 1), own);
    EXPECT_EQ (image.getPixelAt (150, 1), track);
}
