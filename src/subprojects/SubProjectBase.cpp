/*
 * This is the shared sub-project machinery: per-page seeds and generation checksums, page moves
 * with a catch-up path for moves made during block processing, the timer's regeneration check, and
 * generation into a scratch page that is copied into the owner's page under the callback lock.
 * Parameters add themselves to the parameters array. Checksums, XML reading and writing, and page
 * moves all walk that array in creation order. The owner's page change message drives the
 * catch-up. Each finished generation records the checksum of the page it started for, and the next
 * timer check compares against that value.
 */
#include "subprojects/SubProjectBase.h"

#include <juce_cryptography/juce_cryptography.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "model/ModelOwner.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "tools/LeadingNumbers.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProjectOwner.h"
#include "BinaryData.h"
#include "tools/Tools.h"

namespace
{
// The short form of the sub-project format version ("2.6.0" -> "2.6").
juce::String subProjectVersionCode()
{
    return Tools::getSmallVersionString (TONALYX_VERSION_STRING);
}

constexpr int scratchPageIndex = 42;
}

//==============================================================================
SubProject::SubProject (SubProjectOwner* o) : owner (o)
{
    // Listening lets the owner's page change message trigger catchUpWithPageSwitch.
    if (owner != nullptr)
        owner->getMessageSource().addActionListener (this);
}

SubProject::~SubProject()
{
    destroyView();
    // Stopping the timer keeps a pending parameter check from firing after destruction.
    stopTimer();

    if (owner != nullptr)
        owner->getMessageSource().removeActionListener (this);

    buildPage.reset();
}

//==============================================================================
// The view

