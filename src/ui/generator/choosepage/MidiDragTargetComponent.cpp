/*
 * Accepts a drag of a single file whose name matches the MIDI patterns and highlights itself while
 * that drag hovers. On a drop it hands the file's full path to the chord-progression model. The
 * model pointers are derived null-safely in the constructor, and a drop does nothing when the
 * model is missing. Painting draws a filled rounded area, a centred two-line prompt and a dashed
 * border.
 */
#include "ui/generator/choosepage/MidiDragTargetComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "tools/SafePaths.h"
#include "ui/shared/Palette.h"

MidiDragTargetComponent::MidiDragTargetComponent (PluginModel* model)
    : pluginModel (model),
      generatorModel (model != nullptr ? model->generatorModel.get() : nullptr),
      chordProgressionModel (generatorModel != nullptr ? &generatorModel->chordProgressionModel : nullptr)
{
}

MidiDragTargetComponent::~MidiDragTargetComponent() = default;

bool MidiDragTargetComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Drags of several files, or of none, are refused, so filesDropped only ever sees one path.
    if (files.size() != 1)
        return false;

    // Takes the part after the last slash or backslash, so both path styles work. With no
    // separator the index is -1 and the whole string is used.
    const auto name = files[0].substring (files[0].lastIndexOfAnyOf ("/\\") + 1);

    for (const auto& pattern : juce::StringArray::fromTokens (filePatterns, ";", {}))
        if (name.matchesWildcard (pattern.trim(), true))
            return true;

    return false;
}

void MidiDragTargetComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    isDragOver = true;
    repaint();
}

void MidiDragTargetComponent::fileDragExit (const juce::StringArray&)
{
    isDragOver = false;
    repaint();
}

void MidiDragTargetComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // Joining with no separator yields the single path that isInterestedInFileDrag admitted.
    const auto path = files.joinIntoString ({});
    isDragOver = false;
    repaint();

    const auto file = SafePaths::absolute (path);

    if (file != juce::File() && file.existsAsFile() && chordProgressionModel != nullptr)
        chordProgressionModel->loadChordProgressionFromMidiFile (file.getFullPathName());
}

void MidiDragTargetComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (isDragOver ? Palette::ChordChooser::dropAreaHover : Palette::ChordChooser::dropAreaIdle);
    // Inset 4.2 px on each side and clamped at zero, so a tiny component never gets a negative
    // size.
    g.fillRoundedRectangle (4.2f, 4.2f, juce::jmax (0.0f, w - 8.4f), juce::jmax (0.0f, h - 8.4f), 3.5f);

    g.setColour (Palette::ChordChooser::dropAreaInk);
    g.setFont (14.0f);
    // The y value is the baseline of the first line, placed at half the height.
    g.drawMultiLineText (isDragOver ? hoverText : idleText, 0, getHeight() / 2, getWidth(), juce::Justification::centred);

    juce::Path border;
    border.addRoundedRectangle (2.8f, 2.8f, juce::jmax (0.0f, w - 5.6f), juce::jmax (0.0f, h - 5.6f), 3.5f);
    const float dashes[] = { 2.0f, 2.0f };
    juce::Path dashed;
    // Two-pixel dashes with two-pixel gaps along a border drawn 1.4 px outside the fill.
    juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (dashed, border, dashes, 2);
    g.fillPath (dashed);
}
