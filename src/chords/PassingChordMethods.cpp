/*
 * Builds one passing chord from the chord before it and the chord it leads into. make copies the
 * previous notes and bass into the outputs, then dispatches on the method name to one helper that
 * edits them in place. The helpers ask the ScaleModel which notes belong to the scale and, for
 * "sus", which chord shapes sit on a degree. Only "sus" and "bass" change the bass.
 */
#include "chords/PassingChordMethods.h"

#include "chords/ChordNotes.h"
#include "harmony/ScaleModel.h"

namespace
{
    using Notes = juce::Array<int>;

    bool isScaleNote (const ScaleModel& scale, int note)
    {
        return scale.getScaleIndexForNote (note) >= 0;
    }

    void inversion (Notes& notes, const Notes& nextNotes)
    {
        // The first note goes up an octave when the next chord's top is higher; otherwise the last
        // note goes down an octave.
        if (ChordNotes::top (nextNotes) > ChordNotes::top (notes))
            notes.getReference (0) += 12;
        else
            notes.getReference (notes.size() - 1) -= 12;
    }

    // The top note raised until it has reached the given number of scale notes (127 at most).
    void raiseTopByScaleNotes (Notes& notes, const ScaleModel& scale, int scaleNotes)
    {
        int n = notes.getLast();
        if (n > 126)
            return;

        // Scale notes are counted semitone by semitone, and if 127 comes first the note stops
        // there. With 65 and 67 in the scale and 66 not, 64 raised by two becomes 67.
        int reached = 0;
        while (n < 127)
        {
            ++n;
            if (isScaleNote (scale, n) && ++reached == scaleNotes)
                break;
        }
        notes.getReference (notes.size() - 1) = n;
    }

    // The top note lowered to the nearest scale note below it (none below 0: unchanged).
    void lowerTopToScaleNote (Notes& notes, const ScaleModel& scale)
    {
        for (int n = notes.getLast() - 1; n >= 0; --n)
            if (isScaleNote (scale, n))
            {
                notes.getReference (notes.size() - 1) = n;
                return;
            }
    }

    juce::Array<juce::Array<int>> suspendedShapes (const ScaleModel& scale, int degree, const Notes& nextNotes)
    {
        // A next chord with more than three notes asks for seventh suspensions; each fallback runs
        // only when the query before it found nothing.
        const juce::StringArray names = nextNotes.size() > 3 ? juce::StringArray { "7sus2", "7sus4" }
                                                              : juce::StringArray { "sus2", "sus4" };
        auto shapes = scale.getChordsForScaleIndex (degree, names, true, false);
        if (shapes.isEmpty())
            shapes = scale.getChordsForScaleIndex (degree, names, true, true);
        if (shapes.isEmpty())
            shapes = scale.getChordsForScaleIndex (degree, { "sus2", "sus4" }, true, false);
        return shapes;
    }

    // A suspended chord on the next bass, placed in the next chord's range.
    void suspended (Notes& notes, int& bass, const Notes& nextNotes, int nextBass, const ScaleModel& scale,
                    juce::Random& random)
    {
        const int degree = scale.getScaleIndexForNote (nextBass);
        // A next bass outside the scale leaves an empty chord and the previous bass.
        if (degree < 0)
        {
            notes.clear();
            return;
        }

        const auto shapes = suspendedShapes (scale, degree, nextNotes);
        // When no shape is found, the copied previous notes and bass stay.
        if (shapes.isEmpty())
            return;

        const auto& shape = shapes.getReference (random.nextInt (shapes.size()));
        const int low = ChordNotes::lowest (nextNotes);
        const int high = ChordNotes::top (nextNotes);

        // The root goes into the octave of the next chord's lowest note, then drops an octave if
        // the shape's first note would be more than 5 above it. With a scale note of 7, low 60 and
        // a first interval of 0, 67 exceeds 65, so the root becomes 55.
        int root = scale.getNoteForScaleIndex (degree) + 12 * (low / 12);
        if (root + shape[0] > low + 5)
            root -= 12;

        notes.clear();
        for (auto interval : shape)
        {
            int n = root + interval;
            if (nextNotes.isEmpty())
                n = n > 12 ? n - 12 : (n < -12 ? n + 12 : n);
            else if (n < low && n + 12 < high)
                n += 12;
            else if (n - 12 > low && n > high)
                n -= 12;
            notes.add (n);
        }
        // The suspended chord stands on the bass it resolves to.
        bass = nextBass;
    }

    // A new bass from the previous chord's other pitch classes: the nearest octave below
    // the previous bass when moving down, above it when moving up.
    void newBass (const Notes& notes, int& bass, int nextBass)
    {
        const int previousBass = bass;
        Notes pitchClasses;
        for (auto n : notes)
            if (ChordNotes::pitchClass (n) != ChordNotes::pitchClass (previousBass))
                pitchClasses.add (ChordNotes::pitchClass (n));

        // Equal basses count as moving down.
        const bool down = previousBass >= nextBass;
        for (int step = 0; step < 12; ++step)
        {
            // Moving down searches octaves from the top, moving up from the bottom. The first
            // octave with a fitting pitch class wins, and within it the first in chord order.
            // Previous bass 48 with notes {48, 52, 55} moving down gives 40, passing over 43.
            // Without another pitch class the bass stays. Candidates can reach 143.
            const int octave = down ? 11 - step : step;
            for (auto p : pitchClasses)
            {
                const int candidate = p + 12 * octave;
                if (down ? candidate < previousBass : candidate > previousBass)
                {
                    bass = candidate;
                    return;
                }
            }
        }
    }
}

void PassingChordMethods::make (const juce::String& method,
                                const juce::Array<int>& previousNotes, int previousBass,
                                const juce::Array<int>& nextNotes, int nextBass,
                                const ScaleModel& scale, juce::Random& random,
                                juce::Array<int>& notes, int& bass)
{
    notes = previousNotes;
    bass = previousBass;

    // sus runs before the empty check, so it can build a chord even after an empty previous chord.
    if (method == "sus")
        return suspended (notes, bass, nextNotes, nextBass, scale, random);

    if (notes.isEmpty())
        return;

    if (method == "inversion")
        inversion (notes, nextNotes);
    else if (method == "movetopnoteup")
        raiseTopByScaleNotes (notes, scale, 1);
    else if (method == "movetopnotecloser")
    {
        if (ChordNotes::top (nextNotes) >= ChordNotes::top (notes))
            raiseTopByScaleNotes (notes, scale, 2);
        else
            lowerTopToScaleNote (notes, scale);
    }
    else if (method == "bass")
        newBass (notes, bass, nextBass);
    else if (method == "test")
        for (auto& n : notes)
            n += 24;
}
