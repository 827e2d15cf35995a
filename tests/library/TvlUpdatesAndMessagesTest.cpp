/*
 * Drives the news service through whole passes against a local fake server and a temporary news
 * folder. Each test seeds the server's answers and settings.dat, builds a service with
 * makeService, and runs one pass. It then checks which URLs were asked for and in what order, what
 * landed in the folder and settings, and whether showInformationMessage went out. A pass asks for
 * the general index, fetches each new message it names, and only then asks for the product index.
 * Later tests cover filtering, names or URLs that would leave the folder or the web, and
 * destroying the service while a request hangs.
 */
#include "library/NewsHttpRequests.h"
#include "library/NewsMessageFile.h"
#include "NewsFixture.h"
#include "support/FolderContents.h"
#include "support/HangWatchdog.h"
#include "support/PumpUntil.h"

using namespace newstest;

using NewsPass = NewsFixture;

// Two days is 172800000 ms, so the next check is stored at testNow + 172800000 and the new message
// becomes the waiting general entry.
TEST_F (NewsPass, FirstPassAsksForBothNamesDownloadsTheNewMessageAndAnnouncesIt)
{
    server.serve ("all", "<info>spring-sale</info>");
    server.serve ("tx", "<info></info>");
    server.serve ("spring-sale", message ("Spring sale"));

    auto news = makeService();
    testenv::MessageRecorder recorder (*news);
    runPass (*news);

    // The order shows the message named by the general index is downloaded before the product
    // index is even asked for.
    EXPECT_EQ (server.requests().joinIntoString (" "), (juce::StringArray { "/ud/all" + query(), "/ud/spring-sale" + query(), "/ud/tx" + query() }).joinIntoString (" "));
    EXPECT_EQ (folder.getChildFile ("spring-sale.dat").loadFileAsString(), message ("Spring sale"));
    // settingsLines takes the next check time, then the waiting general name, then the waiting
    // product name, as writeSettings does.
    EXPECT_EQ (settingsText(), settingsLines (juce::String (testNow + 172800000), "spring-sale", ""));
    EXPECT_EQ (recorder.count (TvlUpdatesAndMessages::showInformationMessage), 1);
    EXPECT_TRUE (news->showInformation);
    EXPECT_EQ (news->passCounter, 1);
    EXPECT_EQ (news->getCurrentInformationName(), "spring-sale");
    EXPECT_EQ (news->getInformationData ("h1", {}), "Spring sale");
    EXPECT_EQ (news->getInformationData ("theme", {}), "B");
    // The caller's "x" is not used because valuesOf fills every known tag with its default, so
    // buttonText is never missing.
    EXPECT_EQ (news->getInformationData ("buttonText", "x"), "More info");

    // The banner's button: read for good, no longer waiting.
    news->flagThisInformationAsRead (news->getCurrentInformationName());
    // Flagging writes a ".read" marker beside the ".dat" and clears the waiting name but leaves
    // the next check time as it was.
    EXPECT_EQ (folder.getChildFile ("spring-sale.read").loadFileAsString(), "1");
    EXPECT_EQ (settingsText(), settingsLines (juce::String (testNow + 172800000), "", ""));

    // One second later is still before the stored check time, so nothing is asked; the read
    // message is no longer waiting, so nothing is announced either.
    auto later = makeService (false, testNow + 1000);
    testenv::MessageRecorder laterRecorder (*later);
    runPass (*later);
    EXPECT_EQ (server.requests().size(), 3);
    EXPECT_EQ (laterRecorder.count (TvlUpdatesAndMessages::showInformationMessage), 0);
}

TEST_F (NewsPass, BeforeTheNextCheckNothingIsAskedButTheWaitingMessageIsAnnounced)
{
    // The check time lies one second ahead, so the pass only loads the waiting message from disc.
    folder.getChildFile ("waiting.dat").replaceWithText (message ("Still here"));
    writeSettings (juce::String (testNow + 1000), "waiting", "");

    auto news = makeService();
    testenv::MessageRecorder recorder (*news);
    runPass (*news);

    EXPECT_EQ (server.http->getRequestCount(), 0);
    EXPECT_EQ (recorder.count (TvlUpdatesAndMessages::showInformationMessage), 1);
    EXPECT_EQ (news->getInformationData ("h1", {}), "Still here");
}

