/*
 * Implements the page. The live constructor builds thirty patterns and registers them with the
 * owner; the detached one points its scale and transformer at the record of changes. Each setter
 * stores the new value, and the playing ones then release playback before notifying; on a detached
 * page both steps go to the record. A state restore calls copyContentFrom on the detached page,
 * then prepareToSwapWith on the live page, then swapContentWith under the lock. Pattern queries
 * map a slot to the registry by id, or to the detached page's own patterns, and the group copies
 * rewrite patterns through the owner's copyPatternContent and reorder patternIds.
 */
#include "model/PageModel.h"
#include "model/DetachedPageChanges.h"
#include "model/ModelOwner.h"
#include "model/ModelSupport.h"
#include "model/PatternModel.h"

#include <cmath>

namespace
{
// The notification rule lets only the model's own pages (index 30 and below) speak;
// scratch pages never do.
bool canEverNotify (int pageIndex) noexcept
{
    return pageIndex <= 30;
}
}

PageModel::PageModel (ModelOwner* model, int pageIndex)
    : owner (model),
      index (pageIndex)
{
    jassert (model != nullptr);   // a page lives in a plug-in model

    patternIds.ensureStorageAllocated (numPatterns + 1);

    if (model != nullptr)
    {
        // The patterns are built before the lock is taken; only the registration is
        // something the audio thread can see.
        juce::Array<PatternModel*> created;

        for (int i = 0; i < numPatterns; ++i)
        {
            auto* pattern = new PatternModel ("0|-|-|-", model);
            // Set before registration, so the pattern already knows its page by the time the audio
            // thread can find it by id.
            pattern->pageModel = this;

            // It would only drop its transformer's messages (see below).
            if (! canEverNotify (pageIndex))
                pattern->inputTransformer.removeActionListener (pattern);

            created.add (pattern);
        }

        // The lock covers only the registration loop; ids are added in creation order, so slot i
        // holds the i-th pattern built above.
        ModelLock lock (model);

        for (auto* pattern : created)
        {
            // From here the registry owns the pattern; the page keeps only its id.
            pattern->id = model->registerPattern (pattern);
            patternIds.add (pattern->id);
        }
    }

    // Nobody listens to the pages of a render context: their transformers stay unwired,
    // so a render thread posts nothing to the message thread. Nor to a scratch page (a
    // tag scan reads every preset into one), which never notifies: were its and its
    // patterns' transformers heard, each preset read would queue some thirty messages
    // that are only dropped.
    if (canEverNotify (index) && (model == nullptr || ! model->isRenderContext))
        inputTransformer.addActionListener (this);
}

// The index stays 0 and no pattern is made or registered until copyContentFrom takes them from the
// live page.
PageModel::PageModel (ModelOwner* model, DetachedPageChanges& changes)
    : owner (model),
      detachedChanges (&changes)
{
    jassert (model != nullptr);

    // Nobody listens to a detached page: its transformer and scale are not wired to it,
    // and their messages go to the record.
    scaleModel.messageSink = &changes;
    inputTransformer.messageSink = &changes;
}

PageModel::~PageModel()
{
    inputTransformer.removeActionListener (this);

    // A page that goes while the model lives (a scratch page of a tag scan, an import,
    // a generation) takes its patterns out of the registry, which would otherwise grow
    // by thirty patterns with every such page. A model that is being destroyed clears
    // the registry itself. The ids of a detached page are the live page's.
    if (owner != nullptr && ! owner->isBeingDestroyed && ! isDetached())
        owner->unregisterPatterns (patternIds);
}

// Scratch pages (tagging, imports) never touch what the model plays.
bool PageModel::playsInModel() const
{
    // A detached page copies the live page's index, so it counts as playing in the model when its
    // live page does; its releases are then recorded.
    return owner != nullptr && canEverNotify (index);
}

bool PageModel::mayNotify() const
{
    // E.g. page 42 never notifies, while page 3 is silent only while muted or while
    // offlineRenderActive counts a render.
    return canEverNotify (index) && ! muted && (owner == nullptr || owner->offlineRenderActive == 0);
}

