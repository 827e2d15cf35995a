/*
 * Keeps one step pattern: its step objects, length, display offset, playing options, and the text
 * form it is read from and written to. Texts are split and parsed into tokens, and any new step
 * objects are made, before the model's callback lock is taken. Under the lock the new steps are
 * appended and the pattern is resized and filled, while the resulting messages are collected in a
 * ModelMessageList and sent once the lock is released. The sequencer reads steps through
 * getStepDataForStep and getStepDataForSpecialChordChanges. A detached pattern sends its
 * notifications and playback releases to DetachedPageChanges, and later swaps content with its
 * live pattern after prepareToSwapWith has made any missing step objects.
 */
#include "model/PatternModel.h"
#include "model/DetachedPageChanges.h"
#include "model/ModelOwner.h"
#include "model/ModelSupport.h"
#include "model/PageModel.h"
#include "model/PatternTextTools.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int initialNumSteps = 4;
const char* const initialSteps = "0|-|-|-";   // what a new or reset pattern holds
constexpr int longestStepTicks = 384;   // one whole note

// The step length named by a data part: the number after "ticksPerStep"; 24 when it is
// missing or not a usable step length.
int ticksPerStepFromDataPart (const juce::String& dataPart)
{
    const int p = dataPart.indexOfIgnoreCase ("ticksPerStep");

    if (p < 0)
        return 24;

    // "ticksPerStep" is 12 characters long, so substring (p + 12) starts right after the keyword,
    // which is found regardless of case. Example: "[[ticksPerStep12]] " leaves "12]] " and the
    // digits "12", giving 12 ticks.
    const auto digits = dataPart.substring (p + 12).initialSectionContainingOnly ("0123456789");

    // Any number with more than four digits is above 384, so it is refused before conversion and
    // getIntValue never sees a number too large for an int. "ticksPerStep0" and "ticksPerStep500"
    // fall back to 24 on the next check.
    if (digits.isEmpty() || digits.length() > 4)
        return 24;

    const int ticks = digits.getIntValue();
    return (ticks >= 1 && ticks <= longestStepTicks) ? ticks : 24;
}

bool isScaleNoteEffect (int value) noexcept
{
    // The three ranges are inclusive, so values such as 60 or 64 lie outside them. needsAScale
    // passes in the second value of a step's 'm' effect.
    return (value >= 31 && value <= 35) || (value >= 61 && value <= 63) || (value >= 65 && value <= 86);
}
}

//==============================================================================
PatternModel::PatternModel (const juce::String& patternString, ModelOwner* model)
    : PatternModel (patternString, model, nullptr)
{
}

// The string "-" gives the detached pattern a single empty step until copyContentFrom fills it
// from its live pattern.
PatternModel::PatternModel (PageModel& detachedPage, DetachedPageChanges& changes)
    : PatternModel ("-", detachedPage.owner, &changes)
{
    pageModel = &detachedPage;
}

PatternModel::PatternModel (const juce::String& patternString, ModelOwner* model, DetachedPageChanges* changes)
    : chordChangeStep ("", 0, this, false),
      owner (model)
{
    // Room for every possible step is reserved up front, so later adds during growth or a swap
    // never reallocate the array the audio thread reads.
    steps.ensureStorageAllocated (maxLength);

    for (int i = 0; i < initialNumSteps; ++i)
        steps.add (new StepData ("-", i, this, false));

    length = initialNumSteps;

    // The sequencer copies remembered notes into this step; room for the usual effects.
    chordChangeStep.extraData.reserve (StepEffects::numSlots, 8);

    // This runs while constructing is still true, so lockingModel is null and mayNotify is false:
    // the text is applied without a lock and without messages. detachedChanges is also still null
    // here, so no content replacement is recorded for the initial text.
    setFromPatternString (patternString);
    constructing = false;

    // Only the detached constructor supplies changes. In that case the input transformer's
    // messages go to changes instead of to this pattern's listeners.
    if (changes != nullptr)
    {
        // nobody listens to a detached pattern: what it would send is recorded
        detachedChanges = changes;
        inputTransformer.messageSink = changes;
    }
    else if (model == nullptr || ! model->isRenderContext)   // see PageModel
    {
        // Only a pattern outside a render context hears its input transformer, and it passes those
        // messages on in actionListenerCallback.
        inputTransformer.addActionListener (this);
    }
}

