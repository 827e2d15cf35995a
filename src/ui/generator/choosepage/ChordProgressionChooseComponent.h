#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ui/shared/ClickableLabelButton.h"
#include "ui/generator/choosepage/MidiDragTargetComponent.h"

class ChordProgressionModel;
class FileChooserHandle;
class GeneratorModel;
class PluginModel;

// Page 0 of the generator view: the ways to get the chord progression the presets are
// rendered over (generate, import a MIDI file, load, go back to the loaded one).
// Message thread only.
class ChordProgressionChooseComponent : public juce::Component,
                                        public juce::ActionListener
{
public:
    static constexpr const char* importFolderVariable = "lastMidiImportFolder";
    static constexpr const char* converterFolderVariable = "lastMidiPatternImportFolder";
    static constexpr const char* factoryAvailableVariable = "factoryChordProgressionsAvailable";
    static constexpr const char* factoryFolderName = "chord progressions";
    static constexpr const char* converterOutputName = "_output";
    static constexpr int clipboardDisabledItemId = 2;

    explicit ChordProgressionChooseComponent (PluginModel* pluginModel);
    ~ChordProgressionChooseComponent() override;

    void setDisplayFromModel();
    void setVersionInformationLabelText();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void actionListenerCallback (const juce::String&) override { setDisplayFromModel(); }

    // The load flows.
    void generalLoadButtonClicked();
    void loadMidiFileButtonClicked();
    void clickOnSettings();

    // The load menu as it is shown now; its items carry their actions.
    juce::PopupMenu buildLoadMenu();

    // Where the factory progressions are installed.
    static juce::File factoryFolder();
    // A folder for the converter's output inside folder that does not exist yet:
    // "_output", else "_output 2", "_output 3" ...
    static juce::File newConverterOutputFolder (const juce::File& folder);

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    ChordProgressionModel* chordProgressionModel = nullptr;
    juce::StringArray recentChordProgressionNames;

    juce::Label versionInformationLabel;
    juce::Label infoMainLabel;
    ClickableLabelButton infoExtraLabel { false };
    ClickableLabelButton info2ExtraLabel { false };
    juce::TextButton loadChordProgressionButton { "Load chord progression..." };
    juce::TextButton generateChordProgressionButton { "Generate chord progression" };
    juce::TextButton importMidiChordsButton { "Import chords from MIDI file" };
    juce::TextButton backToExistingChordsButton { "Back to existing chords" };
    juce::DrawableButton settingsButton { "settingsButton", juce::DrawableButton::ImageOnButtonBackground };
    MidiDragTargetComponent midiDropArea;
    std::unique_ptr<FileChooserHandle> midiFileChooser;

private:
    // The pattern-loop host, which needs its song mode and keystroke setting for the preview.
    bool hostNeedsSetupInstructions() const;
    void showAboutBox();
    void showImportRequirements();
    void showHowToMakePresets();
    // Loads a progression text and forgets the algorithm that made the last one.
    void loadProgressionText (const juce::String& text);
    void loadProgressionFile (const juce::File& file);
    void loadFromClipboard();
    void runConverter();
    void convertChosenFiles (const juce::Array<juce::File>& files);

    std::unique_ptr<juce::Drawable> cogImage;
    std::unique_ptr<FileChooserHandle> converterChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProgressionChooseComponent)
};
