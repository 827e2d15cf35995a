#include "ui/pages/PagesViewFixture.h"

#include "subprojects/SubProjectBase.h"
#include "ui/mainscreen/MainScreenComponent.h"
#include "ui/mainscreen/MainScreenPagesComponent.h"
#include "ui/pageheader/PageBorderComponent.h"
#include "ui/subprojects/SubProjectTonalyxComponent.h"

class MainScreenPagesTest : public PagesViewTest
{
protected:
    void TearDown() override
    {
        view.reset();
        PagesViewTest::TearDown();
    }

    PageComponent& makeView()
    {
        view = std::make_unique<MainScreenPagesComponent> (model.get());
        view->setSize (1100, 610);
        EXPECT_EQ (view->pageComponents.size(), 1);
        return *view->pageComponents[0];
    }

    std::unique_ptr<MainScreenPagesComponent> view;
};

TEST_F (MainScreenPagesTest, ShowsOneViewOfTheCurrentPageOverItsWholeArea)
{
    model->setCurrentPageNumber (3, false);
    deliver();
    auto& pageView = makeView();

    EXPECT_EQ (pageView.getPageModel(), &page (3));
    EXPECT_EQ (pageView.getBounds(), juce::Rectangle<int> (0, 0, 1100, 610));
    EXPECT_EQ (pageView.getComponentID(), "pageComponent");
    EXPECT_TRUE (pageView.isVisible());
    EXPECT_EQ (view->getNumChildComponents(), 1);
}

TEST_F (MainScreenPagesTest, PageSwitchRebindsEveryRowAndScrollsToTheTop)
{
    auto& pageView = makeView();
    auto& oldPattern = pattern (7, 0);
    pattern (7, 5).setActive (1, false);
    pattern (7, 5).setLength (11);
    pageView.viewport.setViewPosition (0, 2000);
    ASSERT_EQ (pageView.viewport.getViewPositionY(), 2000);

    model->setCurrentPageNumber (5, false);
    deliver();
    EXPECT_EQ (view->pageComponents.size(), 1);
    EXPECT_EQ (view->pageComponents[0], &pageView);
    EXPECT_EQ (pageView.getPageModel(), &page (5));
    EXPECT_EQ (pageView.header.getPageModel(), &page (5));
    EXPECT_EQ (pageView.body.getPageModel(), &page (5));
    EXPECT_EQ (pageView.viewport.getViewPosition(), juce::Point<int>());

    const auto patterns = page (5).getPatternModels();
    for (int i = 0; i < pageView.body.rows.size(); ++i)
        EXPECT_EQ (pageView.body.rows[i]->getPatternModel(), patterns[i]) << i;

    auto& row = *pageView.body.rows[7];
    EXPECT_EQ (row.lengthSlider.getValue(), 11.0);
    EXPECT_TRUE (row.modeBox.isVisible());

    // The old pattern's messages no longer reach the row; the new one's do.
    testenv::MessageRecorder pageMessages (page (5));
    {
        viewharness::RepaintCounter repaints (row, true);
        oldPattern.setLength (30);
        oldPattern.setActive (0, false);
        oldPattern.setMode (3);
        deliver();
        EXPECT_EQ (repaints.count, 0);
    }
    EXPECT_EQ (pageMessages.count ("modeChange"), 0);
    EXPECT_EQ (row.lengthSlider.getValue(), 11.0);
    EXPECT_TRUE (row.modeBox.isVisible());

    pattern (7, 5).setLength (13);
    pattern (7, 5).setMode (4);
    deliver();
    EXPECT_EQ (row.lengthSlider.getValue(), 13.0);
    EXPECT_EQ (pageMessages.count ("modeChange"), 1);

    // Back to the first page: scrolled to the top again.
    pageView.viewport.setViewPosition (0, 3000);
    model->setCurrentPageNumber (0, false);
    deliver();
    EXPECT_EQ (pageView.viewport.getViewPositionY(), 0);
    EXPECT_EQ (row.getPatternModel(), &oldPattern);
    EXPECT_EQ (row.lengthSlider.getValue(), 30.0);
}

TEST_F (MainScreenPagesTest, ScrollAndRepaintRequestsOfTheModel)
{
    auto& pageView = makeView();
    pageView.viewport.setViewPosition (0, 1500);
    model->sendActionMessage (PluginModel::scrollSequencerPageToTopMessage);
    deliver();
    EXPECT_EQ (pageView.viewport.getViewPositionY(), 0);

    std::vector<std::unique_ptr<viewharness::RepaintCounter>> counters;
    for (auto* row : pageView.body.rows)
        counters.push_back (std::make_unique<viewharness::RepaintCounter> (*row, true));

    model->sendActionMessage (PluginModel::repaintEverythingMessage);
    deliver();
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_GT (counters[i]->count, 0) << i;
}

TEST_F (MainScreenPagesTest, PageSwitchMovesTheSubProjectsHeaderToo)
{
    makeModel ({ "Tonalyx", "1" });
    MainScreenComponent screen (model.get());   // makes the sub-project's view and header
    auto* sub = model->subProject.get();
    ASSERT_NE (sub, nullptr);
    auto* subView = dynamic_cast<SubProjectTonalyxComponent*> (sub->mainComponent);
    ASSERT_NE (subView, nullptr);
    auto* header = subView->getPageHeader();
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getPageModel(), &page (0));

    model->setCurrentPageNumber (2, false);
    deliver();
    EXPECT_EQ (header->getPageModel(), &page (2));
}

TEST_F (MainScreenPagesTest, PageSwitchRepaintsOnlyRowsThatChangeTheirLook)
{
    auto& pageView = makeView();
    // Page 0 starts with its first pattern on; on page 6 the first two are on, the third
    // is a child, and the rest look as on page 0.
    pattern (0, 6).setActive (1, false);
    pattern (1, 6).setActive (1, false);
    pattern (2, 6).setInputSource (-1);
    deliver();
    std::vector<std::unique_ptr<viewharness::RepaintCounter>> counters;
    for (auto* row : pageView.body.rows)
        counters.push_back (std::make_unique<viewharness::RepaintCounter> (*row, true));

    model->setCurrentPageNumber (6, false);
    deliver();
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ (counters[i]->count > 0, i == 1 || i == 2) << i;
}