void PageModel::notifyChange (const char* message)
{
    if (! mayNotify())
        return;

    // The host is told before the message goes out; a detached page records the notification
    // instead of telling the host.
    if (detachedChanges != nullptr)
        detachedChanges->addHostNotification();
    else if (owner != nullptr)
        owner->informHostAboutChanges();

    sendModelMessage ({ owner, detachedChanges }, *this, message);
}

void PageModel::releasePlayback (PlaybackRelease::Kind kind)
{
    // Scratch pages return here, so their setters leave the running sequencers alone; a detached
    // page records the kind for the live page to carry out after the swap.
    if (! playsInModel())
        return;

    if (detachedChanges != nullptr)
        detachedChanges->addPlaybackRelease (kind);
    else
        owner->releasePlayback (kind);
}

void PageModel::actionListenerCallback (const juce::String& message)
{
    // Only the page's input transformer is wired to this listener (see the constructor); its
    // messages are passed on under the same rule, from the page itself and after the host is
    // informed.
    if (! mayNotify() || isDetached())
        return;

    if (owner != nullptr)
        owner->informHostAboutChanges();

    sendActionMessage (message);
}

//==============================================================================
void PageModel::init (bool resetSettings, bool resetChannel)
{
    // With resetSettings false, swing, speed, name, scale, tags and the rest keep their values;
    // the arp type, input transformation and patterns are reset either way. Going through the
    // setters makes every actual change notify and release playback.
    if (resetSettings)
    {
        setSwing (0.5);
        setSwingType (16);
        setSpeedModificator (1.0);
        setOctaveShift (0);
        setPresetName ({});
        setDeterministicFactor (-1);
        scaleModel.init();
        setTags ({});
    }

    setArpType (0);
    inputTransformer.reset();

    for (auto* pattern : getPatternModels())
        pattern->init (false, resetChannel);
}

//==============================================================================
// Setters

void PageModel::setSwing (double value)
{
    // storeLocked compares first: storing the current value again takes no lock and sends nothing.
    if (storeLocked (lockingModel(), swing, value))
        notifyChange (swingChangeMessage);
}

void PageModel::setSwingType (int value)
{
    if (! storeLocked (lockingModel(), swingType, value))
        return;

    // The release comes before the message, with the new swing type already stored.
    releasePlayback (PlaybackRelease::inputNotes);
    notifyChange (swingTypeChangeMessage);
}

// Zero, negative, NaN and infinite values are dropped without a message.
void PageModel::setSpeedModificator (double value)
{
    // The step lengths are divided by the speed: it has to be a positive number.
    if (value > 0.0 && std::isfinite (value) && storeLocked (lockingModel(), speedModificator, value))
        notifyChange (speedModificatorChangeMessage);
}

void PageModel::setOctaveShift (int value)
{
    if (storeLocked (lockingModel(), octaveShift, value))
        notifyChange (PatternModel::octShiftChangeMessage);
}

void PageModel::setPresetName (const juce::String& name)
{
    // Unlike the numeric setters, this stores without the callback lock; an equal name changes
    // nothing and sends nothing.
    if (name == presetName)
        return;

    presetName = name;
    notifyChange (presetNameChangeMessage);
}

void PageModel::setDeterministicFactor (int value)
{
    if (storeLocked (lockingModel(), deterministicFactor, value))
        notifyChange (deterministicFactorChangeMessage);
}

void PageModel::setTags (const juce::String& text)
{
    if (text == tags)
        return;

    tags = text;
    notifyChange (tagsChangeMessage);
}

void PageModel::setArpType (int value)
{
    if (! storeLocked (lockingModel(), arpType, value))
        return;

    releasePlayback (PlaybackRelease::inputNotesAndContinuousSequencers);
    notifyChange (arpTypeChangeMessage);
}

void PageModel::setPatternTriggerType (int value)
{
    if (! storeLocked (lockingModel(), patternTriggerType, value))
        return;

    // Every change stops the continuous sequencers; a change to 2 adds the clock restart. So 1 to
    // 2 makes both releases in this order, and 2 to 0 only the first.
    releasePlayback (PlaybackRelease::inputNotesAndContinuousSequencers);

    if (value == 2)
        releasePlayback (PlaybackRelease::clockForContinuousSequencer);

    notifyChange (patternTriggerTypeChangeMessage);
}

