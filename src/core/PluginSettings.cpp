/*
 * Keeps user settings in an XML file in the settings directory and moves them between that file
 * and the model's variables and input transformer. load resets the transformer, parses the file,
 * refuses a file whose root is not "settings" by setting errorText, then copies each attribute it
 * finds. save builds the element from the model, writes it to the same path from getFile, and only
 * then calls SettingsHelper::updateSettingsInAllInstances.
 */
#include "core/PluginSettings.h"

#include "core/PluginModel.h"
#include "core/SettingsHelper.h"
#include "harmony/InputTransformer.h"
#include "storage/LoadSave.h"
#include "tools/LeadingNumbers.h"
#include "tools/StringTools.h"
#include "tools/Tools.h"
#include "tools/XmlInput.h"

PluginSettings::PluginSettings (PluginModel& m)
    : model (m)
{
}

juce::File PluginSettings::getFile() const
{
    return LoadSave::settingsDirectory().getChildFile ("settings.xml");
}

void PluginSettings::load()
{
    // The reset comes before the file is read, so a missing file leaves the transformer reset
    // rather than keeping its earlier values.
    if (model.inputTransformer != nullptr)
        model.inputTransformer->reset();

    auto xml = XmlInput::parseFile (getFile());

    // A missing or unparsable file returns quietly and leaves errorText as it was.
    if (xml == nullptr)
        return;

    if (! xml->getTagName().equalsIgnoreCase ("settings"))
    {
        errorText = LoadSave::fileFormatNotCompatibleText;
        return;
    }

    auto& variables = model.variables;

    if (xml->hasAttribute ("inputTransform") && model.inputTransformer != nullptr)
        model.inputTransformer->setValuesFromString (xml->getStringAttribute ("inputTransform"));

    // An absent attribute leaves its variable as it was; present ones are unescaped with
    // getStringFromSaveXml, the counterpart of makeStringXmlSave in save.
    for (auto* name : { "lastMidiImportFolder", "lastMidiPatternImportFolder", "lastMidiExportFolder", "lockGeneratorScale" })
        if (xml->hasAttribute (name))
            variables.setString (name, Tools::getStringFromSaveXml (xml->getStringAttribute (name)));

    if (xml->hasAttribute ("uiScaleFactor"))
    {
        const auto text = Tools::getStringFromSaveXml (xml->getStringAttribute ("uiScaleFactor"));
        // The stored text is clamped, so "3.5" loads as 2.0 and "0.1" loads as 0.5.
        variables.setDouble ("uiScaleFactor", juce::jlimit (0.5, 2.0, LeadingNumbers::readDouble (text)));
    }
}

void PluginSettings::save()
{
    juce::XmlElement xml ("settings");

    xml.setAttribute ("inputTransform", model.inputTransformer != nullptr
                                            ? model.inputTransformer->dataString
                                            : juce::String());

    auto escapedVariable = [this] (const char* name)
    {
        return Tools::makeStringXmlSave (model.getStringVariable (name, {}));
    };

    // Only flavour "2" writes these three attributes, so a file saved by any other flavour lacks
    // them and a later load leaves those variables unchanged.
    if (model.isFlavour ("2"))
    {
        xml.setAttribute ("lastMidiImportFolder", escapedVariable ("lastMidiImportFolder"));
        xml.setAttribute ("lastMidiExportFolder", escapedVariable ("lastMidiExportFolder"));
        xml.setAttribute ("lockGeneratorScale", escapedVariable ("lockGeneratorScale"));
    }

    xml.setAttribute ("lastMidiPatternImportFolder", escapedVariable ("lastMidiPatternImportFolder"));
    // Falls back to 1.0 when the variable was never set.
    xml.setAttribute ("uiScaleFactor", StringTools::toGeneralNumberText (model.getDoubleVariable ("uiScaleFactor", 1.0)));

    xml.writeTo (getFile());   // a failed write is not reported

    // This runs after the write, so an instance that reloads on this call reads the new file.
    SettingsHelper::updateSettingsInAllInstances();
}
