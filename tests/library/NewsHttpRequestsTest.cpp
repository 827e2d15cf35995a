#include <gtest/gtest.h>

#include "library/NewsHttpRequests.h"
#include "support/LoopbackHttpServer.h"
#include "support/PumpUntil.h"

namespace
{
using testenv::LoopbackHttpServer;

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// A body of n bytes that goes out one byte every 5 ms: faster than a low-speed guard of
// 100 bytes a second, and far longer than any limit below.
LoopbackHttpServer::Response trickled (int n)
{
    LoopbackHttpServer::Response r;
    r.body.setSize ((size_t) n);
    r.body.fillWith ('x');
    r.trickleIntervalMs = 5;
    return r;
}

// Waits (boundedly) until the server has seen the client's end of its answer.
int answersEndedByClient (const LoopbackHttpServer& server)
{
    testenv::waitUntil ([&] { return server.getAnswersEndedByClient() > 0; });
    return server.getAnswersEndedByClient();
}

constexpr int shortLimitMs = 300;
constexpr int trickleBytes = 3000;

juce::String slowHeaderLines()
{
    return juce::String::repeatedString ("X-Slow: 1\r\n", trickleBytes / 11) + "Content-Length: 2\r\n\r\nok";
}
}

// A server that keeps sending a little, faster than any low-speed guard notices, is given up
// at the request's own limit: whatever part of the answer it is in.
TEST (NewsHttpRequests, ATrickleEndsAtTheRequestsLimit)
{
    const struct
    {
        const char* what;
        std::function<LoopbackHttpServer::Response()> answer;
        int status;     // -1: any
    } cases[] = {
        { "trickled body", [] { return trickled (trickleBytes); }, 200 },
        { "trickled status line", []
          {
              auto r = trickled (0);
              r.head = bytesOf ("H");
              r.body = bytesOf ("TTP/1.1 200 OK\r\n" + slowHeaderLines());
              return r;
          }, -1 },
        { "trickled header lines", []
          {
              auto r = trickled (0);
              r.head = bytesOf ("HTTP/1.1 200 OK\r\n");
              r.body = bytesOf (slowHeaderLines());
              return r;
          }, -1 },
        { "long pause before the answer", []
          {
              auto r = trickled (3);
              r.pauseMs = 30000;
              return r;
          }, 0 },
    };

    for (const auto& c : cases)
    {
        LoopbackHttpServer server ([&] (const juce::String&, int) { return c.answer(); });
        ASSERT_GT (server.getPort(), 0);

        NewsHttpRequests requests (shortLimitMs);
        const auto answer = requests.get (server.url ("/ud/all"), [] { return false; });

        EXPECT_EQ (answer.text, juce::String()) << c.what;
        if (c.status >= 0)
            EXPECT_EQ (answer.status, c.status) << c.what;
        EXPECT_TRUE (answer.failure.isNotEmpty()) << c.what;
        EXPECT_EQ (answersEndedByClient (server), 1) << c.what;
        EXPECT_LT (server.getBytesTrickled(), trickleBytes) << c.what;
    }
}

TEST (NewsHttpRequests, ATrickleThatEndsWithinTheLimitIsRead)
{
    LoopbackHttpServer server ([] (const juce::String&, int)
    {
        auto r = trickled (0);
        r.body = bytesOf ("<info>slow</info>");
        return r;
    });

    const auto answer = NewsHttpRequests().get (server.url ("/ud/all"), [] { return false; });
    EXPECT_EQ (answer.status, 200);
    EXPECT_EQ (answer.text, "<info>slow</info>");
    EXPECT_EQ (answer.failure, juce::String());
    // The server counts a byte after sending it, so the last may not be counted yet.
    EXPECT_GT (server.getBytesTrickled(), 0);
}

// Asked to stop once some of the body came, the request ends before much more comes.
TEST (NewsHttpRequests, AStopRequestEndsATrickle)
{
    LoopbackHttpServer server ([] (const juce::String&, int) { return trickled (trickleBytes); });

    int asked = 0;
    const auto answer = NewsHttpRequests().get (server.url ("/ud/all"), [&]
    {
        ++asked;
        return server.getBytesTrickled() > 50;
    });

    EXPECT_EQ (answer.text, juce::String());
    EXPECT_GT (asked, 1);
    EXPECT_EQ (answersEndedByClient (server), 1);
    EXPECT_LT (server.getBytesTrickled(), trickleBytes);
}
