// The load flows of the chooser page: MIDI import, the load menu and its sources.
#include "ui/generator/choosepage/ChordProgressionChooseComponent.h"

#include <functional>
#include <map>

#include "chords/ChordProgressionModel.h"
#include "chords/MidiChordProgressionsConverter.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "storage/LoadSave.h"
#include "tools/SafePaths.h"
#include "tools/TextInput.h"
#include "tools/UserInteraction.h"

namespace
{
// Type tag of the records taken from the clipboard text. Records of any other type are filtered
// out.
constexpr const char* progressionTypeId = "cps1";

// The label of a recent or factory file: without ".cps", "##" read as ":".
juce::String labelOf (const juce::String& fileName)
{
    // Cuts the name at its last ".cps", ignoring case. A name without ".cps" is kept whole.
    // "Intro##Verse.cps" becomes "Intro:Verse".
    return fileName.upToLastOccurrenceOf (".cps", false, true).replace ("##", ":");
}

juce::File existingFolder (const juce::String& path)
{
    // Yields an empty File when the path resolves to nothing or does not exist. A chooser request
    // then carries no start location.
    const auto folder = SafePaths::absolute (path);
    return folder != juce::File() && folder.exists() ? folder : juce::File();
}

// The first "cps1" record of the clipboard, decoded and trimmed; empty when there is none.
juce::String firstProgressionOnClipboard()
{
    const auto records = LoadSave::getOnlyACertainTypeOfDatastring (
        LoadSave::getAllDatastringsAndFilenamesFromString (UserInteraction::get().getTextFromClipboard(),
                                                           LoadSave::ownChordProgressionsDirectoryShared()),
        { progressionTypeId });

    if (records.isEmpty())
        return {};

    const auto& first = records.getReference (0);
    // A nonzero stored validity decides by its sign. Only zero falls back to checking the
    // datastring itself.
    const bool valid = first.validity != 0 ? first.validity > 0 : LoadSave::isValidDatastring (first.datastring);
    // An invalid first record gives an empty string, even if later records are valid, and callers
    // treat empty as nothing to load.
    return valid ? LoadSave::convertDatastringToString (first.datastring).trim() : juce::String();
}

// Adds an item that runs its action; the framework triggers only items with an id.
void addActionItem (juce::PopupMenu& menu, int& nextId, const juce::String& text, std::function<void()> action)
{
    juce::PopupMenu::Item item (text);
    // Ids come from the caller's running counter, so items stay unique across the menu and all its
    // submenus.
    item.itemID = nextId++;
    item.action = std::move (action);
    menu.addItem (std::move (item));
}

// The ".cps" files below folder as paths relative to base; links are not followed, so
// nothing outside base is listed and a link to a parent cannot loop.
void listProgressionFiles (const juce::File& base, const juce::File& folder, int depth, juce::StringArray& paths)
{
    // Starting at depth 0, folders nested more than eight levels below the base are not entered,
    // and files deeper than that are not listed.
    constexpr int maxDepth = 8;

    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        if (item.isSymbolicLink())
            continue;

        if (item.isDirectory())
        {
            if (depth < maxDepth)
                listProgressionFiles (base, item, depth + 1, paths);
        }
        else if (item.hasFileExtension ("cps"))
        {
            // Backslashes become slashes so that buildLoadMenu can split paths on "/" on every
            // platform.
            paths.add (item.getRelativePathFrom (base).replaceCharacter ('\\', '/'));
        }
    }
}

}

juce::File ChordProgressionChooseComponent::factoryFolder()
{
    return LoadSave::dataDirectory().getChildFile (factoryFolderName);
}

juce::File ChordProgressionChooseComponent::newConverterOutputFolder (const juce::File& folder)
{
    auto candidate = folder.getChildFile (converterOutputName);

    // A name is also skipped when a link holds it, even one whose target is gone. If "_output" and
    // "_output 2" are taken, the result is "_output 3".
    for (int i = 2; candidate.exists() || candidate.isSymbolicLink(); ++i)
        candidate = folder.getChildFile (juce::String (converterOutputName) + " " + juce::String (i));

    return candidate;
}

