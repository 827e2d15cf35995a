// The one-line text of a MIDI sequence ("bpm:120;...;data:N60,100:0|n60:96|;") read by
// MidiDataModel, whose sequence then goes through MidiTools.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "storage/MidiDataModel.h"

namespace
{
// Chord progressions of a few hundred events are a few kB.
constexpr size_t maxInputBytes = 64 * 1024;
}

int fuzzMidiSequenceText (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    MidiDataModel model;
    model.setFromString (fuzzsupport::textOf (data, size));

    // The text it writes reads back to the same text.
    const auto written = model.getString();
    MidiDataModel again;
    again.setFromString (written);

    if (again.getString() != written)
        fuzzsupport::fail ("midiSequenceText", "\"" + written + "\" reads back as \"" + again.getString() + "\"");

    model.sequence.updateMatchedPairs();
    fuzzsupport::runMidiTools (model.sequence, (int) (size % 200) - 50);
    return 0;
}
