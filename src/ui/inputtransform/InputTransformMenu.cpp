/*
 * Holds the fixed entry lists behind the editor's boxes. steps filters one table by developer
 * mode, and chordChanges lists the chord-change actions. The getters turn the entries into the
 * labels a combo box shows, with separators, and into the values in the same order, without
 * separators.
 */
#include "ui/inputtransform/InputTransformMenu.h"

namespace
{
// One row of the step table. Rows marked devOnly are left out of a menu built without developer
// mode.
struct StepEntry
{
    const char* label;
    int id;             // -1: separator
    bool devOnly;
};

// Step 7 is never offered.
const StepEntry stepTable[] = {
    { "No action", 0, false },
    { InputTransformMenu::separatorLabel, -1, false },
    { "Add calculated root bass (3rd oct.)", 8, false },
    { "Add calculated root bass or fifth (3rd oct.)", 18, true },
    { "Add original bass", 11, false },
    { "Add original or calculated bass if needed, then move bass close to tonic (3rd oct.)", 19, true },
    { "Add original or calculated bass if needed, then move bass close to tonic (3rd oct.) or previous bass", 20, true },
    { "Duplicate bass", 23, false },
    { "Keep only bass", 3, false },
    { "Keep only bass and top", 22, false },
    { "Move bass close to tonic (3rd oct.)", 13, true },
    { "Move bass close to tonic (3rd oct.) or previous bass", 14, true },
    { "Move bass close to rest", 16, false },
    { "Remove bass", 1, false },
    { "Remove bass if needed", 12, false },
    { "Stack other notes on top of bass", 21, false },
    { "Stack two other notes on top of bass", 25, false },
    { "Stack three other notes on top of bass", 26, false },
    { InputTransformMenu::separatorLabel, -1, false },
    { "Open chord", 2, false },
    { InputTransformMenu::separatorLabel, -1, false },
    { "Set notes close to notes of previous chord", 15, true },
    { "Invert everything to sit above tonic (4th oct.)", 9, true },
    { "Invert rest close to bass", 17, true },
    { "Move everything to sit above tonic (4th oct.)", 5, true },
    { "Move everything close to tonic (4th oct.)", 4, false },
    { "Move everything one octave up", 10, false },
    { "Set to calculated closed root position (4th oct.)", 6, false },
    { InputTransformMenu::separatorLabel, -1, false },
    { "Replace with scale notes", 24, false },
};
}

InputTransformMenu InputTransformMenu::steps (bool devMode)
{
    InputTransformMenu menu;

    // Table order is kept. Every separator row has devOnly unset, so all four separators appear in
    // both modes.
    for (const auto& s : stepTable)
        if (devMode || ! s.devOnly)
            menu.entries.push_back ({ s.label, s.id });

    return menu;
}

InputTransformMenu InputTransformMenu::chordChanges()
{
    InputTransformMenu menu;
    menu.entries = { { "No action", 0 },
                     { "Stop all playing notes", 1000 },
                     { "Trigger a '0'", 1001 },
                     { "Repeat last note trigger", 1002 },
                     { "Repeat last note trigger (except 'resume')", 1004 } };
    return menu;
}

juce::StringArray InputTransformMenu::getLabels() const
{
    juce::StringArray labels;
    for (const auto& e : entries)
        labels.add (e.label);
    return labels;
}

// InputTransformBox reads this array by item id - 1. Separators therefore must not add values, or
// the ids would shift.
juce::Array<int> InputTransformMenu::getValues() const
{
    juce::Array<int> values;
    for (const auto& e : entries)
        if (e.label != separatorLabel)
            values.add (e.value);
    return values;
}

// The first match wins. For a value the menu lacks, such as 18 in a menu built without developer
// mode, the result is empty, and offers() relies on that.
juce::String InputTransformMenu::labelFor (int value) const
{
    for (const auto& e : entries)
        if (e.label != separatorLabel && e.value == value)
            return e.label;

    return {};
}
