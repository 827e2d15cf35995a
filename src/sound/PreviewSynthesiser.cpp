/*
 * Picks a voice to steal by scanning the voices into a fixed array of up to 64 and noting the
 * lowest and highest held notes. It then asks a series of oldest-voice searches, each with a
 * looser test, and the first match wins.
 */
#include "sound/PreviewSynthesiser.h"
#include <array>

juce::SynthesiserVoice* PreviewSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                              int midiChannel, int midiNoteNumber) const
{
    std::array<juce::SynthesiserVoice*, 64> usable {};

    // With more voices than the fixed array holds, the framework's own rule is used.
    if (voices.size() > (int) usable.size())
        return juce::Synthesiser::findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);

    size_t numUsable = 0;
    juce::SynthesiserVoice* low = nullptr; // lowest note held, released ones don't count
    juce::SynthesiserVoice* top = nullptr; // highest note held

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        usable[numUsable++] = voice;

        if (! voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();

            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    // With one held note, low and top are the same voice. Clearing top keeps that note protected
    // and leaves it as the last fallback.
    if (top == low)
        top = nullptr; // a single held note is the low one

    auto oldest = [&] (auto&& accepts) -> juce::SynthesiserVoice*
    {
        juce::SynthesiserVoice* found = nullptr;

        for (size_t i = 0; i < numUsable; ++i)
            if (accepts (usable[i]) && (found == nullptr || usable[i]->wasStartedBefore (*found)))
                found = usable[i];

        return found;
    };

    auto unprotected = [&] (juce::SynthesiserVoice* v) { return v != low && v != top; };

    // The same-note search does not spare the lowest or highest held note.
    if (auto* v = oldest ([&] (auto* v) { return v->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;

    if (auto* v = oldest ([&] (auto* v) { return unprotected (v) && v->isPlayingButReleased(); }))
        return v;

    if (auto* v = oldest ([&] (auto* v) { return unprotected (v) && ! v->isKeyDown(); }))
        return v;

    if (auto* v = oldest (unprotected))
        return v;

    // Reached only when every usable voice is the low or top note, or when no voice can play the
    // sound, in which case the result is null.
    return top != nullptr ? top : low;
}
