/*
 * Builds a four-row pattern generator. The constructor creates a chords row and three melody rows
 * (top, bottom, extra) of parameters, fills their Pattern boxes from concept folders, and sets
 * each parameter's seed, checksum and caption flags. generate() copies the values of the page
 * being generated into RowPlan structs and decides which rows play. It seeds one juce::Random from
 * that page's seed and clears the target page. It then reads concept variants into a scratch
 * PageModel and copies their active patterns onto the page, chords first and then each melody row.
 * Every copied pattern passes through treatWrittenPattern, which applies effects, velocity,
 * octave, tripletize and speed, and silences the pattern when needed.
 * checkTheEditAndInputTransformButtons hides the settings of rows that are not in use, and the
 * preset hooks keep the user's MIDI channels.
 */
#include "subprojects/SubProjectTonalyx.h"

#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/PatternTransformer.h"
#include "model/StepData.h"
#include "tools/LeadingNumbers.h"
#include "storage/LoadSave.h"
#include "subprojects/ConceptFiles.h"
#include "subprojects/SubProjectOwner.h"
#include "tools/Tools.h"
#include "tools/UserInteraction.h"

namespace
{
// The empty choice of the Pattern and FX boxes. A row whose Pattern is this and whose Solo is off
// counts as not in use.
const char* const nothing = "Nothing";
// Starts with "----", so a string parameter built with this list draws the entry as a separator
// line, though it still uses up a combo id.
const char* const separator = "--------";
// A page FX choice. When either page FX box holds it, generate builds a pickList so that each
// melody group sounds in only one melody row.
const char* const pickOneMelodyRow = "Pick only one melody row";
// Marks the page FX entries that carry a non-chord effect. applyFx skips these on the chords row
// and strips the prefix on every other row.
const char* const nonChordsPrefix = "Non-chords: ";
// Text shared by all three MultiPlay effects, so callers test for it with contains rather than
// with equality.
const char* const multiPlay = "Make it MultiPlay";
// Page index given to the scratch PageModels that hold a concept while it is read and copied.
constexpr int scratchPageIndex = 42;
// Length of pickList. Melody attempts at index 100 or later are never silenced by it.
constexpr int pickListSize = 100;

// The effects of the FX boxes in list order; the MultiPlay ones only in the chords row's.
const juce::StringArray effectsBeforeMultiPlay { "Add notes (S)", "Add notes (M)", "Add notes (L)", "Add notes (XL)", "Add notes (XXL)" };
// Offered only in the chords row's FX boxes, between the add-notes and the remaining effects.
const juce::StringArray multiPlayEffects { "Make it MultiPlay (play once)", "Make it MultiPlay (no repeat)",
                                           "Make it MultiPlay (repeat forever)" };
const juce::StringArray effectsAfterMultiPlay {
    "Pattern length * 2", "Pattern length * 3", "Pattern length * 4",
    "Randomize note length: 1 to 2 steps", "Randomize note length: 1 to 4 steps", "Randomize note length: 2 to 4 steps",
    "Randomize note length: 2 to 6 steps", "Randomize note length: 4 to 6 steps", "Randomize note length: 4 to 8 steps",
    "Randomize note length: 4 to 10 steps",
    "Randomize notes (S)", "Randomize notes (M)", "Randomize notes (L)", "Randomize notes (XL)", "Randomize notes (XXL)",
    "Randomize velocity (S)", "Randomize velocity (M)", "Randomize velocity (L)", "Randomize velocity (XL)",
    "Remove note stops", "Remove step effects", "Remove velocity changes",
    "Remove notes (S)", "Remove notes (M)", "Remove notes (L)", "Remove notes (XL)", "Remove notes (XXL)" };

// The effects without the MultiPlay ones, used by melody rows and by the page FX list.
juce::StringArray nonChordEffects()
{
    juce::StringArray list (effectsBeforeMultiPlay);
    list.addArray (effectsAfterMultiPlay);
    return list;
}

// The MIDI channels as texts "1" to "16". Callers turn them back into numbers with
// LeadingNumbers::readInt.
juce::StringArray channelList()
{
    juce::StringArray list;
    for (int i = 1; i <= 16; ++i)
        list.add (juce::String (i));
    return list;
}

// nextInt(n) for any n: below 1 it gives 0 and still makes its draw.
int drawBelow (juce::Random& random, int n)
{
    if (n < 1)
    {
        // The discarded draw keeps every later draw of the same generator in its place, whether or
        // not the concept page had any groups.
        random.nextInt();
        return 0;
    }

    return random.nextInt (n);
}

// Counts the patterns whose active field is non-zero.
int countActivePatterns (const PageModel& page)
{
    int count = 0;

    for (auto* pattern : page.getPatternModels())
        if (pattern->active != 0)
            ++count;

    return count;
}

// Shows or hides a parameter's control and, when it shows one, its caption.
void showParameter (SubProjectParameter& parameter, bool shown)
{
    // Stored even when there is no control, because callers read isVisible.
    parameter.isVisible = shown;

    if (parameter.control == nullptr)
        return;

    if (auto* component = parameter.control->getComponent())
        component->setVisible (shown);

    // The caption is toggled only for parameters that show their display name; for the others it
    // is left as it is.
    if (auto* caption = parameter.showsDisplayName() ? parameter.control->getCaption() : nullptr)
        caption->setVisible (shown);
}

// Puts the caption 5 px under the control, 15 px high and as wide. For example, bounds (184, 100,
// 240, 25) give the caption (184, 130, 240, 15).
void setCaption (SubProjectParameter& parameter, bool shown)
{
    const auto& b = parameter.bounds;
    parameter.showDisplayName = shown;
    parameter.labelBounds = { b.getX(), b.getBottom() + 5, b.getWidth(), 15 };
}
}

