/*
 * Carries out the converter's menu actions against a MidiConverterModel. Folder memory, settings
 * and dialog parents come from the model's owner, which may be null. runMenuItem maps an item's
 * text to its position in menuItemTexts and dispatches. Loading goes through model.loadMidiFile.
 * Copying builds a "[[ticksPerStepN]] " header plus the current group's pattern string, optionally
 * rewritten through a scratch PatternModel. The folder of a chosen file is kept in an owner string
 * variable and reused as the chooser's start and by loadNextMidiFile.
 */
#include "converter/MidiConverterActions.h"

#include "converter/MidiConverterModel.h"
#include "converter/MidiConverterOwner.h"
#include "model/PatternModel.h"
#include "model/PatternTransformer.h"
#include "storage/LoadSave.h"
#include "tools/UserInteraction.h"
#include "tools/SafePaths.h"

const juce::StringArray& MidiConverterActions::menuItemTexts()
{
    // runMenuItem dispatches by position in this list, so reordering or inserting a text changes
    // which action each item runs.
    static const juce::StringArray texts {
        "Move sustain CCs a bit to the left",
        "Set selected notes to corresponding trigger numbers",
        "Load MIDI files and import pattern strings to clipboard...",
        "Load MIDI files and import pattern strings to clipboard (without velocity)...",
        "Load MIDI files and import pattern strings to clipboard (set the notes to corresponding trigger notes)...",
        "Copy pattern with velocity (don't save to savedPatternStrings.txt)",
        "Copy pattern without velocity (don't save to savedPatternStrings.txt)",
        "Copy pattern with velocity",
        "Copy pattern without velocity",
        "Load next MIDI file"
    };
    return texts;
}

MidiConverterActions::MidiConverterActions (MidiConverterModel& m) : model (m) {}

MidiConverterOwner* MidiConverterActions::owner() const noexcept
{
    return model.owner;
}

ModelOwner* MidiConverterActions::patternOwner() const noexcept
{
    return owner() != nullptr ? owner()->getPatternOwner() : nullptr;
}

bool MidiConverterActions::runMenuItem (const juce::String& itemText)
{
    // Needs an exact text match. Unknown text gives index -1 and lands in default.
    switch (menuItemTexts().indexOf (itemText))
    {
        case 0: model.moveSustainCCsToTheLeft(); return true;
        case 1: model.setSelectedNotesToCorrespondingTriggerNumbers(); return true;
        case 2: batchImport (BatchKind::withVelocity); return true;
        case 3: batchImport (BatchKind::withoutVelocity); return true;
        case 4: batchImport (BatchKind::triggerNumbers); return true;
        case 5: copyPattern (true, false); return true;
        case 6: copyPattern (false, false); return true;
        case 7: copyPattern (true, true); return true;
        case 8: copyPattern (false, true); return true;
        case 9: loadNextMidiFile(); return true;
        default: return false;
    }
}

//==============================================================================
juce::File MidiConverterActions::rememberedFolder() const
{
    if (owner() == nullptr)
        return {};

    const auto path = owner()->getStringVariable (folderVariable);

    // An empty stored path, or a folder that no longer exists, gives a default File, and the
    // chooser starts at its own default location.
    const auto folder = SafePaths::absolute (path);
    return folder != juce::File() && folder.exists() ? folder : juce::File();
}

void MidiConverterActions::rememberFolderOf (const juce::File& file)
{
    if (owner() != nullptr)
        owner()->setStringVariableAndSave (folderVariable, file.getParentDirectory().getFullPathName());
}

juce::Array<juce::File> MidiConverterActions::chooseMidiFiles (bool several) const
{
    UserInteraction::FileChooserRequest request;
    request.title = "Choose a MIDI file...";
    request.initialFileOrDirectory = rememberedFolder();
    request.filePatterns = "*.mid; *.midi";
    // Multiple selection is offered only for a batch import.
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                  | (several ? juce::FileBrowserComponent::canSelectMultipleItems : 0);
    return UserInteraction::get().runFileChooser (request);
}

void MidiConverterActions::showBox (bool warning, const juce::String& title, const juce::String& message) const
{
    // Without an owner the box gets a null parent.
    UserInteraction::get().showMessageBoxAsync (warning ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::NoIcon,
                                                title, message, "OK",
                                                owner() != nullptr ? owner()->getDialogParent() : nullptr);
}

//==============================================================================
void MidiConverterActions::openMidiFile()
{
    const auto chosen = chooseMidiFiles (false);

    // A cancelled chooser returns an empty array.
    if (chosen.isEmpty() || ! chosen.getFirst().existsAsFile())
        return;

    // The load reports its own failures; the folder is remembered either way.
    model.loadMidiFile (chosen.getFirst());
    rememberFolderOf (chosen.getFirst());
}

juce::String MidiConverterActions::ticksPerStepHeader() const
{
    // Uses the target pattern's note length, not the converter's ticksPerStep, so the header
    // matches the pattern the string will go into.
    const int ticks = model.patternModel != nullptr ? model.patternModel->noteLength : 24;
    return "[[ticksPerStep" + juce::String (ticks) + "]] ";
}

