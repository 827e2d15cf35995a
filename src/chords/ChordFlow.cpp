/*
 * Routes one flow step to its handler: plain steps match their whole text, while steps that carry
 * parameters match by prefix and receive the whole lower-cased text. A text that matches none of
 * them changes nothing.
 */
#include "chords/ChordFlow.h"

#include "chords/ChordMovement.h"
#include "chords/CloseNotes.h"
#include "chords/LeadingNote.h"
#include "chords/OpenChordsAndLead.h"
#include "chords/PassingChords.h"

void ChordFlow::apply (ChordGenerationState& state, const juce::String& value)
{
    const auto step = value.toLowerCase();

    if (step == "wrapped bass")
        PassingChords::wrapBass (state);
    else if (step.startsWith ("add passing chords"))
        PassingChords::addPassingChords (state, step);
    else if (step == "add leading note")
        LeadingNote::add (state);
    else if (step.startsWith ("chord movement"))
        ChordMovement::apply (state, step);
    else if (step == "open chords")
        OpenChordsAndLead::openChords (state);
    else if (step.startsWith ("top and bass lead"))
        OpenChordsAndLead::topAndBassLead (state, step);
    else if (step == "close notes")
        CloseNotes::apply (state);
}
