// The effect rows of the step-effects editor: their controls, the codes they write into
// the bound step and the read-back of a step's effects.

#include "ui/patterneditor/PatternExtraDataComponent.h"

#include "core/PluginModel.h"
#include "model/StepData.h"
#include "ui/shared/Palette.h"

#include <limits>

namespace
{
// Box item ids are codes shifted by this, so no code maps to the id 0 that a ComboBox uses for
// "nothing selected". For example, "- 1" has id 999 (code -1), "+ 1" has id 1001 (code 1) and "+/-
// 1" has id 1101 (code 101).
constexpr int idOffset = 1000;   // a box item's code is its id minus this

// The code a row's box stands for when it shows no item and the step holds no code there
// (its list is too short): the item a step without that effect opens with.
int defaultCode (juce::juce_wchar key)
{
    // Each default matches the first item of its box: 101 is "+/- 1" for 'n' and "Up/down S" for
    // 'v' and 's'; 1 is "+ 1" for 'o' and "1 semitone up" for 'm'; 40 is "Add extra note: +
    // Octave".
    switch (key)
    {
        case 'o': case 'm': return 1;
        case 'a': return 40;
        default: return 101;   // 'n', 'v', 's'
    }
}

// These are the codes of the items "2 steps", "Linear" and "Pitch down to note", plus the
// intensity shown when a step has no 'p' effect at all.
constexpr int defaultPitchLength = 2, defaultPitchCurve = 1, defaultPitchDirection = 1, defaultPitchIntensity = 50;

// The code of a box: its item's, else the step's stored code (one no item shows is
// kept as it is), else the fallback.
int codeOf (const juce::ComboBox& box, const StepData& step, juce::juce_wchar key, int valueIndex, int fallback)
{
    // A box showing a stored code that none of its items has reports id 0, so control falls
    // through to the stored value. Moving the slider then keeps that code instead of replacing it.
    if (const int id = box.getSelectedId(); id != 0)
        return id - idOffset;

    const auto& effects = step.extraData;
    // A step whose effect has fewer values than valueIndex + 1 gets the fallback.
    return effects.getNumValues (key) > valueIndex ? effects.getValue (key, valueIndex, fallback) : fallback;
}

// The id that shows a stored code; an id no item has when the code is out of range.
int idFor (int code)
{
    // The guard stops code + idOffset from overflowing; idOffset itself (code 0) belongs to no
    // item in any box, so such a code shows an empty box.
    return code > std::numeric_limits<int>::max() - idOffset ? idOffset : code + idOffset;
}

juce::Colour trackColour (int keyPosition)
{
    const auto& colours = PatternExtraDataComponent::distinctColors;
    // Positions past the end of distinctColors get the palette's no-colour.
    return keyPosition < colours.size() ? colours[keyPosition] : Palette::stepEffectsNoColour;
}

void setUpSlider (juce::Slider& slider, int keyPosition)
{
    // Probabilities are whole percentages from 0 to 100, drawn as a bar with no text box.
    slider.setRange (0.0, 100.0, 1.0);
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setColour (juce::Slider::trackColourId, trackColour (keyPosition));
}

void addNumbered (juce::ComboBox& box, const juce::String& prefix, const juce::String& suffix,
                  int first, int last, int firstId, int idStep)
{
    // Ids step from firstId by idStep, so a negative step gives descending ids. For example,
    // prefix "- " with firstId 999 and idStep -1 gives "- 1" as 999 (code -1) through "- 7" as 993
    // (code -7).
    for (int n = first; n <= last; ++n)
        box.addItem (prefix + juce::String (n) + suffix, firstId + (n - first) * idStep);
}

void addSized (juce::ComboBox& box, const juce::String& prefix, int firstId, int idStep)
{
    int id = firstId;
    // Five sizes give five consecutive ids; "Down S" to "Down XXL" are 999 to 995, that is codes
    // -1 to -5.
    for (auto* size : { "S", "M", "L", "XL", "XXL" })
    {
        box.addItem (prefix + size, id);
        id += idStep;
    }
}

// Screen rows; 'a' lies above 'm'.
int rowY (juce::juce_wchar key)
{
    switch (key)
    {
        // Rows are 19 pixels apart; the jump from 52 to 95 leaves room for the "If step is a
        // note:" label at 76.
        case '-': return 33;
        case '#': return 52;
        case 'r': return 95;
        case 'n': return 114;
        case 'v': return 133;
        case 'o': return 152;
        case 's': return 171;
        case 'a': return 190;
        default:  return 209;   // 'm'
    }
}
}