//==============================================================================
void ChordProgressionChooseComponent::loadMidiFileButtonClicked()
{
    UserInteraction::FileChooserRequest request;
    request.title = "Choose a MIDI chord progression...";
    // The dialog opens in the folder of the last import while that folder still exists.
    request.initialFileOrDirectory = existingFolder (pluginModel->getStringVariable (importFolderVariable));
    request.filePatterns = "*.mid; *.midi";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    request.useNativeDialog = true;
    request.parent = pluginModel->editorHooks.mainContentComponent;

    // The old dialog goes first; deleting it means its answer never comes.
    midiFileChooser.reset();
    midiFileChooser = UserInteraction::get().launchFileChooser (request, [this] (const juce::Array<juce::URL>& results)
    {
        // Cancelling gives an empty result, and a result that is not a local file is ignored. In
        // both cases the stored folder is left unchanged.
        if (results.isEmpty() || ! results.getReference (0).isLocalFile())
            return;

        const auto file = results.getReference (0).getLocalFile();

        if (! file.existsAsFile())
            return;

        chordProgressionModel->loadChordProgressionFromMidiFile (file.getFullPathName());

        // Remembered whether or not the file could be read.
        pluginModel->variables.setString (importFolderVariable, file.getParentDirectory().getFullPathName());
        // The settings are written at once, so the folder is kept even if the plug-in closes right
        // after.
        pluginModel->settings.save();
    });
}

//==============================================================================
void ChordProgressionChooseComponent::loadProgressionText (const juce::String& text)
{
    chordProgressionModel->loadChordProgressionFromDataString (text, false);
    chordProgressionModel->generator.lastAlgorithmName = {};
}

void ChordProgressionChooseComponent::loadProgressionFile (const juce::File& file)
{
    juce::String text;

    // A missing or unreadable file leaves the current progression as it is, without any message.
    if (file != juce::File() && file.existsAsFile() && TextInput::readFile (file, text))
        loadProgressionText (text.trim());
}

void ChordProgressionChooseComponent::loadFromClipboard()
{
    const auto text = firstProgressionOnClipboard();

    if (text.isNotEmpty())
        loadProgressionText (text);
}

juce::PopupMenu ChordProgressionChooseComponent::buildLoadMenu()
{
    // Menu actions run after this returns, possibly after the page is gone. Each action therefore
    // captures a SafePointer and checks it before use.
    juce::Component::SafePointer<ChordProgressionChooseComponent> safe (this);
    juce::PopupMenu menu;
    menu.addSectionHeader ("Load chord progression...");

    int nextId = 1;
    addActionItem (menu, nextId, "... from file (*.cps format)", [safe]
    {
        if (safe != nullptr)
            safe->chordProgressionModel->loadChordProgressionFromDirectoryWithFileDialog (
                LoadSave::ownChordProgressionsDirectoryShared().getFullPathName());
    });

    // The clipboard item always takes id 2, whether enabled or disabled, and later items count on
    // from there.
    nextId = clipboardDisabledItemId;

    if (firstProgressionOnClipboard().isNotEmpty())
        addActionItem (menu, nextId, "... from clipboard", [safe] { if (safe != nullptr) safe->loadFromClipboard(); });
    else
        menu.addItem (nextId++, "... from clipboard", false);

    // When the variable is missing, the default 1 counts as available.
    const bool factory = pluginModel->getIntVariable (factoryAvailableVariable, 1) != 0;

    if (! recentChordProgressionNames.isEmpty() || factory)
        menu.addSeparator();

    if (! recentChordProgressionNames.isEmpty())
    {
        juce::PopupMenu recent;

        for (const auto& name : recentChordProgressionNames)
            addActionItem (recent, nextId, labelOf (name), [safe, name]
            {
                if (safe != nullptr)
                    safe->loadProgressionFile (SafePaths::childOf (LoadSave::lastChordProgressionsDirectoryShared(), name));
            });

        menu.addSubMenu ("Recent chord progressions", recent, true);
    }

    if (! factory)
        return menu;

    // Files directly in the folder as items, those of each sub-folder in a submenu of it.
    juce::PopupMenu factoryMenu;
    const auto folder = factoryFolder();

    if (folder.isDirectory())
    {
        juce::StringArray paths;

        listProgressionFiles (folder, folder, 0, paths);

        // The sort is case-sensitive, so items appear in name order and the files of one
        // sub-folder come together.
        paths.sort (false);
        std::map<juce::String, juce::PopupMenu> subMenus;
        juce::StringArray subMenuOrder;

        for (const auto& path : paths)
        {
            // Everything before the last slash names the submenu. "Pop/Happy/x.cps" goes under one
            // submenu called "Pop/Happy", not into nested menus.
            const auto subFolder = path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", false, false) : juce::String();
            const auto action = [safe, path]
            {
                if (safe == nullptr)
                    return;

                // The path is resolved again at click time. The file is loaded only if it still
                // lies inside the factory folder without passing through links.
                const auto base = factoryFolder();
                const auto file = SafePaths::resolveInside (base, path);

                if (file != juce::File() && SafePaths::isInsideWithoutLinks (base, file))
                    safe->loadProgressionFile (file);
            };

            // std::map::operator[] creates an empty submenu the first time a sub-folder appears.
            auto& target = subFolder.isEmpty() ? factoryMenu : subMenus[subFolder];
            addActionItem (target, nextId, labelOf (path.fromLastOccurrenceOf ("/", false, false)), action);
            // Keeps the order in which sub-folders first appear. Top-level files use the empty
            // key, which is skipped below, so all submenus follow the top-level items.
            subMenuOrder.addIfNotAlreadyThere (subFolder);
        }

        for (const auto& subFolder : subMenuOrder)
            if (subFolder.isNotEmpty())
                factoryMenu.addSubMenu (subFolder, subMenus[subFolder], true);
    }

    // Added even when the folder is missing, in which case the submenu is empty.
    menu.addSubMenu ("Factory presets", factoryMenu, true);

    if (pluginModel->devMode)
    {
        juce::PopupMenu devTools;
        addActionItem (devTools, nextId, "Run MidiChordProgressionsConverter..",
                       [safe] { if (safe != nullptr) safe->runConverter(); });
        menu.addSubMenu ("DevTools", devTools, true);
    }

    return menu;
}

