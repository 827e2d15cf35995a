/*
 * Saves the generator's settings and both chord progressions into a "Generator" element, and
 * rebuilds the model from one. setModelFromXml resets the model with init and hands each "general"
 * child to restoreGeneral and each "chordProgression" child to restoreChordProgression. It then
 * renders the active preset and settles the page. readDouble and readInt keep the current value
 * when an attribute is missing or outside its range; for doubles, a value that is not finite is
 * also refused. Progressions are saved as MidiDataModel text at 96 ticks per quarter, and a text
 * refused by ChordProgressionLimits is left out, shown to the user and recorded.
 */
#include "generator/GeneratorModel.h"

#include <cmath>
#include <limits>

#include "chords/ChordProgressionLimits.h"
#include "core/StateRestoreRefusals.h"
#include "sound/SynthAudioSource.h"
#include "tools/LeadingNumbers.h"
#include "storage/MidiDataModel.h"
#include "tools/StringTools.h"

namespace
{
constexpr int ticksPerQuarter = 96;
// After the reason a restored state's chord progression was refused.
constexpr const char* progressionLeftOutText = "The generator was restored without it.";

// Serialises a sequence, with its tempo and time signature, into MidiDataModel's text form,
// trimmed of surrounding whitespace.
juce::String progressionText (const juce::MidiMessageSequence& sequence, double bpm, int numerator, int denominator)
{
    MidiDataModel data;
    data.bpm = bpm;
    data.numerator = numerator;
    data.denominator = denominator;
    data.ticksPerQuarterNote = ticksPerQuarter;
    data.sequence = sequence;
    return data.getString().trim();
}

// A restored number is taken only inside its range; anything else keeps the default.
// Tempo and speed end up as divisors.
struct Range
{
    double low, high;
    // isfinite rejects NaN and infinities before the bounds are compared; both bounds are
    // inclusive.
    bool contains (double v) const { return std::isfinite (v) && v >= low && v <= high; }
};

// A saved bpm of 900 lies outside 20 to 400, so the current bpm is kept. A missing attribute also
// keeps it.
double readDouble (const juce::XmlElement& xml, const char* name, double fallback, Range range)
{
    if (! xml.hasAttribute (name))
        return fallback;

    const auto value = LeadingNumbers::readDoubleAttribute (xml, name);
    return range.contains (value) ? value : fallback;
}

int readInt (const juce::XmlElement& xml, const char* name, int fallback)
{
    // With no range, any integer that LeadingNumbers reads from the text is taken.
    return xml.hasAttribute (name) ? LeadingNumbers::readInt (xml.getStringAttribute (name)) : fallback;
}

int readInt (const juce::XmlElement& xml, const char* name, int fallback, int low, int high)
{
    const auto value = readInt (xml, name, fallback);
    // Both bounds are inclusive: a scaleRootNote of 12 against 0 to 11 keeps the fallback.
    return value >= low && value <= high ? value : fallback;
}

// Any finite double, used where no narrower range applies, such as swing.
constexpr Range anyFinite { -std::numeric_limits<double>::max(), std::numeric_limits<double>::max() };
// The synthesiser keeps its gain as a float.
constexpr Range anyFloat { -(double) std::numeric_limits<float>::max(), (double) std::numeric_limits<float>::max() };
}

std::unique_ptr<juce::XmlElement> GeneratorModel::createStateXml() const
{
    // setModelFromXml matches these tag names case-insensitively.
    auto xml = std::make_unique<juce::XmlElement> ("Generator");
    auto* general = xml->createNewChildElement ("general");
    general->setAttribute ("currentPageIndex", currentPageIndex);
    general->setAttribute ("bpm", bpm);
    general->setAttribute ("swing", swing);
    general->setAttribute ("swingType", swingType);
    general->setAttribute ("speedModificator", speedModificator);
    general->setAttribute ("externalInputChoice", externalInputChoice);
    general->setAttribute ("velocityInputChoice", velocityInputChoice);
    general->setAttribute ("soundName", soundName);
    general->setAttribute ("hashCodeForChordsAndScale", hashCodeForChordsAndScale);
    general->setAttribute ("octaveShift", octaveShift);
    general->setAttribute ("scaleRootNote", scaleModel.rootNote);
    general->setAttribute ("scaleNumber", scaleModel.scaleNumber);
    general->setAttribute ("scaleNoteJumpArray", scaleModel.getScaleNoteJumpArrayAsString());
    general->setAttribute ("searchString", searchString);
    // Tags are joined with "|" here, and restoreGeneral splits them on "|" again.
    general->setAttribute ("selectedTags", selectedTags.joinIntoString ("|"));
    // The active preset is saved by name. On restore, the first preset with that name becomes
    // active again.
    general->setAttribute ("activePatchModelName", activePatchModel != nullptr ? activePatchModel->name : juce::String());
    general->setAttribute ("outputGain", (double) owner->getPreviewSynth()->volumeGain);

    const auto& chords = chordProgressionModel;
    auto* progression = xml->createNewChildElement ("chordProgression");
    // Both texts carry the current bpm and time signature, whichever sequence they hold.
    progression->setAttribute ("midiFile", progressionText (chords.transformedSequence, bpm, chords.numerator, chords.denominator));
    progression->setAttribute ("originalMidiFile", progressionText (chords.originalSequence, bpm, chords.numerator, chords.denominator));
    return xml;
}

