// Input-transformation texts ("<slot0>,...,<slot6>_<action>") as page, pattern and
// settings XML hand them to InputTransformer, and the chords it then transforms.
// The editor dialog, opened on the text and confirmed unchanged, keeps every value.
// Input: line 1 the text, line 2 a scale string, each further line a chord of
// comma-separated notes.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "harmony/InputTransformer.h"
#include "harmony/ScaleModel.h"
#include "tools/LeadingNumbers.h"
#include "ui/inputtransform/InputTransformEditorContent.h"

namespace
{
constexpr size_t maxInputBytes = 16 * 1024;
constexpr int maxChords = 8;
constexpr int maxChordNotes = 16;

juce::Array<int> chordOf (const juce::String& line)
{
    juce::Array<int> chord;
    juce::StringArray notes;
    notes.addTokens (line, ",", "");

    for (int i = 0; i < notes.size() && i < maxChordNotes; ++i)
        chord.add (LeadingNumbers::readInt (notes[i]) & 127);   // held notes are MIDI notes

    return chord;
}
}

int fuzzInputTransformer (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    const auto lines = juce::StringArray::fromLines (fuzzsupport::textOf (data, size));
    static InputTransformer transformer;
    static ScaleModel scale;

    transformer.setValuesFromString (lines[0]);
    transformer.clearPreviousChord();

    // The text it keeps reads back to the same chain.
    InputTransformer again;
    again.setValuesFromString (transformer.dataString);

    if (again.fxValues != transformer.fxValues || again.chordChangeValue != transformer.chordChangeValue
        || again.dataString != transformer.dataString)
        fuzzsupport::fail ("inputTransformer", "\"" + transformer.dataString + "\" reads back as \"" + again.dataString + "\"");

    // Open and OK without a change gives back the same chain, shown or not.
    for (const bool showChordChange : { true, false })
    {
        juce::String confirmed;
        InputTransformEditorContent editor (lines[0], showChordChange, nullptr,
                                            [&confirmed] (const juce::String& text) { confirmed = text; });
        editor.okButton.onClick();

        InputTransformer kept;
        kept.setValuesFromString (confirmed);

        if (kept.fxValues != transformer.fxValues || kept.chordChangeValue != transformer.chordChangeValue)
            fuzzsupport::fail ("inputTransformer", "the editor confirmed \"" + transformer.dataString + "\" as \"" + confirmed + "\"");
    }

    scale.init();
    scale.setFromScaleString (lines[1]);

    juce::Array<int> result;

    for (int i = 2; i < lines.size() && i < 2 + maxChords; ++i)
    {
        const auto chord = chordOf (lines[i]);
        transformer.transformChord (chord, &scale, result);
        transformer.transformChord (chord, nullptr);
        InputTransformer::getCalculatedClosedRootChord (chord, i, 60);
    }

    return 0;
}