TEST_F (NewsPass, DevModeIgnoresATimeFarAheadAndAsksForTheDevNames)
{
    // A stored time two days ahead would block a normal pass; in dev mode it is far enough ahead
    // to be ignored.
    writeSettings (juce::String (testNow + 172800000), "", "");
    server.serve ("all-dev", "<info></info>");
    server.serve ("tx-dev", "<info></info>");

    auto news = makeService (true);
    // The tags carry the product version, a dev marker and the platform name that the onlyShowFor
    // and doNotShowFor filters compare against.
    EXPECT_EQ (news->tags.joinIntoString (" "), (juce::StringArray { "Tonalyx 2.6.0", "devMode", "Linux" }).joinIntoString (" "));
    runPass (*news);

    EXPECT_EQ (server.requests().joinIntoString (" "), (juce::StringArray { "/ud/all-dev" + query(), "/ud/tx-dev" + query() }).joinIntoString (" "));
    // In dev mode the next check is only two minutes (120000 ms) after now.
    EXPECT_EQ (settingsText(), settingsLines (juce::String (testNow + 120000), "", ""));

    // Within five minutes ahead the stored time holds.
    auto again = makeService (true);
    runPass (*again);
    // Still two requests: the second service found the fresh two-minute time and asked nothing.
    EXPECT_EQ (server.requests().size(), 2);
}

TEST_F (NewsPass, AMessageThatIsThereAlreadyIsNotDownloadedAgain)
{
    // With the ".dat" already present, the pass skips the download but still makes the name the
    // waiting message.
    folder.getChildFile ("known.dat").replaceWithText (message ("Known"));
    server.serve ("all", "<info>known</info>");
    server.serve ("tx", "<info></info>");

    auto news = makeService();
    runPass (*news);

    EXPECT_EQ (server.requests().joinIntoString (" "), (juce::StringArray { "/ud/all" + query(), "/ud/tx" + query() }).joinIntoString (" "));
    EXPECT_TRUE (news->showInformation);
    EXPECT_EQ (news->getCurrentInformationName(), "known");
}

TEST_F (NewsPass, TheProductMessageComesFirstAndTheGeneralOneAfterIt)
{
    folder.getChildFile ("general.dat").replaceWithText (message ("General"));
    folder.getChildFile ("product.dat").replaceWithText (message ("Product"));
    // Both a general and a product message are waiting; the product one is announced first.
    writeSettings (juce::String (testNow + 1000), "general", "product");

    auto first = makeService();
    runPass (*first);
    EXPECT_EQ (first->getCurrentInformationName(), "product");
    first->flagThisInformationAsRead ("product");
    // Only the product name is cleared; the general one stays waiting for the next service to
    // show.
    EXPECT_EQ (settingsText(), settingsLines (juce::String (testNow + 1000), "general", ""));

    auto second = makeService();
    runPass (*second);
    EXPECT_EQ (second->getCurrentInformationName(), "general");
}

TEST_F (NewsPass, ProductMessagesSwitchedOffAreNeitherAskedForNorShown)
{
    folder.getChildFile ("product.dat").replaceWithText (message ("Product"));
    // The two extra settings values switch general messages on and product messages off, as
    // workWithProductInformation reads back false.
    writeSettings ("", "", "product", "1", "0");
    server.serve ("all", "<info></info>");

    auto news = makeService();
    testenv::MessageRecorder recorder (*news);
    runPass (*news);

    // With product messages off, the product index "tx" is never requested.
    EXPECT_EQ (server.requests().joinIntoString (" "), (juce::StringArray { "/ud/all" + query() }).joinIntoString (" "));
    EXPECT_FALSE (news->workWithProductInformation);
    EXPECT_EQ (recorder.count (TvlUpdatesAndMessages::showInformationMessage), 0);
    // The waiting product name is kept though it is not shown, and both switches are written back
    // unchanged.
    EXPECT_EQ (settingsText(), settingsLines (juce::String (testNow + 172800000), "", "product", "1", "0"));
}