PatternModel::~PatternModel()
{
    // Listeners hear of the deletion while the pattern is still whole, so they can unbind any step
    // they hold.
    contentListeners.call ([this] (ContentListener& l) { l.patternWillBeDeleted (*this); });
    inputTransformer.removeActionListener (this);
}

bool PatternModel::mayNotify() const
{
    // While the pattern is being built nobody can listen to it or its steps.
    return ! constructing && (pageModel == nullptr || pageModel->mayNotify());
}

// Sends at once, unlike addOwnMessage, which only collects the message so it can be sent after the
// lock is released.
void PatternModel::notify (const char* message)
{
    if (mayNotify())
        sendModelMessage (messageRoute(), *this, message);
}

void PatternModel::addOwnMessage (ModelMessageList& messages, const char* message)
{
    if (mayNotify())
        messages.add (this, message);
}

// Passes the input transformer's messages on to this pattern's own action listeners. A detached
// pattern passes nothing on.
void PatternModel::actionListenerCallback (const juce::String& message)
{
    if (mayNotify() && ! isDetached())
        sendActionMessage (message);
}

void PatternModel::releaseHeldInputNotes()
{
    // Nothing is released while the pattern is being built, when it has no owner, or when its page
    // may not notify.
    if (constructing || owner == nullptr || ! mayNotify())
        return;

    // A detached pattern records the release in its changes instead of releasing playback itself.
    if (detachedChanges != nullptr)
        detachedChanges->addPlaybackRelease (PlaybackRelease::inputNotesAndContinuousSequencers);
    else
        owner->releasePlayback (PlaybackRelease::inputNotesAndContinuousSequencers);
}

//==============================================================================
// Steps

void PatternModel::createStepsUpTo (int numSteps, juce::OwnedArray<StepData>& newSteps)
{
    // Only the steps between the current count and numSteps are made, clamped to maxLength. With 4
    // steps, numSteps 10 makes steps 4 to 9 and numSteps 600 makes steps 4 to 511. They are
    // allocated here so callers can do this before taking the lock.
    numSteps = juce::jmin (numSteps, maxLength);

    for (int i = steps.size(); i < numSteps; ++i)
        newSteps.add (new StepData ("-", i, this, false));
}

void PatternModel::appendSteps (juce::OwnedArray<StepData>& newSteps)
{
    // The storage for maxLength steps was allocated up front, so this never moves the
    // step list under a reading sequencer.
    while (! newSteps.isEmpty())
        steps.add (newSteps.removeAndReturn (0));
}

void PatternModel::extendStepDataMemoryIfNeeded (int numSteps)
{
    juce::OwnedArray<StepData> newSteps;
    createStepsUpTo (numSteps, newSteps);

    // When no step is missing, the lock is never taken.
    if (newSteps.isEmpty())
        return;

    ModelLock lock (lockingModel());
    appendSteps (newSteps);
}

//==============================================================================
// Length and display offset (callback lock held)

void PatternModel::applyLength (int requested, ModelMessageList& messages)
{
    // A request of 0 or less becomes 1, and anything above maxLength becomes 512. The caller must
    // already have appended enough steps.
    const int newLength = requested <= 0 ? 1 : juce::jmin (requested, maxLength);

    if (newLength == length)
        return;

    if (newLength < length)
    {
        // Steps dropped off the end are emptied and stripped of effects, so growing again later
        // does not bring old content back.
        for (int i = length - 1; i >= newLength; --i)
        {
            auto* step = steps.getUnchecked (i);
            step->makeEmpty (&messages);
            step->clearEffects (&messages);
        }
    }
    else
    {
        jassert (steps.size() >= newLength);

        // Growing to a whole multiple repeats the existing steps. Going from length 4 to 12 copies
        // steps 0-3 into 4-7 and again into 8-11, while going from 4 to 6 leaves the new steps as
        // they are. A one-step pattern is never repeated out this way.
        if (length != 1 && newLength % length == 0)
            for (int i = length; i < newLength; ++i)
                steps.getUnchecked (i)->copyFrom (*steps.getUnchecked (i % length), &messages);
    }

    length = newLength;
    addOwnMessage (messages, lengthChangeMessage);

    // An offset past the new end moves to the last page of 16 that still holds steps. For example,
    // length 20 with offset 32 gives 16 * (19 / 16) = 16.
    if (displayStepOffset >= length)
        applyDisplayStepOffset (16 * ((length - 1) / 16), messages);
}

