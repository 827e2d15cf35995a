/*
 * Implements the MIDI drag field. A press makes the preset active, writes its MIDI into a fresh
 * file through MidiDragFileFolder, and starts both an internal drag and an external file drag with
 * that file. The field listens to its preset's action messages and redraws the cached piano roll
 * on each one and on every resize; paint only draws the background, grid, cached picture and
 * labels. For the chord-progression field, mouseDown remembers the active preset and
 * dragOperationEnded gives the active role back to it.
 */
#include "ui/generator/presetpage/PatchModelMidiDragDropComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "tools/TemporaryFolder.h"
#include "tools/UserInteraction.h"
#include "ui/generator/presetpage/MidiDragFileFolder.h"
#include "ui/shared/Palette.h"

#include <utility>

namespace
{
constexpr float cornerRadius = 3.5f;
constexpr float outlineThickness = 1.4f;
constexpr int gridStep = 10;
constexpr int maxBarHeight = 5;
}

// The default number source casts the signed system random value to uint32, so negative draws
// become large positive numbers.
PatchModelMidiDragDropComponent::PatchModelMidiDragDropComponent (PatchModel* p, bool chordProgressionField)
    : temporaryRoot (TemporaryFolder::get()),
      nextNumber ([] { return (juce::uint32) juce::Random::getSystemRandom().nextInt(); }),
      patch (p),
      isChordProgressionField (chordProgressionField)
{
    // Paired with the removal in the destructor; the preset must outlive the field for both calls.
    patch->addActionListener (this);
    // Drawn at the current size, which at construction may be too small for a picture; resized
    // draws it again.
    refreshNotePicture();
    repaint();
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

PatchModelMidiDragDropComponent::~PatchModelMidiDragDropComponent()
{
    patch->removeActionListener (this);
}

void PatchModelMidiDragDropComponent::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

//==============================================================================
void PatchModelMidiDragDropComponent::mouseDown (const juce::MouseEvent&)
{
    auto* generator = patch->generatorModel;

    // Selection happens before the enabled check, so a press on a calculating field still selects
    // the preset but starts no drag.
    if (generator != nullptr)
    {
        if (isChordProgressionField)
            previousActivePatch = generator->activePatchModel;

        // The second argument is true for a tile's field and false for the chord-progression
        // field.
        generator->setActivePatchModel (patch, ! isChordProgressionField);
    }

    if (! isEnabled())
        return;

    // Only a file written by this press is offered: never an older one.
    lastMidiFile = writeDragFile();
    repaint();

    // A failed write also clears lastMidiFile, so shouldDropFilesWhenDraggedExternally offers
    // nothing.
    if (lastMidiFile == juce::File())
    {
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, writeFailedTitle,
                                                    writeFailedText, "OK", this);
        return;
    }

    auto& ui = UserInteraction::get();
    ui.startInternalDrag (*this, dragDescription, this);
    // The file is offered for copying, not moving.
    ui.performExternalDragDropOfFiles ({ lastMidiFile.getFullPathName() }, false, nullptr);
}

void PatchModelMidiDragDropComponent::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    if (! isChordProgressionField)
        return;

    auto* generator = patch->generatorModel;
    // Clearing the remembered preset ties it to this one drag; a null value is restored as no
    // active preset.
    auto* previous = std::exchange (previousActivePatch, nullptr);

    // The preset that was active may have gone with a reload meanwhile.
    if (generator != nullptr && (previous == nullptr || generator->patchModels.contains (previous)))
        generator->setActivePatchModel (previous, false);
}

juce::File PatchModelMidiDragDropComponent::writeDragFile()
{
    // Each step that fails returns juce::File(), and nothing is listed with the preset.
    const auto folder = MidiDragFileFolder::prepare (temporaryRoot);

    if (folder == juce::File())
        return {};

    juce::MemoryOutputStream bytes;

    // Written as a type 1 MIDI file.
    if (! patch->midiFile.writeTo (bytes, 1))
        return {};

    // nextNumber supplies the numbers used for the new file's name.
    const auto file = MidiDragFileFolder::writeNewFile (folder, bytes.getMemoryBlock(), nextNumber);

    if (file == juce::File())
        return {};

    // The preset deletes its drag files when it goes.
    patch->temporaryMidiFiles.add (file);
    patch->lastMidiFilePath = file.getFullPathName();
    return file;
}

//==============================================================================
void PatchModelMidiDragDropComponent::actionListenerCallback (const juce::String&)
{
    refreshNotePicture();
    repaint();
}

void PatchModelMidiDragDropComponent::resized()
{
    refreshNotePicture();
}

void PatchModelMidiDragDropComponent::refreshNotePicture()
{
    // Leaves out 10 pixels of width and 30 of height: a 120 x 60 field gives a 110 x 30 picture.
    const int width = getWidth() - 10, height = getHeight() - 30;

    // A field too small for a picture shows none.
    notePicture = width >= 1 && height >= 1 ? drawNotePicture (patch->getMidiMessageSequence (0), width, height)
                                            : juce::Image();
}

bool PatchModelMidiDragDropComponent::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                                                             juce::StringArray& files, bool&)
{
    // Without a file from the last press, no files are dropped.
    if (lastMidiFile == juce::File())
        return false;

    files.add (lastMidiFile.getFullPathName());
    return true;
}