TEST_F (NewsPass, ADisabledServiceAsksNothingButAnnouncesAWaitingMessage)
{
    folder.getChildFile ("waiting.dat").replaceWithText (message ("Waiting"));
    writeSettings ("", "waiting", "");
    server.serve ("all", "<info>other</info>");

    auto news = makeService();
    // Clearing enabled stops all requests but not the announcement of a message already on disc.
    news->enabled = false;
    runPass (*news);

    EXPECT_EQ (server.http->getRequestCount(), 0);
    EXPECT_TRUE (news->showInformation);
    EXPECT_EQ (news->getCurrentInformationName(), "waiting");
}

TEST_F (NewsPass, TheFilterOverTheLoadedMessage)
{
    const auto localMs = [] (int day, int hour, int minute)
    {
        // Month 0 is January and the last flag asks for local time, so localMs (15, 1, 0) is 01:00
        // on 15 January 2027.
        return juce::Time (2027, 0, day, hour, minute, 0, 0, true).toMilliseconds();
    };

    // Each case adds its tags to one waiting message, runs the service at the given now and
    // expects shown or not.
    const struct { const char* what; juce::String extra; juce::int64 now; bool shown; } cases[] = {
        { "no filter",                 "",                                                   testNow, true },
        { "only for this platform",    "<onlyShowFor> Linux </onlyShowFor>",                 testNow, true },
        { "only for another",          "<onlyShowFor>Mac</onlyShowFor>",                     testNow, false },
        { "not for this platform",     "<doNotShowFor>Linux</doNotShowFor>",                 testNow, false },
        { "not for another",           "<doNotShowFor>Windows</doNotShowFor>",               testNow, true },
        { "until yesterday, early",    "<relevantUntil>2027-1-14</relevantUntil>",           localMs (15, 1, 0), true },
        { "until yesterday, later",    "<relevantUntil>2027-01-14</relevantUntil>",          localMs (15, 1, 2), false },
        { "until today",               "<relevantUntil>2027-1-15</relevantUntil>",           localMs (15, 23, 0), true },
        { "year and month only",       "<relevantUntil>2001-01</relevantUntil>",             testNow, true },
        // Beyond the int range a year is far away, not wrapped round: 2^32 + 2027 is no 2027.
        { "year beyond the int range", "<relevantUntil>4294969323-1-14</relevantUntil>",     localMs (15, 1, 2), true },
        { "year just past the int range", "<relevantUntil>2147483648-1-14</relevantUntil>",  localMs (15, 1, 2), true },
        { "month and day past the int range", "<relevantUntil>2027-99999999999-99999999999</relevantUntil>", localMs (15, 1, 2), true },
        { "not for this version",      "<version>Tonalyx 2.6.0</version>",                   testNow, false },
        { "not for another version",   "<version>Tonalyx 2.5.0</version>",                   testNow, true },
    };

    for (const auto& c : cases)
    {
        folder.getChildFile ("msg.dat").replaceWithText (message ("Filtered", c.extra));
        // The check time sits one second past the case's now, so no request is made and only the
        // filter decides.
        writeSettings (juce::String (c.now + 1000), "msg", "");

        auto news = makeService (false, c.now);
        runPass (*news);
        // showInformation is atomic, hence load() to compare it as a plain bool.
        EXPECT_EQ (news->showInformation.load(), c.shown) << c.what;
    }
}

TEST_F (NewsPass, ButtonTextIsEmptyOnlyWhenTheTagIsThereAndEmpty)
{
    auto news = makeService();

    folder.getChildFile ("a.dat").replaceWithText (message ("A", "<buttonText></buttonText>"));
    news->loadThisInformation ("a");
    // A tag present but empty yields an empty string, not the caller's fallback.
    EXPECT_EQ (news->getInformationData ("buttonText", "More info"), "");

    folder.getChildFile ("b.dat").replaceWithText (message ("B"));
    news->loadThisInformation ("b");
    // For a known tag that is absent, the parser's default wins over the caller's fallback.
    EXPECT_EQ (news->getInformationData ("buttonText", "fallback"), "More info");
    // Only a tag the parser does not know returns the caller's fallback.
    EXPECT_EQ (news->getInformationData ("unknown", "fallback"), "fallback");
}

