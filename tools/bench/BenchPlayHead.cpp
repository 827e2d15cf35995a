/*
 * Builds a 4/4 host position at the benchmark's fixed tempo and sample rate from a sample counter
 * that the driver advances, and reads the playing flag atomically.
 */
#include "BenchPlayHead.h"
#include "BenchSettings.h"

#include <cmath>

juce::Optional<juce::AudioPlayHead::PositionInfo> BenchPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bench::bpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds ((double) samplePosition / bench::sampleRate);
    // At 120 bpm and 44100 Hz, 22050 samples make one quarter note.
    const double ppq = (double) samplePosition * bench::bpm / (60.0 * bench::sampleRate);
    info.setPpqPosition (ppq);
    info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    info.setIsPlaying (playing.load());
    return info;
}