//==============================================================================
SubProjectTonalyxRow::SubProjectTonalyxRow (SubProjectTonalyx* owner, const juce::String& p, int y,
                                            const juce::StringArray& fxList, const juce::String& defaultPattern)
    : prefix (p),
      pattern (owner, p + "Pattern", "Pattern", 240, 25, 184, y, { nothing }, defaultPattern, "comboboxWithArrows"),
      velocity (owner, p + "Velocity", "Vel.", 38, 25, 437, y, 0.0, 1.0, 1.0),
      octave (owner, p + "Octave", "Octave", 60, 25, 486, y, { "+3", "+2", "+1", "0", "-1", "-2", "-3" }, "0", "combobox"),
      repeat (owner, p + "Repeat", "Repeat", 50, 18, 259, y + 29, { "On", "Off" }, "On", "buttonInv"),
      speed (owner, p + "Speed", "Speed", 65, 25, 547, y, { "2x", "1x", "0.5x" }, "1x", "combobox"),
      solo (owner, p + "Solo", "S", 21, 21, 33, y + 22, { "Off", "On" }, "Off", "button"),
      mute (owner, p + "Mute", "M", 21, 21, 55, y + 22, { "Off", "On" }, "Off", "button"),
      channel (owner, p + "Channel", "Channel", 57, 25, 97, y, channelList(), "1", "combobox"),
      fx1 (owner, p + "Fx1", "FX 1", 191, 21, 682, y - 1, fxList, nothing, "combobox"),
      fx2 (owner, p + "Fx2", "FX 2", 191, 21, 682, y + 21, fxList, nothing, "combobox"),
      ownPattern (owner, p + "OwnPattern", {}, 0, 0, 0, 0, {}, {}, "hidden"),
      edit (owner, p + "Edit", 50, 18, 359, y + 29, pattern, ownPattern),
      inputTransformData (owner, p + "InputTransformData", {}, 0, 0, 0, 0, {}, {}, "hidden"),
      inputTransform (owner, p + "InputTransform", "CFX", 38, 18, 315, y + 29, inputTransformData)
{
}

//==============================================================================
juce::File& SubProjectTonalyx::conceptRoot()
{
    // Shared by every instance. It stays a default-constructed File until something assigns to it
    // through the returned reference.
    static juce::File root;
    return root;
}

static juce::File conceptDataFolder()
{
    const auto& root = SubProjectTonalyx::conceptRoot();
    // An unset root falls back to the application's data directory.
    return root == juce::File() ? LoadSave::dataDirectory() : root;
}

