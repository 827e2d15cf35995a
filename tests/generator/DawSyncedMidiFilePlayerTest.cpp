#include <gtest/gtest.h>
#include <limits>

#include "generator/DawSyncedMidiFilePlayer.h"
#include "generator/GeneratorMidiPlayer.h"
#include "PreviewTestSupport.h"

using namespace previewtest;

namespace
{
// The clock's side of the player: ticks with a running tick count.
struct DawTicker
{
    explicit DawTicker (DawSyncedMidiFilePlayer& p) : player (p) {}

    Bytes tick (bool playing = true)
    {
        messages.clearQuick();
        player.newTickHasHappened (count, count, playing, nullptr, 0.0, -1000, messages);
        ++count;
        return bytesOf (messages);
    }

    // Ticks n times and returns what the ticks sent, one list per tick.
    std::vector<Bytes> ticks (int n, bool playing = true)
    {
        std::vector<Bytes> result;
        for (int i = 0; i < n; ++i)
            result.push_back (tick (playing));
        return result;
    }

    DawSyncedMidiFilePlayer& player;
    juce::int64 count = 0;
    juce::Array<juce::MidiMessage> messages = tickStorage();
};

juce::MidiFile withTimeSignature (juce::MidiFile file, int numerator, int denominator)
{
    juce::MidiMessageSequence tempoTrack;
    tempoTrack.addEvent (juce::MidiMessage::timeSignatureMetaEvent (numerator, denominator), 0.0);
    file.addTrack (tempoTrack);
    return file;
}
}

// Both players: a given length is rounded up to quarter notes and repeated until the file
// fits; without one, whole bars cover the last event (4/4 for the tile preview, the
// file's time signature for the host-synced one).
TEST (PreviewLoopLength, FollowsTheLengthOrTheBarsThatCoverTheFile)
{
    struct Case { const char* what; double lastEvent; int length; int numerator, denominator; int tile, daw; };
    const Case cases[] = {
        { "ends on the bar line",      384, 0,   4, 4, 384, 384 },
        { "one tick over the bar",     385, 0,   4, 4, 768, 768 },
        { "100 rounds to 192",          10, 100, 4, 4, 192, 192 },
        { "repeated until 500 fits",   500, 100, 4, 4, 576, 576 },
        { "150 fits into 192",         150, 100, 4, 4, 192, 192 },
        { "length 1",                   10, 1,   4, 4,  96,  96 },
        { "length 96",                  10, 96,  4, 4,  96,  96 },
        { "length 97",                  10, 97,  4, 4, 192, 192 },
        { "96 repeated over 400",      400, 96,  4, 4, 480, 480 },
        { "3/4 without a length",      700, 0,   3, 4, 768, 864 },
        { "3/4 with a length",         700, 96,  3, 4, 768, 768 },
        { "numerator 0 counts as 4/4", 700, 0,   0, 4, 768, 768 },
        { "negative length",           385, -1,  4, 4, 768, 768 },
        { "event at tick 0",             0, 0,   4, 4, 384, 384 },
    };

    for (const auto& c : cases)
    {
        const auto file = withTimeSignature (fileOf ({ { c.lastEvent, on (1, 60) } }), c.numerator, c.denominator);
        EXPECT_EQ (GeneratorMidiPlayer::calculateLoopLength (file, c.length), c.tile) << c.what;
        EXPECT_EQ (DawSyncedMidiFilePlayer::calculateLoopLength (file, c.length), c.daw) << c.what;
    }
}

TEST (PreviewLoopLength, StaysPositiveAndBoundedForExtremeFiles)
{
    EXPECT_EQ (DawSyncedMidiFilePlayer::calculateLoopLength (juce::MidiFile(), 96), 0);
    EXPECT_EQ (GeneratorMidiPlayer::calculateLoopLength (juce::MidiFile(), 0), 0);

    juce::MidiFile emptyTrack;
    emptyTrack.addTrack (juce::MidiMessageSequence());
    EXPECT_EQ (DawSyncedMidiFilePlayer::calculateLoopLength (emptyTrack, 0), 384);

    for (const double last : { 1.0e12, 3.0e9, 1.0e300 })
        for (const int length : { 0, 1, 97, std::numeric_limits<int>::max() })
        {
            const auto file = fileOf ({ { last, on (1, 60) } });
            for (const int loop : { GeneratorMidiPlayer::calculateLoopLength (file, length),
                                    DawSyncedMidiFilePlayer::calculateLoopLength (file, length) })
            {
                EXPECT_GT (loop, 0) << last << " " << length;
                EXPECT_LE ((juce::int64) loop, PreviewTrack::maxLoopLength) << last << " " << length;
            }
        }
}

