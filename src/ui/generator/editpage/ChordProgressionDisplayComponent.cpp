/*
 * Draws the transformed chord progression as a piano-roll lane and edits it with the mouse.
 * updateDisplayRange must run before painting or hit-testing, since bars, row geometry and note
 * lookup all read the range it sets. A press resolves the chord under the pointer and starts one
 * of three gestures: dragging a chord edge (resizeEdge 1 for the start, 2 for the end, found by
 * mouseMove), dragging a single note (noteDragActive), or, on right-click, opening ChordLaneMenu.
 * mouseDrag carries the gesture out through the chord model and mouseUp ends it. timerCallback
 * follows the DAW-synced player into cursorPosition, and the one-shot stopCheck clears it once
 * playback has stayed stopped.
 */
#include "ui/generator/editpage/ChordProgressionDisplayComponent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chords/ChordProgressionModel.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "generator/RenderExecutor.h"
#include "ui/shared/GraphicTools.h"
#include "tools/MidiTools.h"
#include "ui/generator/editpage/ChordLaneMenu.h"
#include "ui/shared/Palette.h"

namespace
{
using Holder = juce::MidiMessageSequence::MidiEventHolder;

int startOf (const Holder* h) { return (int) h->message.getTimeStamp(); }

// The note-off tick, or the start when the note has none.
int endOf (const Holder* h)
{
    return h->noteOffObject != nullptr ? (int) h->noteOffObject->message.getTimeStamp() : startOf (h);
}

int snapTo48 (double ticks)
{
    // Rounds to the nearest multiple of 48, with halves going upward: 71 gives 48, while 72 and
    // 100 give 96.
    return (int) std::floor ((ticks + 24.0) / 48.0) * 48;
}

bool isBlackKey (int note)
{
    switch (((note % 12) + 12) % 12)
    {
        // Pitch classes of the black piano keys, which get the darker row bands.
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

// The distinct notes of a chord, ascending.
std::vector<int> notesOf (const juce::Array<Holder*>& holders)
{
    std::vector<int> notes;

    for (auto* h : holders)
        notes.push_back (h->message.getNoteNumber());

    std::sort (notes.begin(), notes.end());
    // Duplicates are removed so that a note doubled in the chord counts once when its neighbours
    // are looked up.
    notes.erase (std::unique (notes.begin(), notes.end()), notes.end());
    return notes;
}

int clampNote (int v, int a, int b) { return v < a ? a : std::min (v, b); }
}

ChordProgressionDisplayComponent::ChordProgressionDisplayComponent (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      chordProgressionModel (&model->generatorModel->chordProgressionModel)
{
    // Fires stopCheckDelayMs after playback stopped; if the player has started again in the
    // meantime, the cursor stays.
    stopCheck.onFire = [this]
    {
        if (generatorModel->dawSyncedMidiFilePlayer.isPlaying.load())
            return;

        clearCursor();
        repaint();
    };
}

ChordProgressionDisplayComponent::~ChordProgressionDisplayComponent()
{
    // Both timers are stopped so that neither callback can reach a destroyed component.
    stopTimer();
    stopCheck.stopTimer();
}

//==============================================================================
void ChordProgressionDisplayComponent::updateDisplayRange()
{
    numerator = chordProgressionModel->numerator;
    denominator = chordProgressionModel->denominator;

    // A bar of no ticks would divide by zero; the model never keeps such a signature,
    // but the lane does not rely on it.
    const bool sane = numerator >= 1 && numerator <= 32 && denominator >= 1 && denominator <= 32;
    const int n = sane ? numerator : 4, d = sane ? denominator : 4;
    // Ticks per bar are n·d·24·(4/d)², so 4/4 gives 384, and 3/4 and 6/8 both give 288; the result
    // is never below 1.
    const int barTicks = std::max (1, (int) (n * d * 24 * std::pow (4.0 / d, 2.0)));
    // Enough bars to cover the file's last tick: a length of 768 in 4/4 gives 767/384 + 1 = 2
    // bars, and an empty file gives 1.
    numberOfBars = (int) std::max (0.0, getFileLength() - 1.0) / barTicks + 1;

    // Starts inverted so that the first note-on sets both ends.
    lowestNote = 127;
    highestNote = 0;

    for (auto* h : chordProgressionModel->transformedSequence)
    {
        if (h->message.isNoteOn())
        {
            lowestNote = std::min (lowestNote, h->message.getNoteNumber());
            highestNote = std::max (highestNote, h->message.getNoteNumber());
        }
    }

    lowestNote = std::max (0, lowestNote);
    highestNote = std::min (127, highestNote);

    // Still 127 means no note-on was found (or the only note is 127), so a default two-octave
    // range is used.
    if (lowestNote == 127)
    {
        lowestNote = 36;
        highestNote = 60;
    }

    // Widened to whole octaves: notes 50 to 64 give a range of 48 to 72.
    lowestNote = (lowestNote / 12) * 12;
    highestNote = ((highestNote + 11) / 12) * 12;

    // Guards a range of zero rows, for example when every note is 60, so that at least one octave
    // shows.
    if (highestNote <= lowestNote)
        highestNote = lowestNote + 12;
}

void ChordProgressionDisplayComponent::clearCursor()
{
    cursorPosition = -1.0;
    resizeEdge = 0;
    hasChanged = false;
    noteDragActive = false;
}

void ChordProgressionDisplayComponent::calculateChordProgressionDragAndDropFieldData()
{
    if (dragFieldPatch == nullptr)
        return;

    // Runs on the calling thread and finishes before returning, unlike requestDragFieldData.
    generatorModel->generateMidiDataForPatch (dragFieldPatch, chordProgressionModel->transformedMidiFile,
                                              chordProgressionModel->transformedSequence);
}

void ChordProgressionDisplayComponent::requestDragFieldData()
{
    if (dragFieldPatch == nullptr || generatorModel->renderExecutor == nullptr)
        return;

    // The worker renders a preset of its own, made from the same script: the page's one
    // may go while the render runs. It takes the name after the script (which would give
    // it a new one): the name is the MIDI's track name and seeds the render's draws. It
    // knows no generator, so it takes no name from the library's counts and sends nothing.
    auto copy = std::make_shared<PatchModel> (pluginModel != nullptr ? &pluginModel->getRenderModel() : nullptr, nullptr);
    copy->setModelFromScript (dragFieldPatch->script);
    copy->name = dragFieldPatch->name;
    copy->nameBase = dragFieldPatch->nameBase;
    copy->soundName = dragFieldPatch->soundName;

    // The render reads the transformed progression as it stands when the request is made.
    auto settings = generatorModel->makeRenderSettings();
    settings.chordFile = chordProgressionModel->transformedMidiFile;
    settings.chords = chordProgressionModel->transformedSequence;

    generatorModel->renderExecutor->requestPreview (std::move (copy), std::move (settings),
                                                    [safe = SafePointer<ChordProgressionDisplayComponent> (this)] (RenderResult& result)
                                                    {
                                                        // The lane may be deleted, or its patch cleared,
                                                        // before the render finishes; the SafePointer and
                                                        // the null check drop the result in that case.
                                                        if (safe != nullptr && safe->dragFieldPatch != nullptr)
                                                            safe->generatorModel->applyRenderResult (*safe->dragFieldPatch, result);
                                                    });
}

//==============================================================================
double ChordProgressionDisplayComponent::getSequenceLength() const
{
    const auto& sequence = chordProgressionModel->transformedSequence;
    // The last event's time, or 0 when the sequence is empty. Notes are drawn and hit-tested as
    // fractions of this length.
    return sequence.getNumEvents() > 0 ? sequence.getEventTime (sequence.getNumEvents() - 1) : 0.0;
}

double ChordProgressionDisplayComponent::getFileLength() const
{
    const auto& file = chordProgressionModel->transformedMidiFile;
    double length = 0.0;

    // Takes the latest last-event time over all tracks, skipping empty ones.
    for (int i = 0; i < file.getNumTracks(); ++i)
        if (auto* track = file.getTrack (i); track->getNumEvents() > 0)
            length = std::max (length, track->getEventTime (track->getNumEvents() - 1));

    return length;
}

int ChordProgressionDisplayComponent::getRowHeight() const
{
    // The 50 pixels left out are for the header and footer. For example, 300 pixels and notes 48
    // to 72 (25 rows) give rows of 10.
    const int rows = std::max (1, highestNote - lowestNote + 1);
    return std::max (1, (getHeight() - 50) / rows);
}

int ChordProgressionDisplayComponent::getBottomY() const
{
    return headerHeight + (highestNote - lowestNote + 1) * getRowHeight();
}

int ChordProgressionDisplayComponent::getRowY (int note) const
{
    // Row bands count up from the bottom: the lowest note sits just above the note area's bottom
    // edge.
    return getBottomY() - (note - lowestNote + 1) * getRowHeight();
}

bool ChordProgressionDisplayComponent::isInNoteArea (int y) const
{
    return y >= headerHeight && y < getBottomY();
}

int ChordProgressionDisplayComponent::getNoteAtY (int y) const
{
    if (! isInNoteArea (y))
        return -1;

    // Rows are counted up from the bottom. With bottomY 275 and rows of 10, y 270 is row 0, the
    // lowest note; the result is capped at highestNote.
    const int row = (int) std::floor ((double) (getBottomY() - y) / getRowHeight());
    return row < 0 ? lowestNote : std::min (highestNote, lowestNote + row);
}

//==============================================================================
void ChordProgressionDisplayComponent::paint (juce::Graphics& g)
{
    namespace C = Palette::ChordLane;
    const int W = getWidth(), H = getHeight();
    const int rowHeight = getRowHeight();
    // One pixel is left between bands as a gap.
    const int bandHeight = std::max (1, rowHeight - 1);
    const int noteAreaHeight = (highestNote - lowestNote + 1) * rowHeight;
    const int bottomY = headerHeight + noteAreaHeight;
    const int bars = std::max (1, numberOfBars);
    // Bars share the width equally. Bar lines therefore follow the file length, while notes are
    // placed by the sequence length.
    const double barWidth = (double) W / bars;

    g.fillAll (C::background);

    g.setColour (C::headerAndFooter);
    g.fillRect (0, 0, W, headerHeight);
    g.setColour (C::line);
    g.fillRect (0, headerHeight, W, 1);

    g.setColour (C::barNumber);
    for (int i = 0; i < bars; ++i)
        g.drawText (juce::String (i + 1), (int) (i * barWidth + 5), 0, (int) barWidth, headerHeight,
                    juce::Justification::centredLeft, true);

    for (int note = lowestNote; note <= highestNote; ++note)
    {
        g.setColour (isBlackKey (note) ? C::blackKeyRow : C::whiteKeyRow);
        g.fillRect (0, getRowY (note), W, bandHeight);
    }

    g.setColour (C::background);
    for (int b = 0; b < bars; ++b)
        g.fillRect ((int) (b * barWidth - 1), 0, 1, headerHeight);

    // Beat lines, numerator of them per bar, drawn across the note area only.
    if (numerator > 0 && noteAreaHeight > 0)
        for (int c = 0; c < bars; ++c)
            for (int k = 0; k < numerator; ++k)
                g.fillRect ((int) (k * barWidth / numerator + (int) (c * barWidth) - 1), headerHeight, 1, noteAreaHeight);

    const auto& sequence = chordProgressionModel->transformedSequence;
    const double L = getSequenceLength();

    // With no events there are no notes to place, and this also avoids dividing by zero.
    if (L != 0.0)
    {
        int resizeStart = -1, selectedStart = -1;

        if (currentChordNumber >= 0)
        {
            const auto holders = chordProgressionModel->getHoldersForChordNumber (currentChordNumber);

            if (! holders.isEmpty())
            {
                // During an edge drag, every note of the resized chord is marked.
                if ((resizeEdge == 1 || resizeEdge == 2) && (hasChanged || mouseIsDown))
                    resizeStart = startOf (holders.getFirst());

                if (noteDragActive)
                    selectedStart = startOf (holders.getFirst());
            }
        }

        // An unset cursor of -1 puts cursorX left of every note, so no note is under it.
        const int cursorX = (int) (cursorPosition * W);
        g.setFont ((float) rowHeight);

        for (auto* h : sequence)
        {
            const auto& m = h->message;

            if (! m.isNoteOn() || h->noteOffObject == nullptr || m.getNoteNumber() < lowestNote || m.getNoteNumber() > highestNote)
                continue;

            const int on = startOf (h);
            const int x1 = (int) (m.getTimeStamp() / L * W);
            const int x2 = (int) (h->noteOffObject->message.getTimeStamp() / L * W);
            // A note counts as under the cursor when its last drawn pixel lies past it.
            const bool underCursor = cursorX >= x1 && x2 - 1 > cursorX;
            bool marked = false;

            // Precedence: the resized chord first, then the single dragged note, then nothing
            // after any other drag, then the notes under the cursor (during a press only when it
            // is not on an edge).
            if (resizeStart >= 0 && on == resizeStart)
                marked = true;
            else if (noteDragActive && selectedStart >= 0)
                marked = m.getNoteNumber() == draggedNote && on == selectedStart;
            else if (noteDragActive || hasChanged)
                marked = false;
            else if (mouseIsDown)
                marked = resizeEdge == 0 && underCursor;
            else
                marked = underCursor;

            const int y = getRowY (m.getNoteNumber());

            // Notes narrower than two pixels get no band but still get their name.
            if (x2 - x1 - 1 > 0)
            {
                g.setColour (marked ? C::markedNote : C::note);
                g.fillRect (x1, y, x2 - x1 - 1, bandHeight);
            }

            g.setColour (C::line);
            g.drawText (MidiTools::getNoteNameForNote (m.getNoteNumber(), {}), x1 + 4, y, x2 - x1 - 1, bandHeight,
                        juce::Justification::centredLeft, true);
        }
    }

    // The footer with the importer's message is drawn only when header and footer together have at
    // least 26 pixels.
    if (H - noteAreaHeight >= 26)
    {
        const int footerHeight = H - noteAreaHeight - headerHeight;
        g.setColour (C::headerAndFooter);
        g.fillRect (0, bottomY, W, footerHeight);
        g.setColour (C::line);
        g.fillRect (0, bottomY - 1, W, 1);
        GraphicTools::drawLinearShadowVertical (g, bottomY, W, -4, juce::Colours::black);

        if (const auto& changes = chordProgressionModel->appliedChanges; ! changes.isEmpty())
        {
            g.setColour (C::footerText);
            g.setFont (14.0f);
            g.drawText ("The MIDI importer adjusted your chords: " + changes.joinIntoString (" ")
                            + " Right-click the chords for more options.",
                        0, bottomY, W, footerHeight, juce::Justification::centred, true);
        }
    }

    // The header line and shadow are drawn last so that notes never cover them.
    g.setColour (C::line);
    g.fillRect (0, headerHeight, W, 1);
    GraphicTools::drawLinearShadowVertical (g, headerHeight, W, 4, juce::Colours::black);
    g.setColour (C::line);
    g.drawRect (0, 0, W, H, 1);
}

//==============================================================================
void ChordProgressionDisplayComponent::mouseMove (const juce::MouseEvent& e)
{
    const int W = std::max (1, getWidth());
    const double L = getSequenceLength();
    const double relX = (double) e.x / W;
    const int t = (int) (relX * L);
    // Ten pixels expressed in ticks: the distance within which an edge can be grabbed.
    const double z = 10.0 / W * L;
    int edge = -1;

    for (auto* h : chordProgressionModel->transformedSequence)
    {
        const auto& m = h->message;

        if (! m.isNoteOn() || h->noteOffObject == nullptr || m.getNoteNumber() < lowestNote || m.getNoteNumber() > highestNote)
            continue;

        const int s = startOf (h), en = endOf (h);

        // A note at tick 0 offers no start edge. A start within z of the lane's beginning, or an
        // end within z of its finish, is found but reported as 0, so no resize cursor shows there.
        if (m.getTimeStamp() != 0.0 && t >= s && t <= s + z)
            edge = z <= s ? 1 : 0;
        else if (t < en && t >= en - z)
            edge = en < L - z ? 2 : 0;

        // The first matching note decides.
        if (edge >= 0)
            break;
    }

    // Not near any edge: the cursor is reset only if an edge was showing.
    if (edge < 0)
    {
        if (resizeEdge != 0)
        {
            setMouseCursor (juce::MouseCursor::NormalCursor);
            resizeEdge = 0;
        }

        return;
    }

    if (edge != resizeEdge)
    {
        setMouseCursor (edge != 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
        resizeEdge = edge;
    }
}

void ChordProgressionDisplayComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    resizeEdge = 0;
}

void ChordProgressionDisplayComponent::makeSanityCheckForChordResize (double chordNumber, double relativeX)
{
    if (resizeEdge != 1 && resizeEdge != 2)
        return;

    const auto holders = chordProgressionModel->getHoldersForChordNumber ((int) chordNumber);

    if (holders.isEmpty() || holders.getFirst()->noteOffObject == nullptr)
        return;

    const int m = (int) (getSequenceLength() * relativeX);
    const int start = startOf (holders.getFirst()), end = endOf (holders.getFirst());
    // Example: for a chord from 0 to 384 pressed at tick 100, the start edge (1) is kept.
    resizeEdge = std::abs (start - m) < std::abs (end - m) ? 1 : 2;
}

void ChordProgressionDisplayComponent::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    hasChanged = false;
    // The pixel position, rounded and made relative to the width. It is kept so that the chord
    // menu acts on the chord at the press.
    mouseDownRelativeX = (double) juce::roundToInt (e.position.x) / std::max (1, getWidth());
    cursorPosition = mouseDownRelativeX;
    currentChordNumber = chordProgressionModel->getChordNumberForRelativePosition (mouseDownRelativeX);
    // The edge found by mouseMove may belong to a neighbouring chord's note, so the edge nearer
    // the press is picked again.
    makeSanityCheckForChordResize (currentChordNumber, mouseDownRelativeX);
    noteDragActive = false;

    // A note drag starts only away from the edges and on a note the chord already holds.
    if (resizeEdge == 0 && currentChordNumber >= 0 && isInNoteArea (e.y))
    {
        const int n = getNoteAtY (e.y);

        for (auto* h : chordProgressionModel->getHoldersForChordNumber (currentChordNumber))
        {
            if (h->message.getNoteNumber() == n)
            {
                noteDragActive = true;
                draggedNote = n;
                break;
            }
        }
    }

    repaint();
    // Any open menu is closed before a right-click opens a new one.
    juce::PopupMenu::dismissAllActiveMenus();

    if (e.mods.isRightButtonDown())
        openChordMenu (e);
}

void ChordProgressionDisplayComponent::openChordMenu (const juce::MouseEvent&)
{
    ChordLaneMenu::show (*this, mouseDownRelativeX);
}

void ChordProgressionDisplayComponent::mouseDrag (const juce::MouseEvent& e)
{
    const bool wasChanged = hasChanged;
    hasChanged = true;
    const double relX = (double) e.x / std::max (1, getWidth());

    if (resizeEdge == 1 || resizeEdge == 2)
    {
        auto& chords = *chordProgressionModel;

        // On the first drag event of a gesture, the chord and edge are taken again from the drag
        // position.
        if (! wasChanged)
        {
            currentChordNumber = chords.getChordNumberForRelativePosition (relX);
            makeSanityCheckForChordResize (currentChordNumber, relX);
        }

        const int c = currentChordNumber;
        const auto holders = chords.getHoldersForChordNumber (c);

        if (holders.isEmpty() || holders.getFirst()->noteOffObject == nullptr)
            return;

        const auto neighbour = chords.getHoldersForChordNumber (resizeEdge == 1 ? c - 1 : c + 1);
        // Drag positions are mapped onto the file length minus one tick.
        const double span = std::max (getFileLength() - 1.0, 0.0);
        const double f = relX * span;
        const int s = startOf (holders.getFirst()), en = endOf (holders.getFirst());
        int newStart = s, newEnd = en;

        if (resizeEdge == 1)
        {
            // The start may not come within 48 ticks of the previous chord's start (0 if there is
            // none) or within 48 of its own end. Example: a chord from 384 to 768 after one at 0,
            // dragged to tick 100, gets max(min(720, 100), 48) = 100, which snaps to 96.
            const double p = neighbour.isEmpty() ? 0.0 : startOf (neighbour.getFirst()) + (double) minimumChordTicks;
            newStart = (int) std::max (std::min ((double) en - minimumChordTicks, f), p);
        }
        else
        {
            // The end stops 48 ticks before the next chord's end. It stops at its own end if the
            // next chord has no note-off, or one tick short of span if there is no next chord, and
            // it stays at least 48 ticks after its start.
            double q = span - 1.0;

            if (! neighbour.isEmpty())
                q = neighbour.getFirst()->noteOffObject != nullptr ? endOf (neighbour.getFirst()) - (double) minimumChordTicks : en;

            newEnd = (int) std::max (std::min (q, f), (double) s + minimumChordTicks);
        }

        newStart = snapTo48 (newStart);
        newEnd = snapTo48 (newEnd);

        // If nothing changed after snapping, there is no commit and no message.
        if (newStart == s && newEnd == en)
            return;

        for (auto* h : holders)
        {
            h->message.setTimeStamp (newStart);

            if (h->noteOffObject != nullptr)
                h->noteOffObject->message.setTimeStamp (newEnd);
        }

        // The neighbour gives way: the previous chord now ends one tick before the new start, and
        // the next chord now starts at the new end.
        for (auto* h : neighbour)
        {
            if (resizeEdge == 1)
            {
                if (h->noteOffObject != nullptr)
                    h->noteOffObject->message.setTimeStamp (newStart - 1);
            }
            else
            {
                h->message.setTimeStamp (newEnd);
            }
        }

        commitResize();
        return;
    }

    if (! noteDragActive || currentChordNumber < 0 || ! isInNoteArea (e.y))
        return;

    const int o = getNoteAtY (e.y);

    if (o == draggedNote)
        return;

    noteDragTo (o);
}

void ChordProgressionDisplayComponent::noteDragTo (int o)
{
    auto& chords = *chordProgressionModel;
    const int c = currentChordNumber;
    const auto notes = notesOf (chords.getHoldersForChordNumber (c));
    const auto found = std::find (notes.begin(), notes.end(), draggedNote);

    if (found != notes.end())
    {
        const int count = (int) notes.size();
        const int k = (int) (found - notes.begin());
        const int m = draggedNote;
        // below and above are the first free notes beyond the dragged note's neighbours within the
        // chord, or the lane's range at the chord's ends.
        const int below = k == 0 ? lowestNote : notes[(size_t) k - 1] + 1;
        const int above = k + 1 < count ? notes[(size_t) k + 1] - 1 : highestNote;
        int target = m;
        bool push = false, upwards = false;

        // Upward: the top note moves freely within the range, while any other note stays below its
        // upper neighbour unless the pointer reaches that neighbour.
        if (o > m)
        {
            if (k + 1 == count)
                target = clampNote (o, lowestNote, highestNote);
            else
            {
                const int t = notes[(size_t) k + 1];

                if (o < t)
                    target = clampNote (o, below, t - 1);
                else
                {
                    // Past the neighbour t, the target stops just under the next note beyond it;
                    // if that is above t, a push upward is requested. Example: in 60, 64, 67,
                    // dragging 64 to 68 gives 68 with a push.
                    const int u = std::min (o, k + 2 < count ? notes[(size_t) k + 2] - 1 : highestNote);

                    if (u > t)
                        target = u, push = true, upwards = true;
                    else
                        target = std::max (below, std::min (o, t - 1));
                }
            }
        }
        else if (k == 0)
        {
            // Downward, the bass moves freely within the range.
            target = clampNote (o, lowestNote, highestNote);
        }
        else
        {
            const int t = notes[(size_t) k - 1];

            if (o > t)
                target = clampNote (o, t + 1, above);
            else
            {
                // Past the note below, the target is held above the note two below. Example: in
                // 60, 64, 67, dragging 67 to 62 gives max(min(66, 62), 61) = 62, which is below
                // 64, so a downward push is requested.
                const int r = std::max (std::min (m - 1, o), k >= 2 ? notes[(size_t) k - 2] + 1 : lowestNote);

                if (r < t)
                    target = r, push = true;
                else
                    target = std::min (above, std::max (t + 1, o));
            }
        }

        if (push)
            chords.pushNoteInChord (c, m, upwards, target);
        else
            chords.moveNoteInChord (c, m, target);

        // The dragged note follows the target, so the next drag event measures from its new pitch.
        draggedNote = target;
    }

    requestDragFieldData();
    repaint();
}

void ChordProgressionDisplayComponent::commitResize()
{
    auto& chords = *chordProgressionModel;
    auto& sequence = chords.transformedSequence;
    // Timestamps were changed in place, so order and note pairs are rebuilt before the model
    // tidies the sequence; a copy is passed because the result is assigned back into the same
    // sequence.
    sequence.sort();
    sequence.updateMatchedPairs();
    sequence = chords.sanitizeChordProgression (juce::MidiMessageSequence (sequence));
    chords.setTransformedTrack();
    // The DAW-synced player gets the new file at once.
    generatorModel->setMidiFileForDawPlay (chords.transformedMidiFile, -1, {}, 1.0f);
    chords.sendMessageIfEnabled (ChordProgressionModel::updatePartialMessage);
}

void ChordProgressionDisplayComponent::mouseUp (const juce::MouseEvent&)
{
    mouseIsDown = false;

    // A drag of any kind ends with exactly one render request.
    if (hasChanged)
    {
        hasChanged = false;
        requestDragFieldData();
    }

    if (currentChordNumber >= 0)
    {
        const auto holders = chordProgressionModel->getHoldersForChordNumber (currentChordNumber);
        const double L = getSequenceLength();

        // After a press, the cursor sits at the chord's middle: a chord from 384 to 768 in a
        // length of 1536 gives 0.375.
        if (! holders.isEmpty() && L > 0.0)
            cursorPosition = juce::jlimit (0.0, 1.0, (startOf (holders.getFirst()) + endOf (holders.getFirst())) * 0.5 / L);
    }

    if (noteDragActive)
    {
        noteDragActive = false;
        draggedNote = -1;
    }

    repaint();
}

void ChordProgressionDisplayComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    auto& chords = *chordProgressionModel;
    const int chord = chords.getChordNumberForRelativePosition ((double) e.x / std::max (1, getWidth()));

    if (chord < 0 || ! isInNoteArea (e.y))
        return;

    const int n = getNoteAtY (e.y);
    const auto holders = chords.getHoldersForChordNumber (chord);

    if (holders.isEmpty())
        return;

    const int s = startOf (holders.getFirst()), en = endOf (holders.getFirst());
    const auto notes = notesOf (holders);
    auto sequence = chords.transformedSequence;

    // A note not in the chord is added across the chord's span, with its note-off one tick before
    // the chord's end but at least one tick after its start.
    if (std::find (notes.begin(), notes.end(), n) == notes.end())
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 100).withTimeStamp (s));
        sequence.addEvent (juce::MidiMessage::noteOff (1, n, (juce::uint8) 0).withTimeStamp (std::max (en - 1, s + 1)));
    }
    else if (n == notes.front())
    {
        return;   // the bass stays
    }
    else
    {
        // Otherwise, the note-on at the chord's start and its paired note-off are left out of a
        // rebuilt copy.
        const Holder* first = nullptr;

        for (auto* h : holders)
            if (h->message.getNoteNumber() == n)
            {
                first = h;
                break;
            }

        const bool hasOff = first != nullptr && first->noteOffObject != nullptr;
        const double offTime = hasOff ? first->noteOffObject->message.getTimeStamp() : -1.0;
        juce::MidiMessageSequence kept;

        for (auto* h : sequence)
        {
            const auto& m = h->message;
            const bool isOn = m.isNoteOn() && m.getNoteNumber() == n && (int) m.getTimeStamp() == s;
            const bool isOff = hasOff && m.isNoteOff() && m.getNoteNumber() == n && m.getTimeStamp() == offTime;

            if (! isOn && ! isOff)
                kept.addEvent (m);
        }

        sequence = kept;
    }

    sequence.updateMatchedPairs();
    // The edited copy replaces the model's sequence through commitChordEdit.
    chords.commitChordEdit (sequence);
    requestDragFieldData();
}

//==============================================================================
void ChordProgressionDisplayComponent::timerCallback()
{
    const auto& player = generatorModel->dawSyncedMidiFilePlayer;

    if (player.isPlaying.load())
    {
        wasDawPlaying = true;
        const int length = player.loopLength.load();
        // The position as a fraction of the loop; a loop length of 0 hides the cursor.
        cursorPosition = length > 0 ? (double) player.position.load() / length : -1.0;
        // Playing again cancels any pending stop check.
        stopCheck.stopTimer();
        repaint();
        return;
    }

    // Only the first tick after playback stops arms the one-shot check.
    if (wasDawPlaying)
        stopCheck.startTimer (stopCheckDelayMs);

    wasDawPlaying = false;
}
