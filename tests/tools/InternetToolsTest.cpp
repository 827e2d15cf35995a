/*
 * Tests InternetTools::readURLContent against a loopback HTTP server whose answer to each path is
 * chosen by serveTestPaths, and also against stalling and trickling servers, refused connections,
 * malformed URLs and local files. ServerFixture starts a fresh server before each fixture test.
 * The server counts its requests and how connections ended, and tests read those counters after
 * each call. The file cases check that UTF-16 with a byte-order mark is decoded and that broken
 * Unicode comes back with replacement characters.
 */
#include <gtest/gtest.h>

#include "tools/InternetTools.h"
#include "support/LoopbackHttpServer.h"
#include "support/PumpUntil.h"
#include "support/TestEnvironment.h"

#include <vector>

namespace
{
using testenv::LoopbackHttpServer;

// Copies the UTF-8 bytes without a terminating NUL, so the body is exactly as long as the text's
// UTF-8 byte count.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// The port is the server's own, so redirects can point back to it. A path that matches no branch
// gets status 500 with an empty body.
LoopbackHttpServer::Response serveTestPaths (const juce::String& path, int port)
{
    LoopbackHttpServer::Response r;

    if (path == "/news")
    {
        r.body = bytesOf (juce::String::fromUTF8 ("<title>Grüße</title>\n<text>new presets</text>"));
    }
    else if (path.startsWith ("/hop/"))
    {
        // The last path segment counts the redirects still to go. For example, /hop/2 answers 302
        // to /hop/1, then /hop/0 answers "arrived", so /hop/n takes n+1 requests in all.
        const int left = path.fromLastOccurrenceOf ("/", false, false).getIntValue();

        if (left == 0)
        {
            r.body = bytesOf ("arrived");
        }
        else
        {
            r.status = 302;
            // An absolute Location back to the same loopback port, ending in CRLF as a header line
            // must.
            r.extraHeaders = "Location: http://127.0.0.1:" + juce::String (port) + "/hop/" + juce::String (left - 1) + "\r\n";
            r.body = bytesOf ("moved");
        }
    }
    else if (path == "/missing")
    {
        r.status = 404;
        r.body = bytesOf ("not here");
    }
    else if (path == "/exactly-the-cap" || path == "/over-the-cap")
    {
        // Sizes the body at the cap or one byte over it, so that both sides of the boundary are
        // tested.
        const auto size = (size_t) InternetTools::maxContentBytes + (path == "/over-the-cap" ? 1 : 0);
        r.body.setSize (size);
        r.body.fillWith ('x');
    }
    else if (path == "/utf16")
    {
        // A little-endian byte-order mark followed by "hi" in UTF-16LE.
        const char bytes[] = { (char) 0xff, (char) 0xfe, 'h', 0, 'i', 0 };
        r.body = juce::MemoryBlock (bytes, sizeof (bytes));
    }
    else if (path == "/query?pv=1&p=tyx")
    {
        r.body = bytesOf ("query kept");
    }
    else
    {
        r.status = 500;
    }

    return r;
}

struct ServerFixture : ::testing::Test
{
    std::unique_ptr<LoopbackHttpServer> server;

    void SetUp() override
    {
        server = std::make_unique<LoopbackHttpServer> (serveTestPaths);
        // A port of zero or below means the server did not start; failing the assertion here skips
        // the test body.
        ASSERT_GT (server->getPort(), 0);
    }
};

using InternetToolsTest = ServerFixture;

// Binding to port 0 lets the system pick a free port. The listener is closed at once, so a
// connection to that port afterwards finds nothing listening.
int unusedLoopbackPort()
{
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const int port = probe.getBoundPort();
    probe.close();
    return port;
}
}

TEST_F (InternetToolsTest, ReadsTheBody)
{
    EXPECT_EQ (InternetTools::readURLContent (server->url ("/news")),
               juce::String::fromUTF8 ("<title>Grüße</title>\n<text>new presets</text>"));
    EXPECT_EQ (InternetTools::readURLContent (server->url ("/query?pv=1&p=tyx")), "query kept");
    // The byte-order mark is expected to be dropped and the UTF-16 decoded.
    EXPECT_EQ (InternetTools::readURLContent (server->url ("/utf16")), "hi");
}

TEST_F (InternetToolsTest, FollowsAtMostFiveRedirects)
{
    EXPECT_EQ (InternetTools::readURLContent (server->url ("/hop/1")), "arrived");
    // /hop/5 is five redirects and six requests, the most that still arrives.
    EXPECT_EQ (InternetTools::readURLContent (server->url ("/hop/5")), "arrived");

    // /hop/6 needs seven requests; six of them means the client stopped after following five
    // redirects.
    const int before = server->getRequestCount();
    EXPECT_EQ (InternetTools::readURLContent (server->url ("/hop/6")), juce::String());
    EXPECT_EQ (server->getRequestCount() - before, 6);   // the sixth redirect is not followed
}

TEST_F (InternetToolsTest, ErrorStatusGivesItsBody)
{
    // An error status still gives back the body rather than an empty string.
    EXPECT_EQ (InternetTools::readURLContent (server->url ("/missing")), "not here");
}

TEST_F (InternetToolsTest, BodyOverTheSizeCapIsRefused)
{
    // The body is all ASCII, so the string's length equals the byte count.
    EXPECT_EQ (InternetTools::readURLContent (server->url ("/exactly-the-cap")).length(), InternetTools::maxContentBytes);
    EXPECT_EQ (InternetTools::readURLContent (server->url ("/over-the-cap")), juce::String());
}