TEST (DawSyncedMidiFilePlayer, PlaysNotesOnChannelOneAndSkipsChannelTen)
{
    DawSyncedMidiFilePlayer player;
    player.setMidiFileForDawPlay (fileOf ({ { 0, on (3, 60, 90) }, { 0, on (10, 36) }, { 1, off (3, 60) },
                                            { 1, off (10, 36) }, { 2, off (3, 62) },
                                            { 3, juce::MidiMessage::controllerEvent (3, 7, 100) },
                                            { 3, juce::MidiMessage::noteOn (5, 64, (juce::uint8) 0) } }), 96);
    DawTicker ticker (player);

    const auto sent = ticker.ticks (5);

    EXPECT_EQ (sent[0], Bytes {});                                  // tick count 0 sends nothing
    EXPECT_EQ (sent[1], (Bytes { { 0x90, 60, 90 } }));             // tick 0 of the file
    EXPECT_EQ (sent[2], (Bytes { { 0x80, 60, 0 } }));
    EXPECT_EQ (sent[3], Bytes {});                                  // a note never started
    EXPECT_EQ (sent[4], Bytes {});                                  // controller; velocity-0 note-on of an unheld note
    EXPECT_EQ (player.position.load(), 4);
    EXPECT_EQ (player.loopLength.load(), 96);
    EXPECT_TRUE (player.isPlaying.load());
}

TEST (DawSyncedMidiFilePlayer, RepeatedNoteStandsTwiceAndTheLoopEndSwitchesItOff)
{
    DawSyncedMidiFilePlayer player;
    player.setMidiFileForDawPlay (fileOf ({ { 0, on (1, 60) }, { 1, on (1, 60) }, { 2, off (1, 60) },
                                            { 2, on (1, 67) } }), 96);
    DawTicker ticker (player);

    ticker.ticks (4);                           // tick count 0, then file ticks 0, 1 and 2
    ASSERT_EQ (player.getHeldNotes().size(), 2);
    EXPECT_EQ (player.getHeldNotes()[0], 60);
    EXPECT_EQ (player.getHeldNotes()[1], 67);

    const auto sent = ticker.ticks (93);        // file ticks 3 to 95
    for (const auto& s : sent)
        EXPECT_EQ (s, Bytes {});

    // Position 96 is the loop end: the held notes go off in order, then tick 0 plays again.
    EXPECT_EQ (ticker.tick(), (Bytes { { 0x80, 60, 0 }, { 0x80, 67, 0 }, { 0x90, 60, 100 } }));
    EXPECT_EQ (player.position.load(), 1);
}

TEST (DawSyncedMidiFilePlayer, NewFileMidPlayFlushesAndContinuesWhereTheTransportIsInItsLoop)
{
    DawSyncedMidiFilePlayer player;
    player.setMidiFileForDawPlay (fileOf ({ { 0, on (1, 60) } }), 96);
    DawTicker ticker (player);
    ticker.ticks (250);
    ASSERT_EQ (player.getHeldNotes().size(), 1);

    player.setMidiFileForDawPlay (fileOf ({ { 57, on (2, 64) }, { 100, off (2, 64) } }), 192);
    EXPECT_EQ (player.loopLength.load(), 192);

    // Tick count 250 is the transport's 250th tick after the start (tick count 1 plays
    // position 0): position 249, that is 57 of the new loop.
    EXPECT_EQ (ticker.tick(), (Bytes { { 0x80, 60, 0 }, { 0x90, 64, 100 } }));
    EXPECT_EQ (player.position.load(), 58);
    EXPECT_EQ (player.getHeldNotes().size(), 1);
}

namespace
{
// The notes a player sends from tick count `from` to `to`, one "count:bytes" entry each.
std::vector<juce::String> sentFrom (DawTicker& ticker, int from, int to)
{
    std::vector<juce::String> sent;

    while (ticker.count < to)
    {
        const auto count = ticker.count;
        for (const auto& m : ticker.tick())
            if (count >= from)
                sent.push_back (juce::String (count) + ":" + juce::String (m[0]) + "," + juce::String (m[1]) + "," + juce::String (m[2]));
    }

    return sent;
}

juce::MidiFile sixteenths()
{
    return fileOf ({ { 0, on (1, 60) }, { 12, off (1, 60) }, { 24, on (1, 62) }, { 36, off (1, 62) },
                     { 48, on (1, 64) }, { 60, off (1, 64) }, { 72, on (1, 65) }, { 84, off (1, 65) } });
}
}

