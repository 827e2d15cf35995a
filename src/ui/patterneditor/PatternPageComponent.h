#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "model/PatternModel.h"
#include "ui/patterneditor/StepSequencerComponent.h"

class PluginModel;
class StepData;
class CallBackReceiver;

// The full-window editor of one pattern of the current page: a dimmed overlay with a
// centred panel holding the step sequencer, the pattern's length, the "Actions..." menu,
// copy, paste, load, save and import, OK and Cancel. It edits the live page; leaving it
// restores the page from the backup its opener made, and OK hands the edited pattern
// back to the opener as a pattern string.
//
// It opens through EditorHooks::openPatternEditor, which it sets while it exists.
//
// Message thread only.
class PatternPageComponent : public juce::Component,
                             public juce::ActionListener,
                             private PatternModel::ContentListener
{
public:
    explicit PatternPageComponent (PluginModel* model);
    ~PatternPageComponent() override;

    //==============================================================================
    // Binds a pattern (it stays bound after the editor is left, until the next one).
    void bindPattern (PatternModel* pattern);
    // Binds the pattern, takes the opener and the text OK compares with, and shows the editor.
    bool open (PatternModel& pattern, const juce::String& referenceText, CallBackReceiver& receiver);

    void setDisplayFromModel();

    // OK: hands the pattern back to the opener ("" when unchanged) and leaves.
    void doOk();
    // Cancel and Escape: leaves without handing anything back.
    void doCancel();
    // Restores the page from the opener's backup and undoes the opener's settings.
    void prepareToLeave();

    // The "Actions..." menu; nothing without a bound pattern.
    void doReset();
    // Runs the action with this text on the bound pattern and refreshes; an unknown text changes nothing.
    void performAction (const juce::String& actionText);

    // The developer's menu that follows "Copy".
    void showCopyMenu();
    void copyMenuItemChosen (int id);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    //==============================================================================
    PluginModel* pluginModel = nullptr;
    PatternModel* patternModel = nullptr;
    StepSequencerComponent stepSequencer;
    CallBackReceiver* callBackReceiver = nullptr;
    juce::String openingPatternString;

    juce::Slider lengthSlider;
    juce::TextButton actionsButton { "Actions..." }, copyButton { "Copy" }, pasteButton { "Paste" },
                     loadButton { "Load" }, saveButton { "Save" }, okButton { "OK" }, cancelButton { "Cancel" },
                     importButton { "Import" };
    juce::Label scaleHint;

private:
    void patternContentWillBeReplaced (PatternModel&) override {}
    void patternWillBeDeleted (PatternModel& pattern) override;

    void unbindPattern();
    // Listens to the steps of the bound pattern it does not listen to yet (the pattern
    // grows its step list when it gets longer).
    void listenToNewSteps();
    void hideStepEffectsEditor();
    // Runs what with the bound pattern after hiding the step-effects editor.
    void withPattern (const std::function<void (PatternModel&)>& what);

    juce::Array<StepData*> listenedSteps;

    struct Opener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternPageComponent)
};