// A server that answers nothing, or keeps sending a byte now and then (faster than any
// low-speed guard notices), is given up at the request's limit, and by the client itself:
// the server still held the connection when it hung up.
TEST (InternetToolsLimitTest, SlowServersEndAtTheRequestsLimit)
{
    constexpr int trickleBytes = 3000;     // one byte every 5 ms: 15 s, far past the limit

    const struct
    {
        const char* what;
        LoopbackHttpServer::Response answer;
    } cases[] = {
        { "stalled", []
          {
              LoopbackHttpServer::Response r;
              r.stall = true;
              return r;
          }() },
        { "trickled body", []
          {
              LoopbackHttpServer::Response r;
              r.body.setSize ((size_t) trickleBytes);
              r.body.fillWith ('x');
              r.trickleIntervalMs = 5;
              return r;
          }() },
    };

    for (const auto& c : cases)
    {
        // The server gives the same answer for any path; the lambda captures the case by
        // reference.
        LoopbackHttpServer server ([&] (const juce::String&, int) { return c.answer; });
        ASSERT_GT (server.getPort(), 0);

        // The second argument is the request's limit, set far below the time the trickle would
        // take.
        EXPECT_EQ (InternetTools::readURLContent (server.url ("/news"), 300), juce::String()) << c.what;

        const auto endedByClient = [&] { return server.getStallsEndedByClient() + server.getAnswersEndedByClient(); };
        // The server may only see the hang-up after readURLContent returns, so this polls for it.
        testenv::waitUntil ([&] { return endedByClient() > 0; });

        EXPECT_EQ (endedByClient(), 1) << c.what;
        // Fewer bytes than the whole body shows that the client quit before the trickle ended.
        EXPECT_LT (server.getBytesTrickled(), trickleBytes) << c.what;
    }
}

TEST (InternetToolsFailureTest, RefusedConnectionAndMalformedUrls)
{
    EXPECT_EQ (InternetTools::readURLContent ("http://127.0.0.1:" + juce::String (unusedLoopbackPort()) + "/news"), juce::String());
    EXPECT_EQ (InternetTools::readURLContent (""), juce::String());
    EXPECT_EQ (InternetTools::readURLContent ("not a url at all"), juce::String());
}

TEST (InternetToolsFileTest, ReadsLocalFiles)
{
    auto folder = testenv::homeFolder().getChildFile ("internet-tools");
    folder.createDirectory();

    const auto text = juce::String::fromUTF8 ("<msg>Hallo Grüße</msg>\r\nline two");
    auto file = folder.getChildFile ("news file.dat");
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));

    // The space in the name checks that the file URL form resolves back to the same file.
    EXPECT_EQ (InternetTools::readURLContent (juce::URL (file).toString (false)), text);
    EXPECT_EQ (InternetTools::readURLContent ("file://" + folder.getChildFile ("missing.dat").getFullPathName()), juce::String());
    // A folder is not readable content, so the result is empty.
    EXPECT_EQ (InternetTools::readURLContent ("file://" + folder.getFullPathName()), juce::String());

    auto big = folder.getChildFile ("big.dat");
    // One byte over the cap, as for HTTP, gives an empty result.
    juce::MemoryBlock bytes ((size_t) InternetTools::maxContentBytes + 1, false);
    bytes.fillWith ('y');
    ASSERT_TRUE (big.replaceWithData (bytes.getData(), bytes.getSize()));
    EXPECT_EQ (InternetTools::readURLContent (juce::URL (big).toString (false)), juce::String());
}

TEST (InternetToolsFileTest, ContentThatIsNotCleanUnicodeIsRepaired)
{
    auto folder = testenv::homeFolder().getChildFile ("internet-tools-unicode");
    folder.createDirectory();

    // piano is a four-byte UTF-8 character, so UTF-16 carries it as a surrogate pair, as the cases
    // show.
    const juce::String piano = juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9");
    // The Unicode replacement character, which stands in for each bad unit.
    const juce::String replacement = juce::String::fromUTF8 ("\xef\xbf\xbd");

    const std::pair<std::vector<int>, juce::String> cases[] = {
        { { 0xff, 0xfe, 'a', 0, 0x3c, 0xd8, 0xb9, 0xdf }, "a" + piano },                   // surrogate pair, little end first
        { { 0xfe, 0xff, 0xd8, 0x3c, 0xdf, 0xb9, 0, 'b' }, piano + "b" },                   // big end first
        { { 0xff, 0xfe, 0x3c, 0xd8, 'c', 0 }, replacement + "c" },                         // lone high surrogate
        { { 0xff, 0xfe, 0xb9, 0xdf, 0, 0, 'd', 0 }, replacement + replacement + "d" },     // lone low surrogate, NUL
        { { 0xff, 0xfe, 'e', 0, 'f' }, "e" + replacement },                                // odd byte at the end
        { { 'g', 0xe2, 0x82 }, "g" + replacement + replacement },                          // UTF-8 cut off at the end
        { { 0xef, 0xbb, 0xbf, 'h', 0xc0, 0xaf }, "h" + replacement + replacement },        // overlong after the mark
    };

    auto file = folder.getChildFile ("news.dat");

    for (const auto& [bytes, expected] : cases)
    {
        juce::MemoryBlock block;
        for (auto b : bytes)
        {
            // The cases hold bytes as ints, so each is narrowed to one byte before it is appended.
            const auto byte = (juce::uint8) b;
            block.append (&byte, 1);
        }
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));

        const auto text = InternetTools::readURLContent (juce::URL (file).toString (false));
        // On failure, the raw bytes are shown in hex.
        EXPECT_EQ (text, expected) << juce::String::toHexString (block.getData(), (int) block.getSize());
        // Also compares the UTF-8 encodings of the two strings.
        EXPECT_EQ (text.toStdString(), expected.toStdString());
    }

    // Removes the folder so that later runs start without it.
    folder.deleteRecursively();
}
