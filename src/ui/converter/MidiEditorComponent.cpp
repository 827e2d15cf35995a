/*
 * Draws the converter model as a piano roll and turns mouse and key input on it into model edits.
 * While painting, it lays out rows from the shown note range and columns from the bar count. It
 * also stores the tick-to-pixel scale (visibleStartX, visibleEndX, visibleTicks) and each painted
 * note's screen rectangle. The mouse handlers map positions back through exactly those values, so
 * hits and marker drags follow the last paint. The time signature, note range and bar count are
 * copies taken by setDisplayValuesFromModel, so model changes appear only after that call. With no
 * model or no notes, it becomes a drop target that asks for a MIDI file and passes it to the model
 * to load.
 */
#include "ui/converter/MidiEditorComponent.h"

#include <cmath>
#include <limits>

#include "converter/MidiConverterModel.h"
#include "core/PluginModel.h"
#include "ui/converter/MidiEditorNoteMenu.h"
#include "ui/shared/Palette.h"
#include "tools/SafePaths.h"

namespace
{
constexpr int headerHeight = 25;
constexpr int handleWidth = 20;
constexpr int handleHeight = 22;

// Far beyond any screen, small enough that no int arithmetic on it overflows.
constexpr double coordinateLimit = 1 << 24;

int toPixel (double value)
{
    if (std::isnan (value))
        return 0;

    return (int) juce::jlimit (-coordinateLimit, coordinateLimit, value);
}

// Numerator beats of 1/denominator notes at 96 ticks per quarter; 0 for no usable signature.
int ticksPerBar (int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return 0;

    // numerator * denominator * 24 * (4 / denominator)^2 reduces to numerator * 384 / denominator:
    // 4/4 gives 384 (four quarters of 96 ticks) and 6/8 gives 288 (six eighths of 48).
    const double ratio = 4.0 / denominator;
    return toPixel (numerator * denominator * 24.0 * ratio * ratio);
}

bool isBlackKey (int note)
{
    // The remainder is wrapped twice so negative notes still map into 0 to 11; -1 gives 11, a
    // white key.
    switch (((note % 12) + 12) % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

juce::Colour rowColour (int note)
{
    const auto base = isBlackKey (note) ? Palette::pianoRollBlackKeyRow : Palette::pianoRollWhiteKeyRow;
    // Saturation alternates by octave, 0.02 for notes 0 to 11, 0.08 for 12 to 23 and so on, so
    // octaves show as bands.
    return base.withSaturation ((note / 12) % 2 == 0 ? 0.02f : 0.08f);
}

bool isMidiFileName (const juce::String& path)
{
    // Only the part after the last forward or back slash is matched, ignoring case: "Song.MID" and
    // "x.midi" match, "mid.txt" does not.
    const auto name = path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    return name.matchesWildcard ("*.mid", true) || name.matchesWildcard ("*.midi", true);
}
}

MidiEditorComponent::MidiEditorComponent (PluginModel* m)
    : pluginModel (m), model (m != nullptr ? m->midiConverterModel.get() : nullptr)
{
    // Keyboard focus is needed for the copy and paste shortcuts in keyPressed.
    setWantsKeyboardFocus (true);
    setDisplayValuesFromModel();
}

MidiEditorComponent::~MidiEditorComponent() = default;

void MidiEditorComponent::setDisplayValuesFromModel()
{
    if (model == nullptr)
        return;

    numerator = model->numerator;
    denominator = model->denominator;
    lowestNoteShown = model->lowestNoteShown;
    highestNoteShown = model->highestNoteShown;
    numberOfBars = model->numberOfBars;
}

juce::Colour MidiEditorComponent::colourForGroup (int groupId)
{
    const int count = (int) std::size (Palette::pianoRollGroupColours);
    // Ids outside the palette, including -1 for no group, get the no-group colour.
    return juce::isPositiveAndBelow (groupId, count) ? Palette::pianoRollGroupColours[groupId] : Palette::pianoRollNoGroup;
}

MidiConverterNoteModel* MidiEditorComponent::noteAt (int x, int y) const
{
    if (model == nullptr)
        return nullptr;

    // Uses the rectangles stored by the last paintNotes, inclusive on every side; where notes
    // overlap, the first in model order wins.
    for (auto* note : model->notes)
        if (note->isOnScreen && note->screenLeft <= x && x <= note->screenRight
            && note->screenTop <= y && y <= note->screenBottom)
            return note;

    return nullptr;
}

int MidiEditorComponent::xForTick (double tick) const
{
    // For example, 4/4 over 4 bars gives visibleTicks 1536; at a width of 768, tick 384 maps to x
    // 192. With zero ticks, as before the first paint, every tick maps to 0.
    return visibleTicks != 0 ? toPixel (tick / visibleTicks * getWidth()) : 0;
}

int MidiEditorComponent::tickAtX (int x) const
{
    if (visibleEndX == visibleStartX)
        return 0;

    // The inverse of xForTick over the painted span: with the numbers above, x 192 gives tick 384.
    return toPixel ((double) visibleTicks * ((double) x - visibleStartX) / ((double) visibleEndX - visibleStartX));
}

//==============================================================================
void MidiEditorComponent::mouseDown (const juce::MouseEvent& e)
{
    MidiEditorNoteMenu::handlePress (*this, e);
}

void MidiEditorComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (model == nullptr)
        return;

    const int x = e.getPosition().x;

    // Mode 0 paints group membership: every note the drag passes over is selected and given the
    // current group.
    if (dragMode == 0)
    {
        if (auto* note = noteAt (x, e.getPosition().y))
        {
            model->setCurrentlySelectedNote (note);
            note->setGroupId (model->currentGroupId);
        }
        return;
    }

    // Modes 1 and 2 move the start and end markers; drags in any other mode are ignored.
    if (dragMode != 1 && dragMode != 2)
        return;

    if (visibleEndX == visibleStartX)
        return;   // nothing painted yet: no time axis to map onto

    const int tick = tickAtX (x - dragOffset);

    if (dragMode == 1)
        model->setStartPositionInTicks (tick);
    else
        model->setEndPositionInTicks (tick);

    repaint();
}

void MidiEditorComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (model == nullptr)
        return;