void PatternModel::applyDisplayStepOffset (int offset, ModelMessageList& messages)
{
    if (offset == displayStepOffset)
        return;

    displayStepOffset = offset;
    addOwnMessage (messages, displayStepOffsetChangeMessage);
}

void PatternModel::setLength (int newLength)
{
    // Follows the same order as setFromPatternString: steps are made before the lock is taken, and
    // messages go out only after it is released.
    juce::OwnedArray<StepData> newSteps;
    createStepsUpTo (newLength, newSteps);

    ModelMessageList messages;
    {
        ModelLock lock (lockingModel());
        appendSteps (newSteps);
        applyLength (newLength, messages);
    }
    messages.send (messageRoute());
}

//==============================================================================
// The pattern string

namespace
{
std::vector<StepData::ParsedToken> readTokens (const juce::String& stepPart, int maxTokens, int& numTokens)
{
    juce::StringArray tokens;
    // split is never given a negative limit. numTokens takes the count split returns, and each
    // token in the array is parsed in order.
    numTokens = PatternTextTools::split (stepPart, '|', juce::jmax (0, maxTokens), tokens);

    std::vector<StepData::ParsedToken> parsed;
    parsed.reserve ((size_t) tokens.size());

    for (const auto& token : tokens)
        parsed.push_back (StepData::parseToken (token));

    return parsed;
}
}

std::vector<StepData::ParsedToken> PatternModel::parseTokens (const juce::String& stepPart, int maxTokens, int& numTokens)
{
    // Every pattern starts from the same steps and is reset to them: those are read once.
    if (maxTokens >= initialNumSteps && stepPart == initialSteps)
    {
        struct Initial
        {
            std::vector<StepData::ParsedToken> tokens;
            int count = 0;
        };
        // The static is built once, on first use, and the language makes that initialisation
        // thread-safe. Each call returns a copy of its tokens. The shortcut is taken only when the
        // text matches exactly and maxTokens would not cut the four steps short.
        static const Initial initial = []
        {
            Initial result;
            result.tokens = readTokens (initialSteps, initialNumSteps, result.count);
            return result;
        }();

        numTokens = initial.count;
        return initial.tokens;
    }

    return readTokens (stepPart, maxTokens, numTokens);
}

juce::String PatternModel::removeDataPartFromPatternStringAndReturnMainString (const juce::String& patternString, bool apply)
{
    // Keywords are removed even when apply is false, so callers that only want the steps still get
    // a plain step part.
    auto text = patternString;

    // Only one mode keyword is handled: when "MODE_FULL_CHORD" is present, "MODE_INPUT" is neither
    // checked nor removed.
    if (text.containsIgnoreCase ("MODE_FULL_CHORD"))
    {
        text = PatternTextTools::removeEvery (text, "MODE_FULL_CHORD", true);

        if (apply)
            setMode (2);
    }
    else if (text.containsIgnoreCase ("MODE_INPUT"))
    {
        text = PatternTextTools::removeEvery (text, "MODE_INPUT", true);

        if (apply)
            setMode (1);
    }

    if (text.containsIgnoreCase ("SET_AS_CHILD"))
    {
        text = PatternTextTools::removeEvery (text, "SET_AS_CHILD", true);

        if (apply)
            setInputSource (-1);
    }

    if (text.containsIgnoreCase ("LENGTH_THIRTYSECOND"))
    {
        text = PatternTextTools::removeEvery (text, "LENGTH_THIRTYSECOND", true);

        // At 96 ticks per quarter note, 12 ticks is a thirty-second note. A ticksPerStep value in
        // the data part is applied afterwards and takes precedence.
        if (apply)
            setNoteLength (12);
    }

    // Everything before the last "]]" is the data part. For example, "[[ticksPerStep12]] 0|-"
    // returns " 0|-", which callers trim.
    const int end = text.lastIndexOf ("]]");

    if (end < 0)
        return text;

    if (apply)
    {
        const auto dataPart = text.substring (0, end);

        if (dataPart.containsIgnoreCase ("ticksPerStep"))
            setNoteLength (ticksPerStepFromDataPart (dataPart));
    }

    return text.substring (end + 2);
}