void GeneratorModel::setModelFromXml (const juce::XmlElement& xml)
{
    // A root with any other tag is recorded as refused and leaves the model untouched.
    if (! xml.getTagName().equalsIgnoreCase ("Generator"))
    {
        StateRestoreRefusals::addForeignRoot (xml.getTagName(), "Generator");
        return;
    }

    // Messages stay off during the rebuild. init(true) runs before any saved value is read, so
    // every fallback in restoreGeneral is a value as init left it.
    messagesEnabled = false;
    init (true);
    int pageToShow = 0;

    // Children are handled in document order, and a "general" element without attributes is
    // skipped.
    for (auto* child : xml.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("general"))
        {
            if (child->getNumAttributes() > 0)
                restoreGeneral (*child, pageToShow);
        }
        else if (child->getTagName().equalsIgnoreCase ("chordProgression"))
        {
            restoreChordProgression (*child);
        }
    }

    // The restored active preset is marked ungenerated and shown, so the visible-presets render
    // below picks it up.
    if (activePatchModel != nullptr)
    {
        activePatchModel->setIsDataGenerated (false, false);
        activePatchModel->setIsShowing (true);
    }

    // The active preset is rendered before the restore returns, so that its preview plays
    // from the transport's first tick whenever the host starts it; the render costs in
    // proportion to the chords, which the limits above bound.
    generatePatchesOutput (false, true, false, {});

    // Messages are switched back on before the page is set, so the page change can send its
    // messages.
    messagesEnabled = true;

    // For page 2, setCurrentPageIndex is not called; only the transformed progression is checked.
    if (pageToShow == 2)
        chordProgressionModel.transformedChordProgressionIsOK();
    else
        setCurrentPageIndex (pageToShow);

    sendMessageIfEnabled (setModelFromXmlMessage);
}