// The folders are members initialised before the body, which lists their concepts. Bottom, top and
// extra all read the "merged" subfolder, and the rows sit 69 px apart with the chords row at the
// top.
SubProjectTonalyx::SubProjectTonalyx (SubProjectOwner* o)
    : SubProject (o),
      chordsFolder (conceptDataFolder().getChildFile ("chords")),
      bottomFolder (conceptDataFolder().getChildFile ("merged")),
      topAndExtraFolder (conceptDataFolder().getChildFile ("merged")),
      top (this, "top", 100, getFxList ("nonchords"), nothing),
      chords (this, "chords", 31, getFxList ("chords"), "04s beat"),
      bottom (this, "bottom", 169, getFxList ("nonchords"), nothing),
      extra (this, "extra", 238, getFxList ("nonchords"), nothing),
      operationMode (this, "operationMode", "Mode", 193, 21, 74, 338,
                     { "Restart on chord change", "Keep on running" }, "Restart on chord change", "combobox"),
      arpMode (this, "arpMode", "Arp", 193, 21, 74, 363, { "Constant direction", "Octave cycle" }, "Constant direction", "combobox"),
      tripletize (this, "tripletize", "Tripletize", 70, 21, 289, 338, { "Off", "On" }, "Off", "button"),
      globalInputTransformData (this, "globalInputTransformData", {}, 0, 0, 0, 0, {}, {}, "hidden"),
      globalInputTransform (this, "globalInputTransform", "Page CFX", 70, 21, 289, 363, globalInputTransformData),
      fx1 (this, "fx1", "FX 1", 214, 21, 411, 338, getFxList ("fx"), nothing, "combobox"),
      fx2 (this, "fx2", "FX 2", 214, 21, 411, 363, getFxList ("fx"), nothing, "combobox")
{
    // Editor size and shared page controls that this sub-project asks for.
    preferredEditorWidth = 900;
    preferredEditorHeight = 510;
    showOctaveControls = true;
    showPageHeader = true;
    showSwingControls = true;
    scaleChooserStyle = 0;

    // The concept lists of the Pattern boxes, read once per instance.
    auto withNothing = [] (juce::StringArray names)
    {
        names.insert (0, nothing);
        return names;
    };

    // Each list gets "Nothing" at index 0, so it becomes the first combo item, with id 1.
    const auto bottomNames = withNothing (ConceptFiles::getAllConceptNamesForDirectory (bottomFolder));
    const auto chordNames = withNothing (ConceptFiles::getAllConceptNamesForDirectory (chordsFolder));
    const auto topAndExtraNames = withNothing (ConceptFiles::getAllConceptNamesForDirectory (topAndExtraFolder));

    // replaceValues only swaps the combo items, so the Pattern values already stored on each page
    // survive the new lists.
    top.pattern.replaceValues (topAndExtraNames);
    extra.pattern.replaceValues (topAndExtraNames);
    chords.pattern.replaceValues (chordNames);
    bottom.pattern.replaceValues (bottomNames);

    // Only a new concept draws a new seed; settings that are usually left alone enter the
    // checksum only when they differ from their default.
    for (auto* parameter : parameters)
        parameter->newSeedOnValueChange = false;

    // Only the Pattern boxes draw a new seed. Their captions do not reset the value when clicked,
    // so a concept name cannot be lost by clicking its label.
    for (auto* row : { &top, &chords, &bottom, &extra })
    {
        row->pattern.newSeedOnValueChange = true;
        row->pattern.resetOnCaptionClick = false;

        // While these hold their default they stay out of the checksum text; once changed they
        // enter it.
        for (SubProjectParameter* p : { (SubProjectParameter*) &row->solo, (SubProjectParameter*) &row->mute,
                                        (SubProjectParameter*) &row->channel, (SubProjectParameter*) &row->fx1,
                                        (SubProjectParameter*) &row->fx2, (SubProjectParameter*) &row->ownPattern,
                                        (SubProjectParameter*) &row->inputTransformData })
            p->includeDefaultInChecksum = false;
    }

    for (SubProjectParameter* p : { (SubProjectParameter*) &arpMode, (SubProjectParameter*) &globalInputTransformData,
                                    (SubProjectParameter*) &fx1, (SubProjectParameter*) &fx2 })
        p->includeDefaultInChecksum = false;

    // "Generate new variation" makes sense only where randomness decides something.
    addRandomizeCondition (&top.pattern, "contains", "Random");
    // The variation button is offered only when a chosen concept name contains "Random" or an FX
    // box holds an effect.
    addRandomizeCondition (&chords.pattern, "contains", "Random");
    addRandomizeCondition (&bottom.pattern, "contains", "Random");
    addRandomizeCondition (&extra.pattern, "contains", "Random");
    addRandomizeCondition (&fx1, "isNot", nothing);
    addRandomizeCondition (&fx2, "isNot", nothing);

    for (auto* row : { &top, &chords, &bottom, &extra })
    {
        addRandomizeCondition (&row->fx1, "isNot", nothing);
        addRandomizeCondition (&row->fx2, "isNot", nothing);
    }

    // Captions: below the control by default; the Pattern captions indented, the Mode,
    // Arp and FX captions left of their boxes.
    for (auto* parameter : parameters)
        setCaption (*parameter, parameter->displayName.isNotEmpty());

    // The Pattern caption is indented 12 px and left-aligned. For the top row, bounds (184, 100,
    // 240, 25) give the caption (196, 130, 228, 15).
    for (auto* row : { &top, &chords, &bottom, &extra })
    {
        const auto& b = row->pattern.bounds;
        row->pattern.labelBounds = { b.getX() + 12, b.getBottom() + 5, b.getWidth() - 12, 15 };
        row->pattern.labelLeftAligned = true;

        for (auto* fx : { &row->fx1, &row->fx2 })
        {
            // A 33 px caption just left of each row FX box. A box at x 682 gets its caption from x
            // 649.
            fx->labelBounds = { fx->bounds.getX() - 33, fx->bounds.getY(), 33, 21 };
            fx->labelLeftAligned = true;
        }
    }

    for (auto* box : { &operationMode, &arpMode })
    {
        // Mode and Arp captions are 47 px wide to the left, so a box at x 74 gets its caption at x
        // 27.
        box->labelBounds = { box->bounds.getX() - 47, box->bounds.getY(), 47, 21 };
        box->labelLeftAligned = true;
    }

    for (auto* fx : { &fx1, &fx2 })
    {
        fx->labelBounds = { fx->bounds.getX() - 33, fx->bounds.getY(), 33, 21 };
        fx->labelLeftAligned = true;
    }

    // Turned on only after every parameter is built, listed, flagged and placed.
    respondsToParameterChanges = true;
}

SubProjectTonalyx::~SubProjectTonalyx()
{
    // The view goes first: it shows the parameters, which go with this object.
    destroyView();
    // Stops the sub-project's timer before the parameters, which restart it on their messages, are
    // destroyed.
    stopTimer();
    mainComponent = nullptr;
}

// Any key that does not start with "chords" or "bottom" maps to the top/extra folder.
juce::File SubProjectTonalyx::getConceptFolderForKey (const juce::String& key) const
{
    if (key.startsWith ("chords"))
        return chordsFolder;

    return key.startsWith ("bottom") ? bottomFolder : topAndExtraFolder;
}

//==============================================================================
// Effects

juce::StringArray SubProjectTonalyx::getFxList (const juce::String& kind)
{
    // Every list begins with "Nothing" and a separator, so an unknown kind returns just those two
    // entries.
    juce::StringArray list { nothing, separator };

    if (kind == "nonchords")
    {
        list.addArray (nonChordEffects());
    }
    else if (kind == "chords")
    {
        list.addArray (effectsBeforeMultiPlay);
        list.addArray (multiPlayEffects);
        list.addArray (effectsAfterMultiPlay);
    }
    else if (kind == "fx")
    {
        // The page list: the pick-one choice, the plain non-chord effects, then the same effects
        // again with the "Non-chords: " prefix.
        list.add (pickOneMelodyRow);
        list.add (separator);
        list.addArray (nonChordEffects());
        list.add (separator);

        for (const auto& effect : nonChordEffects())
            list.add (nonChordsPrefix + effect);
    }

    return list;
}

