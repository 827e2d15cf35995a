#include <gtest/gtest.h>

#include "library/NewsFixture.h"
#include "support/HostRunner.h"

using namespace newstest;

namespace
{
// The folder, relative to --home, that "wrote:" lines name.
const juce::String newsFolder = "Documents/Tavernel/Tonalyx/data/ud/";

// Now plus two days (2 x 86400000 ms), passed as --now so the run falls after the wait.
juce::String later() { return juce::String (juce::Time::currentTimeMillis() + 2 * 86400000LL); }
}

TEST (NewsCommand, AFreshHomeAsksNothingADayLaterThePassFetchesAndThenItWaits)
{
    NewsServer server;
    server.start();
    server.serve ("all", "<info>hello-1</info>");
    server.serve ("tx", "<info></info>");
    server.serve ("hello-1", message ("Hello there"));
    const auto home = hosttest::workFolder().getFullPathName();

    // A fresh home with the real clock makes no request and writes nothing.
    auto run = hosttest::runTool ({ "news", "--base", server.base(), "--home", home }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.value ("enabled"), "no");
    EXPECT_EQ (run.linesStartingWith ("request:").size(), 0) << run.output;
    EXPECT_EQ (run.linesStartingWith ("wrote:").size(), 0) << run.output;
    EXPECT_EQ (run.value ("announced"), "nothing");

    const auto now = later();
    run = hosttest::runTool ({ "news", "--base", server.base(), "--home", home, "--now", now }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.value ("enabled"), "yes");
    const auto query = juce::String ("?pv=1&p=tx&v=2.6.0 status 200, ");
    // The list "all" is fetched first, then each message it names, then "tx".
    // "<info>hello-1</info>" is 20 bytes and "<info></info>" is 13.
    EXPECT_EQ (run.linesStartingWith ("request:").joinIntoString ("\n"),
               "request: " + server.base() + "all" + query + "20 bytes\n"
               "request: " + server.base() + "hello-1" + query + juce::String (message ("Hello there").length()) + " bytes\n"
               "request: " + server.base() + "tx" + query + "13 bytes");
    EXPECT_EQ (run.linesStartingWith ("wrote:").joinIntoString ("\n"),
               "wrote: " + newsFolder + "hello-1.dat\nwrote: " + newsFolder + "settings.dat");
    EXPECT_EQ (run.value ("announced"), "hello-1 (Hello there)");

    // Run again at the same time, the command waits: it makes no request, yet still announces the
    // saved message, and the server saw only the 3 earlier requests.
    run = hosttest::runTool ({ "news", "--base", server.base(), "--home", home, "--now", now }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.linesStartingWith ("request:").size(), 0) << run.output;
    EXPECT_EQ (run.linesStartingWith ("wrote:").size(), 0) << run.output;
    EXPECT_EQ (run.value ("announced"), "hello-1 (Hello there)");
    EXPECT_EQ (server.http->getRequestCount(), 3);
}

TEST (NewsCommand, HostileNamesErrorPagesAndOtherSchemesWriteAndAnnounceNothing)
{
    NewsServer server;
    server.start();
    // The listed name climbs out of the news folder, and the other listed message answers 404.
    server.serve ("all", "<info>../../settings/evil</info>");
    server.serve ("tx", "<info>gone</info>");
    server.serve ("gone", message ("Gone"), 404);

    const auto work = hosttest::workFolder();
    const auto disc = work.getChildFile ("disc");
    ASSERT_TRUE (disc.createDirectory().wasOk());
    disc.getChildFile ("all").replaceWithText ("<info>local</info>");
    disc.getChildFile ("local").replaceWithText (message ("Local"));

    for (const auto& base : { server.base(), "file://" + disc.getFullPathName() + "/" })
    {
        const auto home = work.getChildFile ("home").getFullPathName();
        const auto run = hosttest::runTool ({ "news", "--base", base, "--home", home, "--now", later() }, 120);

        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.linesStartingWith ("wrote:").size(), 0) << run.output;
        EXPECT_EQ (run.value ("announced"), "nothing") << run.output;
        EXPECT_FALSE (work.getChildFile ("home/Documents/Tavernel/Tonalyx/settings/evil.dat").exists());
    }

    EXPECT_TRUE (disc.getChildFile ("local").existsAsFile());

    // The server saw the two lists and the 404 request, and no request for the climbing name.
    EXPECT_EQ (server.requests().joinIntoString (" "), "/ud/all?pv=1&p=tx&v=2.6.0 /ud/tx?pv=1&p=tx&v=2.6.0 /ud/gone?pv=1&p=tx&v=2.6.0");
}

// Each request gives up at its own limit; the pass goes on and the tool ends normally.
TEST (NewsCommand, ATricklingServerEndsWithTheRequestsOwnFailure)
{
    NewsServer server;
    server.start();
    // The body is far larger than the server sends before the request gives up.
    server.trickle ("all", "<info>" + juce::String::repeatedString ("x", 30000) + "</info>", 8);
    server.serve ("tx", "<info></info>");

    const auto home = hosttest::workFolder().getFullPathName();
    const auto run = hosttest::runTool ({ "news", "--base", server.base(), "--home", home, "--now", later() }, 120);

    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto requests = run.linesStartingWith ("request:");
    ASSERT_EQ (requests.size(), 2) << run.output;
    // The slow request reports 0 bytes and its failure, and the pass still goes on to "tx".
    EXPECT_TRUE (requests[0].startsWith ("request: " + server.base() + "all?pv=1&p=tx&v=2.6.0 status 200, 0 bytes, failed: ")) << run.output;
    EXPECT_EQ (requests[1], "request: " + server.base() + "tx?pv=1&p=tx&v=2.6.0 status 200, 13 bytes") << run.output;
    EXPECT_EQ (run.value ("announced"), "nothing");
    // Less than the whole body was sent, so the request stopped before the end.
    EXPECT_LT (server.http->getBytesTrickled(), 30000);
}

TEST (NewsCommand, RefusesBadArguments)
{
    // A missing --base, an unreadable --now and an unknown option each exit with 2 and the usage
    // text.
    for (const auto& args : { juce::StringArray { "news" }, juce::StringArray { "news", "--base", "http://127.0.0.1/ud/", "--now", "soon" },
                              juce::StringArray { "news", "--base", "http://127.0.0.1/ud/", "--later" } })
    {
        const auto run = hosttest::runTool (args, 60);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains ("usage: tonalyx news")) << run.output;
    }

    // --help exits 0 and describes --base.
    const auto help = hosttest::runTool ({ "news", "--help" }, 60);
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.contains ("--base URL"));
}
