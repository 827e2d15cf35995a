#pragma once

#include <juce_events/juce_events.h>

#include "converter/MidiConverterCcAndPitchModel.h"
#include "converter/MidiConverterGroupModel.h"
#include "converter/MidiConverterNoteModel.h"
#include "model/PatternModel.h"

class MidiConverterOwner;

// The MIDI file loaded for conversion: one track's notes and controller events on the
// 96-ticks-per-quarter clock, six note groups, the conversion window (start and end in
// ticks, snapped to steps of ticksPerStep) and the pattern the converter writes into.
// The model relays the messages of its notes, groups and events to its own listeners
// while sendMessages is set. Message thread only.
class MidiConverterModel : public juce::ActionBroadcaster,
                           public juce::ActionListener,
                           private PatternModel::ContentListener
{
public:
    static constexpr int numGroups = 6;

    static constexpr const char* loadMidiFileMessage = "mcmLoadMidiFile";
    static constexpr const char* setStartPositionMessage = "mcmSetStartPositionInTicks";
    static constexpr const char* setEndPositionMessage = "mcmSetEndPositionInTicks";
    static constexpr const char* setTicksPerStepMessage = "mcgmSetTicksPerStep";
    static constexpr const char* setCurrentGroupIdMessage = "mcmSetCurrentGroupId";
    static constexpr const char* setCurrentlySelectedNoteMessage = "mcmSetCurrentlySelectedNote";
    static constexpr const char* sustainHandlingChangedMessage = "mcmSustainHandlingChanged";
    static constexpr const char* normalizeHandlingChangedMessage = "mcmNormalizeHandlingChanged";
    static constexpr const char* moveSustainCCsToTheLeftMessage = "mcmMoveSustainCCsToTheLeft";
    static constexpr const char* selectAllNotesMessage = "mcmSelectAllNotes";
    static constexpr const char* setSelectedNotesToTriggerNumbersMessage = "mcmSetSelectedNotesToCorrespondingTriggerNumbers";

    // owner may be null (the command-line tool): failures are then shown on the desktop.
    explicit MidiConverterModel (MidiConverterOwner* owner);
    ~MidiConverterModel() override;

    // Reads the first track with a sounding note. On failure the model is unchanged,
    // lastLoadError holds the reason and, with reportErrors, an "Error" box shows it.
    bool loadMidiFile (const juce::File& file, bool reportErrors = true);
    juce::String lastLoadError;

    void clearCcAndPitches();

    // The nearest step boundary, halves rounded down.
    static juce::int64 nearestStepBoundary (int ticks, int step);
    // Window start: the nearest step boundary (halves down), within [0, max (0, end - 4 steps)].
    void setStartPositionInTicks (int ticks);
    // Window end: the nearest step boundary plus two steps (the end-marker drag), within the
    // material, at least 4 and at most maxSteps steps after the start.
    void setEndPositionInTicks (int ticks);
    // Stores the step length and snaps start and end to the nearest step boundaries.
    void setTicksPerStep (int ticks);
    void setCurrentGroupId (int id);
    void setCurrentlySelectedNote (MidiConverterNoteModel* note);
    void setConsiderSustainCCs (bool shouldConsider);   // sustainHandlingChangedMessage
    void setNormalizeVelocity (bool shouldNormalize);   // normalizeHandlingChangedMessage
    // Every sustain event 12 ticks earlier, not below 0; moveSustainCCsToTheLeftMessage.
    void moveSustainCCsToTheLeft();

    void copyNoteData (MidiConverterNoteModel* note);
    void pasteNoteData (MidiConverterNoteModel* note);
    void selectAllNotes();
    void setSelectedNotesToCorrespondingTriggerNumbers();

    // The pattern string of a group over the conversion window.
    juce::String getPatternStringForGroupId (int groupId) const;
    // Writes the current group's string into patternModel when both exist.
    void setPatternModelToCurrentState();
    // As above, after putting the string on the clipboard when asked to.
    void exportCurrentPatternString (bool copyToClipboard);

    // The converter writes into pattern from now on; Cancel restores cancelText.
    void setTargetPattern (PatternModel* pattern, const juce::String& cancelText);
    // No target any more (after Import and Cancel, or when the pattern goes).
    void forgetTargetPattern();

    void actionListenerCallback (const juce::String& message) override;

    MidiConverterOwner* owner = nullptr;
    bool sendMessages = true;
    juce::OwnedArray<MidiConverterNoteModel> notes;
    MidiConverterNoteModel* currentlySelectedNote = nullptr;
    MidiConverterNoteModel copiedNoteData;
    juce::Array<int> controllerNumbers;
    juce::OwnedArray<MidiConverterCcAndPitchModel> ccAndPitches;
    PatternModel* patternModel = nullptr;
    juce::String patternStringForCancel;
    juce::String midiFileName;
    juce::OwnedArray<MidiConverterGroupModel> groups;
    int currentGroupId = 0;
    bool considerSustainCCs = false;
    bool normalizeVelocity = false;
    int numerator = 4, denominator = 4;
    int lowestNoteShown = 36, highestNoteShown = 60;
    int maxVelocity = 0;
    int numberOfBars = 0;
    int lengthInTicks = 0;
    int startPositionInTicks = 0;
    int endPositionInTicks = 0;
    int ticksPerStep = 24;
    int maxSteps = 512;

private:
    void send (const juce::String& message);
    // Stores a changed window end and announces it.
    void storeEnd (int ticks);
    void patternContentWillBeReplaced (PatternModel&) override {}
    void patternWillBeDeleted (PatternModel& pattern) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiConverterModel)
};