// Reads the effect of one FX slot (1 or anything else for 2) at pageForValues(), either from the
// named row or from the page boxes. It then applies that effect to the transformer's pattern. An
// effect name that matches no branch does nothing.
void SubProjectTonalyx::applyFx (int slot, const juce::String& rowName, PatternTransformer* transformer, bool rowFx)
{
    // Without a transformer and pattern there is nothing to change.
    if (transformer == nullptr || transformer->patternModel == nullptr)
        return;

    juce::String effect;

    if (rowFx)
    {
        SubProjectTonalyxRow* row = nullptr;

        // Row names are those of RowPlan.name; "Bass" is the name generate gives the bottom row.
        if (rowName == "Top")                              row = &top;
        else if (rowName == "Chords")                      row = &chords;
        else if (rowName == "Bottom" || rowName == "Bass") row = &bottom;
        else if (rowName == "Extra")                       row = &extra;

        // An unknown row name leaves the effect empty, which matches no branch below.
        if (row != nullptr)
            effect = (slot == 1 ? row->fx1 : row->fx2).getValue (pageForValues());
    }
    else
    {
        effect = (slot == 1 ? fx1 : fx2).getValue (pageForValues());
    }

    // Page effects marked "Non-chords: " leave the chords row untouched.
    if (effect.startsWith (nonChordsPrefix) && rowName == "Chords")
        return;

    // After the prefix is removed, the page effect has the same name as the plain effect and is
    // handled by the same branches.
    effect = effect.replace (nonChordsPrefix, "");

    auto& t = *transformer;
    auto& pattern = *t.patternModel;

    if (effect.startsWith ("Randomize velocity ("))
    {
        // Only S to XL are mapped; any other text gives -1 and nothing happens.
        const double amount = effect == "Randomize velocity (S)" ? 0.15
                            : effect == "Randomize velocity (M)" ? 0.35
                            : effect == "Randomize velocity (L)" ? 0.65
                            : effect == "Randomize velocity (XL)" ? 0.9 : -1.0;
        if (amount > 0.0)
            t.randomizeVelocity (1.0, amount, 1.0, amount);
    }
    else if (effect.startsWith ("Add notes ("))
    {
        // What the pattern holds before the call decides where and what is added.
        const int length = juce::jmin (pattern.length, pattern.steps.size());
        // When any note sits on an odd step, added notes may go anywhere; otherwise only empty
        // even steps count as free and S, M and L keep to even steps.
        bool noteOnOddStep = false;
        int low = 0, high = 0, numNotes = 0;
        // These defaults reach addSomeNotes only when the pattern has no notes; then low and high
        // stay 0.
        double softest = 0.01, loudest = 1.0;

        for (int i = 0; i < length; ++i)
        {
            const auto* step = pattern.steps[i];

            if (! step->isNote)
                continue;

            noteOnOddStep = noteOnOddStep || (i % 2) == 1;
            low = numNotes == 0 ? step->noteValue : juce::jmin (low, step->noteValue);
            high = numNotes == 0 ? step->noteValue : juce::jmax (high, step->noteValue);
            softest = numNotes == 0 ? step->velocity : juce::jmin (softest, step->velocity);
            loudest = numNotes == 0 ? step->velocity : juce::jmax (loudest, step->velocity);
            ++numNotes;
        }

        int free = 0;

        // Example: length 8 with notes only on steps 0 and 4 and steps 2 and 6 empty gives free =
        // 2. "Add notes (M)" then asks for max(1, int(0.7)) = 1 note.
        for (int i = 0; i < length; ++i)
            if (pattern.steps[i]->isEmpty && (noteOnOddStep || (i % 2) == 0))
                ++free;

        const bool evenOnly = ! noteOnOddStep;

        // No free step, or no steps at all, means nothing can be added.
        if (free == 0 || length == 0)
            return;

        if (effect == "Add notes (S)")
            t.addSomeNotes (0.0, 1, low, high, evenOnly, softest, loudest);
        else if (effect == "Add notes (M)")
            t.addSomeNotes (0.0, juce::jmax (1, (int) (free * 0.35)), low, high, evenOnly, softest, loudest);
        else if (effect == "Add notes (L)")
            t.addSomeNotes (0.0, juce::jmax (1, (int) (free * 0.5)), low, high, evenOnly, softest, loudest);
        else if (effect == "Add notes (XL)")
            t.addSomeNotes (0.0, juce::jmax (1, (int) (free * 0.8)), low, high, false, softest, loudest);
        else if (effect == "Add notes (XXL)")
            t.addSomeNotes (0.0, free, low, high, false, softest, loudest);
    }
    else if (effect.startsWith ("Remove notes ("))
    {
        // The share of notes to remove; any name not listed gives -1 and is ignored.
        const double share = effect == "Remove notes (S)" ? 0.0
                           : effect == "Remove notes (M)" ? 0.25
                           : effect == "Remove notes (L)" ? 0.5
                           : effect == "Remove notes (XL)" ? 0.75
                           : effect == "Remove notes (XXL)" ? 1.0 : -1.0;

        // Skipped when the pattern holds no notes. Whether it has stop symbols is passed on to
        // removeSomeNotes.
        if (share >= 0.0 && pattern.getAmountOfNotes (0.0) > 0)
            t.removeSomeNotes (0.0, share, pattern.containsStopSymbols());
    }
    else if (effect.startsWith ("Randomize note length: "))
    {
        // Each list entry of this kind with its lowest and highest length in steps.
        static const std::pair<const char*, std::pair<int, int>> ranges[] = {
            { "Randomize note length: 1 to 2 steps", { 1, 2 } },  { "Randomize note length: 1 to 4 steps", { 1, 4 } },
            { "Randomize note length: 2 to 4 steps", { 2, 4 } },  { "Randomize note length: 2 to 6 steps", { 2, 6 } },
            { "Randomize note length: 4 to 6 steps", { 4, 6 } },  { "Randomize note length: 4 to 8 steps", { 4, 8 } },
            { "Randomize note length: 4 to 10 steps", { 4, 10 } } };

        for (const auto& r : ranges)
            if (effect == r.first)
                t.randomizeNoteLength (0.0, r.second.first, r.second.second);
    }
    else if (effect == "Pattern length * 2") { t.multiplyLength (2); }
    else if (effect == "Pattern length * 3") { t.multiplyLength (3); }
    else if (effect == "Pattern length * 4") { t.multiplyLength (4); }
    else if (effect == "Randomize notes (S)")   { t.changeSomeNotes (0.0, 0.0, 1, true, "none"); }
    else if (effect == "Randomize notes (M)")   { t.changeSomeNotes (0.0, 0.3, 1, true, "none"); }
    else if (effect == "Randomize notes (L)")   { t.changeSomeNotes (0.0, 0.6, 1, false, "none"); }
    else if (effect == "Randomize notes (XL)")  { t.changeSomeNotes (0.0, 1.0, 1, false, "none"); }
    else if (effect == "Randomize notes (XXL)") { t.changeSomeNotes (0.0, 1.0, 2, false, "none"); }
    else if (effect == "Remove note stops")       { t.removeStopSymbols(); }
    else if (effect == "Remove step effects")     { t.removeStepEffects(); }
    else if (effect == "Remove velocity changes") { t.removeVelocityChanges(); }
}

