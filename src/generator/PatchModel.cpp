#include "generator/PatchModel.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "storage/LeadingNumbers.h"
#include "storage/LoadSave.h"

PatchModel::PatchModel (PluginModel* plugin, GeneratorModel* generator)
    : pluginModel (plugin), generatorModel (generator)
{
}

PatchModel::~PatchModel() = default;

void PatchModel::init()
{
    variablesFromScript.clear();

    const std::pair<const char*, juce::String> defaults[] = {
        { "Name", name },
        { "Tags", {} },
        { "Additional tags", {} },
        { "Remove tags", {} },
        { "NumberOfBeats", "1" },
        { "PostprocessingVelocityRnd", "0" },
        { "PostprocessingPositionRnd", "0" },
        { "Type", "simple" },
        { "Package", generalCollection },
        { "Info", {} },
        { "PresetType", {} },
        { "Origin", {} },
    };

    for (const auto& entry : defaults)
        variablesFromScript.set (entry.first, entry.second);

    gainModificator = 1.0f;
    isFavorite = -1;
}

void PatchModel::setName (const juce::String& newName)
{
    if (newName == name)
        return;

    name = newName;
    nameBase = newName.trimCharactersAtEnd ("0123456789").trim();
    sendIfEnabled (newNameMessage);
}

void PatchModel::setModelFromScript (const juce::String& newScript)
{
    if (newScript == script)
        return;

    init();
    script = newScript;
    sendIfEnabled (newScriptMessage);
}

void PatchModel::preparePages()
{
    if (pluginModel != nullptr)
        preparePages (*pluginModel, nullptr);
}

void PatchModel::preparePages (PluginModel& renderModel, const RenderSettings*)
{
    if (renderModel.pages.isEmpty())
        return;

    if (script.containsIgnoreCase ("simple:"))
    {
        // The script carries one page data string; the loader finds it inside the text.
        renderModel.setCurrentPageNumber (0, false);
        LoadSave::handleTvlString (renderModel.pages[0], script, false);
    }
}

void PatchModel::setIsDataGenerated (bool generated, bool silent)
{
    if (generated == isDataGenerated)
        return;

    isDataGenerated = generated;

    if (! silent)
        sendIfEnabled (generatedDataChangedMessage);
}

void PatchModel::setIsShowing (bool showing)
{
    if (showing == isShowing)
        return;

    isShowing = showing;
    sendIfEnabled (showingChangedMessage);
}

void PatchModel::setIsCurrentlyAvailable (bool available)
{
    if (available == isCurrentlyAvailable)
        return;

    isCurrentlyAvailable = available;
    sendIfEnabled (availabilityChangedMessage);
}

juce::String PatchModel::getParentPackage() const
{
    return getVariableFromScript ("Package");
}

juce::String PatchModel::getVariableFromScript (const juce::String& key, const juce::String& fallback) const
{
    return variablesFromScript.contains (key) ? variablesFromScript[key] : fallback;
}

int PatchModel::getNumberOfBeats() const
{
    if (! variablesFromScript.contains ("NumberOfBeats"))
        return 1;

    return LeadingNumbers::readInt (variablesFromScript["NumberOfBeats"]);
}

void PatchModel::sendIfEnabled (const juce::String& message)
{
    if (generatorModel == nullptr || generatorModel->messagesEnabled)
        sendActionMessage (message);
}