//==============================================================================
// Detached pages

template <typename Other, typename Fn>
void PageModel::forEachSetting (Other& other, Fn&& fn)
{
    // Copies and swaps of detached pages go through this list only, so a setting missing here
    // keeps its old value across a restore.
    fn (subProjectGeneratedDataBefore, other.subProjectGeneratedDataBefore);
    fn (patternTriggerType, other.patternTriggerType);
    fn (arpType, other.arpType);
    fn (swing, other.swing);
    fn (swingType, other.swingType);
    fn (octaveShift, other.octaveShift);
    fn (presetName, other.presetName);
    fn (deterministicFactor, other.deterministicFactor);
    fn (tags, other.tags);
    fn (speedModificator, other.speedModificator);
}

void PageModel::copyContentFrom (const PageModel& live)
{
    jassert (isDetached() && ! live.isDetached());

    // Taking the index makes playsInModel and mayNotify of the detached page follow the live
    // page's.
    index = live.index;
    muted = live.muted;
    patternIds = live.patternIds;
    forEachSetting (live, [] (auto& mine, const auto& theirs) { mine = theirs; });
    scaleModel.copyValuesFrom (live.scaleModel);
    inputTransformer.copySettingsFrom (live.inputTransformer);

    // Drops detached patterns beyond the live page's id count; the slots below it are reused or
    // created.
    while (detachedPatterns.size() > patternIds.size())
        detachedPatterns.removeLast();

    for (int slot = 0; slot < patternIds.size(); ++slot)
    {
        auto* source = live.getPatternInSlot (slot);

        // No live pattern for this id: the slot stays empty here too, and prepareToSwapWith and
        // swapContentWith skip it.
        if (source == nullptr)
        {
            detachedPatterns.set (slot, nullptr, true);
            continue;
        }

        // A new detached pattern is bound to this page and its record, so its messages are
        // recorded as well.
        if (detachedPatterns[slot] == nullptr)
            detachedPatterns.set (slot, new PatternModel (*this, *detachedChanges), true);

        detachedPatterns.getUnchecked (slot)->copyContentFrom (*source);
    }
}

void PageModel::prepareToSwapWith (PageModel& detached)
{
    jassert (! isDetached() && detached.isDetached());
    auto& changes = *detached.detachedChanges;

    // Maps each detached object to the live one it stands for, so that what the record holds can
    // be carried out by the live objects after the swap.
    changes.addCounterpart (detached, *this);
    changes.addCounterpart (detached.scaleModel, scaleModel);
    changes.addCounterpart (detached.inputTransformer, inputTransformer);

    for (int slot = 0; slot < patternIds.size(); ++slot)
        if (auto* pattern = getPatternInSlot (slot))
            if (auto* other = detached.getPatternInSlot (slot))
                pattern->prepareToSwapWith (*other);
}

void PageModel::swapContentWith (PageModel& detached)
{
    // Equal ids make slot i on both sides the same pattern; copyContentFrom set them equal.
    jassert (! isDetached() && detached.isDetached() && detached.patternIds == patternIds);

    // After the swap the detached page holds the old live values and leaves with them.
    forEachSetting (detached, [] (auto& mine, auto& theirs) { std::swap (mine, theirs); });
    scaleModel.swapValuesWith (detached.scaleModel);
    inputTransformer.swapSettingsWith (detached.inputTransformer);

    for (int slot = 0; slot < patternIds.size(); ++slot)
        if (auto* pattern = getPatternInSlot (slot))
            if (auto* other = detached.getPatternInSlot (slot))
                pattern->swapContentWith (*other);
}

//==============================================================================
// Patterns

PatternModel* PageModel::getPatternInSlot (int slot) const
{
    // E.g. slot -1 or 30 gives null, as does a page without an owner.
    if (owner == nullptr || ! juce::isPositiveAndBelow (slot, patternIds.size()))
        return nullptr;

    if (isDetached())
        return detachedPatterns[slot];

    // The registry gives null for an id it does not hold.
    return owner->getPatternModelForId (patternIds.getUnchecked (slot));
}