//==============================================================================
void PatternExtraDataComponent::buildRows()
{
    // The colour order adds 'p' after the row keys, so a row's colour index equals its row number
    // and the pitch sliders take position 9.
    const juce::String keyOrder ("-#rnvosmap");
    const char* rowTexts[numRows] { "Turn step into '-'", "Turn step into '#'", "Resume playing notes",
                                    "Randomize note", "Randomize velocity", "Randomize octave",
                                    "Randomize strum", "Rand. note move", "Rand. add note" };

    for (int row = 0; row < numRows; ++row)
    {
        const auto key = (juce::juce_wchar) rowKeys[row];
        auto& slider = probabilitySliders[row];
        slider.setName (juce::String ("probability ") + rowKeys[row]);
        setUpSlider (slider, keyOrder.indexOfChar (key));
        // Every slider change writes its row into the bound step at once; the lambda captures the
        // row index, not the key.
        slider.onValueChange = [this, row] { writeRow (row); };
        addAndMakeVisible (slider);

        rowLabels[row].setText (rowTexts[row], juce::dontSendNotification);
        addAndMakeVisible (rowLabels[row]);
    }

    probabilityHeading.setText ("Probability:", juce::dontSendNotification);
    effectHeading.setText ("Effect:", juce::dontSendNotification);
    noteSectionLabel.setText ("If step is a note:", juce::dontSendNotification);

    for (auto* l : { &probabilityHeading, &effectHeading, &noteSectionLabel })
        addAndMakeVisible (*l);

    for (int b = 0; b < numBoxRows; ++b)
    {
        // Box b belongs to row firstBoxRow + b, so effectBoxes runs over 'n', 'v', 'o', 's', 'm',
        // 'a'.
        const int row = firstBoxRow + b;
        auto& box = effectBoxes[b];
        box.setName (juce::String ("effect ") + rowKeys[row]);
        fillEffectBox (box, (juce::juce_wchar) rowKeys[row]);
        box.onChange = [this, row] { writeRow (row); };
        addAndMakeVisible (box);
    }

    // The label is shown only for a VST3 wrapper model. layOutRows reads this visibility to move
    // the pitch section up and make room for the label.
    vst3InfoLabel.setVisible (pluginModel != nullptr && pluginModel->isVst3Wrapper);
    addChildComponent (vst3InfoLabel);

    pitchLabel.setText ("Pitch:", juce::dontSendNotification);
    pitchProbabilityLabel.setText ("Probability", juce::dontSendNotification);
    pitchIntensityLabel.setText ("Intensity", juce::dontSendNotification);
    pitchLengthLabel.setText ("Length", juce::dontSendNotification);

    for (auto* l : { &pitchLabel, &pitchProbabilityLabel, &pitchIntensityLabel, &pitchLengthLabel })
        addAndMakeVisible (*l);

    pitchProbabilitySlider.setName ("pitch probability");
    pitchIntensitySlider.setName ("pitch intensity");

    for (auto* s : { &pitchProbabilitySlider, &pitchIntensitySlider })
    {
        setUpSlider (*s, keyOrder.indexOfChar ('p'));
        s->onValueChange = [this] { writePitch(); };
        addAndMakeVisible (*s);
    }

    lengthBox.setName ("pitch length");
    // The length codes 1 to 8 are the step counts. The curve and direction boxes below use codes 1
    // to 4 in list order.
    lengthBox.addItem ("1 step", 1001);
    addNumbered (lengthBox, {}, " steps", 2, 8, 1002, 1);

    curveBox.setName ("pitch curve");
    int id = 1001;
    for (auto* text : { "Linear", "Smooth", "Curve 1", "Curve 2" })
        curveBox.addItem (text, id++);

    directionBox.setName ("pitch direction");
    id = 1001;
    for (auto* text : { "Pitch down to note", "Pitch up to note", "Pitch up and back", "Pitch down and back" })
        directionBox.addItem (text, id++);

    for (auto* box : { &lengthBox, &curveBox, &directionBox })
    {
        box->onChange = [this] { writePitch(); };
        addAndMakeVisible (*box);
    }
}

