/*
 * Builds the popup menus through which the user picks a chord generator algorithm, for a random, a
 * specific or the current scale, and runs the chosen generation. It also saves the progression to
 * a .cps file, copies it to the clipboard and lists and prunes the recently stored progressions. A
 * generation works on its own file, sequence and scale copy, and only a result with a note-on
 * updates the owner's scale, the time signature and the original progression. The scale lock is
 * the owner setting lockScaleSetting, where "1" means locked. The submenu path stores the lock
 * before generating, because the generation reads it when it starts. Menus and message boxes go
 * through UserInteraction and are parented to the owner's dialog window when there is one.
 */
#include "chords/ChordProgressionModel.h"

#include <algorithm>

#include "harmony/ScaleModel.h"
#include "storage/LoadSave.h"
#include "tools/OutputFile.h"
#include "tools/SafePaths.h"

namespace
{
    const char* const chooseAlgorithmHeader = "Choose your generator algorithm:";
    const char* const generationFailedText = "The chord progression couldn't be generated.";

    // The nine scale names of the specific-scale submenus; their order fixes how a block number is
    // decoded back into root and scale, so reordering them changes which scale an id selects.
    const juce::StringArray menuScales { "Major", "Minor", "Ionian", "Dorian", "Phrygian", "Lydian",
                                         "Mixolydian", "Aeolian", "Locrian" };

    // Ids of the algorithm menu beyond its algorithm positions.
    constexpr int saveItemId = ChordProgressionModel::lockScaleItemId + 1;
    constexpr int copyItemId = ChordProgressionModel::lockScaleItemId + 2;

    bool isSeparatorEntry (const juce::String& entry)
    {
        // Any entry holding "---" anywhere becomes a separator; its index still uses up an id, so
        // positions keep matching the indexes of names.
        return entry.contains ("---");
    }

    juce::Component* windowOf (ChordProgressionOwner* owner)
    {
        return owner != nullptr ? owner->getDialogParent() : nullptr;
    }

    juce::PopupMenu::Options optionsAtMouse (ChordProgressionOwner* owner)
    {
        const auto mouse = UserInteraction::get().getMousePosition();
        // A zero-sized target area at the pointer makes the menu open where the mouse is.
        auto options = juce::PopupMenu::Options().withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });

        if (auto* window = windowOf (owner))
            options = options.withParentComponent (window);

        return options;
    }

    void storeLockSetting (ChordProgressionOwner* owner, bool locked)
    {
        // Without an owner nothing is stored, and isScaleLocked reads false in that case anyway.
        if (owner != nullptr)
            owner->storeSetting (ChordProgressionModel::lockScaleSetting, locked ? "1" : "0");
    }

    // The section header and one item per entry; the item of entry i has the id firstId + i.
    juce::PopupMenu algorithmSubmenu (const juce::StringArray& names, int firstId)
    {
        juce::PopupMenu menu;
        menu.addSectionHeader (chooseAlgorithmHeader);

        for (int i = 0; i < names.size(); ++i)
        {
            // A separator skips its id rather than shifting later ones, so item firstId + i always
            // stands for names[i].
            if (isSeparatorEntry (names[i]))
                menu.addSeparator();
            else
                menu.addItem (firstId + i, names[i]);
        }

        return menu;
    }

    // Root, scale number and jumps, so that a custom jump array survives the copy.
    void copyScale (const ScaleModel& from, ScaleModel& to)
    {
        to = from;
        to.setScaleNoteJumpArray (from.scaleNoteJumpArray);
    }

    // The file a chosen save name stands for: ".cps" appended unless it ends so, and
    // characters a path may not hold removed from the name.
    juce::File chordProgressionFileFor (const juce::File& chosen)
    {
        auto name = chosen.getFileName();

        // The check ignores case, so "Song.CPS" is kept as it is and "song" becomes "song.cps".
        if (! name.toLowerCase().endsWith (".cps"))
            name << ".cps";

        // As text: a name starting with "~" would be a home folder to getChildFile.
        return SafePaths::childOf (chosen.getParentDirectory(), juce::File::createLegalPathName (name));
    }
}