juce::String MidiConverterActions::throughPatternModel (const juce::String& patternString, bool removeVelocity) const
{
    // Parses the string into a throwaway pattern and writes back its whole length, 0 to length, so
    // the result is in the pattern model's own format.
    PatternModel scratch (patternString, patternOwner());

    if (removeVelocity)
        PatternTransformer (patternOwner(), &scratch, -1).removeVelocityChanges();

    return scratch.getPatternStringForArea (0, scratch.length);
}

juce::File MidiConverterActions::savedPatternStringsFile() const
{
    return LoadSave::settingsDirectory().getChildFile (savedPatternStringsFileName);
}

void MidiConverterActions::copyPattern (bool withVelocity, bool save)
{
    // The velocity flag only decides whether the string is flattened through the scratch pattern.
    // The clipboard gets the text even when saving fails later.
    const auto text = ticksPerStepHeader()
                    + throughPatternModel (model.getPatternStringForGroupId (model.currentGroupId), ! withVelocity);

    UserInteraction::get().copyTextToClipboard (text);

    if (! save)
        return;

    // The stream appends to an existing file. An unwritable file is left alone without a
    // word: the copy itself has worked.
    juce::FileOutputStream out (savedPatternStringsFile());

    if (out.openedOk())
    {
        // Each copy becomes one line ending in CR LF. The text is written as 8-bit text with its
        // line endings untouched.
        out.writeText (text + "\r\n", false, false, nullptr);
        out.flush();
    }
}

void MidiConverterActions::batchImport (BatchKind kind)
{
    const auto chosen = chooseMidiFiles (true);

    if (chosen.isEmpty())
        return;

    // The folder is remembered from the first chosen file before any loading, so it is kept even
    // when every load fails.
    if (chosen.getFirst().existsAsFile())
        rememberFolderOf (chosen.getFirst());

    // Computed once, so every line of the batch shares the same header.
    const auto header = ticksPerStepHeader();
    juce::String collected;
    juce::StringArray failures;

    for (const auto& file : chosen)
    {
        if (! file.existsAsFile())
        {
            failures.add (file.getFileName() + ": The file doesn't exist any more.");
            continue;
        }

        // A file that fails leaves the previous file's notes behind: it gets no line.
        if (! model.loadMidiFile (file, false))
        {
            // The load was called with error reporting off, so no box appears per file. The reason
            // is taken from lastLoadError and listed in the closing box.
            failures.add (file.getFileName() + ": " + model.lastLoadError);
            continue;
        }

        // Puts every note into the current group so the group's string covers the whole file. This
        // must come first: the trigger-number step changes only notes that are in a group.
        model.selectAllNotes();

        if (kind == BatchKind::triggerNumbers)
            model.setSelectedNotesToCorrespondingTriggerNumbers();

        auto line = model.getPatternStringForGroupId (model.currentGroupId);

        // Only the without-velocity kind is rewritten through the scratch pattern. The other two
        // keep the converter's string as it is.
        if (kind == BatchKind::withoutVelocity)
            line = throughPatternModel (line, true);

        collected << header << line << "\n";
    }

    // Three outcomes. With no failures the text is copied and a plain box appears. If nothing
    // loaded, nothing is copied and a warning appears. With some of each, the partial text is
    // copied and a warning names the failures.
    if (failures.isEmpty())
    {
        UserInteraction::get().copyTextToClipboard (collected);
        showBox (false, "Done", "Data copied to clipboard");
        return;
    }

    const auto failedList = failures.joinIntoString ("\n");

    if (collected.isEmpty())
    {
        showBox (true, "Attention", "Nothing was copied to the clipboard. No file could be loaded:\n\n" + failedList);
        return;
    }

    UserInteraction::get().copyTextToClipboard (collected);
    showBox (true, "Attention", "Data copied to clipboard. These files could not be loaded and were left out:\n\n" + failedList);
}

void MidiConverterActions::loadNextMidiFile()
{
    const auto folder = rememberedFolder();

    if (! folder.isDirectory())
        return;

    // Searches only the folder itself, not its subfolders.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.mid");

    if (files.isEmpty())
        return;

    // Sorts by path, which fixes the order that "next" follows.
    files.sort();

    int current = -1;

    // Matches by file name only. The first match in sorted order becomes the current file.
    if (model.midiFileName.isNotEmpty())
        for (int i = 0; i < files.size() && current < 0; ++i)
            if (files.getReference (i).getFileName() == model.midiFileName)
                current = i;

    // With three files and the third loaded, next wraps to 0. A loaded file not found in the
    // folder also gives 0.
    const int next = (current < 0 || current == files.size() - 1) ? 0 : current + 1;

    // Shown whenever a file name is set and next is 0, including when the loaded file is not in
    // this folder.
    if (model.midiFileName.isNotEmpty() && next == 0)
        showBox (false, "Attention",
                 "It seems that you worked through all the files. Congratulations! I will load the first file again now.");

    model.loadMidiFile (files.getReference (next));
}