// Looks the row up by prefix and converts its Octave text with getIntValue. "0", an unknown row or
// any other text gives 0.
int SubProjectTonalyx::getOctaveShiftForRow (const juce::String& row) const
{
    const SubProjectParameterString* octave = row == "top"    ? &top.octave
                                            : row == "chords" ? &chords.octave
                                            : row == "bottom" ? &bottom.octave
                                            : row == "extra"  ? &extra.octave : nullptr;
    if (octave == nullptr)
        return 0;

    // Read at pageForValues(), the same page that generate reads its other values from.
    const auto text = octave->getValue (pageForValues());

    for (const auto* choice : { "+3", "+2", "+1", "-1", "-2", "-3" })
        if (text == choice)
            return juce::String (choice).getIntValue();

    return 0;
}

// Keeps the first stop after a note and empties the later stops up to the next note. Empty steps
// in between keep the run going. Example: Note, Stop, Stop, Empty, Stop, Note becomes Note, Stop,
// Empty, Empty, Empty, Note.
void SubProjectTonalyx::leaveOutRepeatedStops (PatternModel& pattern)
{
    bool afterStop = false;

    // Both the pattern length and the step count bound the loop, so a length longer than the step
    // array is safe here.
    for (int i = 0; i < pattern.length && i < pattern.steps.size(); ++i)
    {
        auto* step = pattern.steps[i];

        if (step->isNote)
            afterStop = false;
        else if (step->isStop && afterStop)
            step->setAsEmpty();
        else if (step->isStop)
            afterStop = true;
    }
}

// Scales note velocities and clamps them to 0..1. For example, 0.8 with factor 1.5 becomes 1.0.
void SubProjectTonalyx::scaleVelocities (PatternModel& pattern, double factor)
{
    if (factor == 1.0)
        return;

    for (int i = 0; i < pattern.length && i < pattern.steps.size(); ++i)
        if (auto* step = pattern.steps[i]; step->isNote)
            step->setVelocityD (juce::jlimit (0.0, 1.0, step->velocity * factor));
}

// Adds the row's shift to the pattern's own and clamps to -4..4. For example, 3 plus +2 gives 4.
void SubProjectTonalyx::addRowOctave (PatternModel& pattern, int rowOctave)
{
    if (rowOctave != 0)
        pattern.setOctShift (juce::jlimit (-4, 4, pattern.octShift + rowOctave));
}

// "2x" halves the note length in ticks and "0.5x" doubles it; any other speed leaves it. Results
// below 3 become 2 and results above 384 become 384. For example, 5 at 2x gives int(2.5) = 2, and
// 240 at 0.5x gives 480, clamped to 384.
void SubProjectTonalyx::applySpeed (PatternModel& pattern, const juce::String& speed)
{
    if (speed != "2x" && speed != "0.5x")
        return;

    int ticks = (int) (pattern.noteLength * (speed == "2x" ? 0.5 : 2.0));

    if (ticks < 3)
        ticks = 2;
    else if (ticks > 384)
        ticks = 384;

    pattern.setNoteLength (ticks);
}

//==============================================================================
// Buttons, presets and variations

void SubProjectTonalyx::checkTheEditAndInputTransformButtons()
{
    // Recomputes the Edit and CFX button states from the current page before any visibility
    // decision.
    for (auto* row : { &top, &chords, &bottom, &extra })
        row->edit.calculateDataString (-1);

    for (auto* button : { &top.inputTransform, &chords.inputTransform, &bottom.inputTransform,
                          &extra.inputTransform, &globalInputTransform })
        button->calculateDataString (-1);

    // Rows not in use show their hint labels instead of their settings; the Pattern box
    // and the Edit button always stay. Indices follow the hint labels: top, chords,
    // bottom, extra.
    SubProjectTonalyxRow* const rows[] = { &top, &chords, &bottom, &extra };

    for (int index = 0; index < 4; ++index)
    {
        auto& row = *rows[index];
        const bool inUse = isRowInUse (row);

        for (auto* p : std::initializer_list<SubProjectParameter*> { &row.velocity, &row.octave, &row.speed,
                                                                     &row.solo, &row.mute, &row.channel,
                                                                     &row.fx1, &row.fx2, &row.inputTransform })
            showParameter (*p, inUse);

        // The chords row's Repeat also depends on its MultiPlay effects, so checkVisibilitiesEtc
        // decides it.
        if (&row == &chords)
            checkVisibilitiesEtc();
        else
            showParameter (row.repeat, inUse);

        // The optional listener gets the row index (0 top, 1 chords, 2 bottom, 3 extra) and
        // whether that row is now in use.
        if (onRowUseChange)
            onRowUseChange (index, inUse);
    }
}