// A file that arrives while the transport runs plays its notes on the ticks where the same
// file plays when it was given before the transport started, wherever it arrives: inside a
// note, on a note's tick, before the first note, in a later pass of the loop.
TEST (DawSyncedMidiFilePlayer, FileArrivingMidPlayLandsOnTheTicksOfOneGivenBeforeTheStart)
{
    constexpr int end = 600;

    DawSyncedMidiFilePlayer before;
    before.setMidiFileForDawPlay (sixteenths(), 96);
    DawTicker beforeTicker (before);
    const auto all = sentFrom (beforeTicker, 0, end);
    ASSERT_FALSE (all.empty());
    EXPECT_EQ (all.front(), "1:144,60,100");   // the first note, at the transport's first tick after the start

    for (const int arrival : { 1, 2, 13, 25, 48, 96, 97, 121, 500 })
    {
        DawSyncedMidiFilePlayer player;
        DawTicker ticker (player);
        ticker.ticks (arrival);                 // nothing to play yet
        player.setMidiFileForDawPlay (sixteenths(), 96);

        // From the arrival on, the same notes on the same ticks; note-offs of notes that
        // started before the arrival are not sent.
        std::vector<juce::String> expected;
        for (const auto& e : all)
            if (e.getIntValue() >= arrival && ! (e.fromFirstOccurrenceOf (":", false, false).startsWith ("128")
                                                  && e.getIntValue() - 12 < arrival))
                expected.push_back (e);

        EXPECT_EQ (sentFrom (ticker, arrival, end), expected) << "arrival at tick count " << arrival;
    }
}

// The same notes given again while they play (a preset rendered once more, the preset page
// shown again) are not a new file: nothing is cut and nothing moves.
TEST (DawSyncedMidiFilePlayer, TheSameNotesGivenAgainChangeNothing)
{
    DawSyncedMidiFilePlayer uninterrupted;
    uninterrupted.setMidiFileForDawPlay (sixteenths(), 96);
    DawTicker reference (uninterrupted);
    const auto expected = sentFrom (reference, 0, 300);

    for (const int again : { 1, 5, 30, 96, 97, 250 })
    {
        DawSyncedMidiFilePlayer player;
        player.setMidiFileForDawPlay (sixteenths(), 96);
        DawTicker ticker (player);
        auto sent = sentFrom (ticker, 0, again);
        player.setMidiFileForDawPlay (sixteenths(), 96);
        const auto rest = sentFrom (ticker, again, 300);
        sent.insert (sent.end(), rest.begin(), rest.end());

        EXPECT_EQ (sent, expected) << "given again at tick count " << again;
    }
}

// A clean-up followed by the next file inside one change batch reaches the audio thread as
// one change: the ticks in between still play the old file, and the same file again is no
// change at all.
TEST (DawSyncedMidiFilePlayer, ChangeBatchHandsOverOnlyTheLastFile)
{
    DawSyncedMidiFilePlayer uninterrupted;
    uninterrupted.setMidiFileForDawPlay (sixteenths(), 96);
    DawTicker reference (uninterrupted);
    const auto expected = sentFrom (reference, 0, 200);

    DawSyncedMidiFilePlayer player;
    player.setMidiFileForDawPlay (sixteenths(), 96);
    DawTicker ticker (player);
    auto sent = sentFrom (ticker, 0, 30);
    {
        const DawSyncedMidiFilePlayer::ChangeBatch batch (player);
        player.setMidiFileForDawPlay (juce::MidiFile(), -1);
        const auto between = sentFrom (ticker, 30, 40);   // the audio thread ticks meanwhile
        sent.insert (sent.end(), between.begin(), between.end());
        player.setMidiFileForDawPlay (sixteenths(), 96);
    }
    const auto rest = sentFrom (ticker, 40, 200);
    sent.insert (sent.end(), rest.begin(), rest.end());
    EXPECT_EQ (sent, expected);

    // A different file is handed over when the batch ends, at the transport's place in its loop.
    {
        const DawSyncedMidiFilePlayer::ChangeBatch batch (player);
        player.setMidiFileForDawPlay (juce::MidiFile(), -1);
        player.setMidiFileForDawPlay (fileOf ({ { 7, on (1, 70) }, { 9, on (1, 72) } }), 96);
        EXPECT_EQ (sentFrom (ticker, 200, 201), std::vector<juce::String> {});   // position 7, still of the old file
    }
    // Tick count 201 is position 8: the old file's note ends; position 9 plays the new one.
    EXPECT_EQ (sentFrom (ticker, 201, 203), (std::vector<juce::String> { "201:128,60,0", "202:144,72,100" }));
}