    if (auto* note = noteAt (e.getPosition().x, e.getPosition().y))
    {
        model->setCurrentlySelectedNote (note);
        // Group -1 takes the note out of every group, so it is drawn in the no-group colour and
        // without a label.
        note->setGroupId (-1);
    }
}

bool MidiEditorComponent::keyPressed (const juce::KeyPress& key)
{
    if (model == nullptr || model->currentlySelectedNote == nullptr)
        return false;

    // Mouse buttons are stripped so a held click does not block the shortcut; any extra modifier,
    // such as shift, leaves the key unhandled.
    const auto mods = key.getModifiers().withoutMouseButtons();
    if (mods != juce::ModifierKeys (juce::ModifierKeys::commandModifier)
        && mods != juce::ModifierKeys (juce::ModifierKeys::ctrlModifier))
        return false;

    const int code = key.getKeyCode();
    // Key codes outside 0 to 255 become 0 and match nothing; inside that range, upper and lower
    // case are treated alike.
    const auto lower = code >= 0 && code <= 255 ? juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) : 0;

    if (lower == 'c')
    {
        model->copyNoteData (model->currentlySelectedNote);
        return true;
    }

    if (lower == 'v')
    {
        model->pasteNoteData (model->currentlySelectedNote);
        return true;
    }

    // Returning false lets the key pass on to parent components.
    return false;
}

//==============================================================================
bool MidiEditorComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only a single file is accepted, so filesDropped can treat the joined list as one path.
    return files.size() == 1 && isMidiFileName (files[0]);
}

void MidiEditorComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragOver = true;
    repaint();
}

void MidiEditorComponent::fileDragExit (const juce::StringArray&)
{
    fileDragOver = false;
    repaint();
}

void MidiEditorComponent::filesDropped (const juce::StringArray& files, int, int)
{
    fileDragOver = false;
    repaint();

    // With one file, joining with an empty separator gives back that path unchanged.
    const auto path = files.joinIntoString ({});
    const auto file = SafePaths::absolute (path);
    // Only an existing file is loaded; a path that resolves to no file is ignored.
    if (model != nullptr && file != juce::File() && file.existsAsFile())
        model->loadMidiFile (file);
}

