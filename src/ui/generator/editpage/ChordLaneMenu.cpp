/*
 * Builds and runs the chord lane's right-click menu. build lays out a JUCE popup menu and, beside
 * it, a list whose index is each item's ID. show turns the number the menu returns back into the
 * item's text, and apply acts on that text. The two transpose items move the whole progression and
 * the scale's root; every other text goes to the chord model with the clicked position. Chord
 * items are ticked by matching their text against getChordsFittingScale, so both must spell names
 * the same way.
 */
#include "ui/generator/editpage/ChordLaneMenu.h"

#include "chords/ChordProgressionModel.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "harmony/ScaleModel.h"
#include "tools/MidiTools.h"
#include "tools/UserInteraction.h"
#include "ui/generator/editpage/ChordProgressionDisplayComponent.h"

const juce::StringArray& ChordLaneMenu::rootNames()
{
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names;
}

const juce::StringArray& ChordLaneMenu::chordTypes()
{
    static const juce::StringArray types { "+5", "5", "9+5", "dim", "m+5", "m", "m9+5", "major", "sus2", "sus4",
                                           "6", "7+5", "7", "7-5", "7sus2", "7sus4", "m6", "m7+5", "m7", "m7-5", "maj7",
                                           "6*9", "7+5-9", "7-9", "7-10", "9", "9sus4", "m6*9", "m7+5-9", "m7-9", "m9", "maj9" };
    return types;
}

juce::StringArray ChordLaneMenu::getChordsFittingScale (const ScaleModel& scale)
{
    // Marks the scale's pitch classes; adding 12 before the second modulo keeps negative degrees
    // in range, so -1 marks 11.
    bool inScale[12] = {};

    for (const int degree : scale.getInitialArray())
        inScale[((degree % 12) + 12) % 12] = true;

    juce::StringArray fitting;

    // Each vocabulary chord is tried on all twelve roots. For a scale of degrees 0,2,4,5,7,9,11,
    // intervals 0,4,7 fit on roots 0, 5 and 7, giving C, F and G followed by the chord's key.
    for (ScaleModel::ChordVocabulary::Iterator it (scale.chordVocabulary); it.next();)
    {
        for (int root = 0; root < 12; ++root)
        {
            bool fits = true;

            for (const int interval : it.getValue())
                fits = fits && inScale[(((interval + root) % 12) + 12) % 12];

            if (fits)
                fitting.add (rootNames()[root] + " " + it.getKey());
        }
    }

    return fitting;
}

ChordLaneMenu::Built ChordLaneMenu::build (const ScaleModel& scale)
{
    Built built;
    auto& texts = built.texts;
    // Index 0 is filled so that item IDs start at 1: the popup menu returns 0 when it is dismissed
    // and takes no item with ID 0.
    texts.add ("Nothing");

    auto addItem = [&texts] (juce::PopupMenu& menu, const juce::String& text, bool ticked = false)
    {
        texts.add (text);
        // The item's ID is its index in texts, which is how show maps the menu's result back to a
        // text.
        menu.addItem (texts.size() - 1, text, true, ticked);
    };

    const auto fitting = getChordsFittingScale (scale);
    auto& menu = built.menu;

    menu.addSectionHeader ("Modify chord");
    for (const auto* text : { "Invert up", "Invert down", "Chord one octave up", "Chord one octave down" })
        addItem (menu, text);

    juce::PopupMenu change;

    for (const auto& root : rootNames())
    {
        texts.add (root);   // the title takes a number, as the items do
        juce::PopupMenu rootMenu;
        const char* headers[] = { "Triads", "Four note chords", "Five note chords" };
        // Bounds of the three groups within chordTypes: with ten triads and eleven four-note
        // chords they are 0, 10, 21 and 32.
        const int groupStarts[] = { 0, triadCount, triadCount + fourNoteCount, chordTypes().size() };

        for (int group = 0; group < 3; ++group)
        {
            if (group > 0)
                rootMenu.addSeparator();

            rootMenu.addSectionHeader (headers[group]);

            for (int t = groupStarts[group]; t < groupStarts[group + 1]; ++t)
            {
                const auto text = root + " " + chordTypes()[t];
                // Ticked when the same root-blank-type text is in the fitting list.
                addItem (rootMenu, text, fitting.contains (text));
            }
        }

        change.addSubMenu (root, rootMenu, true);
    }

    menu.addSubMenu ("Change chord (including bass)", change, true);

    menu.addSeparator();
    menu.addSectionHeader ("Modify bass note");
    addItem (menu, "Bass note one octave up");
    addItem (menu, "Bass note one octave down");

    juce::PopupMenu bass;
    for (const auto& root : rootNames())
        addItem (bass, root);
    menu.addSubMenu ("Change bass note", bass, true);

    menu.addSeparator();
    menu.addSectionHeader ("Modify chord progression");
    addItem (menu, transposeUpText);
    addItem (menu, transposeDownText);
    return built;
}

void ChordLaneMenu::show (ChordProgressionDisplayComponent& lane, double relativeX)
{
    const auto built = build (lane.generatorModel->scaleModel);
    const auto mouse = juce::Desktop::getMousePosition();
    auto* target = lane.pluginModel->editorHooks.editor != nullptr ? lane.pluginModel->editorHooks.editor : &lane;
    const auto options = juce::PopupMenu::Options().withTargetComponent (target).withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });
    const int chosen = UserInteraction::get().showPopupMenu (built.menu, options);

    // Zero means dismissed. Root submenu titles have entries in texts but are never added as
    // items, so they are never returned.
    if (chosen > 0 && chosen < built.texts.size())
        apply (lane, built.texts[chosen], relativeX);
}

void ChordLaneMenu::apply (ChordProgressionDisplayComponent& lane, const juce::String& text, double relativeX)
{
    auto& chords = *lane.chordProgressionModel;
    auto& generator = *lane.generatorModel;

    // Only the two transpose texts contain this phrase, so it selects them.
    if (text.contains ("all notes"))
    {
        const bool up = text == transposeUpText;
        chords.transformedSequence = MidiTools::moveEverythingBySemitones (chords.transformedSequence, up ? 1 : -1);
        const int tonic = ((generator.scaleModel.rootNote % 12) + 12) % 12;
        // Adding 11 steps down one semitone modulo 12, so a tonic of 0 goes to 11.
        generator.scaleModel.setRootNote ((tonic + (up ? 1 : 11)) % 12);
        // Pairs, track and the DAW player's file are rebuilt from the moved sequence before
        // listeners hear of the change.
        chords.transformedSequence.updateMatchedPairs();
        chords.setTransformedTrack();
        generator.setMidiFileForDawPlay (chords.transformedMidiFile, -1, {}, 1.0f);
        chords.sendMessageIfEnabled (ChordProgressionModel::updateMessage);
    }
    else
    {
        // Inversion, octave, chord and bass items are all handed over by their text.
        chords.changeChordAtRelativePosition (relativeX, text);
    }

    // The drag field is rendered again only when a patch is shown in it.
    if (lane.dragFieldPatch != nullptr)
        lane.requestDragFieldData();
}
