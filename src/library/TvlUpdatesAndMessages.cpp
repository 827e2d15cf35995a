/*
 * Runs one pass of the news service on its own thread. The pass copies the stored settings into
 * the shared fields under the lock. When a check is due, it asks the general index and then the
 * product index for a message name, downloads a message that is not in the folder yet, and stores
 * the settings again. It then tries the unread product message, or failing that the general one,
 * loads it, filters it against the audience, and announces it with an action message. Message
 * files are read with a size cap and cut at their first NUL byte.
 */
#include "library/TvlUpdatesAndMessages.h"

#include "library/NewsHttpRequests.h"
#include "library/NewsMessageFile.h"
#include "library/NewsSettingsFile.h"
#include "tools/LeadingNumbers.h"
#include "tools/FileBytes.h"
#include "tools/HttpGet.h"
#include "tools/StringTools.h"
#include "tools/TextInput.h"

#include <algorithm>

namespace
{
// A message file holds one answer of the service (at most 256 kB) and a few fields.
constexpr juce::int64 maxMessageFileBytes = 1024 * 1024;

// A message file's text, up to its first NUL byte (a text cannot carry one); empty when
// the file cannot be read.
juce::String messageText (const juce::File& file)
{
    juce::MemoryBlock bytes;

    // A file that cannot be read, or is larger than maxMessageFileBytes, gives an empty text,
    // which never has a headline.
    if (! FileBytes::read (file, bytes, maxMessageFileBytes))
        return {};

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto* end = data + bytes.getSize();
    // The length is the distance to the first NUL, or the whole block when there is none, so bytes
    // after a NUL are ignored.
    return TextInput::fromUtf8 (data, (size_t) (std::find (data, end, '\0') - data));
}
}

TvlUpdatesAndMessages::TvlUpdatesAndMessages()
    : juce::Thread ("TvlUpdatesAndMessages"),
      requests (std::make_unique<NewsHttpRequests>())
{
}