//==============================================================================
void MidiEditorComponent::paint (juce::Graphics& g)
{
    if (model == nullptr || model->notes.isEmpty())
    {
        paintDropPrompt (g);
        return;
    }

    const int w = getWidth(), h = getHeight();

    g.fillAll (Palette::pianoRollBackground);
    g.setColour (Palette::pianoRollHeader);
    g.fillRect (0, 0, w, headerHeight);
    g.setColour (Palette::pianoRollLine);
    g.fillRect (0, headerHeight, w, 1);

    const int rowCount = juce::jmax (1, highestNoteShown - lowestNoteShown + 1);
    // Rows fill the height below the 25-pixel header and its 1-pixel line. For example, h = 306
    // with notes 36 to 63 shown gives 28 rows of 10 pixels, notes 9 pixels high, and a 280-pixel
    // grid ending at y 305.
    const int rowHeight = juce::jmax (1, (h - 26) / rowCount);
    const int noteHeight = juce::jmax (1, rowHeight - 1);
    const int gridHeight = toPixel ((double) rowCount * rowHeight);
    const int gridBottom = headerHeight + gridHeight;
    const int bars = juce::jmax (0, numberOfBars);
    const double barWidth = bars > 0 ? (double) w / bars : 0.0;

    // A label clipped to no width draws nothing: bars under a pixel get none.
    const int labelWidth = toPixel (barWidth);
    g.setColour (Palette::pianoRollText);
    g.setFont (juce::Font());
    for (int i = 0; i < bars && labelWidth > 0; ++i)
        g.drawText (juce::String (i + 1), toPixel (i * barWidth + 5), 0, labelWidth, headerHeight,
                    juce::Justification::centredLeft, true);

    for (int n = lowestNoteShown; n <= highestNoteShown; ++n)
    {
        g.setColour (rowColour (n));
        // Rows stack upward from gridBottom with the lowest note at the bottom; in the example,
        // note 36 starts at y 295 and note 63 at y 25.
        g.fillRect (0, toPixel (gridBottom - (double) (n - lowestNoteShown + 1) * rowHeight), w, noteHeight);
    }

    paintBarAndBeatLines (g, bars, barWidth, gridBottom, gridHeight);

    // The scale is stored before notes and markers are drawn; those passes use it, and so does the
    // mouse mapping until the next paint.
    visibleStartX = 0;
    visibleEndX = w;
    // For example, 4/4 over 4 bars gives 1536 ticks. An unusable signature gives 0, and then the
    // note, controller and marker passes draw nothing.
    visibleTicks = toPixel ((double) ticksPerBar (numerator, denominator) * bars);

    paintNotes (g, rowHeight, noteHeight, gridBottom);
    paintControllers (g, gridBottom, gridHeight);
    paintMarkers (g);

    // The bottom band is drawn only when at least one pixel remains below the grid, since
    // gridBottom is the grid height plus 25.
    if (h - gridHeight >= 26)
    {
        g.setColour (Palette::pianoRollBottomBand);
        g.fillRect (0, gridBottom, w, h - gridBottom);
        g.setColour (Palette::pianoRollLine);
        g.fillRect (0, gridBottom - 1, w, 1);
    }

    g.setColour (Palette::pianoRollText);
    g.setFont (12.0f);
    // In the bottom band once it is 21 pixels high, else at the grid's height.
    if (h - gridHeight >= 46)
        g.drawText (model->midiFileName, 10, gridBottom, 300, h - gridBottom, juce::Justification::centredLeft, true);
    else
        g.drawText (model->midiFileName, 10, gridHeight, 300, 20, juce::Justification::centredLeft, true);

    if (w >= 2 && h >= 2)
    {
        g.setColour (Palette::pianoRollLine);
        g.drawRect (getLocalBounds(), 1);
    }
}