void PatternModel::setFromPatternString (const juce::String& patternString)
{
    // Listeners, or the detached changes, hear of the replacement before the text is even read.
    if (detachedChanges != nullptr)
        detachedChanges->addContentReplacement (*this);
    else
        contentListeners.call ([this] (ContentListener& l) { l.patternContentWillBeReplaced (*this); });

    const auto stepPart = removeDataPartFromPatternStringAndReturnMainString (patternString, true).trim();

    // Tokens beyond the longest pattern are not read.
    int numTokens = 0;
    auto parsed = parseTokens (stepPart, maxLength, numTokens);
    // An empty step part still gives a length of 1.
    const int newLength = numTokens == 0 ? 1 : juce::jmin (numTokens, maxLength);

    juce::OwnedArray<StepData> newSteps;
    createStepsUpTo (newLength, newSteps);

    ModelMessageList messages;
    {
        ModelLock lock (lockingModel());
        appendSteps (newSteps);
        applyLength (newLength, messages);

        // The tokens are applied after the length, so they overwrite whatever the grow-by-repeat
        // copy in applyLength put there.
        for (size_t i = 0; i < parsed.size(); ++i)
            steps.getUnchecked ((int) i)->applyParsed (parsed[i], &messages);
    }
    messages.send (messageRoute());
}

void PatternModel::setToPositionFromPatternString (int position, const juce::String& patternString, bool apply)
{
    const auto stepPart = removeDataPartFromPatternStringAndReturnMainString (patternString, apply).trim();

    // Only the tokens that land on steps below the length are read.
    const auto room = (juce::int64) length - (juce::int64) position;
    int numTokens = 0;
    auto parsed = parseTokens (stepPart, (int) juce::jlimit ((juce::int64) 0, (juce::int64) maxLength * 2, room), numTokens);

    ModelMessageList messages;
    {
        ModelLock lock (lockingModel());

        for (size_t k = 0; k < parsed.size(); ++k)
        {
            const auto target = (juce::int64) position + (juce::int64) k;

            // Tokens aimed below step 0 are skipped, and the first token past the length stops the
            // loop. With length 8 and position -2, the first two tokens are dropped and the next
            // eight fill steps 0 to 7.
            if (target < 0)
                continue;

            if (target >= length)
                break;

            steps.getUnchecked ((int) target)->applyParsed (parsed[k], &messages);
        }
    }
    messages.send (messageRoute());
}

void PatternModel::overwriteStepsWithCertainAspectsOfAnotherPatternString (const juce::String& patternString, bool notes, bool stops)
{
    // The keywords and data part are stripped without being applied, so none of the pattern's
    // options change.
    const auto stepPart = removeDataPartFromPatternStringAndReturnMainString (patternString, false).trim();

    juce::StringArray tokens;
    // Tokens past the current length are not read.
    PatternTextTools::split (stepPart, '|', length, tokens);

    std::vector<StepData::ParsedToken> parsed ((size_t) length);
    std::vector<bool> use ((size_t) length, false);

    for (int j = 0; j < length; ++j)
    {
        const auto token = j < tokens.size() ? tokens[j].trim() : juce::String();

        if (token == "-")
            continue;

        // A token starting with '#' is a stop token and is used only when stops is set. Every
        // other token is used only when notes is set.
        if (token.startsWithChar ('#') ? ! stops : ! notes)
            continue;

        parsed[(size_t) j] = StepData::parseToken (token);
        use[(size_t) j] = true;
    }

    ModelMessageList messages;
    {
        // All tokens are parsed before the lock is taken; only the chosen ones are applied under
        // it.
        ModelLock lock (lockingModel());

        for (int j = 0; j < length && j < steps.size(); ++j)
            if (use[(size_t) j])
                steps.getUnchecked (j)->applyParsed (parsed[(size_t) j], &messages);
    }
    messages.send (messageRoute());
}

juce::String PatternModel::getPatternStringForArea (int start, int count) const
{
    if (count <= 0 || length <= 0)
        return {};

    // start is held inside the pattern and count is cut at its end. For example, length 8, start 6
    // and count 5 give steps 6 and 7, and a negative start becomes 0.
    start = juce::jlimit (0, length - 1, start);
    const int end = start + juce::jmin (count, length - start);

    juce::String result;

    for (int i = start; i < end; ++i)
    {
        if (i > start)
            result << "|";

        result << steps.getUnchecked (i)->getString();
    }

    return result;
}