TEST (DawSyncedMidiFilePlayer, PitchBendIsCentredAfterTheNotesWhenTheHostStops)
{
    DawSyncedMidiFilePlayer player;
    player.setMidiFileForDawPlay (fileOf ({ { 0, on (4, 60) }, { 1, juce::MidiMessage::pitchWheel (4, 12000) } }), 0);
    DawTicker ticker (player);

    const auto sent = ticker.ticks (3);
    EXPECT_EQ (sent[2], (Bytes { { 0xe0, 12000 & 0x7f, 12000 >> 7 } }));

    EXPECT_EQ (ticker.tick (false), (Bytes { { 0x80, 60, 0 }, { 0xe0, 0x00, 0x40 } }));
    EXPECT_EQ (player.position.load(), 0);
    EXPECT_FALSE (player.isPlaying.load());
    EXPECT_EQ (ticker.tick (false), Bytes {});   // the bend was centred once
}

TEST (DawSyncedMidiFilePlayer, LoopRestartAndEmptyFileReturnToTheStart)
{
    DawSyncedMidiFilePlayer player;
    player.setMidiFileForDawPlay (fileOf ({ { 0, on (1, 60) }, { 5, off (1, 60) } }), 96);
    DawTicker ticker (player);
    ticker.ticks (10);
    EXPECT_EQ (player.position.load(), 9);

    // The pass after the restart starts as the first one did: its first tick plays
    // nothing, the file's first tick comes with the next.
    player.loopRestartHasHappened();
    EXPECT_EQ (player.position.load(), 0);
    EXPECT_EQ (ticker.tick(), Bytes {});
    EXPECT_EQ (player.position.load(), 0);
    EXPECT_EQ (ticker.tick(), (Bytes { { 0x90, 60, 100 } }));

    // Cleaning up: an empty file; the held note still goes off and nothing plays.
    player.setMidiFileForDawPlay (juce::MidiFile(), -1);
    EXPECT_EQ (player.loopLength.load(), 0);
    EXPECT_EQ (ticker.tick(), (Bytes { { 0x80, 60, 0 } }));
    for (const auto& s : ticker.ticks (200))
        EXPECT_EQ (s, Bytes {});
    EXPECT_EQ (player.position.load(), 0);
    EXPECT_EQ (player.getMidiFile().getNumTracks(), 0);
}

// A rendered file has one track per channel and its end markers on channel 1: a preset
// whose notes are on channel 2 has them all in the second track. Both players play every
// track, in time order across the tracks.
TEST (PreviewPlayers, PlayTheNotesOfEveryTrack)
{
    juce::MidiMessageSequence markers, channelTwo, channelThree;
    markers.addEvent (juce::MidiMessage::pitchWheel (1, 8194), 94.0);
    markers.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 95.0);
    channelTwo.addEvent (on (2, 60, 80), 0.0);
    channelTwo.addEvent (off (2, 60), 2.0);
    channelThree.addEvent (on (3, 64, 70), 1.0);
    channelThree.addEvent (off (3, 64), 2.0);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (markers);
    file.addTrack (channelTwo);
    file.addTrack (channelThree);

    const std::vector<Bytes> expected = { { { 0x90, 60, 80 } }, { { 0x90, 64, 70 } }, { { 0x80, 60, 0 }, { 0x80, 64, 0 } } };

    DawSyncedMidiFilePlayer daw;
    daw.setMidiFileForDawPlay (file, 96);
    DawTicker ticker (daw);
    const auto dawSent = ticker.ticks (4);   // the host's tick 0 plays nothing
    EXPECT_EQ (std::vector<Bytes> (dawSent.begin() + 1, dawSent.end()), expected);

    GeneratorMidiPlayer tile (nullptr, nullptr, nullptr);
    tile.setMidiFile (file, 96);
    tile.play (nullptr);
    auto messages = tickStorage();
    std::vector<Bytes> sent;
    for (int i = 0; i < 3; ++i)
    {
        messages.clearQuick();
        tile.advanceOneTick (messages);
        sent.push_back (bytesOf (messages));
    }
    EXPECT_EQ (sent, expected);
}