// What the server or settings.dat say must never reach outside the news folder, and
// anything that is not a real message is not news.
TEST_F (NewsPass, HostileOrBrokenAnswersWriteNothingAndAnnounceNothing)
{
    // As in the product's base folder, a settings folder lies two levels above the news folder.
    const auto outside = home.getChildFile ("settings").getChildFile ("evil.dat");
    // The settings folder must exist so that a write escaping the news folder would really land in
    // it.
    ASSERT_TRUE (outside.getParentDirectory().createDirectory().wasOk());

    const auto absolute = home.getChildFile ("settings").getChildFile ("evil").getFullPathName();

    const struct { const char* what; std::function<void (NewsServer&)> serve; } cases[] = {
        { "climbing name", [] (NewsServer& s) { s.serve ("all", "<info>../../settings/evil</info>");
                                                s.serve ("tx", "<info>../../settings/evil</info>");
                                                s.serveAt ("/settings/evil", message ("Evil")); } },
        { "absolute name", [&] (NewsServer& s) { s.serve ("all", "<info>" + absolute + "</info>");
                                                 s.serve ("tx", "<info>" + absolute + "</info>");
                                                 s.serve (absolute, message ("Evil")); } },
        { "name with a dot", [] (NewsServer& s) { s.serve ("all", "<info>evil.dat</info>");
                                                  s.serve ("evil.dat", message ("Evil")); } },
        { "index error page", [] (NewsServer& s) { s.serve ("all", "<info>evil</info>", 404);
                                                   s.serve ("tx", "<info>evil</info>", 500);
                                                   s.serve ("evil", message ("Evil")); } },
        { "message error page", [] (NewsServer& s) { s.serve ("all", "<info>evil</info>");
                                                     s.serve ("tx", "<info>evil</info>");
                                                     s.serve ("evil", message ("Not found"), 404); } },
        { "message missing", [] (NewsServer& s) { s.serve ("all", "<info>evil</info>"); } },
        { "message without headline", [] (NewsServer& s) { s.serve ("all", "<info>evil</info>");
                                                           s.serve ("evil", "<h1> </h1><h2>just a line</h2>"); } },
    };

    for (const auto& c : cases)
    {
        // Each case starts from an empty data tree and a fresh server, so earlier cases leave
        // nothing behind.
        home.getChildFile ("data").deleteRecursively();
        folder.createDirectory();
        server.clear();
        c.serve (server);
        const testenv::FolderContents before (home);

        auto news = makeService();
        testenv::MessageRecorder recorder (*news);
        runPass (*news);

        // No file under home may change, settings.dat included, since the news folder lies under
        // home.
        EXPECT_EQ (testenv::FolderContents (home).differencesTo (before), juce::StringArray()) << c.what;
        EXPECT_FALSE (outside.exists()) << c.what;
        EXPECT_EQ (recorder.count (TvlUpdatesAndMessages::showInformationMessage), 0) << c.what;
        EXPECT_FALSE (news->showInformation) << c.what;
    }
}

TEST_F (NewsPass, OnlyWebAddressesAreEverFetched)
{
    // A base address on the disc with everything a pass would like to find.
    const auto disc = home.getChildFile ("disc").getChildFile ("ud");
    // Every file a pass would want is present on the disc, so any fetch through a file URL would
    // succeed.
    ASSERT_TRUE (disc.createDirectory().wasOk());
    disc.getChildFile ("all").replaceWithText ("<info>local</info>");
    disc.getChildFile ("local").replaceWithText (message ("Local"));
    const testenv::FolderContents before (home);

    // A file URL, an FTP URL and a bare path: none is an HTTP address.
    for (const auto& base : { "file://" + disc.getFullPathName() + "/", juce::String ("ftp://127.0.0.1/ud/"), juce::String ("/ud/") })
    {
        auto news = makeService();
        news->baseAddress = base;
        testenv::MessageRecorder recorder (*news);
        runPass (*news);

        // Nothing may be written, not even a copy of the disc's message.
        EXPECT_EQ (testenv::FolderContents (home).differencesTo (before), juce::StringArray()) << base;
        EXPECT_EQ (recorder.count (TvlUpdatesAndMessages::showInformationMessage), 0) << base;
    }
}