void ChordProgressionChooseComponent::generalLoadButtonClicked()
{
    const auto mouse = juce::Desktop::getMousePosition();
    // Falls back to this page when no editor is registered. The menu opens at the mouse position
    // as a zero-size target area.
    auto* target = pluginModel->editorHooks.editor != nullptr ? pluginModel->editorHooks.editor : this;
    const auto options = juce::PopupMenu::Options().withTargetComponent (target).withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });
    UserInteraction::get().showPopupMenu (buildLoadMenu(), options);
}

//==============================================================================
void ChordProgressionChooseComponent::runConverter()
{
    UserInteraction::FileChooserRequest request;
    request.title = "Choose some MIDI files...";
    request.initialFileOrDirectory = existingFolder (pluginModel->getStringVariable (converterFolderVariable));
    request.filePatterns = "*.mid; *.midi";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                  | juce::FileBrowserComponent::canSelectMultipleItems;
    request.useNativeDialog = true;

    converterChooser.reset();
    converterChooser = UserInteraction::get().launchFileChooser (request, [this] (const juce::Array<juce::URL>& results)
    {
        juce::Array<juce::File> files;

        for (const auto& url : results)
            if (url.isLocalFile())
                files.add (url.getLocalFile());

        convertChosenFiles (files);
    });
}

void ChordProgressionChooseComponent::convertChosenFiles (const juce::Array<juce::File>& chosen)
{
    auto remembered = existingFolder (pluginModel->getStringVariable (converterFolderVariable));
    juce::Array<juce::File> files;

    for (const auto& file : chosen)
        if (file.existsAsFile())
            files.add (file);

    if (! files.isEmpty())
    {
        // The folder of the first file is both remembered for next time and used as the parent of
        // the output folder.
        remembered = files.getReference (0).getParentDirectory();

        // Always a folder of its own: an earlier output stays as it is.
        const auto output = newConverterOutputFolder (remembered);
        const auto result = MidiChordProgressionsConverter::convertFiles (files, output);
        const auto message = result.wasOk() ? juce::String ("All files are converted.")
                                            : "ERROR: couldn't convert file(s)\n" + result.getErrorMessage();

        // Shown without a parent component, whether the conversion succeeded or failed.
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Done", message, "OK", nullptr);
    }

    // With no files and no remembered folder, the variable is stored as an empty string.
    pluginModel->variables.setString (converterFolderVariable,
                                      remembered != juce::File() ? remembered.getFullPathName() : juce::String());
    pluginModel->settings.save();
}