juce::Array<PatternModel*> PageModel::getPatternModels() const
{
    juce::Array<PatternModel*> result;

    // Empty slots are skipped, so an index in the result need not equal the slot.
    for (int slot = 0; slot < patternIds.size(); ++slot)
        if (auto* pattern = getPatternInSlot (slot))
            result.add (pattern);

    return result;
}

juce::Array<int> PageModel::getActiveToplevelPatternIDs (bool onlyStartHere) const
{
    juce::Array<int> result;
    getActiveToplevelPatternIDs (onlyStartHere, result);
    return result;
}

void PageModel::getActiveToplevelPatternIDs (bool onlyStartHere, juce::Array<int>& dest) const
{
    // clearQuick keeps dest's storage. Top-level means active == 1 with an input source of 0 or
    // more.
    dest.clearQuick();

    for (int slot = 0; slot < patternIds.size(); ++slot)
    {
        const auto* pattern = getPatternInSlot (slot);

        if (pattern != nullptr && pattern->active == 1 && pattern->inputSource >= 0
            && (! onlyStartHere || pattern->startHere != 0))
            dest.add (patternIds.getUnchecked (slot));
    }
}

// A group is a top-level pattern plus the active children (input source -1) after it, up to the
// next top-level one; this returns the slot of the group's last member. E.g. with slot 0
// top-level, 1 child, 2 inactive, 3 child and 4 top-level: n 0 gives 3, n 1 gives 4, n 2 gives -1.
int PageModel::getLastPositionOfToplevelPattern (int n) const
{
    int numToplevel = 0;

    for (int slot = 0; slot < patternIds.size(); ++slot)
        if (auto* pattern = getPatternInSlot (slot))
            if (pattern->active == 1 && pattern->inputSource >= 0)
                ++numToplevel;

    if (n < 0 || n >= numToplevel)
        return -1;

    int toplevelCount = -1;
    int remembered = -1;
    bool inside = false;

    for (int slot = 0; slot < patternIds.size(); ++slot)
    {
        const auto* pattern = getPatternInSlot (slot);

        if (pattern == nullptr || pattern->active != 1)
            continue;

        // An active pattern with an input source below -1 neither ends nor extends the group.
        if (pattern->inputSource >= 0)
        {
            if (inside)
                break;

            if (++toplevelCount == n)
            {
                remembered = slot;
                inside = true;
            }
        }
        else if (pattern->inputSource == -1 && inside)
        {
            remembered = slot;
        }
    }

    return remembered;
}

juce::Array<PatternModel*> PageModel::addActivePatternsFromSecondPage (PageModel* secondPage, int startSlot, bool asChildren)
{
    juce::Array<PatternModel*> result;

    if (secondPage == nullptr || owner == nullptr || ! owner->canCopyPatternContent() || startSlot < 0)
        return result;

    juce::Array<PatternModel*> sources;

    // Any active value other than 0 counts here, unlike the top-level queries, which require 1.
    for (auto* pattern : secondPage->getPatternModels())
        if (pattern->active != 0)
            sources.add (pattern);

    // E.g. startSlot 25 with six sources would need slots 25 to 30, one too many, so nothing is
    // written.
    if (startSlot + sources.size() > patternIds.size())
        return result;

    int slot = startSlot;

    for (auto* source : sources)
    {
        if (auto* target = getPatternInSlot (slot))
        {
            owner->copyPatternContent (*source, slot, *target);
            result.add (target);

            // Each written pattern becomes a child except one landing in slot 0. The slot still
            // advances past a missing target, which leaves that source out.
            if (asChildren && slot != 0)
                target->setInputSource (-1);
        }

        ++slot;
    }

    return result;
}