TEST_F (NewsPass, NamesReadBackFromTheSettingsMustBePlainNames)
{
    // A message file outside the folder that a crafted settings.dat points at.
    home.getChildFile ("data").getChildFile ("x.dat").replaceWithText (message ("Outside"));
    // One name climbs out relative to the folder, the other is absolute.
    writeSettings (juce::String (testNow + 1000), "../x", "/tmp/x");

    auto news = makeService();
    runPass (*news);

    EXPECT_FALSE (news->showInformation);
    // Both names are dropped on reading, so neither can be used later.
    EXPECT_EQ (news->showThisFileGlobal, "");
    EXPECT_EQ (news->showThisFileProduct, "");

    // A climbing name passed to flagThisInformationAsRead must not create a ".read" marker
    // outside.
    news->flagThisInformationAsRead ("../x");
    EXPECT_FALSE (home.getChildFile ("data").getChildFile ("x.read").exists());
}

TEST_F (NewsPass, AWaitingMessageWhoseFileIsGoneIsNotAnnounced)
{
    // Waiting names whose ".dat" files do not exist.
    writeSettings (juce::String (testNow + 1000), "gone", "also-gone");

    auto news = makeService();
    testenv::MessageRecorder recorder (*news);
    runPass (*news);

    EXPECT_EQ (recorder.count (TvlUpdatesAndMessages::showInformationMessage), 0);
    EXPECT_FALSE (news->showInformation);
}

namespace
{
// The real requests, each noted when it comes back, in a count that outlives the service.
struct ReturnsNoted : NewsRequests
{
    explicit ReturnsNoted (std::shared_ptr<std::atomic<int>> count) : returned (std::move (count)) {}

    Answer get (const juce::String& url, const std::function<bool()>& shouldStop) override
    {
        // The count is raised only after get returns, so a count of one proves the call came back
        // rather than being cut off.
        auto answer = http.get (url, shouldStop);
        ++*returned;
        return answer;
    }

    NewsHttpRequests http;
    std::shared_ptr<std::atomic<int>> returned;
};
}

TEST_F (NewsPass, DestroyingTheServiceDuringAStalledRequestIsQuickAndAsksNothingMore)
{
    // The general index never answers, so the pass sits inside its first request.
    server.stall ("all");
    server.serve ("tx", "<info>later</info>");

    auto returned = std::make_shared<std::atomic<int>> (0);
    auto news = makeService();
    // The requests must be set before the thread starts, since the pass uses them at once.
    news->setRequests (std::make_unique<ReturnsNoted> (returned));
    news->startThread();

    testenv::waitUntil ([&] { return server.http->getRequestCount() > 0; });
    // Exactly one request: the pass is blocked on "all" and has not reached "tx".
    ASSERT_EQ (server.http->getRequestCount(), 1);

    // The service's end waits for the request, which ends by itself within its own limits
    // and comes back: a thread that had to be killed in it would never return from it.
    {
        const testenv::HangWatchdog watchdog ("destroying the service during a stalled request");
        // The watchdog fails the test if destruction does not finish in time.
        news.reset();
    }

    EXPECT_EQ (returned->load(), 1);
    juce::Thread::sleep (200);   // a fixed time: no other request comes
    // The product index is never asked for after the service is gone.
    EXPECT_EQ (server.requests().joinIntoString (" "), (juce::StringArray { "/ud/all" + query() }).joinIntoString (" "));
    // The interrupted pass writes no settings.
    EXPECT_FALSE (folder.getChildFile ("settings.dat").exists());
}

// A server that answers and then sends a byte now and then, never slow enough for a
// low-speed guard: the service's end asks the request to stop and waits for it.
TEST_F (NewsPass, DestroyingTheServiceDuringATrickleAsksTheRequestToStopAndJoinsIt)
{
    constexpr int trickleBytes = 3000;
    // The body is sent slowly in small pieces, so the answer stays open long after it starts.
    server.trickle ("all", "<info>" + juce::String::repeatedString ("x", trickleBytes) + "</info>", 5);
    server.serve ("tx", "<info>later</info>");

    auto returned = std::make_shared<std::atomic<int>> (0);
    auto news = makeService();
    news->setRequests (std::make_unique<ReturnsNoted> (returned));
    news->startThread();

    // Waiting for the first trickled byte makes sure the request is mid-transfer when the service
    // is destroyed.
    testenv::waitUntil ([&] { return server.http->getBytesTrickled() > 0; });
    ASSERT_GT (server.http->getBytesTrickled(), 0);

    // A thread killed in its request would neither come back from it nor leave the process.
    {
        const testenv::HangWatchdog watchdog ("destroying the service during a trickle");
        news.reset();
    }

    EXPECT_EQ (returned->load(), 1);

    testenv::waitUntil ([&] { return server.http->getAnswersEndedByClient() > 0; });
    // The client closed the answer early, and fewer than all 3000 bytes were sent, so the stop
    // request cut the transfer.
    EXPECT_EQ (server.http->getAnswersEndedByClient(), 1);
    EXPECT_LT (server.http->getBytesTrickled(), trickleBytes);
    EXPECT_EQ (server.requests().joinIntoString (" "), (juce::StringArray { "/ud/all" + query() }).joinIntoString (" "));
    EXPECT_FALSE (folder.getChildFile ("settings.dat").exists());
}

