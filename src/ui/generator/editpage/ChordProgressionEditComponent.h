#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

#include "ui/generator/editpage/ChordProgressionDisplayComponent.h"
#include "ui/shared/ScaleChooserComponent.h"

class ChordProgressionGenerator;
class ChordProgressionModel;
class GeneratorModel;
class PatchModel;
class PatchModelMidiDragDropComponent;
class PluginModel;

// Page 1 of the generator view: the chord progression in its lane, the associated scale,
// generating again, and "OK", which sends the generator on to the presets.
// Message thread only.
class ChordProgressionEditComponent : public juce::Component,
                                      public juce::ActionListener,
                                      public juce::ChangeListener
{
public:
    static constexpr const char* associatedScaleTooltip =
        "The 'Associated scale' is the scale that this chord progression was written in. Changing this scale does "
        "NOT automatically transpose your chords. Use the 'Associated Scale' to tell the Quorvel which scale you want "
        "to use here. In most cases, the plug-in should guess the correct scale. However, if it detected the wrong "
        "scale, you can change it manually here.";
    static constexpr const char* noSuggestionsText = "No suggestions available.";
    // Ids of the "More" menu's own items beyond the algorithm positions (1 .. list size).
    static constexpr int saveItemId = 424243;
    static constexpr int copyItemId = 424244;
    // The lane's refresh period while the page is shown.
    static constexpr int laneTimerMs = 75;

    explicit ChordProgressionEditComponent (PluginModel* pluginModel);
    ~ChordProgressionEditComponent() override;

    void setDisplayFromModel (bool buttonsOnly, const juce::String& message);
    // Leaves the page; also called by the other identity's side bar.
    void okButtonClicked();

    void paint (juce::Graphics&) override {}
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // The button actions.
    void backToChooserClicked();
    void generateClicked();
    void showMoreMenu();
    void showSuggestedScalesMenu();

    // The file a confirmed progression goes to in the recent-list folder: the local time
    // to the second ("##" for ":", which a file name may not hold), the scale and the chord
    // count. A second file of the same second gets "-02", "-03" ... after the time, so that
    // no file is replaced and names keep sorting in the order they were written.
    static juce::File recentFileFor (const juce::File& folder, juce::Time time, const juce::String& scaleName, int chords);
    // " (1 chord)", else " (N chords)".
    static juce::String chordCountText (int chords);

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    ChordProgressionModel* chordProgressionModel = nullptr;
    ChordProgressionGenerator* chordProgressionGenerator = nullptr;

    juce::TextButton okButton { "OK" };
    juce::TextButton backToChooserButton { "Change chords" };
    juce::DrawableButton generateButton { "generateButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::TextButton moreButton { "More" };
    juce::Label associatedScaleLabel;
    ChordProgressionDisplayComponent chordLane;
    ScaleChooserComponent scaleChooser;
    juce::TextButton suggestedScalesButton { "Suggested scales..." };
    std::unique_ptr<PatchModel> chordsPatch;
    std::unique_ptr<PatchModelMidiDragDropComponent> chordsDragField;

    // The clock the recent-list file is named by.
    std::function<juce::Time()> currentTime { [] { return juce::Time::getCurrentTime(); } };

    // The "Chords" preset rendered again over the transformed progression for the drag field.
    void refreshDragField();

private:
    // The field is enabled once the preset's MIDI is rendered.
    void showDragFieldState();
    // Keeps a confirmed progression in the recent list unless the newest entry holds it.
    void addToRecentList();
    juce::PopupMenu::Options menuOptions();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProgressionEditComponent)
};
