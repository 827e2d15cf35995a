// A sub-project driven through a stand-in owner: everything it asks of the plug-in model
// goes through SubProjectOwner, so a test owner sees and steers all of it.
#include "subprojects/SubProjectTestSupport.h"

#include "subprojects/SubProjectOwner.h"

using subtest::stepsOf;

namespace
{
// Pages and storage come from a plain player model (which has no sub-project of its own);
// the rest is the test's.
struct StandInOwner : SubProjectOwner
{
    explicit StandInOwner (PluginModel& pageModel) : pageSource (pageModel) {}

    ModelOwner& getPageOwner() noexcept override { return pageSource; }
    juce::ActionBroadcaster& getMessageSource() noexcept override { return messages; }
    const juce::String& productIdentity() const override { return identity; }
    const juce::CriticalSection& getCallbackLock() const noexcept override { return lock; }
    bool isInsideBlockProcessing() const noexcept override { return insideBlock; }
    PageModel* getCurrentPageIfAny() const override { return current; }
    LoadSave* getLoadSave() const noexcept override { return withStorage ? pageSource.loadSave.get() : nullptr; }
    void stopPlaybackForGeneration() override { ++playbackStops; }
    void informHostAboutChanges() override { ++hostNotifications; }
    juce::Component* getDialogParent() const noexcept override { return nullptr; }
    juce::String makerSiteUrl (const juce::String& path) const override { return "site/" + path; }

    PluginModel& pageSource;
    juce::ActionBroadcaster messages;
    juce::String identity { "StandIn" };
    juce::CriticalSection lock;
    bool insideBlock = false;
    bool withStorage = true;
    PageModel* current = nullptr;
    int playbackStops = 0, hostNotifications = 0;
};

// Writes "0|-|" + count into the first pattern of the page it generates.
struct WritingSubProject : SubProject
{
    explicit WritingSubProject (SubProjectOwner* o)
        : SubProject (o), count (this, "count", "Count", 200, 25, 0, 0, 1, 16, 4)
    {
    }

    juce::String getProjectName() const override { return "writing"; }

    void generate() override
    {
        ++generateCalls;
        auto* page = beginGeneration();
        if (page == nullptr)
            return;

        auto* first = page->getPatternModels()[0];
        first->init (false, true);
        first->setActive (1, true);
        first->setFromPatternString ("0|-|" + juce::String (count.getValue (-1)));
        finishGeneration();
    }

    SubProjectParameterInt count;
    int generateCalls = 0;
};

struct SubProjectWithStandInOwner : ::testing::Test
{
    PluginModel pages { BuildConfig { "Tonalyx", "0" } };
    StandInOwner owner { pages };
    WritingSubProject sub { &owner };

    PageModel& page (int index) { return *pages.pages[index]; }
    juce::String firstPatternOf (int index) { return stepsOf (*subtest::patternInSlot (page (index), 0)); }
};
}

TEST_F (SubProjectWithStandInOwner, APageNeverGeneratedIsFilledOnceThroughTheOwner)
{
    page (2).subProjectGeneratedDataBefore = false;
    owner.current = &page (2);

    sub.setPageNumber (2, false);

    EXPECT_EQ (sub.generateCalls, 1);
    EXPECT_TRUE (page (2).subProjectGeneratedDataBefore);
    EXPECT_EQ (firstPatternOf (2), "0|-|4");
    EXPECT_EQ (owner.playbackStops, 1);
    EXPECT_EQ (owner.hostNotifications, 1);
    EXPECT_EQ (sub.getLastGenerateChecksum (2), sub.getChecksumForParameters (2));

    // Once generated, a page visited again keeps what it has.
    sub.setPageNumber (0, true);
    owner.current = &page (2);
    sub.setPageNumber (2, true);
    EXPECT_EQ (sub.generateCalls, 1);
}

TEST_F (SubProjectWithStandInOwner, WithoutStorageNothingIsWrittenOrStopped)
{
    owner.withStorage = false;
    page (4).subProjectGeneratedDataBefore = false;
    owner.current = &page (4);
    const auto before = firstPatternOf (4);

    sub.setPageNumber (4, false);

    EXPECT_EQ (sub.generateCalls, 1);
    EXPECT_EQ (firstPatternOf (4), before);
    EXPECT_EQ (owner.playbackStops, 0);
    EXPECT_EQ (owner.hostNotifications, 0);
    EXPECT_FALSE (sub.isGenerating.load());
}

TEST_F (SubProjectWithStandInOwner, ASwitchInsideABlockWaitsForTheOwnersPageChange)
{
    page (5).subProjectGeneratedDataBefore = false;
    owner.current = &page (5);
    owner.insideBlock = true;
    testenv::MessageRecorder parameterMessages (sub.count);

    sub.setPageNumber (5, false);

    // Inside the block the page and seed move, and nothing else happens.
    EXPECT_EQ (sub.currentPageNumber.load(), 5);
    EXPECT_EQ (sub.count.currentPage.load(), 5);
    EXPECT_EQ (sub.generateCalls, 0);
    EXPECT_EQ (owner.playbackStops, 0);

    // Another message of the owner does not catch up; its page change does, once.
    owner.insideBlock = false;
    owner.messages.sendActionMessage ("somethingElse");
    subtest::pump (50);   // a fixed time: nothing catches up
    EXPECT_EQ (sub.generateCalls, 0);

    owner.messages.sendActionMessage (SubProjectOwner::pageChangeMessage);
    ASSERT_TRUE (subtest::pumpUntil ([this] { return sub.generateCalls == 1; }));
    EXPECT_TRUE (page (5).subProjectGeneratedDataBefore);
    EXPECT_EQ (firstPatternOf (5), "0|-|4");
    EXPECT_EQ (parameterMessages.count (SubProjectParameter::changePageNumberMessage), 1);

    owner.messages.sendActionMessage (SubProjectOwner::pageChangeMessage);
    subtest::pump (50);   // a fixed time: no second catch-up
    EXPECT_EQ (sub.generateCalls, 1);
}