void SubProjectTonalyx::checkVisibilitiesEtc()
{
    // Repeat means nothing for MultiPlay, whose repeat mode comes from the effect name, so the
    // button hides while either chords FX box holds one.
    const bool multiPlayChosen = chords.fx1.getValue (-1).contains (multiPlay) || chords.fx2.getValue (-1).contains (multiPlay);
    showParameter (chords.repeat, ! multiPlayChosen && isRowInUse (chords));
}

bool SubProjectTonalyx::isRowInUse (const SubProjectTonalyxRow& row)
{
    // Solo "On" marks a row as in use even when its Pattern is "Nothing".
    return row.pattern.getValue (-1) != nothing || row.solo.getValue (-1) == "On";
}

// Hint label places for a row at rowY: 0 over the Channel box, 1 over Vel., Octave and Speed, and
// anything else over the FX boxes.
juce::Rectangle<int> SubProjectTonalyx::hintLabelBounds (int rowY, int which)
{
    switch (which)
    {
        case 0:  return { 97, rowY + 10, 57, 25 };     // over the Channel box
        case 1:  return { 437, rowY + 10, 175, 25 };   // over Vel., Octave and Speed
        default: return { 654, rowY + 10, 219, 25 };   // over the FX boxes
    }
}

//==============================================================================
// The welcome box

void SubProjectTonalyx::showBoardingInstructions()
{
    // Runs at most once per instance unless the delayed step below clears the flag again.
    if (boardingInstructionsShown || owner == nullptr)
        return;

    // Set before the delay, so calls made while the timer is pending do not queue a second box.
    boardingInstructionsShown = true;

    // Shown from the message loop a moment later, never inside the host's call that
    // creates the editor. Hosts often close an editor right after making it and open
    // another: an editor that has gone by then leaves the box to the next one.
    juce::Timer::callAfterDelay (welcomeDelayMs, [weakSelf = juce::WeakReference<SubProject> (this)]
    {
        // The weak reference is null once this object is gone, and dynamic_cast then gives null
        // too, so the lambda does nothing.
        if (auto* self = dynamic_cast<SubProjectTonalyx*> (weakSelf.get()))
        {
            if (self->owner->getDialogParent() != nullptr)
                self->showWelcomeBox();
            else
                self->boardingInstructionsShown = false;
        }
    });
}

void SubProjectTonalyx::showWelcomeBox()
{
    // The marker file in the settings directory records that the box has been shown on this
    // machine.
    const auto marker = LoadSave::settingsDirectory().getChildFile (welcomeMarkerFileName);

    if (marker.existsAsFile())
        return;

    // Written before the box shows: whatever the answer, it is shown once per machine.
    marker.replaceWithText ({});

    // Two buttons. The callback opens the owner's quickstart link only for result 1, the first
    // button.
    AlertWindowInfo box ("Welcome!",
                         juce::String ("Tonalyx is a flexible and powerful songwriting quorvel.\n"
                                       "The presets and extra packages will already give you a lot of material to work with.\n")
                             + "\nIt is highly recommended to watch the short quickstart tutorial.\n"
                             + "Within a few minutes, you will learn to create your own chord transformers.",
                         owner->getDialogParent(), juce::MessageBoxIconType::NoIcon, 2,
                         juce::ModalCallbackFunction::create ([url = owner->makerSiteUrl ("embrosa-quickstart/")] (int result)
                         {
                             if (result == 1)
                                 UserInteraction::get().openUrl (juce::URL (url));
                         }),
                         false);
    box.firstButtonText = "Watch quickstart tutorial";
    box.secondButtonText = "Cancel";
    box.show();

    // A box that was not handed on still owns its callback.
    delete box.resultCallback;
}

void SubProjectTonalyx::callBeforeCalculateGenerateButtonActiveState()
{
    checkTheEditAndInputTransformButtons();
}

// Stores the current page's channels in row order top, chords, bottom, extra.
// callAfterLoadButBeforeGenerate reads them back in the same order.
void SubProjectTonalyx::callBeforePresetLoad()
{
    presetLoadInProgress = true;
    rememberedChannels.clearQuick();

    for (auto* row : { &top, &chords, &bottom, &extra })
        rememberedChannels.add (LeadingNumbers::readInt (row->channel.getValue (-1)));
}

void SubProjectTonalyx::callAfterLoadButBeforeGenerate()
{
    // A preset whose rows all use channel 1 keeps the channels the user had set.
    if (presetLoadInProgress)
    {
        bool allOnChannelOne = true;

        for (auto* row : { &top, &chords, &bottom, &extra })
            allOnChannelOne = allOnChannelOne && LeadingNumbers::readInt (row->channel.getValue (-1)) == 1;

        // Example: the user had 3, 1, 2 and 4, and the preset sets all four to 1; the rows get 3,
        // 1, 2 and 4 back. No notification is sent, so no "valueChange" follows.
        if (allOnChannelOne)
        {
            int i = 0;
            for (auto* row : { &top, &chords, &bottom, &extra })
                row->channel.setValue (juce::String (rememberedChannels[i++]), -1, false);
        }
    }

    // Cleared on every call, so a later load without callBeforePresetLoad never restores stale
    // channels.
    presetLoadInProgress = false;
    checkTheEditAndInputTransformButtons();
}

// A new seed first, because generate seeds its generator from getSeedForPage.
void SubProjectTonalyx::generateNewVariation()
{
    createNewRndSeed();
    generate();
}

//==============================================================================
// Generation

