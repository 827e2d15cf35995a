/*
 * Records the detached page's effects as one ordered list of events and maps each detached object
 * to its live counterpart. Each of the three replay passes walks the whole list and acts only on
 * its own event types, so recorded order holds within each kind. clear resets the list, the
 * release memory and both maps for the next detached page.
 */
#include "model/DetachedPageChanges.h"
#include "model/ModelOwner.h"
#include "model/PatternModel.h"

void DetachedPageChanges::takeMessage (juce::ActionBroadcaster& sender, const char* message)
{
    events.push_back ({ Type::directMessage, &sender, message });
}

void DetachedPageChanges::addModelMessage (juce::ActionBroadcaster& sender, const char* message)
{
    events.push_back ({ Type::modelMessage, &sender, message });
}

void DetachedPageChanges::addHostNotification()
{
    events.push_back ({ Type::hostNotification });
}

// Only a repeat of the kind recorded directly before is dropped: the kinds A, B, A are all three
// recorded.
void DetachedPageChanges::addPlaybackRelease (PlaybackRelease::Kind kind)
{
    // The releases are made back to back under one hold of the callback lock, where one
    // that follows the same one changes nothing more (a page read releases once per pattern).
    if (lastRelease == (int) kind)
        return;

    lastRelease = (int) kind;
    Event e { Type::playbackRelease };
    e.release = kind;
    events.push_back (e);
}

void DetachedPageChanges::addContentReplacement (PatternModel& pattern)
{
    events.push_back ({ Type::contentReplacement, &pattern });
}

void DetachedPageChanges::addCounterpart (juce::ActionBroadcaster& detached, juce::ActionBroadcaster& live)
{
    broadcasters[&detached] = &live;
}

void DetachedPageChanges::addCounterpart (PatternModel& detached, PatternModel& live)
{
    patterns[&detached] = &live;
    // A pattern is also entered as a broadcaster, so messages recorded for the detached pattern
    // reach the live one.
    broadcasters[static_cast<juce::ActionBroadcaster*> (&detached)] = &live;
}

juce::ActionBroadcaster* DetachedPageChanges::liveBroadcasterFor (const void* detached) const
{
    const auto it = broadcasters.find (detached);
    jassert (it != broadcasters.end());
    // Without a counterpart the result is null and the caller drops the event; debug builds stop
    // at the assertion.
    return it != broadcasters.end() ? it->second : nullptr;
}

void DetachedPageChanges::tellContentListeners()
{
    for (const auto& e : events)
    {
        if (e.type != Type::contentReplacement)
            continue;

        // A pattern without a counterpart is skipped, so its listeners hear nothing.
        if (const auto it = patterns.find (e.source); it != patterns.end())
        {
            auto& live = *it->second;
            live.contentListeners.call ([&live] (PatternModel::ContentListener& l) { l.patternContentWillBeReplaced (live); });
        }
    }
}

void DetachedPageChanges::releasePlayback (ModelOwner& model)
{
    for (const auto& e : events)
        if (e.type == Type::playbackRelease)
            model.releasePlayback (e.release);
}

void DetachedPageChanges::sendMessages (ModelOwner& model)
{
    for (const auto& e : events)
    {
        switch (e.type)
        {
            case Type::modelMessage:
                if (auto* live = liveBroadcasterFor (e.source))
                    sendModelMessage (&model, *live, e.message);
                break;

            case Type::directMessage:
                if (auto* live = liveBroadcasterFor (e.source))
                    live->sendActionMessage (e.message);
                break;

            case Type::hostNotification:
                model.informHostAboutChanges();
                break;

            // These are handled by releasePlayback and tellContentListeners.
            case Type::playbackRelease:
            case Type::contentReplacement:
            default:
                break;
        }
    }
}

void DetachedPageChanges::clear()
{
    events.clear();
    // Reset so that the first release recorded after clearing is never taken for a repeat.
    lastRelease = -1;
    broadcasters.clear();
    patterns.clear();
}