void PatternExtraDataComponent::fillEffectBox (juce::ComboBox& box, juce::juce_wchar key) const
{
    switch (key)
    {
        case 'n':
            // For 'n' and 'o', "+/- n" is code 100 + n, "+ n" is n and "- n" is -n; the "+/- "
            // group is listed first but sits at the highest ids.
            addNumbered (box, "+/- ", {}, 1, 7, 1101, 1);
            addNumbered (box, "+ ", {}, 1, 7, 1001, 1);
            addNumbered (box, "- ", {}, 1, 7, 999, -1);
            break;

        case 'v':
        case 's':
            addSized (box, "Up/down ", 1101, 1);
            addSized (box, "Up ", 1001, 1);
            addSized (box, "Down ", 999, -1);
            break;

        case 'o':
            addNumbered (box, "+/- ", {}, 1, 2, 1101, 1);
            addNumbered (box, "+ ", {}, 1, 2, 1001, 1);
            addNumbered (box, "- ", {}, 1, 2, 999, -1);
            break;

        case 'm':
        {
            // The moves to any chord note exist in the other products only.
            const bool chordNoteMoves = pluginModel == nullptr || pluginModel->productIdentity() != "Tonalyx";

            struct Item { const char* text; int id; bool chordNoteMove; };   // a null text is a separator
            // Item ids do not follow list order (1035 comes after 1036's group, and 1066 after
            // 1064), so a step's code, not its position, picks the item.
            static constexpr Item items[] {
                { "1 semitone up", 1001, false }, { "1 semitone down", 1002, false },
                { "2 semitones up", 1003, false }, { "2 semitones down", 1004, false }, { nullptr, 0, false },
                { "Close chord bass", 1030, false }, { "Close scale tonic", 1031, false },
                { "Close scale 5th", 1032, false }, { "Close tonic or 5th", 1033, false },
                { "Close chord note", 1036, true }, { nullptr, 0, false },
                { "Next or equal chord bass", 1060, false }, { "Next or equal scale tonic", 1061, false },
                { "Next or equal scale 5th", 1062, false }, { "Next or equal tonic or 5th", 1063, false },
                { "Next chord note", 1064, true }, { nullptr, 0, false },
                { "Close scale disharmonic", 1035, false }, { "Next scale disharmonic", 1066, false }, { nullptr, 0, false } };

            for (auto& item : items)
            {
                // Separators are added even when the chord-note item next to them is left out.
                if (item.text == nullptr)
                    box.addSeparator();
                else if (chordNoteMoves || ! item.chordNoteMove)
                    box.addItem (item.text, item.id);
            }

            // "Scale +n" is code 66 + n (67 to 73) and "Scale -n" is code 76 + n (77 to 83).
            addNumbered (box, "Scale +", {}, 1, 7, 1067, 1);
            addNumbered (box, "Scale -", {}, 1, 7, 1077, 1);
            break;
        }

        case 'a':
            // The codes are 2 to 6 for "+ n" and 21 to 25 for "- n", 40 for "+ Octave", 41 to 45
            // for "+ n (+ Oct)" and 61 to 65 for "- n (+ Oct)".
            addNumbered (box, "Add extra note: + ", {}, 1, 5, 1002, 1);
            addNumbered (box, "Add extra note: - ", {}, 1, 5, 1021, 1);
            box.addSeparator();
            box.addItem ("Add extra note: + Octave", 1040);
            box.addSeparator();
            addNumbered (box, "Add extra note: + ", " (+ Oct)", 1, 5, 1041, 1);
            addNumbered (box, "Add extra note: - ", " (+ Oct)", 1, 5, 1061, 1);
            break;

        default:
            break;
    }
}

//==============================================================================
void PatternExtraDataComponent::writeRow (int row)
{
    // With no bound step, control changes write nothing.
    if (stepData == nullptr)
        return;

    const auto key = (juce::juce_wchar) rowKeys[row];
    // A row writes [probability] or [probability, code]. For example, 'n' at 30 with "+ 2" (id
    // 1002) selected writes {30, 2}. The code's fallback reads index 1, where a box row keeps its
    // code.
    juce::Array<int> values { (int) probabilitySliders[row].getValue() };

    if (row >= firstBoxRow)
        values.add (codeOf (effectBoxes[row - firstBoxRow], *stepData, key, 1, defaultCode (key)));

    stepData->setExtraDataValue (juce::String::charToString (key), values);
}

