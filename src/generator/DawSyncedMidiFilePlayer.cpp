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

    const int loop = calculateLoopLength (file, length);
    handover.publish (std::make_unique<PreviewTrack> (file, loop, true));
    loopLength = loop;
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

    int pos = position.load();
    bool loopStart = pos == 0;

    const bool newFileArrived = handover.update();
    const auto* track = handover.get();
    const int loop = track != nullptr ? track->loopLength : 0;

    if (newFileArrived)
    {
        pos = loop > 0 ? (int) (((tickCount % loop) + loop) % loop) : 0;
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

    if (tickCount > 0 && playing && loop > 0)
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
}

void DawSyncedMidiFilePlayer::loopRestartHasHappened()
{
    position = 0;
}
