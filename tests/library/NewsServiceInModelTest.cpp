/*
 * Checks the news service as the plugin model builds it: that it is set up for this product, and
 * which server files each instance's pass asks for over time. The fixture answers with a global
 * list naming one message, an empty product list, and that message. pass() builds a fresh model,
 * points its service at the test server, runs one pass, and returns only the requests made during
 * that pass, together with whether exactly one announcement was posted. Each model lives only as
 * long as its scope, so later passes start from what earlier ones left on disk.
 */
#include "core/PluginModel.h"
#include "storage/VersionManager.h"
#include "tools/StringTools.h"
#include "NewsFixture.h"
#include "storage/FreshDocumentsFolder.h"

using namespace newstest;

namespace
{
const BuildConfig withFactoryContent { "Tonalyx", "1" };

struct NewsServiceInModel : FreshDocumentsFolder
{
    NewsServer server;

    void SetUp() override
    {
        // The base fixture must prepare its documents folder before any model is built on it.
        FreshDocumentsFolder::SetUp();
        server.start();
        // The global list names welcome-27, which is served below as a message; the product list
        // names nothing.
        server.serve ("all", "<info>welcome-27</info>");
        server.serve ("tx", "<info></info>");
        server.serve ("welcome-27", message ("Welcome"));
    }

    // One instance: its pass, pointed at the test's server.
    juce::StringArray pass (bool& announced)
    {
        // Counts the requests made so far, so that only this pass's requests are returned.
        const auto before = server.requests().size();
        PluginModel model { withFactoryContent };
        auto& news = *model.updatesAndMessages;
        // Set after the model is built but before the pass runs, so the pass reaches the test
        // server and not the site address.
        news.baseAddress = server.base();
        testenv::MessageRecorder recorder (news);
        runPass (news);
        // Only exactly one announcement counts as true; none or two both read as false.
        announced = recorder.count (TvlUpdatesAndMessages::showInformationMessage) == 1;

        auto made = server.requests();
        made.removeRange (0, before);
        return made;
    }
};
}

TEST_F (NewsServiceInModel, SetUpForThisProduct)
{
    PluginModel model { withFactoryContent };
    const auto& news = *model.updatesAndMessages;

    EXPECT_EQ (news.baseAddress, PluginModel::makerSiteUrl ("ud/"));
    EXPECT_TRUE (news.baseAddress.startsWith ("https://") && news.baseAddress.contains (".example/"));
    EXPECT_EQ (news.folder, LoadSave::baseDirectory().getChildFile ("data").getChildFile ("ud"));
    EXPECT_TRUE (news.folder.isDirectory());
    EXPECT_EQ (news.settingsFile, news.folder.getChildFile ("settings.dat"));
    EXPECT_EQ (news.productCode, "tx");
    EXPECT_EQ (news.version, "2.6.0");
    EXPECT_EQ (news.tags.joinIntoString (" "), (juce::StringArray { "Tonalyx 2.6.0", "Linux" }).joinIntoString (" "));
    EXPECT_FALSE (news.devMode);
}

TEST_F (NewsServiceInModel, ContentJustInstalledAsksNothingAndADayLaterThePassDoesItsWork)
{
    bool announced = false;
    // Right after the content is installed, the first pass asks the server nothing.
    EXPECT_EQ (pass (announced).joinIntoString (" "), "");
    EXPECT_FALSE (announced);

    // The content was unpacked more than a day ago.
    juce::File markerFile;
    {
        PluginModel model { withFactoryContent };
        // The model goes out of scope at the closing brace, so only the marker file's path
        // outlives it.
        markerFile = model.versionManager->getMainMarkerFile();
    }
    ASSERT_TRUE (markerFile.existsAsFile());
    // Moving the marker file back 25 hours puts the installation more than a day in the past.
    ASSERT_TRUE (markerFile.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (25)));

    const auto start = juce::Time::currentTimeMillis();
    const auto query = juce::String ("?pv=1&p=tx&v=2.6.0");
    // Expected order: the global list, then the message that list names, then the product list,
    // each with the same query.
    EXPECT_EQ (pass (announced).joinIntoString (" "), (juce::StringArray { "/ud/all" + query, "/ud/welcome-27" + query, "/ud/tx" + query }).joinIntoString (" "));
    EXPECT_TRUE (announced);

    const auto folder = LoadSave::baseDirectory().getChildFile ("data").getChildFile ("ud");
    EXPECT_TRUE (folder.getChildFile ("welcome-27.dat").existsAsFile());
    const auto settings = folder.getChildFile ("settings.dat").loadFileAsString();
    const auto nextCheck = StringTools::getContentBetweenTags (settings, "whenShouldWeCheckTheServerForInformationNextTime").getLargeIntValue();
    // The next check is one interval after the pass, so it lies between the start plus the
    // interval and the current time plus the interval.
    EXPECT_GE (nextCheck, start + TvlUpdatesAndMessages::checkIntervalMs);
    EXPECT_LE (nextCheck, juce::Time::currentTimeMillis() + TvlUpdatesAndMessages::checkIntervalMs);

    // A later instance asks nothing and still has the unread message to show.
    EXPECT_EQ (pass (announced).joinIntoString (" "), "");
    // Nothing is fetched this time, yet the message is announced again from the file kept in the
    // folder.
    EXPECT_TRUE (announced);
}