void MidiEditorComponent::paintDropPrompt (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    // The fill colour changes while a file is dragged over, as tracked by fileDragOver.
    g.setColour (fileDragOver ? Palette::pianoRollDropAreaDragOver : Palette::pianoRollDropArea);
    g.fillRoundedRectangle (bounds.reduced (4.2f), 3.5f);

    g.setColour (Palette::pianoRollText);
    g.setFont (14.0f);
    g.drawMultiLineText ("Drop a MIDI file here to import data.", 0, getHeight() / 2, getWidth(),
                         juce::Justification::centred);

    juce::Path outline, dashed;
    // The dashed outline, 2 pixels on and 2 off, sits 2.8 pixels in, just outside the fill inset
    // by 4.2.
    outline.addRoundedRectangle (bounds.reduced (2.8f), 3.5f);
    const float dashes[] = { 2.0f, 2.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.fillPath (dashed);
}

// A line on the column of the line drawn just before it only darkens that column again, so
// it is left out: a long file of short bars costs the width, not its bar count. Bars of a
// pixel or more keep every beat line, beats that share a column darkening it together.
void MidiEditorComponent::paintBarAndBeatLines (juce::Graphics& g, int bars, double barWidth, int gridBottom,
                                                int gridHeight)
{
    const float dashes[] = { 2.0f, 2.0f };
    g.setColour (Palette::pianoRollBarLine);
    for (int i = 0, lastX = -1; i < bars; ++i)
    {
        const int x = toPixel (i * barWidth);
        // For example, 1000 bars over 500 pixels draw about every other bar line.
        if (x == lastX)
            continue;

        g.drawDashedLine ({ (float) x, 0.0f, (float) x, (float) gridBottom }, dashes, 2, 1.0f);
        lastX = x;
    }

    // A numerator below 2 leaves no beats inside a bar.
    if (numerator < 2 || gridHeight <= 0)
        return;

    const bool everyBeat = barWidth >= 1.0;
    g.setColour (Palette::pianoRollBeatLine);
    // lastX starts at the int minimum, so the first beat is always drawn whatever its column.
    for (int i = 0, lastX = std::numeric_limits<int>::min(); i < bars; ++i)
        for (int k = 1; k < numerator; ++k)
        {
            // Beat k of bar i sits k / numerator of a bar past the bar's rounded start, one pixel
            // to its left. A bar width of 100 in 4/4 gives beats at 24, 49 and 74, then 124, 149
            // and 174.
            const int x = toPixel (k * barWidth / numerator + toPixel (i * barWidth) - 1);
            if (x == lastX && ! everyBeat)
                continue;

            g.fillRect (x, headerHeight, 1, gridHeight);
            lastX = x;
        }
}

void MidiEditorComponent::paintNotes (juce::Graphics& g, int rowHeight, int noteHeight, int gridBottom)
{
    if (visibleTicks == 0)
        return;

    const auto* selected = model->currentlySelectedNote;

    for (auto* note : model->notes)
    {
        // Bounds are cleared first, so noteAt misses any note outside the shown range.
        note->isOnScreen = false;
        note->screenLeft = note->screenTop = note->screenRight = note->screenBottom = -1;

        if (note->note < lowestNoteShown || note->note > highestNoteShown)
            continue;

        const int x = xForTick (note->startInTicks);
        const int right = xForTick (note->endInTicks);
        // One pixel is left free at each note's end. For example, start 384 and end 768 over 1536
        // ticks at 768 pixels give x 192, right 384 and width 191.
        const int w = right - x - 1;
        const int y = toPixel (gridBottom - (double) (note->note - lowestNoteShown + 1) * rowHeight);

        // A note of one pixel or less has no width to fill.
        g.setColour (colourForGroup (note->groupId));
        if (w > 0)
            g.fillRect (x, y, w, noteHeight);

        // The outline is still drawn at width 0, so a selected note too short to fill stays
        // visible.
        if (note == selected && w >= 0)
        {
            g.setColour (Palette::pianoRollSelectedNote);
            g.drawRect (x, y, w, noteHeight, 2);
        }

        // Only grouped notes get a label. The label box is at least 1 pixel wide (a width under 6
        // counts as 5), and the font is 0.7 of the note height, capped at 12.
        if (note->groupId != -1)
        {
            g.setColour (Palette::pianoRollNoteLabel);
            g.setFont (juce::jmin (0.7f * (float) noteHeight, 12.0f));
            g.drawText (note->getString (0, 127), x + 2, y, (w < 6 ? 5 : w) - 4, noteHeight,
                        juce::Justification::centredLeft, true);
        }

        note->isOnScreen = true;
        note->screenLeft = x;
        note->screenTop = y;
        // The hit rectangle is inclusive, matching noteAt: from x to right - 1 across and from y
        // to y + noteHeight down.
        note->screenRight = right - 1;
        note->screenBottom = y + noteHeight;
    }
}

void MidiEditorComponent::paintControllers (juce::Graphics& g, int gridBottom, int gridHeight)
{
    if (visibleTicks == 0)
        return;

    // Each controller number gives one curve through all events in model order that carry it.
    for (const int controller : model->controllerNumbers)
    {
        const bool sustain = controller == MidiConverterCcAndPitchModel::sustainController;
        juce::Path path;
        juce::Colour firstColour;
        int lastX = 0;
        bool started = false;

        for (auto* event : model->ccAndPitches)
        {
            if (event->controller != controller)
                continue;

            const int x = xForTick (event->tick);
            // A zero maximum gives level 0, which puts the point on the baseline. For example,
            // value 64 of 127 on a 280-pixel grid ending at 305 gives y 163.
            const double level = event->maximum != 0 ? (double) event->value / event->maximum : 0.0;
            const int y = toPixel (gridBottom - level * gridHeight);
            const juce::Colour colour (event->colour);

            // Every event gets a 4-by-4 dot in its own colour at alpha 0xb2; the curve itself uses
            // the first event's colour.
            g.setColour (colour.withAlpha ((juce::uint8) 0xb2));
            g.fillRect (x - 2, y - 2, 4, 4);

            if (! started)
            {
                firstColour = colour;
                started = true;

                // The sustain curve starts on the baseline and is later closed back to it, making
                // a filled area; other controllers form an open line.
                if (sustain)
                {
                    path.startNewSubPath ((float) x, (float) gridBottom);
                    path.lineTo ((float) x, (float) y);
                }
                else
                {
                    path.startNewSubPath ((float) x, (float) y);
                }
            }
            else
            {
                path.lineTo ((float) x, (float) y);
            }

            lastX = x;
        }

        if (! started)
            continue;

        if (sustain)
        {
            path.lineTo ((float) lastX, (float) gridBottom);
            path.closeSubPath();
            // The sustain area is filled faintly at alpha 0x33, while other curves are stroked 2
            // pixels wide at 0x99.
            g.setColour (firstColour.withAlpha ((juce::uint8) 0x33));
            g.fillPath (path);
        }
        else
        {
            g.setColour (firstColour.withAlpha ((juce::uint8) 0x99));
            g.strokePath (path, juce::PathStrokeType (2.0f));
        }
    }
}

void MidiEditorComponent::paintMarkers (juce::Graphics& g)
{
    // With no time axis, the handle bounds are emptied rather than left over from an earlier
    // paint.
    if (visibleTicks <= 0)
    {
        startHandleBounds = {};
        endHandleBounds = {};
        return;
    }

    const int startX = xForTick (model->startPositionInTicks);
    const int endX = xForTick (model->endPositionInTicks);
    // The start handle extends right of its marker and the end handle left of its own, so both sit
    // inside the span between them.
    startHandleBounds = { startX, 0, handleWidth, handleHeight };
    endHandleBounds = { endX - handleWidth, 0, handleWidth, handleHeight };

    for (const auto& handle : { startHandleBounds, endHandleBounds })
    {
        g.setColour (Palette::pianoRollHandle);
        g.fillRect (handle);
        g.setColour (Palette::pianoRollMarker);
        g.drawRect (handle, 1);
    }

    // The marker lines are 2 pixels wide, centred on each position, and cover only the header, in
    // the marker colour still set from the handle outlines.
    g.fillRect (startX - 1, 0, 2, headerHeight);
    g.fillRect (endX - 1, 0, 2, headerHeight);
}