juce::Image SubProject::getBuiltInBackground() const
{
    if (owner == nullptr)
        return {};

    int size = 0;
    const auto name = "backgroundSubProject" + owner->productIdentity() + "_png";
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    // A missing or empty resource gives an invalid image, and nothing is decoded.
    return data != nullptr && size > 0 ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

void SubProject::takeOwnershipOfView (std::unique_ptr<SubProjectView> view)
{
    ownedView = std::move (view);
}

void SubProject::destroyView()
{
    // mainComponent is cleared only when it points at the owned view's component; a component set
    // by other means stays.
    if (ownedView != nullptr && mainComponent == &ownedView->getViewComponent())
        mainComponent = nullptr;

    ownedView.reset();
}

//==============================================================================
// Pages and seeds

void SubProject::setPageNumber (int page, bool force)
{
    // force repeats the move for the same page, which re-syncs parameters and seed and lets a page
    // that was never generated be generated.
    if (! force && page == currentPageNumber.load())
        return;

    // A page switch by note comes from inside the block processing: there nothing is
    // posted or generated. Any other caller is the message side (construction may run on
    // a host thread that the framework does not count as its message thread).
    const bool onMessageThread = owner == nullptr || ! owner->isInsideBlockProcessing();

    currentPageNumber = page;
    // A page that was never seeded yields the default that pageSeeds was built with.
    currentSeed = pageSeeds.get (page);

    for (auto* parameter : parameters)
    {
        // Parameters already on the page get no page-change message.
        if (parameter->currentPage.load() == page)
            continue;

        parameter->currentPage = page;

        if (onMessageThread)
            parameter->sendActionMessage (SubProjectParameter::changePageNumberMessage);
    }

    if (! onMessageThread)
    {
        // Posting and generating are for the message thread: it catches up on the
        // model's "pageChange" that follows every page switch.
        pageSwitchNeedsCatchUp = true;
        return;
    }

    auto* current = owner != nullptr ? owner->getCurrentPageIfAny() : nullptr;

    if (current != nullptr && ! current->subProjectGeneratedDataBefore)
    {
        generate();
        current->subProjectGeneratedDataBefore = true;
    }
}

void SubProject::catchUpWithPageSwitch()
{
    // exchange clears the flag atomically, so one audio-thread switch is caught up at most once,
    // however many page change messages follow.
    if (! pageSwitchNeedsCatchUp.exchange (false))
        return;

    // Every parameter is told, because the audio-side switch moved their pages without sending
    // anything.
    for (auto* parameter : parameters)
        parameter->sendActionMessage (SubProjectParameter::changePageNumberMessage);

    PageModel* current = nullptr;
    {
        // The audio thread may be switching pages, so the current page is read under the callback
        // lock.
        const juce::ScopedLock sl (owner->getCallbackLock());
        current = owner->getCurrentPageIfAny();
    }

    if (current != nullptr && ! current->subProjectGeneratedDataBefore)
    {
        generate();
        current->subProjectGeneratedDataBefore = true;
    }
}

void SubProject::actionListenerCallback (const juce::String& message)
{
    // Any other message from the owner is ignored.
    if (message == SubProjectOwner::pageChangeMessage)
        catchUpWithPageSwitch();
}

void SubProject::createNewRndSeed()
{
    juce::Random random;   // seeded from the system
    const int seed = random.nextInt();

    // The seed and the page's stored seed change together under the callback lock.
    const juce::ScopedLock sl (owner->getCallbackLock());
    currentSeed = seed;

    // A negative page number has no slot, so only currentSeed changes.
    if (currentPageNumber.load() >= 0)
        pageSeeds.set (currentPageNumber.load(), seed);
}

int SubProject::getSeedForPage (int page) const
{
    return pageSeeds.get (page == -1 ? currentPageNumber.load() : page);
}

juce::String SubProject::getLastGenerateChecksum (int page) const
{
    return lastGenerateChecksums.get (page == -1 ? currentPageNumber.load() : page);
}

//==============================================================================
// Checksums and regeneration

juce::String SubProject::getChecksumText (int page)
{
    const int p = page == -1 ? currentPageNumber.load() : page;
    juce::String text;

    for (auto* parameter : parameters)
    {
        // State components such as the row buttons opt out here.
        if (parameter->excludeFromChecksum)
            continue;

        // A parameter at its default adds nothing unless includeDefaultInChecksum is set.
        if (! parameter->includeDefaultInChecksum && parameter->isDefaultValue (-1))
            continue;

        // Example: an int keyed "octave" at 3 followed by a string keyed "scale" at "minor" give
        // "octave: 3; scale: minor; ".
        text << parameter->getString (p);
    }

    return text;
}

juce::String SubProject::getChecksumForParameters (int page)
{
    return juce::MD5 (getChecksumText (page).toUTF8()).toHexString();
}

void SubProject::timerCallback()
{
    // Each parameter change restarts the timer, so a burst of changes leads to a single check when
    // the burst ends.
    stopTimer();

    const auto checksum = getChecksumForParameters (-1);

    // The comparison is with the checksum of this page's last finished generation, so changing
    // values back to the generated ones triggers no generation.
    if (checksum != lastGenerateChecksums.get (currentPageNumber.load()))
    {
        sendActionMessage (changedParametersMessage);
        generate();
    }
    else
    {
        sendActionMessage (noChangedParametersMessage);
    }
}

void SubProject::generateNewVariation()
{
    generate();
}

void SubProject::generateHasFinishedSuccessfully()
{
    // Recorded for generationPage, not the current page, so a page switch during generation leaves
    // the checksum with the page that was generated.
    lastGenerateChecksums.set (generationPage, getChecksumForParameters (generationPage));
    calculateGenerateButtonActiveState();

    // The model reads its current page, which a page switch on the audio thread moves.
    if (owner != nullptr)
    {
        const juce::ScopedLock sl (owner->getCallbackLock());
        owner->informHostAboutChanges();
    }
}

void SubProject::calculateGenerateButtonActiveState()
{
    callBeforeCalculateGenerateButtonActiveState();

    bool active = false;

    // The result is an OR over the conditions. Any satisfied condition enables the button, and an
    // empty list leaves it disabled. Example: "contains" with "rnd" on the value "rndA" enables
    // it.
    for (const auto& condition : randomizeConditions)
    {
        // Other value types, a missing parameter and any op besides "contains" and "isNot" are
        // skipped.
        if (condition.valueType != "string" || condition.parameter == nullptr)
            continue;

        const auto value = condition.parameter->getValue (-1);

        if (condition.op == "contains")
            active = value.contains (condition.value) || active;
        else if (condition.op == "isNot")
            active = value != condition.value || active;
    }

    generateVariationButtonEnabled = active;

    if (onGenerateButtonStateChange)
        onGenerateButtonStateChange (active);
}

void SubProject::addRandomizeCondition (SubProjectParameterString* parameter, const juce::String& op, const juce::String& value)
{
    randomizeConditions.add ({ parameter, "string", op, value });
}

//==============================================================================
// Generation

void SubProject::stopWhatThePagePlays()
{
    if (owner != nullptr)
        owner->stopPlaybackForGeneration();
}

PageModel* SubProject::beginGeneration()
{
    // Generation must run on the message thread; the lock is held only for the short reads and the
    // final copy.
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    if (owner == nullptr || owner->getLoadSave() == nullptr)
        return nullptr;

    {
        const juce::ScopedLock sl (owner->getCallbackLock());
        // The page number and target are taken together under the lock, so both name the same page
        // even while the audio thread switches.
        generationPage = currentPageNumber.load();
        generationTarget = owner->getCurrentPageIfAny();
    }

    // With no page to fill, nothing is stopped and isGenerating stays false.
    if (generationTarget == nullptr)
        return nullptr;

    // From here until finishGeneration, pageForValues returns generationPage.
    isGenerating = true;
    stopWhatThePagePlays();

    // Made on the first generation and reused afterwards.
    if (buildPage == nullptr)
        buildPage = std::make_unique<PageModel> (&owner->getPageOwner(), scratchPageIndex);

    // What a generation does not set stays as the page has it.
    buildPage->patternTriggerType = generationTarget->patternTriggerType;
    buildPage->arpType = generationTarget->arpType;
    buildPage->deterministicFactor = generationTarget->deterministicFactor;
    buildPage->inputTransformer.setValuesFromString (generationTarget->inputTransformer.dataString);

    return buildPage.get();
}

void SubProject::finishGeneration()
{
    // Precondition: beginGeneration returned a page, so owner, storage, buildPage and
    // generationTarget all exist.
    auto& loadSave = *owner->getLoadSave();
    auto& built = *buildPage;
    auto& target = *generationTarget;

    juce::OwnedArray<juce::XmlElement> patternXml;

    // Patterns are serialised outside the lock, with their slot as index, so the audio thread
    // waits only for the copy below.
    for (int slot = 0; slot < built.patternIds.size(); ++slot)
        patternXml.add (loadSave.getXmlForPatternModel (owner->getPageOwner().getPatternModelForId (built.patternIds[slot]), slot).release());

    {
        const juce::ScopedLock sl (owner->getCallbackLock());

        target.setArpType (built.arpType);
        target.inputTransformer.setValuesFromString (built.inputTransformer.dataString);
        target.setPatternTriggerType (built.patternTriggerType);
        target.setDeterministicFactor (built.deterministicFactor);

        const auto patterns = target.getPatternModels();

        // Only the slots present on both sides are copied; any extra target patterns keep their
        // content.
        for (int slot = 0; slot < patterns.size() && slot < patternXml.size(); ++slot)
            loadSave.setPatternModelFromXml (patterns[slot], patternXml[slot], false, true);
    }

    // Cleared before the checksum is recorded, so pageForValues returns -1 again.
    isGenerating = false;
    generateHasFinishedSuccessfully();
}

//==============================================================================
// The page XML

std::unique_ptr<juce::XmlElement> SubProject::getXmlForPage (int index)
{
    const int page = index == -1 ? currentPageNumber.load() : index;

    auto xml = std::make_unique<juce::XmlElement> ("subProject");
    xml->setAttribute ("versionCode", subProjectVersionCode());
    xml->setAttribute ("projectName", getProjectName());
    xml->setAttribute ("index", page);
    xml->setAttribute ("rndSeed", pageSeeds.get (page));
    // The stored checksum is the last generation's, and setFromXml restores it, so after loading,
    // the timer check generates only if the parameters differ from what was generated.
    xml->setAttribute ("parametersChecksum", lastGenerateChecksums.get (page));

    for (auto* parameter : parameters)
        parameter->writeToXml (*xml, page);

    return xml;
}

bool SubProject::setFromXml (const juce::XmlElement& xml, int page)
{
    const int p = page == -1 ? currentPageNumber.load() : page;

    // A missing projectName is accepted; only a different one refuses the element.
    if (xml.hasAttribute ("projectName") && xml.getStringAttribute ("projectName") != getProjectName())
    {
        loadErrorText = LoadSave::differentProductText;
        return false;
    }

    const auto version = xml.getStringAttribute ("versionCode", "1.0");

    // Equal versions skip the comparison. A newer version refuses the element, and an older or
    // missing one (read as "1.0") is accepted.
    if (version != subProjectVersionCode() && Tools::isVersionString1BiggerThanVersionString2 (version, subProjectVersionCode()))
    {
        loadErrorText = LoadSave::newerVersionText;
        return false;
    }

    {
        const juce::ScopedLock sl (owner->getCallbackLock());

        // A missing seed falls back to the value that pageSeeds and currentSeed start with.
        const int seed = xml.hasAttribute ("rndSeed") ? LeadingNumbers::readInt (xml.getStringAttribute ("rndSeed")) : 42;
        currentSeed = seed;
        pageSeeds.set (p, seed);
        // currentSeed is set back from the current page, so loading another page leaves the
        // current seed as it was.
        currentSeed = pageSeeds.get (currentPageNumber.load());

        lastGenerateChecksums.set (p, xml.getStringAttribute ("parametersChecksum"));
    }

    // Values are read without notification; the messages follow in a second pass, once every
    // parameter holds its loaded value.
    for (auto* parameter : parameters)
        parameter->readFromXml (xml, p);

    // These messages redraw the controls and restart the timer without replacing the loaded seed.
    for (auto* parameter : parameters)
        parameter->sendActionMessage (SubProjectParameter::valueChangeWithoutNewSeedMessage);

    callAfterLoadButBeforeGenerate();
    calculateGenerateButtonActiveState();
    return true;
}