juce::String PatternModel::getPatternStringForMarkedSteps (const juce::Array<int>& markers) const
{
    juce::String result;

    for (int i = 0; i < length; ++i)
    {
        if (i > 0)
            result << "|";

        const auto* step = steps.getUnchecked (i);
        // With an empty marker list, every step is written as "-".
        result << ((! markers.isEmpty() && markers.contains (step->marker)) ? step->getString() : juce::String ("-"));
    }

    return result;
}

//==============================================================================
void PatternModel::init (bool keepSettings, bool resetChannel)
{
    if (detachedChanges != nullptr)
        detachedChanges->addContentReplacement (*this);
    else
        contentListeners.call ([this] (ContentListener& l) { l.patternContentWillBeReplaced (*this); });

    int numTokens = 0;
    // Parsed before the lock is taken, through the shortcut in parseTokens.
    auto parsed = parseTokens (initialSteps, initialNumSteps, numTokens);

    ModelMessageList messages;
    {
        ModelLock lock (lockingModel());

        // Every step object is emptied, not only those within the length, so steps beyond it hold
        // nothing after the reset.
        for (auto* step : steps)
            step->makeEmpty (&messages);

        chordChangeStep.makeNote (&messages);
        // Recorded so that swapContentWith also resets the live pattern's chord-change step.
        chordChangeStepWasReset = true;

        // The length changes to four steps before the initial tokens are applied, so they
        // overwrite anything the length change copied.
        applyLength (initialNumSteps, messages);

        for (size_t i = 0; i < parsed.size(); ++i)
            steps.getUnchecked ((int) i)->applyParsed (parsed[i], &messages);

        applyDisplayStepOffset (0, messages);
    }
    messages.send (messageRoute());

    // The setters below are called after this block's lock is released. Each goes through
    // lockingModel on its own and sends its own message.
    if (keepSettings)
        return;

    setWeight (10);
    setActive (0, false);
    setStartHere (0);
    setInputSource (0);
    setRepeat (0);
    setOctShift (0);
    setGate (1.0);
    setMode (1);
    setNoteLength (24);
    inputTransformer.reset();

    if (resetChannel)
        setChannel (1);

    // Cleared directly, without a message.
    hasBeenTouched = 0;
}

//==============================================================================
// Detached patterns

template <typename Other, typename Fn>
void PatternModel::forEachSetting (Other& other, Fn&& fn)
{
    // Each pair is this pattern's field followed by the other pattern's field, so a single lambda
    // can either copy or swap them.
    fn (length, other.length);
    fn (weight, other.weight);
    fn (active, other.active);
    fn (startHere, other.startHere);
    fn (inputSource, other.inputSource);
    fn (repeat, other.repeat);
    fn (octShift, other.octShift);
    fn (gate, other.gate);
    fn (mode, other.mode);
    fn (noteLength, other.noteLength);
    fn (channel, other.channel);
    fn (hasBeenTouched, other.hasBeenTouched);
    fn (displayStepOffset, other.displayStepOffset);
}

void PatternModel::copyContentFrom (const PatternModel& live)
{
    jassert (isDetached() && ! live.isDetached());

    id = live.id;
    forEachSetting (live, [] (auto& mine, const auto& theirs) { mine = theirs; });
    inputTransformer.copySettingsFrom (live.inputTransformer);
    // A fresh copy has not been reset; calling init on the detached pattern sets the flag again.
    chordChangeStepWasReset = false;
    stepsForLive.clear();

    // As many step objects as the live pattern has (steps only grow), with its content.
    const int numSteps = live.steps.size();

    // Surplus step objects of the detached pattern are deleted and missing ones are made, so both
    // arrays end up the same size.
    if (steps.size() > numSteps)
        steps.removeLast (steps.size() - numSteps);

    for (int i = steps.size(); i < numSteps; ++i)
        steps.add (new StepData ("-", i, this, false));

    for (int i = 0; i < numSteps; ++i)
        steps.getUnchecked (i)->copyContentFrom (*live.steps.getUnchecked (i));
}

