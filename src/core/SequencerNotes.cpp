// Note output: note-ons and note-offs, the sounding notes of each pattern, and the note-ons
// a strum delays.
#include "core/Sequencer.h"

#include "core/PluginModel.h"
#include "core/SequencerInternals.h"
#include "model/PatternModel.h"

using SequencerInternals::pitchClass;

//==============================================================================
int Sequencer::channelOfPattern (int patternId) const noexcept
{
    // Falls back to channel 1 when there is no model or no pattern of that id.
    if (pluginModel != nullptr)
        if (auto* pattern = pluginModel->getPatternModelForId (patternId))
            return pattern->channel;

    return 1;
}

Sequencer::PlayingNotes* Sequencer::findPlayingNotes (int patternId) noexcept
{
    for (auto& p : playingNotesByPatternId)
        if (p.used && p.patternId == patternId)
            return &p;

    return nullptr;
}

const Sequencer::PlayingNotes* Sequencer::findPlayingNotes (int patternId) const noexcept
{
    for (auto& p : playingNotesByPatternId)
        if (p.used && p.patternId == patternId)
            return &p;

    return nullptr;
}

// The note is clamped to 0 .. 127 and the velocity capped at 127, since a uint8 can carry up to
// 255.
void Sequencer::createNoteOnMessage (int patternId, int note, juce::uint8 noteVelocity,
                                     juce::Array<MidiMessageOwner>& output, double lead)
{
    note = juce::jlimit (0, 127, note);
    const int v = juce::jmin (127, (int) noteVelocity);

    auto* playing = findPlayingNotes (patternId);

    if (playing == nullptr)
    {
        // Takes the first free slot. When all 32 slots hold other patterns, playing stays null.
        for (auto& p : playingNotesByPatternId)
        {
            if (! p.used)
            {
                p.used = true;
                p.patternId = patternId;
                p.notes.clearQuick();
                playing = &p;
                break;
            }
        }
    }

    // A note that could not be remembered would never end, so it is not started.
    if (playing == nullptr)
        return;

    const int channel = channelOfPattern (patternId);
    // The channel is clamped to 1 .. 16 and made zero-based for the status byte: channel 10 gives
    // 0x99.
    const int nibble = juce::jlimit (1, 16, channel) - 1;

    MidiMessageOwner entry;
    entry.owner = this;
    entry.patternId = patternId;
    entry.message = juce::MidiMessage (0x90 | nibble, note, v, lead);
    output.add (entry);

    if (playing->notes.size() >= maxNotesPerPattern)
    {
        // Only repeats can fill the list: keep the first of each note.
        auto& notes = playing->notes;

        // Scans from the end and removes each later copy of a note that appears earlier. Notes are
        // clamped to 128 values, so a full list of 136 always holds a repeat and at least one slot
        // is freed before the add.
        for (int k = notes.size(); --k > 0;)
            for (int j = 0; j < k; ++j)
                if (notes.getUnchecked (j) == notes.getUnchecked (k))
                {
                    notes.remove (k);
                    break;
                }
    }

    playing->notes.add (note);
    // A pending strum note-on for the same note on the same channel would start it a second time,
    // so it is cancelled.
    removeDelayedNoteOnsOnChannel (channel, note);
}

void Sequencer::removeDelayedNoteOnsOnChannel (int channel, int note) noexcept
{
    // Walks backwards so that removing an entry does not skip the next one.
    for (int k = delayedNoteOns.size(); --k >= 0;)
    {
        const auto& d = delayedNoteOns.getReference (k);

        if (d.note == note && channelOfPattern (d.patternId) == channel)
            delayedNoteOns.remove (k);
    }
}

void Sequencer::stopAllNotesForPatternId (int patternId, juce::Array<MidiMessageOwner>& output, double lead,
                                          bool onlyNonChordNotes)
{
    auto* playing = findPlayingNotes (patternId);

    if (playing == nullptr)
        return;

    const int nibble = juce::jlimit (1, 16, channelOfPattern (patternId)) - 1;
    endedNotes.clearQuick();

    auto& notes = playing->notes;
    int kept = 0;

    // Compacts the list in place: kept counts the notes that go on sounding and are written back
    // to the front.
    for (int k = 0; k < notes.size(); ++k)
    {
        const int note = notes.getUnchecked (k);
        bool isChordNote = false;

        // A note counts as a chord note when its pitch class matches any input note, in any
        // octave.
        if (onlyNonChordNotes)
            for (int input : inputNotes)
                if (pitchClass (input) == pitchClass (note))
                    isChordNote = true;

        if (isChordNote)
        {
            // Chord notes go on sounding; they stay remembered so that they still end later.
            notes.setUnchecked (kept++, note);
            continue;
        }

        MidiMessageOwner entry;
        entry.owner = this;
        entry.patternId = patternId;
        // The note-off is stamped one unit before lead, so it comes ahead of a note-on stamped at
        // lead in the same block.
        entry.message = juce::MidiMessage (0x80 | nibble, note, 0, lead - 1.0);
        output.add (entry);

        if (endedNotes.size() < maxNotesPerPattern)
            endedNotes.add (note);
    }

    notes.resize (kept);

    // A pattern with nothing left sounding gives its slot back.
    if (kept == 0)
        playing->used = false;

    // Drops the pattern's pending strum note-ons for the notes just ended, so they do not start
    // after the stop.
    for (int k = delayedNoteOns.size(); --k >= 0;)
    {
        const auto& d = delayedNoteOns.getReference (k);

        if (d.patternId == patternId && endedNotes.contains (d.note))
            delayedNoteOns.remove (k);
    }
}

void Sequencer::stopAllNotes (juce::Array<MidiMessageOwner>& output, double lead)
{
    // The ids are collected first, because stopping a pattern frees its slot and removes delayed
    // entries from the arrays being walked. Ids with sounding notes come first, then ids seen only
    // among delayed note-ons, each listed once.
    stopOrder.clearQuick();

    for (const auto& p : playingNotesByPatternId)
        if (p.used)
            stopOrder.add (p.patternId);

    for (const auto& d : delayedNoteOns)
        if (! stopOrder.contains (d.patternId) && stopOrder.size() < maxPatternSlots + maxDelayedNoteOns)
            stopOrder.add (d.patternId);

    for (int id : stopOrder)
        stopAllNotesForPatternId (id, output, lead, false);
}

void Sequencer::processDelayedNoteOns (double lead, juce::Array<MidiMessageOwner>& output)
{
    dueNoteOns.clearQuick();
    int kept = 0;

    // Each call counts every entry down once, and an entry fires when its wait is 1 or less. An
    // entry with wait 3 is kept as 2, then as 1, and sounds on the third call.
    for (int k = 0; k < delayedNoteOns.size(); ++k)
    {
        auto d = delayedNoteOns.getUnchecked (k);

        if (d.wait > 1)
        {
            --d.wait;
            delayedNoteOns.setUnchecked (kept++, d);
        }
        else
        {
            // Due entries are gathered first, because createNoteOnMessage removes entries from
            // delayedNoteOns while this loop would still be walking it.
            dueNoteOns.add (d);
        }
    }

    delayedNoteOns.resize (kept);

    for (const auto& d : dueNoteOns)
        createNoteOnMessage (d.patternId, d.note, (juce::uint8) juce::jlimit (0, 255, d.velocity), output, lead);
}
