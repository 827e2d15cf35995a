// The news banner over the real service: a pass against a local server announces a new
// message, and the open editor shows it.
#include "ui/frame/EditorFixture.h"

#include "core/PluginModel.h"
#include "library/NewsFixture.h"
#include "storage/VersionManager.h"
#include "support/ViewHarness.h"
#include "ui/news/TvlUpdatesAndMessagesComponent.h"

namespace
{
using NewsBannerWithTheService = EditorFixture;

TEST_F (NewsBannerWithTheService, AMessageThePassFetchesShowsInTheOpenEditor)
{
    newstest::NewsServer server;
    server.start();
    server.serve ("all", "<info>spring-sale</info>");
    server.serve ("tx", "<info></info>");
    server.serve ("spring-sale", newstest::message ("Spring sale", "<buttonText>See offers</buttonText>"));

    // The factory content was installed more than a day ago, so this instance asks.
    makeProcessor ({ "Tonalyx", "1" });
    const auto marker = model().versionManager->getMainMarkerFile();
    ASSERT_TRUE (marker.existsAsFile());
    ASSERT_TRUE (marker.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (25)));
    makeProcessor ({ "Tonalyx", "1" });
    auto& news = *model().updatesAndMessages;
    news.baseAddress = server.base();

    auto& banner = openEditor().fullScreen.newsBanner;   // the editor starts the pass
    ASSERT_TRUE (pumpUntil ([&] { return banner.isVisible(); })) << server.requests().joinIntoString (" ");

    EXPECT_EQ (banner.headline.getText(), "Spring sale");
    EXPECT_EQ (banner.secondLine.getText(), "second line");
    EXPECT_EQ (news.getCurrentInformationName(), "spring-sale");

    // Closed, it is read: the next instance's editor shows nothing and asks nothing.
    viewharness::clickButton (banner.closeButton);
    EXPECT_TRUE (news.thisInformationWasReadAlready ("spring-sale"));
    const auto asked = server.requests().size();
    makeProcessor ({ "Tonalyx", "1" });
    model().updatesAndMessages->baseAddress = server.base();
    auto& later = openEditor().fullScreen.newsBanner;
    testenv::MessageRecorder::pump (300);   // a fixed time: nothing is shown or asked
    EXPECT_FALSE (later.isVisible());
    EXPECT_EQ (server.requests().size(), asked);
}
}
