// MIDI files dropped on the converter: read into notes and events, loaded into a converter
// model, and converted over a few windows and step lengths taken from the input.
#include "converter/MidiConverterFileReader.h"
#include "converter/MidiConverterModel.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"

namespace
{
constexpr const char* harness = "converterMidiFile";
// Reading grows with the file; the cap keeps one input (with its model and windows) fast.
constexpr size_t maxInputBytes = 128 * 1024;

void check (bool condition, const juce::String& what)
{
    if (! condition)
        fuzzsupport::fail (harness, what);
}

void checkReader (const MidiConverterFileReader& reader)
{
    const int barTicks = MidiConverterFileReader::ticksPerBar (reader.numerator, reader.denominator);
    const auto maxTick = MidiConverterFileReader::maxTicks;

    // Bars of the first signature, however short, that cover the material up to maxTick.
    check (reader.numberOfBars >= 1 && reader.numberOfBars <= (maxTick - 1) / barTicks + 1, "bars out of range");
    // Each bar takes the length of the first time signature, so the material is a whole number of
    // those bars.
    check (reader.lengthInTicks == reader.numberOfBars * barTicks, "length is not whole bars");
    // The shown range starts on a multiple of 12, so it begins at a C, and it must span at least
    // one note.
    check (reader.lowestNoteShown % 12 == 0 && reader.lowestNoteShown < reader.highestNoteShown, "bad note range");

    for (const auto& n : reader.notes)
    {
        // Note numbers stay in the MIDI range 0 to 127, and velocities run from 1 to the reader's
        // maxVelocity, so no note has zero velocity.
        check (n.note >= 0 && n.note <= 127 && n.velocity >= 1 && n.velocity <= reader.maxVelocity, "bad note");
        check (n.startInTicks >= 0 && n.startInTicks <= n.endInTicks && n.endInTicks <= reader.lengthInTicks,
               "note outside the material: " + juce::String (n.startInTicks) + "-" + juce::String (n.endInTicks));
    }

    // Events may reach maxTick, beyond lengthInTicks, but only on controllers the reader lists.
    for (const auto& e : reader.events)
        check (e.tick >= 0 && e.tick <= maxTick && reader.controllerNumbers.contains (e.controller), "bad event");
}

// The setters must keep each window on the step grid, non-negative, and between four steps and the
// longest pattern, whatever start and end they were given.
void checkWindow (const MidiConverterModel& model)
{
    const int step = model.ticksPerStep;
    check (model.startPositionInTicks >= 0, "negative start " + juce::String (model.startPositionInTicks));
    check (model.startPositionInTicks % step == 0, "start off the step grid");
    check (model.endPositionInTicks - model.startPositionInTicks >= 4 * step, "window under four steps");
    check (model.endPositionInTicks - model.startPositionInTicks <= model.maxSteps * step, "window over the longest pattern");

    const auto text = model.getPatternStringForGroupId (0);
    // An empty string is allowed; otherwise its "|"-separated steps may not outnumber maxSteps.
    check (text.isEmpty() || juce::StringArray::fromTokens (text, "|", {}).size() <= model.maxSteps, "string longer than a pattern");
}
}

int fuzzConverterMidiFile (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    MidiConverterFileReader reader;
    const bool read = reader.read (data, size);
    // A read succeeds exactly when it leaves no error text.
    check (read == reader.error.isEmpty(), "result and error disagree: " + reader.error);

    if (! read)
        return 0;

    checkReader (reader);

    static const auto file = fuzzsupport::emptyFolder (harness).getChildFile ("input.mid");

    if (! file.replaceWithData (data, size))
        fuzzsupport::fail (harness, "cannot write " + file.getFullPathName());

    {
        // The block ends the model's life before the final message delivery.
        MidiConverterModel model (nullptr);
        // The model must accept the very file the reader accepted and agree on note count and
        // length.
        check (model.loadMidiFile (file, false), "the model refused what the reader read: " + model.lastLoadError);
        check ((size_t) model.notes.size() == reader.notes.size() && model.lengthInTicks == reader.lengthInTicks, "model and reader differ");

        model.selectAllNotes();

        // Step lengths, starts and ends from the input's last bytes.
        const auto byteAt = [data, size] (size_t back) { return back < size ? (int) data[size - 1 - back] : 0; };
        // This maps a byte to a share of the length in 128ths, computed in 64 bits. With
        // lengthInTicks 1536, byte 0 at the start gives -64 and so -768 ticks, which the setter
        // must bring back to 0 or above. Byte 200 gives 1632 ticks, past the end.
        const auto share = [&model] (int numerator) { return (int) ((juce::int64) numerator * model.lengthInTicks / 128); };
        const int stepLengths[] = { 24, 48, 12, 96, 7, 384 };

        for (size_t round = 0; round < 4; ++round)
        {
            // Each round reads three bytes counted from the end. Round 0 uses the last byte, and a
            // value of 10 picks entry 4, a 7-tick step that 1536 is not a multiple of.
            model.setTicksPerStep (stepLengths[(size_t) byteAt (round * 3) % std::size (stepLengths)]);
            model.setStartPositionInTicks (share (byteAt (round * 3 + 1) - 64));
            model.setEndPositionInTicks (share (byteAt (round * 3 + 2) - 32));
            // Bits 0 and 1 of the round number give all four flag combinations over rounds 0 to 3.
            model.setConsiderSustainCCs ((round & 1) != 0);
            model.setNormalizeVelocity ((round & 2) != 0);
            checkWindow (model);
        }

        fuzzsupport::deliverMessages();
    }

    fuzzsupport::deliverMessages();
    return 0;
}