TEST (NewsMessageFile, OnlyPlainNames)
{
    // Valid names are 1 to 64 ASCII letters, digits, '-' or '_' starting with a letter or digit;
    // separators, dots, spaces, drive or home prefixes, non-ASCII letters and line breaks are all
    // refused.
    const struct { juce::String name; bool valid; } cases[] = {
        { "a", true }, { "Spring-sale_2027", true }, { "9", true }, { juce::String::repeatedString ("a", 64), true },
        { "", false }, { "-a", false }, { "_a", false }, { juce::String::repeatedString ("a", 65), false },
        { "a/b", false }, { "a\\b", false }, { "..", false }, { "a.dat", false }, { "a b", false },
        { "/tmp/x", false }, { "C:x", false }, { "~x", false }, { juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"), false },
        { "a\r\nb", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (NewsMessageFile::isValidName (c.name), c.valid) << c.name;
        // messageFile returns a default File exactly when the name is refused, so callers can test
        // it against juce::File().
        EXPECT_EQ (NewsMessageFile::messageFile (juce::File ("/news"), c.name) != juce::File(), c.valid) << c.name;
    }
}

TEST (NewsMessageFile, TagsWithTheirDefaults)
{
    // The text ends in an opening onlyShowFor tag with no closing tag.
    const auto values = NewsMessageFile::valuesOf ("<h1> Head </h1><h2></h2><url>https://x.example</url><onlyShowFor>Linux");

    EXPECT_EQ (values["theme"], "A");
    EXPECT_EQ (values["h1"], "Head");
    EXPECT_EQ (values["h2"], "");
    EXPECT_EQ (values["url"], "https://x.example");
    EXPECT_EQ (values["onlyShowFor"], "");      // no closing tag
    EXPECT_EQ (values["buttonText"], "More info");
    // Nine entries whatever the input: every known tag is present, defaults included.
    EXPECT_EQ (values.size(), 9);
}

// The banner and the settings menu use the service on the message thread while a pass runs.
TEST_F (NewsPass, TheMessageThreadMayUseTheServiceWhileAPassRuns)
{
    // The general message is already on disc while a fresh product message waits on the server.
    folder.getChildFile ("waiting.dat").replaceWithText (message ("Waiting"));
    server.serve ("all", "<info>waiting</info>");
    server.serve ("tx", "<info>fresh</info>");
    server.serve ("fresh", message ("Fresh"));

    auto news = makeService();
    news->startThread();

    int rounds = 0;
    // The message-thread side keeps calling the service as long as the pass thread runs, capped at
    // 100000 rounds.
    while (news->isThreadRunning() && rounds < 100000)
    {
        news->workWithGlobalInformation = (rounds++ % 2) == 0;
        // Each round flips a switch and stores settings while the pass may be writing the same
        // file.
        news->storeSettingStates();
        juce::ignoreUnused (news->getInformationData ("h1", {}), news->getCurrentInformationName(), news->workingOnTheDataIsOK());
    }

    ASSERT_TRUE (news->waitForThreadToExit (30000));
    EXPECT_GT (rounds, 0);
    EXPECT_TRUE (news->showInformation);
    // The product message wins over the general one, so "fresh" is current.
    EXPECT_EQ (news->getCurrentInformationName(), "fresh");

    const auto stored = settingsText();
    // The last stored line is the product entry, and five lines are stored, so the concurrent
    // writes did not interleave.
    EXPECT_TRUE (stored.endsWith ("<showThisFileProduct> fresh </showThisFileProduct>\r\n")) << stored;
    EXPECT_EQ (juce::StringArray::fromLines (stored.trimEnd()).size(), 5) << stored;
}