TvlUpdatesAndMessages::~TvlUpdatesAndMessages()
{
    // A running pass is asked to stop and waited for, however long: its request notices the
    // stop within milliseconds. Killing the thread instead would take the host down with it.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void TvlUpdatesAndMessages::setRequests (std::unique_ptr<NewsRequests> newRequests)
{
    // The pass calls requests without the lock, so replacing it while the thread runs would swap
    // the object out under a running fetch.
    jassert (! isThreadRunning());
    requests = std::move (newRequests);
}

void TvlUpdatesAndMessages::setAudience (bool developerMode)
{
    // Cleared first, so calling this again does not pile up words; with developer mode the list
    // becomes product name and version, "devMode", "Linux".
    tags.clear();
    tags.add (productName + " " + version);
    if (developerMode)
        tags.add ("devMode");
    tags.add ("Linux");
    devMode = developerMode;
}

void TvlUpdatesAndMessages::decideWhetherEnabled (const juce::File& versionMarker)
{
    // Only an existing file at least freshContentMs old keeps the service on; a missing marker
    // disables it. Nothing here ever sets enabled back to true.
    const bool contentIsOld = versionMarker.existsAsFile()
                           && currentTimeMs() - versionMarker.getLastModificationTime().toMilliseconds() >= freshContentMs;
    if (! contentIsOld)
        enabled = false;
}

void TvlUpdatesAndMessages::run()
{
    work();
}

//==============================================================================
void TvlUpdatesAndMessages::work()
{
    ++passCounter;
    juce::String nextCheck;

    {
        // nextCheck is copied so that shouldAskTheServer can read it after the lock is released.
        const juce::ScopedLock sl (lock);
        const auto stored = NewsSettingsFile::read (settingsFile);
        workWithGlobalInformation = stored.workWithGlobalInformation;
        workWithProductInformation = stored.workWithProductInformation;
        whenShouldWeCheckTheServerForInformationNextTime = stored.whenShouldWeCheckTheServerForInformationNextTime;
        showThisFileGlobal = stored.showThisFileGlobal;
        showThisFileProduct = stored.showThisFileProduct;
        nextCheck = whenShouldWeCheckTheServerForInformationNextTime;
    }

    if (shouldAskTheServer (nextCheck))
    {
        const auto query = "?pv=" + protocolVersion + "&p=" + productCode + "&v=" + version;
        // In developer mode the indexes asked are "all-dev" and the product code plus "-dev".
        const juce::String suffix (devMode ? "-dev" : "");
        Outcome outcome;

        if (workWithGlobalInformation)
            askForMessage ("all" + suffix, query, showThisFileGlobal, outcome);

        if (workWithProductInformation && ! threadShouldExit())
            askForMessage (productCode + suffix, query, showThisFileProduct, outcome);

        const juce::ScopedLock sl (lock);

        // Only an answered pass moves the next check, to now plus the interval: at now = 1,000,000
        // ms outside developer mode it becomes 173,800,000, stored as decimal text.
        if (outcome.answered)
        {
            whenShouldWeCheckTheServerForInformationNextTime
                = juce::String (currentTimeMs() + (devMode ? devCheckIntervalMs : checkIntervalMs));
            writeSettings();
        }
        else if (outcome.isNew)
        {
            writeSettings();
        }
    }

    if (threadShouldExit())
        return;

    // A switched-off kind gives an empty name, which chooseCandidate turns down.
    juce::String product, general;
    {
        const juce::ScopedLock sl (lock);
        product = workWithProductInformation ? showThisFileProduct : juce::String();
        general = workWithGlobalInformation ? showThisFileGlobal : juce::String();
    }

    // The product message takes precedence; the general one is tried only when no product message
    // was announced.
    if (! chooseCandidate (product))
        chooseCandidate (general);
}

bool TvlUpdatesAndMessages::shouldAskTheServer (const juce::String& nextCheck) const
{
    // Only ever the maker's web server: a base address of another scheme asks nothing.
    if (! enabled || ! HttpGet::isWebAddress (baseAddress))
        return false;

    if (nextCheck.isEmpty())
        return true;

    // Only the leading digits count, and text without any reads as 0, which is always in the past,
    // so the server is asked.
    const auto stored = nextCheck.initialSectionContainingOnly ("0123456789").getLargeIntValue();
    const auto now = currentTimeMs();
    // In developer mode a check time more than devIgnoreAheadMs ahead is ignored; for example, one
    // left 48 hours ahead by a normal pass does not block developer checks.
    return now > stored || (devMode && stored - now > devIgnoreAheadMs);
}

juce::String TvlUpdatesAndMessages::fetch (const juce::String& url)
{
    if (threadShouldExit())
        return {};

    // The callback lets a running request stop once the thread is asked to exit; any status but
    // 200 gives empty text, which counts as no answer.
    const auto answer = requests->get (url, [this] { return threadShouldExit(); });
    return answer.status == 200 ? answer.text : juce::String();
}

// False when the answer counts as no answer: nothing came, or the name is not a plain name.
static bool nameFromIndex (const juce::String& text, juce::String& name)
{
    name = StringTools::getContentBetweenTags (text, "info");
    // Text that names no message (empty name) still counts as an answer: the server has nothing to
    // show.
    return text.isNotEmpty() && (name.isEmpty() || NewsMessageFile::isValidName (name));
}

// The general index is asked first, on a fresh outcome; the product index's answer adds
// to it, and a failed download leaves the pass unanswered.
void TvlUpdatesAndMessages::askForMessage (const juce::String& index, const juce::String& query,
                                           juce::String& showThisFile, Outcome& outcome)
{
    juce::String name;

    if (! nameFromIndex (fetch (baseAddress + index + query), name))
        return;

    if (name.isEmpty())
    {
        outcome.answered = true;
        return;
    }

    {
        const juce::ScopedLock sl (lock);

        // A message already in the folder is not downloaded again; it is named for showing only
        // while it is unread.
        if (NewsMessageFile::messageFile (folder, name).existsAsFile())
        {
            outcome.answered = true;
            if (! thisInformationWasReadAlready (name))
            {
                showThisFile = name;
                outcome.isNew = true;
            }
            return;
        }
    }

    if (! downloadMessage (name, query))
    {
        // This also undoes an answer from the general index earlier in the same pass, so the check
        // time is not moved.
        outcome.answered = false;
        return;
    }

    const juce::ScopedLock sl (lock);
    showThisFile = name;
    outcome = { true, true };
}

bool TvlUpdatesAndMessages::downloadMessage (const juce::String& name, const juce::String& query)
{
    // An error page or a text without a headline is not a message.
    const auto text = fetch (baseAddress + name + query);

    // Nothing is written once a stop was asked for. The write happens under the lock because the
    // folder's files are shared with the message thread.
    if (! NewsMessageFile::hasHeadline (text) || threadShouldExit())
        return false;

    const juce::ScopedLock sl (lock);
    return NewsMessageFile::messageFile (folder, name).replaceWithText (text, false, false, nullptr);
}

bool TvlUpdatesAndMessages::chooseCandidate (const juce::String& name)
{
    if (name.isEmpty() || thisInformationWasReadAlready (name))
        return false;

    {
        const juce::ScopedLock sl (lock);
        const auto file = NewsMessageFile::messageFile (folder, name);

        // Without a headline the file is not loaded, and the message loaded before stays.
        if (! NewsMessageFile::hasHeadline (messageText (file)))
            return false;

        // The message is loaded before it is filtered, so a rejected one still replaces
        // informationMap. Nested locking through the helpers works because juce::CriticalSection
        // is re-entrant.
        loadThisInformation (name);

        if (! workingOnTheDataIsOK())
            return false;
    }

    // The flag is set before the message goes out; the broadcaster delivers the message on the
    // message thread.
    showInformation = true;
    sendActionMessage (showInformationMessage);
    return true;
}

//==============================================================================
bool TvlUpdatesAndMessages::thisInformationWasReadAlready (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    return NewsMessageFile::readMarker (folder, name).existsAsFile();
}

void TvlUpdatesAndMessages::loadThisInformation (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    // Cleared first, so that keys of the message loaded before do not remain.
    informationMap.clear();
    currentInformationName = name;

    const auto file = NewsMessageFile::messageFile (folder, name);
    const auto values = NewsMessageFile::valuesOf (messageText (file));

    for (const auto& key : values.getAllKeys())
        informationMap.set (key, values[key]);
}

bool TvlUpdatesAndMessages::workingOnTheDataIsOK() const
{
    const auto onlyShowFor = getInformationData ("onlyShowFor", {});
    // The audience words are compared whole and with letter case: onlyShowFor must equal one of
    // them, and doNotShowFor must equal none.
    if (onlyShowFor.isNotEmpty() && ! tags.contains (onlyShowFor))
        return false;

    const auto doNotShowFor = getInformationData ("doNotShowFor", {});
    if (doNotShowFor.isNotEmpty() && tags.contains (doNotShowFor))
        return false;

    juce::StringArray date;
    // The date is expected as year-month-day; any other number of pieces skips the date check.
    date.addTokens (getInformationData ("relevantUntil", {}), "-", "");

    if (date.size() == 3)
    {
        // Years past 9999 are as good as never; far larger ones would overflow the
        // framework's date arithmetic.
        const int year = juce::jlimit (0, 9999, LeadingNumbers::readInt (date[0]));
        // Months in juce::Time count from 0, hence the minus one; the time is 01:01:01 local on
        // the last day.
        const juce::Time lastDay (year, LeadingNumbers::readInt (date[1]) - 1, LeadingNumbers::readInt (date[2]), 1, 1, 1, 0, true);
        // Adding one day in milliseconds keeps the message valid until 01:01:01 of the following
        // day.
        if (lastDay.toMilliseconds() + 86400000 < currentTimeMs())
            return false;
    }

    const auto notForVersion = getInformationData ("version", {});
    // "version" names the one product version that must not see the message.
    return ! (notForVersion.isNotEmpty() && notForVersion == productName + " " + version);
}

// For views that flipped a workWith switch; writeSettings itself expects the caller to hold the
// lock.
void TvlUpdatesAndMessages::storeSettingStates()
{
    const juce::ScopedLock sl (lock);
    writeSettings();
}

void TvlUpdatesAndMessages::writeSettings()
{
    NewsSettingsFile::Values values;
    values.workWithGlobalInformation = workWithGlobalInformation;
    values.workWithProductInformation = workWithProductInformation;
    values.whenShouldWeCheckTheServerForInformationNextTime = whenShouldWeCheckTheServerForInformationNextTime;
    values.showThisFileGlobal = showThisFileGlobal;
    values.showThisFileProduct = showThisFileProduct;
    NewsSettingsFile::write (settingsFile, values);
}

juce::String TvlUpdatesAndMessages::getInformationData (const juce::String& key, const juce::String& fallback) const
{
    const juce::ScopedLock sl (lock);
    // Values are trimmed; a missing key gives the fallback, not an empty string.
    return informationMap.contains (key) ? informationMap[key].trim() : fallback;
}

juce::String TvlUpdatesAndMessages::getCurrentInformationName() const
{
    const juce::ScopedLock sl (lock);
    return currentInformationName;
}

void TvlUpdatesAndMessages::flagThisInformationAsRead (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    const auto marker = NewsMessageFile::readMarker (folder, name);

    // When readMarker gives the default File, nothing is marked or cleared.
    if (marker == juce::File())
        return;

    // Only the marker's existence is checked later, so its content does not matter.
    marker.replaceWithText ("1", false, false, nullptr);
    bool cleared = false;

    // One name can be both the general and the product message; both are cleared, and the settings
    // are written once.
    if (name == showThisFileGlobal)
    {
        showThisFileGlobal = {};
        cleared = true;
    }

    if (name == showThisFileProduct)
    {
        showThisFileProduct = {};
        cleared = true;
    }

    if (cleared)
        writeSettings();
}
