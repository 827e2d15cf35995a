#include "generator/GeneratorModel.h"

#include "storage/LeadingNumbers.h"

void DawSyncedMidiFilePlayer::newTickHasHappened (juce::int64, juce::int64, bool, juce::MidiBuffer*, double, int,
                                                  juce::Array<juce::MidiMessage>&)
{
    ++position;
}

void DawSyncedMidiFilePlayer::loopRestartHasHappened()
{
    position = 0;
}

GeneratorModel::GeneratorModel (PluginModel* model) : pluginModel (model) {}

GeneratorModel::~GeneratorModel() = default;

std::unique_ptr<juce::XmlElement> GeneratorModel::createStateXml() const
{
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
    general->setAttribute ("selectedTags", selectedTags.joinIntoString ("|"));
    general->setAttribute ("activePatchModelName", activePatchModelName);
    general->setAttribute ("outputGain", outputGain);

    auto* progression = xml->createNewChildElement ("chordProgression");
    progression->setAttribute ("midiFile", chordProgressionModel.transformedMidiFile);
    progression->setAttribute ("originalMidiFile", chordProgressionModel.originalMidiFile);
    return xml;
}

void GeneratorModel::setModelFromXml (const juce::XmlElement& xml)
{
    if (! xml.getTagName().equalsIgnoreCase ("Generator"))
        return;

    if (auto* general = xml.getChildByName ("general"))
    {
        currentPageIndex = general->getIntAttribute ("currentPageIndex", currentPageIndex);
        bpm = LeadingNumbers::readDoubleAttribute (*general, "bpm", bpm);
        if (bpm <= 0.0)
            bpm = 120.0;
        swing = LeadingNumbers::readDoubleAttribute (*general, "swing", swing);
        swingType = general->getIntAttribute ("swingType", swingType);
        speedModificator = LeadingNumbers::readDoubleAttribute (*general, "speedModificator", speedModificator);
        externalInputChoice = general->getIntAttribute ("externalInputChoice", externalInputChoice);
        velocityInputChoice = general->getIntAttribute ("velocityInputChoice", velocityInputChoice);
        soundName = general->getStringAttribute ("soundName", soundName);
        hashCodeForChordsAndScale = general->getIntAttribute ("hashCodeForChordsAndScale", hashCodeForChordsAndScale);
        octaveShift = general->getIntAttribute ("octaveShift", octaveShift);
        scaleModel.setRootNote (general->getIntAttribute ("scaleRootNote", scaleModel.rootNote));
        scaleModel.setScaleNumber (general->getIntAttribute ("scaleNumber", scaleModel.scaleNumber));
        if (general->hasAttribute ("scaleNoteJumpArray"))
            scaleModel.setScaleNoteJumpArrayFromString (general->getStringAttribute ("scaleNoteJumpArray"));
        searchString = general->getStringAttribute ("searchString", searchString);
        selectedTags = juce::StringArray::fromTokens (general->getStringAttribute ("selectedTags"), "|", "");
        selectedTags.removeEmptyStrings();
        activePatchModelName = general->getStringAttribute ("activePatchModelName", activePatchModelName);
        outputGain = LeadingNumbers::readDoubleAttribute (*general, "outputGain", outputGain);
    }

    if (auto* progression = xml.getChildByName ("chordProgression"))
    {
        chordProgressionModel.transformedMidiFile = progression->getStringAttribute ("midiFile");
        chordProgressionModel.originalMidiFile = progression->getStringAttribute ("originalMidiFile");
    }
}