void GeneratorModel::restoreGeneral (const juce::XmlElement& general, int& pageToShow)
{
    // Pages 0 to 3 are accepted. The page itself is applied by setModelFromXml after everything
    // else is restored.
    pageToShow = readInt (general, "currentPageIndex", pageToShow, 0, 3);
    bpm = readDouble (general, "bpm", bpm, { 20.0, 400.0 });
    swing = readDouble (general, "swing", swing, anyFinite);
    // Only 8 and 16 are taken as swing grids.
    if (const int grid = readInt (general, "swingType", swingType); grid == 8 || grid == 16)
        swingType = grid;
    speedModificator = readDouble (general, "speedModificator", speedModificator, { 0.25, 4.0 });
    externalInputChoice = readInt (general, "externalInputChoice", externalInputChoice);
    velocityInputChoice = readInt (general, "velocityInputChoice", velocityInputChoice);
    // A missing soundName means automaticSound, not the current name.
    soundName = general.getStringAttribute ("soundName", automaticSound);
    hashCodeForChordsAndScale = readInt (general, "hashCodeForChordsAndScale", hashCodeForChordsAndScale);
    octaveShift = readInt (general, "octaveShift", octaveShift);
    scaleModel.setRootNote (readInt (general, "scaleRootNote", scaleModel.rootNote, 0, 11));
    // The scale number must index scaleNamesAndJumpArrays. A saved jump array is applied after it.
    scaleModel.setScaleNumber (readInt (general, "scaleNumber", scaleModel.scaleNumber, 0,
                                        scaleModel.scaleNamesAndJumpArrays.size() - 1));
    if (general.hasAttribute ("scaleNoteJumpArray"))
        scaleModel.setScaleNoteJumpArrayFromString (general.getStringAttribute ("scaleNoteJumpArray"));
    searchString = general.getStringAttribute ("searchString", searchString);

    bool tagTaken = false;

    // A saved tag is taken only if it is non-empty, known in allTags and not already selected.
    for (const auto& tag : StringTools::getStringArrayFromString (general.getStringAttribute ("selectedTags"), "|", false))
    {
        if (tag.isEmpty() || ! allTags.contains (tag) || selectedTags.contains (tag))
            continue;

        selectedTags.add (tag);
        const auto key = getTagClusterKeyForTag (tag);
        // The cluster's list is changed as a copy and then stored back with set.
        auto list = selectedTagsPerCluster[key];
        list.add (tag);
        selectedTagsPerCluster.set (key, list);
        tagTaken = true;
    }

    // Presets are filtered again only when at least one tag was taken.
    if (tagTaken)
    {
        filterPatches();
        sendMessageIfEnabled (selectTagMessage);
    }

    // The first preset with the saved name is assigned directly, without setActivePatchModel's
    // playback or message. If no preset matches, activePatchModel is left as it was.
    if (const auto name = general.getStringAttribute ("activePatchModelName"); name.isNotEmpty())
    {
        for (auto* patch : patchModels)
        {
            if (patch->name == name)
            {
                activePatchModel = patch;
                setActivePackage (patch->getParentPackage());
                break;
            }
        }
    }

    if (general.hasAttribute ("outputGain"))
    {
        auto& synth = *owner->getPreviewSynth();
        // A gain that is unreadable as a finite float-sized number keeps the synth's current
        // volume.
        synth.volumeGain = (float) readDouble (general, "outputGain", synth.volumeGain, anyFloat);
        synth.updateOutputGainTarget();
    }
}

void GeneratorModel::restoreChordProgression (const juce::XmlElement& element)
{
    auto& chords = chordProgressionModel;
    // The progression is cleared and marked unavailable first, so a missing or refused text leaves
    // it empty.
    chords.clearProgressions();
    chords.chordProgressionAvailable = false;

    // The texts keep the progression's time signature before their events (one out of
    // range reads as 4/4), so that a restored progression keeps the bars it was saved with.
    const char* signatureSource = element.hasAttribute ("midiFile") ? "midiFile" : "originalMidiFile";

    // When midiFile is missing, the signature comes from originalMidiFile. With neither attribute,
    // setTimeSignature is not called.
    if (element.hasAttribute (signatureSource))
    {
        int numerator = 4, denominator = 4;
        ChordProgressionLimits::readLeadingTimeSignatureOfText (element.getStringAttribute (signatureSource), numerator, denominator);
        chords.setTimeSignature (numerator, denominator);
    }

    // A sequence beyond the longest progression is left out, as a text load refuses it,
    // before it is read: what it would take grows with the text, not with the progression.
    juce::String refusal;

    // A missing attribute leaves the sequence as cleared. A refused text only records its reason,
    // so when both texts are refused the second reason is the one reported.
    auto readInto = [&element, &chords, &refusal] (const char* name, juce::MidiMessageSequence& sequence)
    {
        if (! element.hasAttribute (name))
            return;

        const auto text = element.getStringAttribute (name);

        if (const auto why = ChordProgressionLimits::refusalOfText (text); why.isNotEmpty())
        {
            refusal = why;
            return;
        }

        MidiDataModel data;
        data.setFromString (text);
        sequence = std::move (data.sequence);
    };

    readInto ("midiFile", chords.transformedSequence);
    juce::MidiMessageSequence original;
    readInto ("originalMidiFile", original);

    // The transformed track is built from the sequence read above before the original is handed
    // over.
    chords.setTransformedTrack();
    chords.setOriginal (std::move (original));

    // A refusal is shown to the user asynchronously and is also recorded with
    // StateRestoreRefusals.
    if (refusal.isNotEmpty())
    {
        refusal << " " << progressionLeftOutText;
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error", refusal, "OK",
                                                    getDialogParent());
        StateRestoreRefusals::add (refusal, true);
    }

    // Sent whether or not anything was restored.
    chords.sendMessageIfEnabled (ChordProgressionModel::setModelFromXmlMessage);
}