struct SubProjectTonalyx::RowPlan
{
    // The values one row is generated with, taken from the page being generated and kept apart
    // from later changes to the parameters.
    SubProjectTonalyxRow* row = nullptr;
    juce::String name;          // as the effects know it
    juce::File folder;
    // Compared with pickList entries to decide whether a melody group is silenced.
    int melodyIndex = -1;       // top 0, bottom 1, extra 2; -1 for the chords row
    juce::String pattern;
    double velocity = 1.0;
    int octave = 0;
    bool repeatOn = true;
    juce::String speed;
    int channel = 1;
    bool solo = false, mute = false;
    juce::String ownPattern, inputTransformData;
    // Set in generate: soloed rows play, and when no row is soloed, every unmuted row plays.
    bool plays = true;
};

// Finishes one pattern copied from a concept. The steps run in this order: repeat, channel and
// input transform; the row's own pattern text when the concept had exactly one active pattern; row
// FX then page FX; stop clean-up; velocity sanitising then scaling; octave; tripletize; speed. A
// silenced pattern is then emptied to stops.
void SubProjectTonalyx::treatWrittenPattern (PatternModel& pattern, const RowPlan& row, int repeat, int activeCount,
                                             juce::Random& random, bool silenced)
{
    pattern.setRepeat (repeat);
    pattern.setChannel (row.channel);
    pattern.inputTransformer.setValuesFromString (row.inputTransformData);

    if (activeCount == 1 && row.ownPattern.isNotEmpty())
        pattern.setFromPatternString (row.ownPattern);

    // Each written pattern takes one draw from the shared generator to seed its own transformer.
    PatternTransformer transformer (&owner->getPageOwner(), &pattern, random.nextInt());

    applyFx (1, row.name, &transformer, true);
    applyFx (2, row.name, &transformer, true);
    applyFx (1, row.name, &transformer, false);
    applyFx (2, row.name, &transformer, false);

    leaveOutRepeatedStops (pattern);
    transformer.sanitizeVelocity();
    scaleVelocities (pattern, row.velocity);
    addRowOctave (pattern, row.octave);

    if (tripletize.getValue (pageForValues()) == "On")
        transformer.tripletize();

    applySpeed (pattern, row.speed);

    if (silenced)
    {
        // An active melody pattern shrinks to one step before it is emptied, so the silenced row
        // stays short.
        if (row.melodyIndex >= 0 && pattern.active != 0)
            pattern.setLength (1);

        transformer.removeAllNotes (0.0, false, true, true);
        transformer.setEverythingToStopSymbols (0.0, true);
        transformer.removeAllExtraData (0.0);
    }
}

// The chords row: a variant of its concept (played several times over with "multi play")
// written into page.
void SubProjectTonalyx::writeChordsRow (PageModel& page, const RowPlan& plan, const juce::String& chordsFx1,
                                        const juce::String& chordsFx2, juce::Random& random)
{
    // Each call takes one draw to choose the concept variant.
    const auto variant = ConceptFiles::getPatternForConceptName (plan.folder, plan.pattern, random.nextInt());

    // When the variant cannot be read, the chords row writes nothing.
    if (ConceptFiles::readIntoPage (*owner->getLoadSave(), *conceptPage, variant))
    {
        const bool isMultiPlay = chordsFx1.contains (multiPlay) || chordsFx2.contains (multiPlay);
        const bool forever = chordsFx1.contains ("repeat forever") || chordsFx2.contains ("repeat forever");
        const bool once = chordsFx1.contains ("no repeat") || chordsFx2.contains ("no repeat");

        if (isMultiPlay)
        {
            // Created once and reused for later MultiPlay generations.
            if (secondConceptPage == nullptr)
                secondConceptPage = std::make_unique<PageModel> (&owner->getPageOwner(), scratchPageIndex);

            secondConceptPage->init (true, true);
            // n is the number of active patterns in the concept. The loop then copies them back
            // onto the concept page twelve times at offsets 0, n, 2n … 11n.
            const int n = secondConceptPage->addActivePatternsFromSecondPage (conceptPage.get(), 0, false).size();

            for (int l = 0; l < 12; ++l)
            {
                const auto copies = conceptPage->addActivePatternsFromSecondPage (secondConceptPage.get(), l * n, false);

                if (n == 1 && plan.ownPattern.isNotEmpty())
                    for (auto* copy : copies)
                        copy->setFromPatternString (plan.ownPattern);
            }
        }

        const int activeCount = countActivePatterns (*conceptPage);

        // When more patterns are active than a page holds, the chords row writes nothing.
        if (activeCount <= PageModel::numPatterns)
        {
            const auto written = page.addActivePatternsFromSecondPage (conceptPage.get(), 0, false);
            // MultiPlay: -2 repeats forever, -1 plays once ("no repeat"), 0 otherwise, and "repeat
            // forever" wins when both appear. Without MultiPlay the Repeat button chooses 0 or -1.
            const int repeat = isMultiPlay ? (forever ? -2 : (once ? -1 : 0)) : (plan.repeatOn ? 0 : -1);

            for (auto* pattern : written)
                treatWrittenPattern (*pattern, plan, repeat, activeCount, random, ! plan.plays);
        }
    }
}

