#pragma once

#include <juce_core/juce_core.h>

#include "subprojects/RowButtons.h"
#include "subprojects/SubProjectBase.h"

class PatternTransformer;
class PatternModel;
class SubProjectTonalyx;

// The fourteen parameters of one row of the chord-row sub-project; keys are the row's
// prefix ("top", "chords", "bottom", "extra") followed by the member's name.
struct SubProjectTonalyxRow
{
    SubProjectTonalyxRow (SubProjectTonalyx* owner, const juce::String& prefix, int y,
                          const juce::StringArray& fxList, const juce::String& defaultPattern);

    juce::String prefix;
    SubProjectParameterString pattern;
    SubProjectParameterDouble velocity;
    SubProjectParameterString octave;
    SubProjectParameterString repeat;
    SubProjectParameterString speed;
    SubProjectParameterString solo;
    SubProjectParameterString mute;
    SubProjectParameterString channel;
    SubProjectParameterString fx1;
    SubProjectParameterString fx2;
    SubProjectParameterString ownPattern;
    EditButton edit;
    SubProjectParameterString inputTransformData;
    InputTransformButton inputTransform;
};

// The chord-row sub-project: builds the page from four rows of pattern material taken
// from concept files (chords, top, bottom, extra), each with its own settings and
// effects, and a few page-wide settings. The result is the same for the same parameters,
// concept files and page seed.
class SubProjectTonalyx : public SubProject
{
public:
    explicit SubProjectTonalyx (SubProjectOwner* owner);
    ~SubProjectTonalyx() override;

    // The welcome box, once per instance and once per machine (marker file in the settings
    // folder), shown over the editor welcomeDelayMs later.
    void showBoardingInstructions() override;
    juce::String getProjectName() const override { return "Tonalyx"; }
    void generate() override;
    void callBeforePresetLoad() override;
    void callAfterLoadButBeforeGenerate() override;
    void callBeforeCalculateGenerateButtonActiveState() override;
    // A new seed for the current page, then a generation.
    void generateNewVariation() override;

    // The effect lists of the FX boxes: "chords", "nonchords" or "fx".
    static juce::StringArray getFxList (const juce::String& kind);
    // Applies FX 1 (slot 1) or FX 2 of the row (rowFx) or of the page to the
    // transformer's pattern. Row names: "Chords", "Top", "Bass" (or "Bottom"), "Extra".
    void applyFx (int slot, const juce::String& rowName, PatternTransformer* transformer, bool rowFx);
    // The octave chosen for the row ("top", "chords", "bottom", "extra") on the current page.
    int getOctaveShiftForRow (const juce::String& row) const;

    // Row settings applied to a pattern, shared by generation and the pattern editor.
    // A stop that follows a stop with no note between them becomes an empty step.
    static void leaveOutRepeatedStops (PatternModel& pattern);
    // Note velocities times factor, limited to 0 ... 1 (nothing for exactly 1).
    static void scaleVelocities (PatternModel& pattern, double factor);
    // The pattern's octave shift plus the row's, limited to -4 ... 4 (nothing for 0).
    static void addRowOctave (PatternModel& pattern, int rowOctave);
    // "2x" halves the ticks per step, "0.5x" doubles them (2 ... 384); anything else keeps them.
    static void applySpeed (PatternModel& pattern, const juce::String& speed);

    // Refreshes the Edit and CFX buttons of all rows, then shows the controls of the rows
    // in use and the hint labels of the others.
    void checkTheEditAndInputTransformButtons();
    // The chords row's Repeat button shows only while the row is in use and no FX of the
    // row makes it MultiPlay (which brings its own repeat mode).
    void checkVisibilitiesEtc();
    // A row is in use on the current page when it plays a concept or is soloed.
    static bool isRowInUse (const SubProjectTonalyxRow& row);

    // Where the view puts hint label `which` (0 to 2) of the row whose base line is rowY.
    static juce::Rectangle<int> hintLabelBounds (int rowY, int which);
    // The base lines of the rows in the order top, chords, bottom, extra.
    static constexpr int rowBaseLines[4] = { 100, 31, 169, 238 };
    static constexpr const char* welcomeMarkerFileName = "instructionsShown.dat";
    static constexpr int welcomeDelayMs = 50;

    // The folder below which "chords" and "merged" are looked for; empty (the default)
    // means LoadSave::dataDirectory(). Read when a sub-project is constructed.
    static juce::File& conceptRoot();
    juce::File getConceptFolderForKey (const juce::String& key) const;

    //==============================================================================
    bool presetLoadInProgress = false;
    juce::Array<int> rememberedChannels;
    juce::File chordsFolder, bottomFolder, topAndExtraFolder;

    SubProjectTonalyxRow top, chords, bottom, extra;

    SubProjectParameterString operationMode;
    SubProjectParameterString arpMode;
    SubProjectParameterString tripletize;
    SubProjectParameterString globalInputTransformData;
    InputTransformButton globalInputTransform;
    SubProjectParameterString fx1;
    SubProjectParameterString fx2;

    // Set by the view: told for each row (0 to 3 in the order top, chords, bottom, extra)
    // whether it is in use, each time the rows are refreshed; a row not in use shows its
    // hint labels instead of its settings.
    std::function<void (int row, bool inUse)> onRowUseChange;

private:
    void showWelcomeBox();

    struct RowPlan;
    void treatWrittenPattern (PatternModel& pattern, const RowPlan& row, int repeat, int activeCount,
                              juce::Random& random, bool silenced);
    void writeChordsRow (PageModel& page, const RowPlan& plan, const juce::String& chordsFx1,
                         const juce::String& chordsFx2, juce::Random& random);
    void writeMelodyRow (PageModel& page, const RowPlan& plan, const juce::Array<int>& pickList, juce::Random& random);

    std::unique_ptr<PageModel> conceptPage, secondConceptPage;

    JUCE_DECLARE_NON_COPYABLE (SubProjectTonalyx)
};