void PatternModel::prepareToSwapWith (PatternModel& detached)
{
    jassert (! isDetached() && detached.isDetached());
    auto& changes = *detached.detachedChanges;

    // Runs on the message thread, so the extra step objects are created, with this live pattern
    // passed in, before swapContentWith runs under the lock.
    detached.stepsForLive.clear();

    for (int i = steps.size(); i < detached.steps.size(); ++i)
        detached.stepsForLive.push_back (std::make_unique<StepData> ("-", i, this, false));

    changes.addCounterpart (detached, *this);
    changes.addCounterpart (detached.inputTransformer, inputTransformer);
    changes.addCounterpart (detached.chordChangeStep, chordChangeStep);

    // Each detached step is paired with the live step at the same index, or with a new step from
    // stepsForLive when the live pattern has fewer. With 16 live steps and 20 detached, detached
    // steps 16-19 pair with stepsForLive[0] to [3].
    for (int i = 0; i < detached.steps.size(); ++i)
        changes.addCounterpart (*detached.steps.getUnchecked (i),
                                i < steps.size() ? *steps.getUnchecked (i)
                                                 : *detached.stepsForLive[(size_t) (i - steps.size())]);
}

void PatternModel::swapContentWith (PatternModel& detached)
{
    jassert (! isDetached() && detached.isDetached());

    // The storage for maxLength steps was reserved at construction: adding allocates nothing.
    for (auto& step : detached.stepsForLive)
        if (step != nullptr)
            steps.add (step.release());

    // The content swap covers the shorter of the two arrays.
    const int numSteps = juce::jmin (steps.size(), detached.steps.size());

    for (int i = 0; i < numSteps; ++i)
        steps.getUnchecked (i)->swapContentWith (*detached.steps.getUnchecked (i));

    // After this, the detached pattern holds the live pattern's former settings and step content.
    forEachSetting (detached, [] (auto& mine, auto& theirs) { std::swap (mine, theirs); });
    inputTransformer.swapSettingsWith (detached.inputTransformer);

    // The chord-change step is reset only when init ran on the detached pattern.
    if (detached.chordChangeStepWasReset)
        chordChangeStep.makeNote (nullptr);
}

//==============================================================================
// Setters

void PatternModel::setWeight (int value)
{
    // Each setter follows one shape: store the value through storeLocked with the locking model,
    // then notify only when it reports a change.
    if (storeLocked (lockingModel(), weight, value))
        notify (weightChangeMessage);
}

void PatternModel::setStartHere (int value)
{
    if (storeLocked (lockingModel(), startHere, value))
        notify (startHereChangeMessage);
}

void PatternModel::setRepeat (int value)
{
    if (storeLocked (lockingModel(), repeat, value))
        notify (repeatChangeMessage);
}

void PatternModel::setOctShift (int value)
{
    if (storeLocked (lockingModel(), octShift, value))
        notify (octShiftChangeMessage);
}

void PatternModel::setGate (double value)
{
    if (storeLocked (lockingModel(), gate, value))
        notify (gateChangeMessage);
}

void PatternModel::setMode (int value)
{
    if (storeLocked (lockingModel(), mode, value))
        notify (modeChangeMessage);
}

void PatternModel::setNoteLength (int ticks)
{
    // A step of no ticks has no place on the clock.
    if (ticks >= 1 && storeLocked (lockingModel(), noteLength, ticks))
        notify (noteLengthChangeMessage);
}

void PatternModel::setDisplayStepOffset (int offset)
{
    // Offsets at or past 512 become 496 and offsets of zero or less become 0. Other values that
    // are not multiples of 16 are ignored: 600 gives 496, -5 gives 0, and 20 changes nothing.
    if (offset >= maxLength)
        offset = maxLength - 16;
    else if (offset <= 0)
        offset = 0;
    else if (offset % 16 != 0)
        return;

    ModelMessageList messages;
    {
        ModelLock lock (lockingModel());
        applyDisplayStepOffset (offset, messages);
    }
    messages.send (messageRoute());
}

void PatternModel::setActive (int value, bool touch)
{
    // The comparison is made before the lock is taken; the store and the optional touch happen
    // under it.
    if (value == active)
        return;

    {
        ModelLock lock (lockingModel());
        active = value;

        if (touch)
            hasBeenTouched = 1;
    }

    // Held notes are released before listeners hear of the change.
    releaseHeldInputNotes();
    notify (activeChangeMessage);
}

