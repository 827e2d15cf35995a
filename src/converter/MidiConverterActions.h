#pragma once

#include <juce_core/juce_core.h>

class MidiConverterModel;
class MidiConverterOwner;
class ModelOwner;

// What the converter dialog's "Open MIDI file..." button and its "Actions..." menu do:
// loading files (one, the next of the folder, or a batch into the clipboard), copying the
// converted pattern and moving the sustain events. Choosers, boxes and the clipboard go
// through UserInteraction, so every step runs without a display. Message thread only.
class MidiConverterActions
{
public:
    // The "Actions..." menu, item i having the id i + 1.
    static const juce::StringArray& menuItemTexts();
    static constexpr const char* savedPatternStringsFileName = "savedPatternStrings.txt";
    static constexpr const char* folderVariable = "lastMidiPatternImportFolder";

    // Works through the model's owner, which may be null (no folder memory, no settings,
    // no editor to attach boxes to).
    explicit MidiConverterActions (MidiConverterModel& model);

    // Runs the menu item with this text; false when no item has it.
    bool runMenuItem (const juce::String& itemText);

    // Asks for one MIDI file and loads it; the folder is remembered after a load.
    void openMidiFile();

    // "[[ticksPerStepN]] " with the target pattern's note length, else 24.
    juce::String ticksPerStepHeader() const;

    // The current group's string in the pattern model's own writing, velocity kept or made
    // flat, behind the header; on the clipboard and, with save, appended to the saved strings.
    void copyPattern (bool withVelocity, bool save);

    // Loads every chosen file, collects one header-and-string line per file that loaded
    // and puts them on the clipboard; the closing box names the files that failed.
    enum class BatchKind { withVelocity, withoutVelocity, triggerNumbers };
    void batchImport (BatchKind kind);

    // Loads the "*.mid" file that follows the loaded one in the remembered folder.
    void loadNextMidiFile();

    // The string read into a scratch pattern and written back, velocity made flat on request.
    juce::String throughPatternModel (const juce::String& patternString, bool removeVelocity) const;

    juce::File savedPatternStringsFile() const;

private:
    juce::File rememberedFolder() const;
    void rememberFolderOf (const juce::File& file);
    juce::Array<juce::File> chooseMidiFiles (bool several) const;
    void showBox (bool warning, const juce::String& title, const juce::String& message) const;
    MidiConverterOwner* owner() const noexcept;
    ModelOwner* patternOwner() const noexcept;

    MidiConverterModel& model;

    JUCE_DECLARE_NON_COPYABLE (MidiConverterActions)
};
