/*
 * Each test builds a main screen for a model of flavour "0" (no sub-project) or "1" (with one) and
 * checks which child components it makes, where they lie and which is visible. Children are found
 * by component ID through `child`. Page switches go through the model and reach the screen as
 * posted messages, so every switch is followed by a delivery. The tests also cover a sub-project's
 * own view taking the place of the three views, an unwritable settings folder that leaves only
 * painted text, and the model learning that the UI is open.
 */
#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "library/TagBrowserDataModel.h"
#include "subprojects/SubProjectBase.h"
#include "support/BlockedSettingsWriteTest.h"
#include "support/MessageRecorder.h"
#include "ui/mainscreen/MainScreenComponent.h"
#include "support/ViewHarness.h"

using testenv::MessageRecorder;

namespace
{
const BuildConfig player { "Tonalyx", "0" };            // no sub-project
// A model of this flavour has a non-null `subProject`, which the tests below assert.
const BuildConfig withSubProject { "Tonalyx", "1" };

juce::Component& child (juce::Component& screen, const char* id)
{
    // Each missing ID records a failure; a single static empty component is returned, so chained
    // lookups and bounds checks keep running.
    auto* c = screen.findChildWithID (id);
    EXPECT_NE (c, nullptr) << id;
    static juce::Component none;
    return c != nullptr ? *c : none;
}

// Switches the main-screen page as the border bar does and lets the message arrive.
void switchMainScreenPage (PluginModel& model, int page)
{
    model.tagBrowserDataModel->wasScannedInThisInstance = true;   // page 1 would scan under a progress window
    model.setMainScreenPage (page);
    // The screen only sees the new page after the posted message is delivered.
    EXPECT_TRUE (testenv::deliverPostedMessages());
}
}

TEST (MainScreen, BorderTakesAtMostFiftyPixelsAndTheViewsTheRest)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> border, view;
    };
    // The border takes the top min(h, 50) pixels and the views the rest. At 640x51 that is a
    // 50-pixel border and a 1-pixel view; at 1100x40 the border takes all 40 and the view is 0
    // high.
    const Case cases[] { { 1100, 660, { 0, 0, 1100, 50 }, { 0, 50, 1100, 610 } },
                         { 1100, 40, { 0, 0, 1100, 40 }, { 0, 40, 1100, 0 } },
                         { 300, 50, { 0, 0, 300, 50 }, { 0, 50, 300, 0 } },
                         { 640, 51, { 0, 0, 640, 50 }, { 0, 50, 640, 1 } } };

    for (const auto* flavour : { &player, &withSubProject })
    {
        PluginModel model (*flavour);
        MainScreenComponent screen (&model);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (flavour->buildFlavour) + " " + juce::String (c.w) + "x" + juce::String (c.h));
            screen.setSize (c.w, c.h);
            EXPECT_EQ (child (screen, "border").getBounds(), c.border);

            for (const auto* id : { "pagesView", "presetsView", "settingsView" })
                EXPECT_EQ (child (screen, id).getBounds(), c.view) << id;

            // The page component fills its view, at the view's origin.
            EXPECT_EQ (child (child (screen, "pagesView"), "pageComponent").getBounds(), c.view.withZeroOrigin());

            if (model.subProject != nullptr)
                EXPECT_EQ (child (screen, "subProjectView").getBounds(), c.view);
        }
    }
}

TEST (MainScreen, ShowsTheViewOfTheMainScreenPage)
{
    struct Case
    {
        int page;
        bool pages, presets, settings;
    };
    // 0 is the page of a new model: it comes last to be reached through a switch.
    const Case cases[] { { 1, false, true, false }, { 2, false, false, true },
                         { 5, false, false, false }, { 0, true, false, false } };

    PluginModel model (player);
    MainScreenComponent screen (&model);
    EXPECT_TRUE (child (screen, "pagesView").isVisible());
    EXPECT_EQ (screen.findChildWithID ("subProjectView"), nullptr);

    for (const auto& c : cases)
    {
        switchMainScreenPage (model, c.page);
        // A screen built after the switch must match the one that received it.
        MainScreenComponent fresh (&model);   // an editor opened now shows the same page

        for (auto* s : { &screen, &fresh })
        {
            SCOPED_TRACE ("page " + juce::String (c.page) + (s == &screen ? " after the switch" : " when built"));
            EXPECT_TRUE (child (*s, "border").isVisible());
            EXPECT_EQ (child (*s, "pagesView").isVisible(), c.pages);
            EXPECT_EQ (child (*s, "presetsView").isVisible(), c.presets);
            EXPECT_EQ (child (*s, "settingsView").isVisible(), c.settings);
        }
    }
}