void PatternModel::setInputSource (int value)
{
    if (! storeLocked (lockingModel(), inputSource, value))
        return;

    releaseHeldInputNotes();
    notify (inputSourceChangeMessage);
}

void PatternModel::setChannel (int value)
{
    if (! storeLocked (lockingModel(), channel, value))
        return;

    releaseHeldInputNotes();
    notify (inputSourceChangeMessage);
}

//==============================================================================
// For the sequencer

StepData* PatternModel::getStepDataForStep (int i, bool remember)
{
    // Bounded by both the length and the steps that exist, so a length ahead of the array can
    // never index past it.
    const int len = juce::jmin (length, steps.size());

    if (len <= 0)
        return nullptr;

    // A negative i wraps from the end. For example, i = -1 with length 4 gives -1 % 4 = -1, then
    // 3.
    int stepIndex = i % len;

    if (stepIndex < 0)
        stepIndex += len;

    auto* step = steps.getUnchecked (stepIndex);

    // Only note steps are remembered into the chord-change step.
    if (remember && step->isNote)
        chordChangeStep.copyFromOnAudioThread (*step);

    return step;
}

StepData* PatternModel::getStepDataForSpecialChordChanges()
{
    // The first non-zero chord-change value wins: this pattern's transformer first, then the
    // page's, then the owner's.
    int action = inputTransformer.chordChangeValue;

    if (action == 0 && pageModel != nullptr)
        action = pageModel->inputTransformer.chordChangeValue;

    if (action == 0 && owner != nullptr)
        if (auto* ownerTransformer = owner->getOwnerInputTransformer())
            action = ownerTransformer->chordChangeValue;

    auto& step = chordChangeStep;

    // Sends a message only when there were effects to clear.
    auto clearEffects = [&step]
    {
        if (! step.extraData.isEmpty())
        {
            step.extraData.clear();
            step.notify (StepData::extradataChangeMessage);
        }
    };

    // Each handled value clears the effects, turns the step into a stop, a note or a stop of
    // non-chord notes, and notifies. Any other value, including 0, returns the step unchanged.
    switch (action)
    {
        case 1000:
            clearEffects();
            step.makeStop (nullptr);
            step.notify (StepData::setStopChangeMessage);
            break;

        case 1001:
            clearEffects();
            step.makeNote (nullptr);
            step.notify (StepData::setNoteChangeMessage);
            break;

        case 1003:
            clearEffects();
            step.makeStopNonChordNotes (nullptr);
            step.notify (StepData::setStopNonChordNotesChangeMessage);
            break;

        default:
            break;
    }

    return &step;
}

//==============================================================================
// Queries

bool PatternModel::needsAScale() const
{
    // A page with a non-zero trigger type counts only when this pattern's input transformer needs
    // a scale.
    if (pageModel != nullptr && pageModel->patternTriggerType != 0 && inputTransformer.needsAScale)
        return true;

    // Only steps within the length are checked. An 'm' effect with fewer than two values is read
    // as 0, which lies in no range.
    for (int i = 0; i < length; ++i)
        if (const auto* values = steps.getUnchecked (i)->extraData.find ('m'))
            if (isScaleNoteEffect (values->size() >= 2 ? values->getUnchecked (1) : 0))
                return true;

    // Modes 1 and 2 need no scale of their own; any other mode does.
    return mode != 1 && mode != 2;
}

int PatternModel::getAmountOfNotes (double fraction) const
{
    if (length < 1)
        return 0;

    // Fractions outside 0..1 are held at the pattern's ends.
    const double first = (double) length * fraction;
    int start = 0;

    // Example: with length 16, a fraction of 0.25 starts the count at step 4 and 1.5 starts it at
    // 16, counting nothing. A negative fraction or NaN starts at 0, since both comparisons fail.
    if (first >= (double) length)
        start = length;
    else if (first > 0.0)
        start = (int) first;

    int count = 0;

    for (int i = start; i < length; ++i)
        if (steps.getUnchecked (i)->isNote)
            ++count;

    return count;
}

bool PatternModel::containsStopSymbols() const
{
    // Only steps within the length are checked.
    for (int i = 0; i < length; ++i)
        if (steps.getUnchecked (i)->isStop)
            return true;

    return false;
}