void PatternExtraDataComponent::writePitch()
{
    if (stepData == nullptr)
        return;

    // The 'p' effect is always written with all five values: probability, intensity, length, curve
    // and direction. With nothing selected and no stored 'p', sliders at 20 and 50 give {20, 50,
    // 2, 1, 1}.
    stepData->setExtraDataValue ("p", { (int) pitchProbabilitySlider.getValue(), (int) pitchIntensitySlider.getValue(),
                                        codeOf (lengthBox, *stepData, 'p', 2, defaultPitchLength),
                                        codeOf (curveBox, *stepData, 'p', 3, defaultPitchCurve),
                                        codeOf (directionBox, *stepData, 'p', 4, defaultPitchDirection) });
}

void PatternExtraDataComponent::setDisplayFromModel()
{
    // Returns early for the "2" flavour, leaving the controls as they were.
    if (stepData == nullptr || (pluginModel != nullptr && pluginModel->isFlavour ("2")))
        return;

    const auto& effects = stepData->extraData;

    // The box of a value: the stored code, no item when the list is too short, the
    // default item when the effect is absent.
    auto boxId = [&effects] (juce::juce_wchar key, int valueIndex, int defaultValue)
    {
        // Three cases: an absent effect shows the default item; an effect too short to hold this
        // value shows no item, and codeOf then writes the fallback; a stored code shows its item,
        // or no item when the code has none, and is then kept.
        if (! effects.contains (key))
            return idFor (defaultValue);

        return effects.getNumValues (key) > valueIndex ? idFor (effects.getValue (key, valueIndex)) : idOffset;
    };

    for (int row = 0; row < numRows; ++row)
    {
        const auto key = (juce::juce_wchar) rowKeys[row];
        // Every value is set with dontSendNotification, so loading never triggers writeRow or
        // writePitch and writes nothing into the step. Absent rows read probability 0.
        probabilitySliders[row].setValue (effects.getValue (key, 0, 0), juce::dontSendNotification);

        if (row >= firstBoxRow)
            effectBoxes[row - firstBoxRow].setSelectedId (boxId (key, 1, defaultCode (key)), juce::dontSendNotification);
    }

    const bool hasPitch = effects.contains ('p');
    pitchProbabilitySlider.setValue (effects.getValue ('p', 0, 0), juce::dontSendNotification);
    // 50 is used only when 'p' is missing; a 'p' that holds just one value reads intensity 0.
    pitchIntensitySlider.setValue (hasPitch ? effects.getValue ('p', 1, 0) : defaultPitchIntensity, juce::dontSendNotification);
    lengthBox.setSelectedId (boxId ('p', 2, defaultPitchLength), juce::dontSendNotification);
    curveBox.setSelectedId (boxId ('p', 3, defaultPitchCurve), juce::dontSendNotification);
    directionBox.setSelectedId (boxId ('p', 4, defaultPitchDirection), juce::dontSendNotification);
}

//==============================================================================
void PatternExtraDataComponent::layOutRows()
{
    // All positions are fixed pixels inside the 823 by 276 panel. The probability, label and box
    // columns start at x 30, 192 and 342.
    probabilityHeading.setBounds (30, 14, 150, 16);
    effectHeading.setBounds (192, 14, 150, 16);
    noteSectionLabel.setBounds (30, 76, 300, 16);

    for (int row = 0; row < numRows; ++row)
    {
        const int y = rowY ((juce::juce_wchar) rowKeys[row]);
        probabilitySliders[row].setBounds (30, y, 150, 16);
        rowLabels[row].setBounds (192, y, 150, 16);

        if (row >= firstBoxRow)
            effectBoxes[row - firstBoxRow].setBounds (342, y - 1, 165, 18);
    }

    // The pitch section starts level with "If step is a note:" (y 76). When the VST3 label shows,
    // it moves up to y 14 so the label fits below it at y 121.
    const int t = vst3InfoLabel.isVisible() ? 14 : 76;
    pitchLabel.setBounds (548, t, 72, 16);
    pitchProbabilityLabel.setBounds (548, t + 19, 72, 16);
    pitchIntensityLabel.setBounds (548, t + 38, 72, 16);
    pitchLengthLabel.setBounds (548, t + 57, 72, 16);
    pitchProbabilitySlider.setBounds (629, t + 19, 129, 16);
    pitchIntensitySlider.setBounds (629, t + 38, 129, 16);
    lengthBox.setBounds (629, t + 56, 129, 18);
    curveBox.setBounds (550, t + 75, 76, 18);
    directionBox.setBounds (629, t + 75, 129, 18);

    if (vst3InfoLabel.isVisible())
        vst3InfoLabel.setBounds (548, t + 107, 210, 80);
}
