// The preset list of the page header.
#include "ui/pageheader/PageBorderComponent.h"

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProjectBase.h"
#include "tools/SafePaths.h"
#include "tools/UserInteraction.h"
#include "tools/XmlInput.h"

namespace
{
// loadPresetFile appends this to every full preset name.
const juce::String presetEnding (".pge");
}

bool PageBorderComponent::isPackageFolder (const juce::String& folder) const
{
    // An empty name never counts as a package; any other name counts only if it is a directory
    // under the presets folder.
    return folder.isNotEmpty() && SafePaths::childOf (LoadSave::presetsDirectory(), folder).isDirectory();
}

juce::String PageBorderComponent::firstPresetOf (const juce::String& folder) const
{
    return LoadSave::getPresetNameOfFirstPresetInPackage (folder);
}

// Combo id n always stands for presetItems[n - 1], and add keeps the two in step. Inside a package
// the list is heading, parent entry, then presets. At top level it is heading, packages, then
// presets.
void PageBorderComponent::preparePresetListForFolder (const juce::String& requestedFolder, bool force)
{
    // A request for anything that is not a package falls back to the top-level list.
    const auto folder = isPackageFolder (requestedFolder) ? requestedFolder : juce::String();

    // Unless forced, an unchanged folder keeps the list, and with it the current selection.
    if (folder == currentFolder && ! force)
        return;

    currentFolder = folder;
    presetItems.clear();

    auto& box = *presetList.comboBox;
    box.clear (juce::dontSendNotification);

    auto add = [&] (const juce::String& text, PresetListItem::Kind kind, const juce::String& name)
    {
        presetItems.push_back ({ kind, name });
        box.addItem (text, (int) presetItems.size());
    };

    if (folder.isNotEmpty())
    {
        add ("< Presets in '" + folder + "' >", PresetListItem::heading, {});
        add ("[ .. ]", PresetListItem::parentFolder, {});
    }
    else
    {
        add ("< Presets >", PresetListItem::heading, {});

        for (const auto& package : LoadSave::getPackagesList (pluginModel))
            add ("[ " + package + " ]", PresetListItem::package, package);
    }

    for (const auto& name : LoadSave::getPresetsList (pluginModel, folder))
        add (name, PresetListItem::preset, name);

    // A new list starts on its heading: with nothing selected the arrows had no item to
    // step from when nothing of the folder was loaded after all.
    box.setSelectedId (1, juce::dontSendNotification);
}

// Requires pageModel to be set. Backslashes become slashes, and the first slash splits folder from
// name: "Pack/Bass" gives "Pack" and "Bass", while "/Bass" gives no folder and "Bass".
void PageBorderComponent::selectPresetOfPage()
{
    const auto presetName = pageModel->presetName.replaceCharacter ('\\', '/');
    const int slash = presetName.indexOfChar ('/');
    auto folder = slash > 0 ? presetName.substring (0, slash) : juce::String();
    auto shownName = slash >= 0 ? presetName.substring (slash + 1) : presetName;

    // A name that points anywhere but into a package shows the presets folder, unselected.
    const bool foreignFolder = folder.isNotEmpty() && ! isPackageFolder (folder);

    if (foreignFolder)
        folder = {};

    if (folder != currentFolder)
        preparePresetListForFolder (folder, false);

    auto& box = *presetList.comboBox;
    int selected = 0;

    // Only preset entries can match. No match, or an empty preset name, leaves the heading (id 1)
    // selected.
    if (presetName.isNotEmpty() && ! foreignFolder)
        for (size_t i = 0; i < presetItems.size(); ++i)
            if (presetItems[i].kind == PresetListItem::preset && presetItems[i].name == shownName)
            {
                selected = (int) i + 1;
                break;
            }

    box.setSelectedId (selected > 0 ? selected : 1, juce::dontSendNotification);
}

void PageBorderComponent::loadPresetFromList (int id)
{
    // Ids outside the list, or a missing page, are ignored.
    if (pageModel == nullptr || id < 1 || id > (int) presetItems.size())
        return;

    const auto item = presetItems[(size_t) id - 1];
    juce::String name;

    switch (item.kind)
    {
        // Picking the heading loads the first preset of the folder shown.
        case PresetListItem::heading:
            name = firstPresetOf (currentFolder);
            break;

        case PresetListItem::parentFolder:
        case PresetListItem::package:
            // The parent entry switches back to the top level, and a package entry opens that
            // package. Either way, the first preset of the new folder is then loaded.
            preparePresetListForFolder (item.kind == PresetListItem::package ? item.name : juce::String(), false);
            name = firstPresetOf (currentFolder);
            break;

        case PresetListItem::preset:
            name = item.name;
            break;
    }

    // A folder with no first preset changes the list but loads nothing.
    if (name.isEmpty())
        return;

    // Example: preset "Bass" in package "Pack" loads "Pack/Bass", and at top level it loads just
    // "Bass".
    loadPresetFile (currentFolder.isEmpty() ? name : currentFolder + "/" + name);
}

void PageBorderComponent::loadPresetFile (const juce::String& fullName)
{
    const auto& presets = LoadSave::presetsDirectory();
    const auto file = SafePaths::resolveInside (presets, fullName + presetEnding);

    // A name that cannot be resolved, leads outside the presets folder or names no file is
    // refused. The display is reset so the list shows the page's own preset again.
    if (file == juce::File() || ! SafePaths::isInside (presets, file) || ! file.existsAsFile())
    {
        setDisplayFromModel();
        return;
    }

    if (pluginModel->loadSave == nullptr)
        return;

    // Any sub-project is told before the page changes.
    if (auto* sub = pluginModel->subProject.get())
        sub->callBeforePresetLoad();

    auto& loadSave = *pluginModel->loadSave;
    loadSave.errorText.clear();

    const auto xml = XmlInput::parseFile (file);

    if (xml != nullptr && loadSave.setPageModelFromXmlUnlessRefused (pageModel, xml.get(), false, true))
    {
        // The preset name is recorded only after a successful load, so selectPresetOfPage can find
        // it.
        pageModel->setPresetName (fullName);
        return;
    }

    showLoadFailure (loadSave.errorText);
    setDisplayFromModel();   // the list goes back to the page's own preset
}

void PageBorderComponent::showLoadFailure (const juce::String& reason)
{
    // The reason is appended only when LoadSave left one in its error text.
    const juce::String text = reason.isEmpty() ? juce::String ("Couldn't load file.")
                                               : "Couldn't load file. Reason:\n" + reason;
    UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Attention", text, "OK",
                                                pluginModel->editorHooks.editor);
}
