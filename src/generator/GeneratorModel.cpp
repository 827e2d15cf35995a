#include "generator/GeneratorModel.h"

#include "storage/LeadingNumbers.h"

GeneratorModel::GeneratorModel (PluginModel* model)
    : chordProgressionModel (model),
      pluginModel (model)
{
    generatorMidiPlayer = std::make_unique<GeneratorMidiPlayer> (pluginModel, this, &chordProgressionModel);
}

GeneratorModel::~GeneratorModel()
{
    generatorMidiPlayer.reset();
    patchModels.clear (true);
}

void GeneratorModel::init (bool) {}

void GeneratorModel::actionListenerCallback (const juce::String&) {}

void GeneratorModel::sendMessageIfEnabled (const juce::String& message)
{
    if (messagesEnabled)
        sendActionMessage (message);
}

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
    general->setAttribute ("activePatchModelName", activePatchModel != nullptr ? activePatchModel->name : juce::String());
    general->setAttribute ("outputGain", outputGain);

    xml->createNewChildElement ("chordProgression");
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
        outputGain = LeadingNumbers::readDoubleAttribute (*general, "outputGain", outputGain);
    }
}