// A melody row: one group of its concept's variants behind every chord pattern of page.
void SubProjectTonalyx::writeMelodyRow (PageModel& page, const RowPlan& plan, const juce::Array<int>& pickList,
                                        juce::Random& random)
{
    // The Repeat button decides repeat (0) or play once (-1).
    const int repeat = plan.repeatOn ? 0 : -1;
    int group = 0;

    // Each pass reads a fresh variant and adds it as group number group. It stops when a read
    // fails or group reaches the number of active top-level patterns on the page. When that number
    // is 0, exactly one group is written.
    for (int attempt = 0;; ++attempt, ++group)
    {
        const auto variant = ConceptFiles::getPatternForConceptName (plan.folder, plan.pattern, random.nextInt());

        if (! ConceptFiles::readIntoPage (*owner->getLoadSave(), *conceptPage, variant))
            break;

        const int activeCount = countActivePatterns (*conceptPage);
        int target = page.getActiveToplevelPatternIDs (false).size();
        const bool lastAttempt = target == 0;

        if (lastAttempt)
            target = 1;

        if (group >= target)
            break;

        // Picks which of the concept's top-level groups to copy; drawBelow gives 0 when there are
        // none.
        const int g = drawBelow (random, conceptPage->getActiveToplevelPatternIDs (false).size());
        const auto written = page.addToplevelGroupFromSecondPage (group, conceptPage.get(), g, true);

        // With a pick list, a group whose entry names another melody row is still written, but
        // silenced.
        const bool pickedAway = ! pickList.isEmpty() && attempt < pickListSize && pickList[attempt] != plan.melodyIndex;

        for (auto* pattern : written)
            treatWrittenPattern (*pattern, plan, repeat, activeCount, random, ! plan.plays || pickedAway);

        if (lastAttempt)
            break;
    }
}

void SubProjectTonalyx::generate()
{
    // A null page means there is nothing to generate into.
    auto* page = beginGeneration();

    if (page == nullptr)
        return;

    // Row visibility is brought up to date from the current page before generating.
    checkTheEditAndInputTransformButtons();

    // The values of the page being generated
    const int at = pageForValues();
    RowPlan chordsPlan, topPlan, bottomPlan, extraPlan;
    const std::pair<RowPlan*, SubProjectTonalyxRow*> plans[] = { { &topPlan, &top }, { &chordsPlan, &chords },
                                                                 { &bottomPlan, &bottom }, { &extraPlan, &extra } };
    bool anySolo = false;

    // Every row value is read at the page being generated, not at the current page; only the
    // octave goes through getOctaveShiftForRow.
    for (const auto& [plan, row] : plans)
    {
        plan->row = row;
        plan->pattern = row->pattern.getValue (at);
        plan->velocity = row->velocity.getValue (at);
        plan->octave = getOctaveShiftForRow (row->prefix);
        plan->repeatOn = row->repeat.getValue (at) == "On";
        plan->speed = row->speed.getValue (at);
        plan->channel = LeadingNumbers::readInt (row->channel.getValue (at));
        plan->solo = row->solo.getValue (at) == "On";
        plan->mute = row->mute.getValue (at) == "On";
        plan->ownPattern = row->ownPattern.getValue (at);
        plan->inputTransformData = row->inputTransformData.getValue (at);
        plan->folder = getConceptFolderForKey (row->prefix);
        anySolo = anySolo || plan->solo;
    }

    // Example: top soloed and chords muted means only top plays. A row both soloed and muted
    // plays.
    for (const auto& entry : plans)
        entry.first->plays = entry.first->solo || (! anySolo && ! entry.first->mute);

    chordsPlan.name = "Chords";
    topPlan.name = "Top";
    topPlan.melodyIndex = 0;
    // "Bass" is the name applyFx maps to the bottom row.
    bottomPlan.name = "Bass";
    bottomPlan.melodyIndex = 1;
    extraPlan.name = "Extra";
    extraPlan.melodyIndex = 2;

    const auto pageFx1 = fx1.getValue (at);
    const auto pageFx2 = fx2.getValue (at);
    const auto chordsFx1 = chords.fx1.getValue (at);
    const auto chordsFx2 = chords.fx2.getValue (at);

    // All draws below come from this one generator, in the order the rows are written.
    juce::Random random ((juce::int64) getSeedForPage (generationPage));

    // Which melody row each group may sound with "Pick only one melody row".
    juce::Array<int> pickList;

    if (pageFx1 == pickOneMelodyRow || pageFx2 == pickOneMelodyRow)
    {
        juce::Array<int> candidates;

        for (auto* plan : { &topPlan, &bottomPlan, &extraPlan })
            if (plan->plays && plan->pattern.isNotEmpty() && plan->pattern != nothing)
                candidates.add (plan->melodyIndex);

        if (candidates.isEmpty())
        {
            // With no playing melody row, every entry is 0, the top row.
            pickList.insertMultiple (0, 0, pickListSize);
        }
        else
        {
            pickList.add (candidates[random.nextInt (candidates.size())]);

            for (int k = 1; k < pickListSize; ++k)
                pickList.add (candidates[k % candidates.size()]);
        }
    }

    // The page itself
    page->arpType = 0;
    // The page's own input transformer is reset before every pattern is initialised and the page
    // settings are set again.
    page->inputTransformer.reset();

    for (auto* pattern : page->getPatternModels())
        pattern->init (false, true);

    // Mode maps to trigger type 1 (restart on chord change) or 2; Arp maps to 0 (constant
    // direction) or 1.
    page->patternTriggerType = operationMode.getValue (at) == "Restart on chord change" ? 1 : 2;
    page->arpType = arpMode.getValue (at) == "Constant direction" ? 0 : 1;
    page->inputTransformer.setValuesFromString (globalInputTransformData.getValue (at));

    // The scratch page is created on first use and reused afterwards.
    if (conceptPage == nullptr)
        conceptPage = std::make_unique<PageModel> (&owner->getPageOwner(), scratchPageIndex);

    // The chords row goes first, so the melody rows find its patterns and count them as their
    // target.
    writeChordsRow (*page, chordsPlan, chordsFx1, chordsFx2, random);

    // Top, bottom and extra rows: one group of each behind every chord pattern
    for (const auto* plan : { &topPlan, &bottomPlan, &extraPlan })
        writeMelodyRow (*page, *plan, pickList, random);

    // Called only on the path where beginGeneration returned a page.
    finishGeneration();
}
