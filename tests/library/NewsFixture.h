/*
 * Helpers for the news-service tests: a loopback server whose answers each test sets by path,
 * builders for message text and settings text, and a gtest fixture that gives every test an empty
 * news folder of its own and a service pointed at that server. SetUp starts the server. A test
 * then sets answers with serve, stall or trickle, builds a service with makeService and runs it
 * with runPass. The answers map is read by the server's request callback and written by the test
 * through the setters, and every one of these takes the same lock.
 */
#pragma once

#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "library/TvlUpdatesAndMessages.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageRecorder.h"
#include "support/TestEnvironment.h"

namespace newstest
{
// The byte count from getNumBytesAsUTF8 leaves out the terminating zero, so the block holds just
// the text; an empty string gives an empty block.
inline juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

inline juce::String message (const juce::String& h1, const juce::String& more = {})
{
    // Builds a message file as CRLF-ended tag lines, with more appended unchanged after the last
    // line. For example, message ("Welcome") carries <h1>Welcome</h1>.
    return "<theme>B</theme>\r\n<h1>" + h1 + "</h1>\r\n<h2>second line</h2>\r\n<url>https://maker.example/news</url>\r\n" + more;
}

// A news server: paths below "/ud/" (without their query) mapped to answers; anything else 404.
struct NewsServer
{
    std::unique_ptr<testenv::LoopbackHttpServer> http;

    void start()
    {
        // The callback reads answers under the same lock the setters take, so a test may change
        // answers while the server is running.
        http = std::make_unique<testenv::LoopbackHttpServer> ([this] (const juce::String& path, int)
        {
            const juce::ScopedLock sl (lock);
            // The lookup ignores the query, so a request for "/ud/all?pv=1&p=tx&v=2.6.0" finds the
            // answer stored under "/ud/all".
            const auto it = answers.find (path.upToFirstOccurrenceOf ("?", false, false));
            if (it != answers.end())
                return it->second;
            // Any path with no stored answer gets status 404 and a small tagged body.
            testenv::LoopbackHttpServer::Response missing;
            missing.status = 404;
            missing.body = bytesOf ("<h1>Not Found</h1><info>missing</info>");
            return missing;
        });
    }

    void serve (const juce::String& name, const juce::String& text, int status = 200)
    {
        // Names are relative to "/ud/", the same prefix that base() hands to the service.
        serveAt ("/ud/" + name, text, status);
    }

    void serveAt (const juce::String& path, const juce::String& text, int status = 200)
    {
        const juce::ScopedLock sl (lock);
        // operator[] creates a default response the first time a path is used. Serving a path that
        // was already stalled or trickled therefore replaces only its status and body and keeps
        // those settings.
        auto& r = answers[path];
        r.status = status;
        r.body = bytesOf (text);
    }

    void stall (const juce::String& name)
    {
        const juce::ScopedLock sl (lock);
        // Only the stall setting changes. A path that has not been served yet gets a default
        // response carrying it.
        answers["/ud/" + name].stall = true;
    }

    // The text goes out one byte every intervalMs after a head that announces all of it.
    void trickle (const juce::String& name, const juce::String& text, int intervalMs)
    {
        const juce::ScopedLock sl (lock);
        // The status is left as it was: either the default or whatever an earlier serve set.
        auto& r = answers["/ud/" + name];
        r.body = bytesOf (text);
        r.trickleIntervalMs = intervalMs;
    }

    void clear()
    {
        const juce::ScopedLock sl (lock);
        answers.clear();
    }

    // start() must come first, because http stays null until then.
    juce::String base() const { return http->url ("/ud/"); }
    juce::StringArray requests() const { return http->getRequestedPaths(); }

private:
    juce::CriticalSection lock;
    // Keys are full paths without a query, such as "/ud/welcome-27".
    std::map<juce::String, testenv::LoopbackHttpServer::Response> answers;
};

// One pass on the service's own thread; the announcement is delivered before it returns.
inline void runPass (TvlUpdatesAndMessages& news)
{
    news.startThread();
    // Waits for up to 30 seconds. A failed ASSERT returns from runPass, so messages are never
    // pumped after a thread that did not end.
    ASSERT_TRUE (news.waitForThreadToExit (30000));
    EXPECT_TRUE (testenv::deliverPostedMessages (2));
}

// settings.dat as the service writes it.
inline juce::String settingsLines (const juce::String& next, const juce::String& global, const juce::String& product,
                                   const juce::String& globalOn = "1", const juce::String& productOn = "1")
{
    // Each value sits between its tags with one space on either side. An empty name therefore
    // reads "<showThisFileGlobal>  </showThisFileGlobal>", with two spaces.
    return "<workWithGlobalInformation> " + globalOn + " </workWithGlobalInformation>\r\n"
           "<workWithProductInformation> " + productOn + " </workWithProductInformation>\r\n"
           "<whenShouldWeCheckTheServerForInformationNextTime> " + next + " </whenShouldWeCheckTheServerForInformationNextTime>\r\n"
           "<showThisFileGlobal> " + global + " </showThisFileGlobal>\r\n"
           "<showThisFileProduct> " + product + " </showThisFileProduct>\r\n";
}

// A fixed time in milliseconds, handed to makeService, so results never depend on the real clock.
constexpr juce::int64 testNow = 1800000000000;   // early 2027

// A service as the model sets it up, in a news folder of the test's own.
struct NewsFixture : ::testing::Test
{
    juce::File home;
    juce::File folder;
    NewsServer server;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the running test, keeping only letters, digits and
        // underscores, so tests share no files; deleting it first removes whatever an earlier run
        // left behind.
        home = testenv::homeFolder().getChildFile ("news").getChildFile (juce::String (info->name())
                                                                         .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"));
        home.deleteRecursively();
        folder = home.getChildFile ("data").getChildFile ("ud");
        // Settings and message files live in data/ud below the test's home; createDirectory also
        // makes the missing parents.
        ASSERT_TRUE (folder.createDirectory().wasOk());
        server.start();
        // A port of 0 or less means the server did not come up, and the test stops here.
        ASSERT_GT (server.http->getPort(), 0);
    }

    std::unique_ptr<TvlUpdatesAndMessages> makeService (bool devMode = false, juce::int64 now = testNow) const
    {
        auto news = std::make_unique<TvlUpdatesAndMessages>();
        news->folder = folder;
        news->settingsFile = folder.getChildFile ("settings.dat");
        news->protocolVersion = "1";
        // Points the service at the loopback server instead of a real address.
        news->baseAddress = server.base();
        news->productCode = "tx";
        news->productName = "Tonalyx";
        news->version = "2.6.0";
        news->setAudience (devMode);
        // Every time the service reads is fixed at now, which is testNow unless the caller passes
        // another value.
        news->currentTimeMs = [now] { return now; };
        return news;
    }

    // The query each request is expected to carry; it matches the protocolVersion, productCode and
    // version set in makeService.
    juce::String query() const { return "?pv=1&p=tx&v=2.6.0"; }
    juce::String settingsText() const { return folder.getChildFile ("settings.dat").loadFileAsString(); }

    void writeSettings (const juce::String& nextCheck, const juce::String& global, const juce::String& product,
                        const juce::String& globalOn = "1", const juce::String& productOn = "1") const
    {
        // Writes the file in the same layout as settingsLines, so a test can start from any saved
        // state it needs.
        folder.getChildFile ("settings.dat").replaceWithText (settingsLines (nextCheck, global, product, globalOn, productOn));
    }
};
}