juce::Array<PatternModel*> PageModel::addToplevelGroupFromSecondPage (int g, PageModel* secondPage, int n, bool)
{
    juce::Array<PatternModel*> result;

    if (secondPage == nullptr || owner == nullptr || ! owner->canCopyPatternContent())
        return result;

    const int numSlots = patternIds.size();
    // Without group g (-1) the insertion starts at slot 0; when group g ends in slot 29 there is
    // no room.
    const int lastOfGroup = getLastPositionOfToplevelPattern (g);
    const bool hasGroup = lastOfGroup >= 0;
    int insertSlot = lastOfGroup + 1;

    if (insertSlot >= numSlots)
        return result;

    // The n-th top-level pattern of the second page and the last slot of its group.
    int first = -1;
    {
        int count = -1;

        for (int slot = 0; slot < secondPage->patternIds.size() && first < 0; ++slot)
            if (auto* pattern = secondPage->getPatternInSlot (slot))
                if (pattern->active == 1 && pattern->inputSource >= 0 && ++count == n)
                    first = slot;
    }

    if (n < 0 || first < 0)
        return result;

    const int last = secondPage->getLastPositionOfToplevelPattern (n);

    for (int sourceSlot = first; sourceSlot <= last && insertSlot < numSlots; ++sourceSlot)
    {
        auto* source = secondPage->getPatternInSlot (sourceSlot);
        // Each copy overwrites the pattern in the last slot, whose id is then moved to insertSlot
        // while the slots in between shift down by one. E.g. inserting three sources at slot 3
        // overwrites the patterns that were in slots 29, 28 and 27, which end up in slots 3, 4 and
        // 5.
        auto* target = getPatternInSlot (numSlots - 1);

        if (source == nullptr || target == nullptr)
            continue;

        // Read before the copy overwrites it: it tells whether the overwritten pattern was a
        // child.
        const int previousInputSource = target->inputSource;

        owner->copyPatternContent (*source, sourceSlot, *target);

        {
            // The reorder of patternIds is done under the callback lock, which guards edits of
            // what a block reads.
            ModelLock lock (owner);
            const int id = patternIds.getLast();
            patternIds.removeLast();
            patternIds.insert (insertSlot, id);
        }

        bool leaveOut = false;

        if (previousInputSource == -1)
        {
            // The last slot held a child: the page's last group is broken up.
            int groupStart = 0;

            // Searches back from slot 29 for the last active pattern with an input source of
            // exactly 0; when none is found, groupStart stays 0 and every slot is deactivated.
            for (int slot = numSlots - 1; slot >= 0; --slot)
            {
                auto* pattern = getPatternInSlot (slot);

                if (pattern != nullptr && pattern->active == 1 && pattern->inputSource == 0)
                {
                    groupStart = slot;
                    break;
                }
            }

            for (int slot = groupStart; slot < numSlots; ++slot)
                if (auto* pattern = getPatternInSlot (slot))
                    pattern->setActive (0, true);

            // A target moved into the deactivated range is left out of the result.
            leaveOut = groupStart > 0 && groupStart <= insertSlot;
        }

        if (! leaveOut)
            result.addIfNotAlreadyThere (target);

        ++insertSlot;
    }

    // Written patterns join group g as children when it exists; otherwise each one becomes
    // top-level with input source 0, copied children included.
    for (auto* pattern : result)
        pattern->setInputSource (hasGroup ? -1 : 0);

    return result;
}

bool PageModel::needsAScale() const
{
    // The input transformations count only when the trigger type is not 0 (single notes); the
    // patterns are checked in any case.
    if (patternTriggerType != 0)
    {
        if (inputTransformer.needsAScale)
            return true;

        if (auto* ownerTransformer = owner != nullptr ? owner->getOwnerInputTransformer() : nullptr)
            if (ownerTransformer->needsAScale)
                return true;
    }

    for (auto* pattern : getPatternModels())
        if (pattern->needsAScale())
            return true;

    return false;
}

void PageModel::sendNewMessageToAllPatterns (const juce::String& message)
{
    // Patterns that are silent under the notification rule get nothing.
    for (auto* pattern : getPatternModels())
        if (pattern->mayNotify())
            pattern->sendActionMessage (message);
}

int PageModel::getDeterministicChoice (int lowestNote, int modulus) const noexcept
{
    if (modulus < 1)
        return 0;

    // 32-bit wrap-around product, then a remainder that is never negative.
    const auto product = (juce::uint32) deterministicFactor * (juce::uint32) lowestNote * 9337u;
    // The cast applies to product before the remainder. E.g. factor 2, lowest note 60, modulus 7:
    // 1120440 % 7 = 6. With factor -1 the product as int is -560220, and % 7 gives -3, so the
    // result is 4.
    int remainder = (int) product % modulus;

    if (remainder < 0)
        remainder += modulus;

    return remainder;
}
