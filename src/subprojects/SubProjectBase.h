#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>
#include <memory>

#include "storage/PageXmlPart.h"
#include "subprojects/PerPageValues.h"
#include "subprojects/SubProjectParameter.h"
#include "subprojects/SubProjectView.h"

namespace juce { class Component; class XmlElement; }
class PageModel;
class SubProjectOwner;

// Base of the sub-projects, which fill the pages of build flavour "1" from a few
// parameters per page and fill them again whenever the parameters change.
//
// It keeps, per page, a random seed and the checksum of the page's parameters at its last
// generation. A parameter change restarts a single-shot timer (400 ms; 2 ms for a text
// parameter); when it fires and the current page's checksum differs from the one of its
// last generation, the sub-project broadcasts
// "thereAreChangedParametersThatDidntTriggerANewGenerateYet" and generates the page,
// otherwise it broadcasts "noChangedParameters". Views listen to these messages to show
// their busy indicator.
//
// Generation fills a page of its own (buildPage) and then copies the result into the
// owner's page inside the owner's callback lock, so the audio thread never plays a
// half-made page.
//
// Threads: everything runs on the message thread except setPageNumber, which a page
// switch by an input note calls on the audio thread. There it never generates: it moves
// the page and seed, and the message thread catches up on the following page change
// message of the owner (parameter messages, and the generation of a page never generated).
//
// The views are made and laid out by the view layer from what the sub-project describes:
// the parameters' bounds, the header flags and the preferred editor size.
class SubProject : public PageXmlPart,
                   public juce::ActionBroadcaster,
                   public juce::ActionListener,
                   public juce::Timer
{
public:
    static constexpr const char* changedParametersMessage = "thereAreChangedParametersThatDidntTriggerANewGenerateYet";
    static constexpr const char* noChangedParametersMessage = "noChangedParameters";

    explicit SubProject (SubProjectOwner* owner);
    ~SubProject() override;

    //==============================================================================
    // Asked at every layout of an open editor; shows the instructions once per instance.
    virtual void showBoardingInstructions() {}
    juce::String getProjectName() const override = 0;
    // Fills the plug-in's current page from the parameters of the current page.
    virtual void generate() = 0;
    virtual void callBeforePresetLoad() {}
    virtual void callAfterLoadButBeforeGenerate() {}
    virtual void callBeforeCalculateGenerateButtonActiveState() {}
    virtual void callOnDisruption() {}
    void timerCallback() override;

    // "Generate variation": generates the current page again at once.
    virtual void generateNewVariation();

    //==============================================================================
    // The view that shows the sub-project (made by the view layer).
    void setMainComponent (juce::Component* component) noexcept { mainComponent = component; }
    // The view's built-in background: the embedded picture "backgroundSubProject" + the
    // product identity + "_png"; invalid when the build has none.
    juce::Image getBuiltInBackground() const;
    // True when the view shows the page header under the controls.
    bool hasPageHeader() const noexcept { return showOctaveControls || showPageHeader || showSwingControls; }

    // The view made for this sub-project by the view layer, kept for the sub-project's
    // life. destroyView deletes it (it stops listening in its own destructor) and clears
    // mainComponent; a concrete sub-project calls it first in its destructor, while the
    // parameters the view shows still exist.
    void takeOwnershipOfView (std::unique_ptr<SubProjectView> view);
    void destroyView();

    // Moves the sub-project and its parameters to the page and restores the page's seed;
    // a page whose subProjectGeneratedDataBefore flag is clear is generated once (on the
    // message thread; from any other thread the generation is left to the message thread).
    void setPageNumber (int page, bool force);

    void createNewRndSeed();
    // MD5 (lower-case hex) of the parameters' checksum texts; page -1: the current page.
    juce::String getChecksumForParameters (int page);
    // The text that getChecksumForParameters hashes.
    juce::String getChecksumText (int page);
    void calculateGenerateButtonActiveState();
    // Releases the input notes, stops the continuous sequencers and resets the pitch-bend
    // queue, as a generation does before it replaces the page.
    void stopWhatThePagePlays();
    void addRandomizeCondition (SubProjectParameterString* parameter, const juce::String& op, const juce::String& value);

    //==============================================================================
    // The page's "subProject" element: written for the page index (-1: the current page);
    // read into page p (-1: the current page). A refused element leaves everything as it
    // was and puts the reason into loadErrorText.
    std::unique_ptr<juce::XmlElement> getXmlForPage (int index) override;
    bool setFromXml (const juce::XmlElement& xml, int page) override;
    juce::String getLoadErrorText() const override { return loadErrorText; }

    int getSeedForPage (int page) const;
    juce::String getLastGenerateChecksum (int page) const;

    void actionListenerCallback (const juce::String& message) override;

    //==============================================================================
    struct RandomizeCondition
    {
        SubProjectParameterString* parameter = nullptr;
        juce::String valueType { "string" };
        juce::String op;
        juce::String value;
    };

    juce::Component* mainComponent = nullptr;
    bool generateVariationButtonEnabled = false;
    // Set by the view: told the button's state each time calculateGenerateButtonActiveState
    // works it out.
    std::function<void (bool enabled)> onGenerateButtonStateChange;
    juce::Array<SubProjectParameter*> parameters;         // in creation order; owned by the concrete sub-project
    juce::String loadErrorText;
    int parameterChangeDelayMs = 400;
    juce::Array<RandomizeCondition> randomizeConditions;
    SubProjectOwner* owner = nullptr;
    std::atomic<int> currentSeed { 42 };
    int preferredEditorWidth = -1;
    int preferredEditorHeight = -1;
    bool showOctaveControls = false;
    bool showPageHeader = false;
    bool showSwingControls = false;
    int scaleChooserStyle = 0;
    std::atomic<int> currentPageNumber { 0 };
    bool boardingInstructionsShown = false;
    std::atomic<bool> isGenerating { false };

    // Parameter changes start the parameter timer only once this is set (the concrete
    // sub-project sets it at the end of its construction).
    bool respondsToParameterChanges = false;

protected:
    // The parts of a generation that both sub-projects share. beginGeneration stops what
    // plays, notes the page being generated and returns the page to fill (a scratch page
    // whose trigger type, arpeggio type, input transformation and deterministic factor are
    // those of the plug-in's current page); finishGeneration copies it into that page
    // under the callback lock and records the checksum.
    PageModel* beginGeneration();
    void finishGeneration();

    // The page whose values a generation reads: the page it started for, even when a
    // page switch on the audio thread moves the current page meanwhile; -1 otherwise.
    int pageForValues() const noexcept { return isGenerating ? generationPage : -1; }

    // The page generate() works for (the current page when it started).
    int generationPage = 0;
    PageModel* generationTarget = nullptr;

private:
    void generateHasFinishedSuccessfully();
    void catchUpWithPageSwitch();

    PerPageValues<juce::String> lastGenerateChecksums;
    PerPageValues<int> pageSeeds { 42 };
    std::unique_ptr<SubProjectView> ownedView;
    std::unique_ptr<PageModel> buildPage;
    std::atomic<bool> pageSwitchNeedsCatchUp { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SubProject)
    JUCE_DECLARE_NON_COPYABLE (SubProject)
};