TEST (MainScreen, WithASubProjectItsViewStandsInForAllThreeViews)
{
    PluginModel model (withSubProject);
    ASSERT_NE (model.subProject, nullptr);
    ASSERT_EQ (model.subProject->mainComponent, nullptr);   // made when the first screen opens

    MainScreenComponent screen (&model);
    screen.setSize (1100, 660);
    auto& view = child (screen, "subProjectView");
    EXPECT_EQ (model.subProject->mainComponent, &view);
    // The last child is drawn on top of its siblings.
    EXPECT_EQ (screen.getChildComponent (screen.getNumChildComponents() - 1), &view);

    for (int page : { 0, 1, 2 })
    {
        switchMainScreenPage (model, page);
        SCOPED_TRACE (page);
        EXPECT_TRUE (view.isVisible());
        EXPECT_TRUE (child (screen, "border").isVisible());

        for (const auto* id : { "pagesView", "presetsView", "settingsView" })
            EXPECT_FALSE (child (screen, id).isVisible()) << id;
    }

    // Without a theme the view covers the area below the bar where it has no controls:
    // with its own picture as far as that reaches, with the window background beyond.
    const auto image = viewharness::paintComponent (screen);
    const auto picture = model.subProject->getBuiltInBackground();
    ASSERT_TRUE (picture.isValid());

    for (auto p : { juce::Point<int> (5, 55), juce::Point<int> (550, 360) })
    {
        const auto inView = p - view.getPosition();
        // Up to the picture's reach, each screen pixel matches the picture pixel at the same point
        // relative to the view, within a tolerance of 6.
        EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (p.x, p.y), picture.getPixelAt (inView.x, inView.y), 6)) << p.toString();
    }

    // At this point near the right edge the picture does not reach, so the window background
    // shows.
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (1095, 150), viewharness::windowBackground(), 6));
}

TEST (MainScreen, ShowsTheSubProjectsOwnViewWithoutOwningIt)
{
    juce::Component view;   // outlives the model, as the sub-project's view outlives the editor
    PluginModel model (withSubProject);
    model.subProject->setMainComponent (&view);

    {
        MainScreenComponent screen (&model);
        screen.setSize (900, 500);
        switchMainScreenPage (model, 1);

        // A view set by the sub-project is added as the top child, and no "subProjectView" is
        // made.
        EXPECT_EQ (screen.getChildComponent (screen.getNumChildComponents() - 1), &view);
        EXPECT_EQ (screen.findChildWithID ("subProjectView"), nullptr);
        EXPECT_TRUE (view.isVisible());
        // The view lies below the 50-pixel border and fills the rest of the 900x500 screen.
        EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 50, 900, 450));
        EXPECT_FALSE (child (screen, "presetsView").isVisible());
    }

    // Destroying the screen detached the view without deleting it; it is still usable here.
    EXPECT_EQ (view.getParentComponent(), nullptr);
}

TEST (MainScreen, UnwritableSettingsFolderShowsOnlyTheErrorText)
{
    testenv::BlockedSettingsWriteTest blockedWriteTest;
    ASSERT_TRUE (blockedWriteTest.blocked);
    PluginModel model (player);
    ASSERT_TRUE (model.settingsFolderNotWritable);

    MainScreenComponent screen (&model);
    screen.setSize (1100, 660);
    // No children at all, not even the border.
    EXPECT_EQ (screen.getNumChildComponents(), 0);

    switchMainScreenPage (model, 2);   // it does not listen: nothing comes up
    EXPECT_EQ (screen.getNumChildComponents(), 0);

    const auto image = viewharness::paintComponent (screen);
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (2, 2), viewharness::windowBackground(), 6));

    // The bounding box of the near-white pixels, that is, the drawn error text.
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (viewharness::sameColour (image.getPixelAt (x, y), juce::Colours::white, 40))
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (ink.isEmpty());
    // The text is centred on the screen within 30 pixels, around (550, 330) for 1100x660.
    EXPECT_NEAR (ink.getCentreX(), 550, 30);
    EXPECT_NEAR (ink.getCentreY(), 330, 30);
}

TEST (MainScreen, LayoutOfTheFrameTellsTheModelTheUiIsVisible)
{
    PluginModel model (player);
    MainScreenComponent screen (&model);
    ASSERT_FALSE (model.uiHasBeenOpened);

    // The flag is set only once the posted message is delivered, not by building the screen.
    model.sendActionMessage (PluginModel::calledByFullscreenPaintMessage);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (model.uiHasBeenOpened);
}
