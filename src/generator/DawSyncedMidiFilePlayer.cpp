#include "generator/DawSyncedMidiFilePlayer.h"

#include "chords/ChordProgressionModel.h"

#include <memory>

DawSyncedMidiFilePlayer::DawSyncedMidiFilePlayer() = default;

DawSyncedMidiFilePlayer::~DawSyncedMidiFilePlayer() = default;

int DawSyncedMidiFilePlayer::calculateLoopLength (const juce::MidiFile& file, int length)
{
    int numerator = 4, denominator = 4;

    if (length <= 0)
        ChordProgressionModel::readTimeSignature (file, numerator, denominator);

    return PreviewTrack::calculateLoopLength (file, length, 384 * numerator / denominator);
}

void DawSyncedMidiFilePlayer::setMidiFileForDawPlay (const juce::MidiFile& file, int length)
{
    lastFile = file;

    auto track = std::make_unique<PreviewTrack> (file, calculateLoopLength (file, length), true);

    if (batchDepth > 0)
        keptBack = std::move (track);
    else
        publish (std::move (track));
}

void DawSyncedMidiFilePlayer::publishKeptBack()
{
    if (keptBack != nullptr)
        publish (std::move (keptBack));
}

void DawSyncedMidiFilePlayer::publish (std::unique_ptr<PreviewTrack> track)
{
    // The same notes again (a preset rendered once more, a page shown again) would only cut
    // the sounding notes at whatever tick the audio thread happens to take them.
    if (lastPublished != nullptr && lastPublished->playsLike (*track))
        return;

    loopLength = track->loopLength;
    lastPublished = track.get();
    handover.publish (std::move (track));
}

juce::MidiFile DawSyncedMidiFilePlayer::getMidiFile() const
{
    return lastFile;
}

void DawSyncedMidiFilePlayer::flush (juce::Array<juce::MidiMessage>& messages)
{
    heldNotes.releaseAll (messages);

    if (pitchBendSent)
    {
        messages.add (juce::MidiMessage (0xe0, 0x00, 0x40));
        pitchBendSent = false;
    }
}

void DawSyncedMidiFilePlayer::newTickHasHappened (juce::int64, juce::int64 tickCount, bool playing,
                                                  juce::MidiBuffer*, double, int,
                                                  juce::Array<juce::MidiMessage>& messages)
{
    isPlaying = playing;

    const bool plays = tickCount > 0 && playing && ! passStartsAtNextTick;
    passStartsAtNextTick = false;

    if (! plays)
        transportTicks = 0;

    int pos = position.load();
    bool loopStart = pos == 0;

    const bool newFileArrived = handover.update();
    const auto* track = handover.get();
    const int loop = track != nullptr ? track->loopLength : 0;

    if (newFileArrived)
    {
        // Where the file would be had it been there since the transport started.
        pos = loop > 0 ? (int) (transportTicks % loop) : 0;
        loopStart = true;
    }

    bool flushNow = ! playing || loopStart;

    if (pos >= loop)
    {
        pos = 0;
        flushNow = true;
    }

    if (flushNow)
        flush (messages);

    if (plays && loop > 0)
    {
        if (track->play (pos, heldNotes, messages))
            pitchBendSent = true;

        ++pos;
    }
    else
    {
        pos = 0;
    }

    position = pos;

    if (plays)
        ++transportTicks;
}

void DawSyncedMidiFilePlayer::loopRestartHasHappened()
{
    position = 0;
    transportTicks = 0;
    passStartsAtNextTick = true;
}