// Does nothing without an owner. The lock state is read once here and passed to the generator for
// the whole run.
void ChordProgressionModel::generateChordProgression (const juce::String& algorithmName)
{
    if (generatorModel == nullptr)
        return;

    const bool locked = isScaleLocked();

    // Generated aside: the progression, the generator's scale and the last algorithm name
    // change only when the generation wrote notes.
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    juce::MidiMessageSequence sequence;
    ScaleModel scale;
    copyScale (generatorModel->getScaleModel(), scale);
    // Restored on failure so that the menu's tick, which marks lastAlgorithmName, does not move to
    // an algorithm that produced nothing.
    const auto previousAlgorithmName = generator.lastAlgorithmName;

    generator.generateChordProgression (algorithmName, &file, &sequence, &scale, locked);

    // Success means at least one note-on in the generated sequence. Any other outcome counts as
    // failure and only shows the warning.
    if (! hasNoteOn (sequence))
    {
        generator.lastAlgorithmName = previousAlgorithmName;
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error",
                                                    generationFailedText, "OK", windowOf (generatorModel));
        return;
    }

    copyScale (scale, generatorModel->getScaleModel());
    // Starts at 4/4 before readTimeSignature reads the generated file.
    int fileNumerator = 4, fileDenominator = 4;
    readTimeSignature (file, fileNumerator, fileDenominator);
    setTimeSignature (fileNumerator, fileDenominator);
    setOriginal (sanitizeChordProgression (sequence));

    transformOriginalWithPotentialMovements();

    // The flag is set before the message goes out, so a listener reacting to it already sees a
    // progression available.
    chordProgressionAvailable = true;
    sendMessageIfEnabled (availableMessage);
}

// Shows a three-way menu (random, specific or current scale), each holding the algorithm list,
// then sets or clears the lock and generates.
void ChordProgressionModel::letUserChooseChordProgressionGeneratorAlgorithmWithSubmenus()
{
    const auto names = generator.algorithmNames;

    if (names.isEmpty())
        return;

    // Ids: block * stride + position (1 .. size of the list), where block 0 is the random
    // scale, blocks 1 .. 108 the specific scales (1 + root * 9 + scale) and block 109 the
    // current scale.
    const auto& roots = ScaleModel::getRootNames();
    // The stride is one more than the list size, so positions 1 .. size fit in a block and
    // position 0 is never an item. Example with 5 names: the stride is 6, block 0 uses ids 1..5
    // and block 1 uses 7..11.
    const int stride = names.size() + 1;
    const int currentScaleBlock = 1 + roots.size() * menuScales.size();
    auto firstIdOfBlock = [stride] (int block) { return block * stride + 1; };

    juce::PopupMenu menu;
    menu.addSubMenu ("Generate for random scale", algorithmSubmenu (names, firstIdOfBlock (0)));

    juce::PopupMenu specific;
    for (int root = 0; root < roots.size(); ++root)
    {
        juce::PopupMenu scales;
        for (int s = 0; s < menuScales.size(); ++s)
            scales.addSubMenu (menuScales[s], algorithmSubmenu (names, firstIdOfBlock (1 + root * menuScales.size() + s)));

        specific.addSubMenu (roots[root], scales);
    }
    menu.addSubMenu ("Generate for specific scale", specific);

    // The current-scale entry appears only when a transformed progression exists and there is an
    // owner whose scale can be named.
    if (transformedSequence.getNumEvents() > 0 && generatorModel != nullptr)
        menu.addSubMenu ("Generate for current scale (" + generatorModel->getScaleModel().getScaleNameIncludingRoot() + ")",
                         algorithmSubmenu (names, firstIdOfBlock (currentScaleBlock)));

    const int id = UserInteraction::get().showPopupMenu (menu, optionsAtMouse (generatorModel));

    // Zero or less means the menu was dismissed.
    if (id <= 0)
        return;

    // Example with 5 names (stride 6): id 14 gives block 14 / 6 = 2 and index 14 % 6 - 1 = 1.
    // Block 2 is root (2-1)/9 = 0 and scale (2-1)%9 = 1, so the first root name with "Minor" and
    // names[1].
    const int block = id / stride;
    const int index = id % stride - 1;

    // Rejects a position outside the list or a block past the current-scale block.
    if (index < 0 || index >= names.size() || block > currentScaleBlock)
        return;

    if (block == 0)
    {
        // Random scale: the lock is cleared so the generation does not hold the owner's current
        // scale.
        if (isScaleLocked())
            storeLockSetting (generatorModel, false);
    }
    else
    {
        // Only a specific-scale block sets the owner's scale; the current-scale block keeps it as
        // it is and just locks it.
        if (block < currentScaleBlock && generatorModel != nullptr)
        {
            const int root = (block - 1) / menuScales.size();
            const int scale = (block - 1) % menuScales.size();
            generatorModel->getScaleModel().setFromScaleString (roots[root] + " " + menuScales[scale]);
        }

        if (! isScaleLocked())
            storeLockSetting (generatorModel, true);
    }

    // Runs after the lock is stored, because generateChordProgression reads isScaleLocked at its
    // start.
    generateChordProgression (names[index]);
}

