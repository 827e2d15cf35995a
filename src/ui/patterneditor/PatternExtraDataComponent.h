#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "model/PatternModel.h"
#include "ui/patterneditor/VST3InfoLabel.h"

class PluginModel;
class StepData;

// The step-effects editor: a floating panel over the plug-in window in which the user sets
// the effects of one step. There is one per plug-in model, a hidden child of that model's
// full-screen frame, owned through _instances. Every control writes into the bound step at
// once; OK keeps the changes, Cancel restores the effects the step had when the panel was
// opened for it.
//
// The bound step is forgotten (and the panel hidden) as soon as its pattern is rewritten
// as a whole or deleted, so a Cancel never writes into a step that now holds other content.
//
// Message thread only; the statics are shared by every instance in the process.
class PatternExtraDataComponent : public juce::Component,
                                  private PatternModel::ContentListener
{
public:
    static constexpr const char* componentId = "stepEffectsEditor";
    static constexpr int editorWidth = 823, editorHeight = 276;

    explicit PatternExtraDataComponent (PluginModel* model);
    ~PatternExtraDataComponent() override;

    //==============================================================================
    // Process-wide state
    static juce::HashMap<PluginModel*, PatternExtraDataComponent*> _instances;
    static juce::String copyString;            // the effects text of the last Copy
    static const juce::Array<juce::Colour> distinctColors;   // by key position in "-#rnvosmap"

    // Creates the model's editor as a hidden child (on top) of the model's full-screen
    // frame (EditorHooks::mainContentComponent) unless it exists; nothing without a frame.
    static void createInstanceIfNeeded (PluginModel* model);
    // The same with the frame given (the frame itself, before the model knows it).
    static void createInstanceIfNeeded (PluginModel* model, juce::Component& frame);
    // The model's editor, created when missing; null when there is no frame to hold it.
    static PatternExtraDataComponent* getInstance (PluginModel* model);
    // Hides the model's editor when it exists; its binding stays.
    static void hideFor (PluginModel* model);
    // Deletes the model's editor when frame holds it, and forgets it.
    static void deleteInstance (PluginModel* model, juce::Component& frame);

    // Opens the editor for a step, from the step view that shows it: an editor open for
    // another step is closed first (its edits stay), the step is bound with its current
    // effects as the Cancel backup, the controls are refreshed, and the panel is placed
    // below the step view (in the frame's coordinates, kept inside the frame) and shown.
    static void showForStep (StepData& step, juce::Component& stepView);

    // Binds a step with its current effects as the backup and refreshes; the visibility
    // stays (used after effects were dropped on a step).
    void bindToStep (StepData* step);
    void unbind();

    // What the Cancel button does: hides the panel and gives the bound step back the
    // effects it had when the panel was opened for it (the binding stays).
    void cancel();

    // Loads the bound step's effects into the controls without writing anything back.
    void setDisplayFromModel();

    StepData* getStepData() const noexcept { return stepData; }
    const juce::String& getBackupString() const noexcept { return backupString; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // The effect rows in control order; the first three have no effect box.
    static constexpr const char* rowKeys = "-#rnvosma";
    static constexpr int numRows = 9, numBoxRows = 6, firstBoxRow = 3;

    void patternContentWillBeReplaced (PatternModel& pattern) override;
    void patternWillBeDeleted (PatternModel& pattern) override;
    void forgetPattern (PatternModel& pattern);
    // Below the step view (frame coordinates), kept inside the frame.
    void placeBelow (juce::Component& stepView);

    // The effect rows (PatternExtraDataComponentRows.cpp)
    void buildRows();
    void fillEffectBox (juce::ComboBox& box, juce::juce_wchar key) const;
    void writeRow (int row);
    void writePitch();
    void layOutRows();

    void resetEffects();
    void copyEffects();
    void pasteEffects();

    PluginModel* pluginModel = nullptr;
    StepData* stepData = nullptr;
    PatternModel* listenedPattern = nullptr;
    juce::String backupString;

    juce::Slider probabilitySliders[numRows];
    juce::Label rowLabels[numRows];
    juce::Label probabilityHeading, effectHeading, noteSectionLabel;
    juce::ComboBox effectBoxes[numBoxRows];

    VST3InfoLabel vst3InfoLabel;
    juce::Label pitchLabel, pitchProbabilityLabel, pitchIntensityLabel, pitchLengthLabel;
    juce::Slider pitchProbabilitySlider, pitchIntensitySlider;
    juce::ComboBox lengthBox, curveBox, directionBox;

    juce::TextButton resetButton { "Reset" }, copyButton { "Copy" }, pasteButton { "Paste" },
                     okButton { "OK" }, cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternExtraDataComponent)
};
