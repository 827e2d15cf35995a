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

    // The pass's first tick plays nothing; from the next one the file plays at the ticks since
    // then, which follow the host's position.
    if (passStartsAtNextTick || tickCount < passFirstTick)
        passFirstTick = tickCount;
    const auto sincePassStart = tickCount - passFirstTick;
    const bool plays = playing && sincePassStart > 0;
    passStartsAtNextTick = false;

    const bool newFileArrived = handover.update();
    const auto* track = handover.get();
    const int loop = track != nullptr ? track->loopLength : 0;

    // Where the file plays: a file that arrives plays from where it would had it been there
    // since the transport started.
    const int pos = plays && loop > 0 ? (int) ((sincePassStart - 1) % loop) : 0;

    // What sounds ends where the host stands, where the file starts again, where a new file
    // arrives and where the position moved.
    const bool followsLastTick = plays && sincePassStart == lastPlayedTick + 1;
    if (! plays || pos == 0 || newFileArrived || ! followsLastTick)
        flush (messages);

    if (plays && loop > 0 && track->play (pos, heldNotes, messages))
        pitchBendSent = true;

    lastPlayedTick = plays ? sincePassStart : -1;
    position = plays && loop > 0 ? pos + 1 : 0;
}

void DawSyncedMidiFilePlayer::loopRestartHasHappened()
{
    position = 0;
    lastPlayedTick = -1;
    passStartsAtNextTick = true;
}
