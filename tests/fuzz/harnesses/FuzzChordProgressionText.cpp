// The text form of a chord progression ("<original>^<transformed>", two one-line MIDI
// sequence texts) as ".cps" files, the clipboard and the host's state give it to the
// generator of an instance of flavour "2". The first line, when there is one, drives
// chord edits after the load; the rest is the text.
#include <algorithm>

#include "chords/ChordProgressionModel.h"
#include "fuzz/ChordProgressionChecks.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "support/ScriptedUserInteraction.h"

namespace
{
constexpr const char* harness = "chordProgressionText";
// A progression of a few hundred chords is a few tens of kB.
constexpr size_t maxInputBytes = 64 * 1024;
constexpr size_t maxEditBytes = 32;
}

int fuzzChordProgressionText (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    testenv::ScriptedUserInteraction ui;
    auto& model = chordchecks::modelWithTestProgression();

    const auto split = fuzzsupport::splitAtFirstLineEnd (data, size);
    const bool hasEdits = split.headSize < size;
    const auto text = hasEdits ? fuzzsupport::textOf (split.rest, split.restSize) : fuzzsupport::textOf (data, size);

    const auto before = chordchecks::stateOf (model);
    const bool loaded = model.loadChordProgressionFromDataString (text.trim(), false);
    fuzzsupport::deliverMessages();

    if (! loaded)
    {
        chordchecks::checkRefused (harness, model, before);
        return 0;
    }

    chordchecks::checkAccepted (harness, model);
    chordchecks::checkWithinLongestProgression (harness, model);

    // The text's events are taken as they are, so only what the reader guarantees holds.
    chordchecks::checkSequence (harness, model.originalSequence, "the loaded original", false);
    chordchecks::checkSequence (harness, model.transformedSequence, "the loaded transformed", false);
    chordchecks::checkScale (harness, model);
    chordchecks::checkDataStringRoundTrip (harness, model);

    if (hasEdits)
        chordchecks::runChordEdits (harness, model, split.head, std::min (split.headSize, maxEditBytes), false);

    return 0;
}