// Algorithm items use ids 1 .. size with the last algorithm ticked, plus a lock toggle, save and
// copy. Without algorithms, or with the flag off, only save and copy are shown.
void ChordProgressionModel::letUserChooseChordProgressionGeneratorAlgorithm (bool showAlgorithms, bool)
{
    // The save and copy items are always there, whatever the second flag says.
    const auto names = generator.algorithmNames;
    juce::PopupMenu menu;

    if (showAlgorithms && ! names.isEmpty())
    {
        menu.addSectionHeader ("Generator settings:");
        menu.addItem (lockScaleItemId, "Lock scale", true, isScaleLocked());
        menu.addSectionHeader (chooseAlgorithmHeader);

        for (int i = 0; i < names.size(); ++i)
        {
            if (isSeparatorEntry (names[i]))
                menu.addSeparator();
            else
                menu.addItem (i + 1, names[i], true, names[i] == generator.lastAlgorithmName);
        }

        menu.addSeparator();
    }

    if (showAlgorithms)
        menu.addSectionHeader ("Other options:");

    menu.addItem (saveItemId, "Save chord progression");
    menu.addItem (copyItemId, "Copy chord progression to clipboard");

    const int id = UserInteraction::get().showPopupMenu (menu, optionsAtMouse (generatorModel));

    // A dismissed menu returns 0, which matches no branch.
    if (id == lockScaleItemId)
        storeLockSetting (generatorModel, ! isScaleLocked());
    else if (id == saveItemId)
        saveChordProgressionWithFileDialog();
    else if (id == copyItemId)
        copyChordProgressionToClipboard();
    else if (id >= 1 && id <= names.size())
        generateChordProgression (names[id - 1]);
}

// Checks the own-progressions folder first and warns if it is missing; otherwise opens a native
// save chooser that starts at preset.cps there.
void ChordProgressionModel::saveChordProgressionWithFileDialog()
{
    // What is saved is the progression as it is now, not when the dialog closes.
    const auto text = getChordProgressionDataString();
    const auto folder = LoadSave::ownChordProgressionsDirectoryShared();
    auto* window = windowOf (generatorModel);

    if (! folder.isDirectory())
    {
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error",
                                                    "Chord progression directory not available!", "OK", window);
        return;
    }

    UserInteraction::FileChooserRequest request;
    request.title = "Save chord progression...";
    request.initialFileOrDirectory = folder.getChildFile ("preset.cps");
    request.filePatterns = "*.cps";
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
    request.useNativeDialog = true;
    request.parent = window;

    // The previous chooser is released first; the new one is held in fileChooser so it stays alive
    // until its asynchronous callback runs.
    fileChooser.reset();
    fileChooser = UserInteraction::get().launchFileChooser (request, [this, text] (const juce::Array<juce::URL>& results)
    {
        // An empty result means the dialog was cancelled; nothing is written.
        if (results.isEmpty())
            return;

        const auto target = chordProgressionFileFor (results.getFirst().getLocalFile());

        // writeText returns an error text, empty on success; lines are written with CRLF endings.
        if (const auto error = OutputFile::writeText (target, text, "\r\n"); error.isNotEmpty())
            UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error",
                                                        "The chord progression couldn't be saved to \""
                                                            + target.getFullPathName() + "\": " + error + ".",
                                                        "OK", windowOf (generatorModel));
    });
}

void ChordProgressionModel::copyChordProgressionToClipboard()
{
    // The data string is wrapped by convertStringToDatastring with the tag "cps1" before it goes
    // to the clipboard.
    UserInteraction::get().copyTextToClipboard (LoadSave::convertStringToDatastring (getChordProgressionDataString(), "cps1"));
}

// Searches the recent-progressions folder and its sub-folders for .cps files; without that folder
// the list is empty.
juce::StringArray ChordProgressionModel::getListOfLastChordProgressions()
{
    const auto folder = LoadSave::lastChordProgressionsDirectoryShared();

    if (! folder.isDirectory())
        return {};

    // By name, as the names start with the date; equal names (in different sub-folders) by path.
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*.cps");
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const int byName = a.getFileName().compare (b.getFileName());
        return byName != 0 ? byName < 0 : a.getFullPathName().compare (b.getFullPathName()) < 0;
    });

    // Only the files listed here go, each at its own path.
    const int surplus = files.size() - maxRecentProgressions;
    for (int i = 0; i < surplus; ++i)
        files.getReference (i).deleteFile();

    juce::StringArray names;
    // max keeps the start at 0 when there are fewer files than the limit, where surplus is
    // negative and nothing was deleted.
    for (int i = std::max (surplus, 0); i < files.size(); ++i)
        names.add (files.getReference (i).getFileName());

    return names;
}