//==============================================================================
juce::Image PatchModelMidiDragDropComponent::drawNotePicture (const juce::MidiMessageSequence& track, int width, int height)
{
    // The image is never smaller than 1 x 1, so even an early return gives a valid image.
    juce::Image image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (height, 1), true);

    if (width < 1 || height < 1)
        return image;

    const int events = track.getNumEvents();
    // The last event's time is the time scale: an event at time t is drawn at t / end of the
    // width.
    const double end = events > 0 ? juce::jmax (track.getEventTime (events - 1), 0.0) : 0.0;

    // Starting inverted means a track without note-ons leaves lo above hi.
    int lo = 127, hi = 0;

    for (int i = 0; i < events; ++i)
    {
        const auto& m = track.getEventPointer (i)->message;

        if (m.isNoteOn())
        {
            lo = juce::jmin (lo, m.getNoteNumber());
            hi = juce::jmax (hi, m.getNoteNumber());
        }
    }

    // Without a time scale (no events after time 0) or without notes there is nothing to draw.
    if (end <= 0.0 || lo > hi)
        return image;

    lo = juce::jmax (lo, 0);
    hi = juce::jmin (hi, 127);

    // For example, notes 60 to 71 over a height of 30 give 12 rows of 2.5 pixels and bars of (int)
    // 2.5 - 1 = 1 pixel; taller rows are capped at 5.
    const double rowHeight = height / (double) (hi - lo + 1);
    const int barHeight = juce::jlimit (1, maxBarHeight, (int) rowHeight - 1);

    juce::Graphics g (image);
    g.setColour (Palette::PresetTiles::dragFieldNote);

    for (int i = 0; i < events; ++i)
    {
        const auto* event = track.getEventPointer (i);

        // Only note-ons paired with a note-off have a length to draw.
        if (! event->message.isNoteOn() || event->noteOffObject == nullptr)
            continue;

        const int x1 = (int) (event->message.getTimeStamp() / end * width);
        const int x2 = (int) (event->noteOffObject->message.getTimeStamp() / end * width);
        // The lowest note sits in the bottom row: with the numbers above, note 60 is drawn at y 27
        // and note 71 at y 0.
        const int y = (int) (height - (event->message.getNoteNumber() - lo + 1) * rowHeight);
        // One pixel is taken off each bar so that adjoining notes stay apart, while every bar
        // stays at least 1 pixel wide.
        g.fillRect (x1, y, juce::jmax (x2 - x1 - 1, 1), barHeight);
    }

    return image;
}

void PatchModelMidiDragDropComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Inset by half the outline thickness so that the stroke stays inside the bounds.
    const juce::Rectangle<float> box (0.7f, 0.7f, juce::jmax (w - 1.4f, 0.0f), juce::jmax (h - 1.4f, 0.0f));

    // A disabled field draws only the box and the "(calculating)" text; the note picture is not
    // shown.
    if (! isEnabled())
    {
        g.setColour (Palette::PresetTiles::dragFieldDisabled);
        g.fillRoundedRectangle (box, cornerRadius);
        g.setColour (Palette::PresetTiles::dragFieldOutline);
        g.drawRoundedRectangle (box, cornerRadius, outlineThickness);

        g.setColour (Palette::PresetTiles::dragFieldText);
        g.setFont (12.0f);
        g.drawText ("(calculating)", juce::Rectangle<float> ((w - 200.0f) / 2.0f, 0.0f, 200.0f, h),
                    juce::Justification::centred, true);
        return;
    }

    // Without a render model, both ends of the gradient are black.
    const auto* model = patch->renderModel != nullptr ? &PluginModel::of (*patch->renderModel) : nullptr;
    const auto from = model != nullptr ? model->getColourVariable ("cMidiDragDropColour1") : juce::Colours::black;
    const auto to = model != nullptr ? model->getColourVariable ("cMidiDragDropColour2") : juce::Colours::black;

    g.setGradientFill (juce::ColourGradient (from, -0.4f * w, 1.3f * h, to.withAlpha (1.0f), 1.1f * w, -5.0f, false));
    g.fillRoundedRectangle (box, cornerRadius);

    // A 10-pixel grid whose lines lie at 5, 15, 25 ...
    g.setGradientFill (juce::ColourGradient (Palette::PresetTiles::dragFieldGridFrom, 0.0f, h,
                                             Palette::PresetTiles::dragFieldGridTo, w, 0.0f, false));

    for (int x = -5; x < (int) w; x += gridStep)
        g.drawLine ((float) x, 0.0f, (float) x, h, 1.0f);

    for (int y = -5; y < (int) h; y += gridStep)
        g.drawLine (0.0f, (float) y, w, (float) y, 1.0f);

    g.setColour (Palette::PresetTiles::dragFieldOutline);
    g.drawRoundedRectangle (box, cornerRadius, outlineThickness);

    // The picture is centred at its own size in the area below the top 20 pixels.
    if (notePicture.isValid())
        g.drawImageWithin (notePicture, 0, 20, (int) w, (int) (h - 20),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::doNotResize);

    // The label is drawn last, on top of the picture.
    g.setColour (Palette::PresetTiles::dragFieldText);
    g.setFont (10.0f);
    g.drawText ("MIDI", juce::Rectangle<float> ((w - 200.0f) / 2.0f, 5.0f, 200.0f, juce::jmax (h - 5.0f, 0.0f)),
                juce::Justification::centredTop, true);
}
