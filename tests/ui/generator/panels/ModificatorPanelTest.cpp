/*
 * Tests ModificatorPanel, a frame with an optional title that hosts one ModificatorPanelContent.
 * At construction the panel gives the content its width less 20 on each side, asks its height once
 * and keeps it, and refreshes it once with an empty message. Under a title the content sits at
 * (20, 30), or at (20, 8) without one, with an 8-row bottom margin. A frame too low for the
 * content scrolls it in a viewport. Painting uses the product's panel colours, or opaque black
 * when they are undefined.
 */
#include "PanelFixture.h"

#include "ui/generator/panels/ModificatorPanel.h"

using namespace viewharness;

namespace
{
// A content that needs a height of the test's choosing and counts its refreshes.
struct FixedContent : ModificatorPanelContent
{
    // neededHeight stays public, so a test can change it after the panel has asked.
    FixedContent (PluginModel* model, int height) : ModificatorPanelContent (model), neededHeight (height) {}

    // Every refresh message is recorded, so tests can count refreshes and see what they carried.
    void setDisplayFromModel (const juce::String& message) override { refreshes.add (message); }
    int getHeightCalculated() override { return neededHeight; }

    int neededHeight;
    juce::StringArray refreshes;
};

// These distinct opaque colours let exact pixel equality tell the strip, the line and the body
// apart.
const juce::Colour titleBar { 0xff203040 }, titleLine { 0xff8090a0 }, body { 0xff304050 };
}

using ModificatorPanelTest = PanelFixture;

TEST_F (ModificatorPanelTest, TheContentGetsTheWidthLessTheMarginsAndOneRefresh)
{
    auto* content = new FixedContent (plugin.get(), 111);
    // Until a panel sets it, widthForCalculation holds 100.
    EXPECT_EQ (content->widthForCalculation, 100);

    ModificatorPanel panel (plugin.get(), "Search", 435, content);

    // This is 435 less the 20-pixel margin on each side.
    EXPECT_EQ (content->widthForCalculation, 395);
    EXPECT_EQ (panel.contentHeight, 111);
    EXPECT_EQ (panel.panelWidth, 435);
    EXPECT_EQ (content->findParentComponentOfClass<ModificatorPanel>(), &panel);
    EXPECT_TRUE (content->isVisible());
    // Construction refreshes the content exactly once, with an empty message.
    EXPECT_EQ (content->refreshes, juce::StringArray { "" });
    EXPECT_TRUE (panel.getWantsKeyboardFocus());
}

TEST_F (ModificatorPanelTest, ContentBoundsByTitleAndFrameHeight)
{
    // expected: where the content lies in the frame; shown: the part of it on view.
    struct Case { const char* title; int width, height, needed; juce::Rectangle<int> expected, shown; };
    // With a title, 30 + 111 + 8 = 149 fits the content, while 148 shows only 110 rows and 40
    // shows only 2. Without a title the content stretches to the height less 16 (60 gives 44, 17
    // gives 1). At 16 nothing would remain, so the content keeps its needed 30, of which 16 - 8 =
    // 8 rows show.
    const Case cases[] = {
        { "Search", 435, 500, 111, { 20, 30, 395, 111 }, { 20, 30, 395, 111 } },   // room for all of it
        { "Search", 435, 149, 111, { 20, 30, 395, 111 }, { 20, 30, 395, 111 } },
        { "Search", 435, 148, 111, { 20, 30, 395, 111 }, { 20, 30, 395, 110 } },   // lower: it scrolls
        { "Search", 435, 40, 111, { 20, 30, 395, 111 }, { 20, 30, 395, 2 } },
        { "", 300, 60, 30, { 20, 8, 260, 44 }, { 20, 8, 260, 44 } },              // untitled: the height less the margins
        { "", 300, 17, 30, { 20, 8, 260, 1 }, { 20, 8, 260, 1 } },
        { "", 300, 16, 30, { 20, 8, 260, 30 }, { 20, 8, 260, 8 } },               // too low: the content's own height
        { "", 300, 12, 30, { 20, 8, 260, 30 }, { 20, 8, 260, 4 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("'") + c.title + "' " + juce::String (c.height));
        auto* content = new FixedContent (plugin.get(), c.needed);
        ModificatorPanel panel (plugin.get(), c.title, c.width, content);
        panel.setSize (c.width, c.height);
        EXPECT_EQ (panel.getLocalArea (content, content->getLocalBounds()), c.expected);

        // What of the content a click can reach: clipped by every parent up to the frame.
        auto shown = panel.getLocalArea (content, content->getLocalBounds());
        // Each ancestor up to the frame clips the content, the viewport included, so the
        // intersection gives the part a click can reach.
        for (auto* p = content->getParentComponent(); p != &panel; p = p->getParentComponent())
            shown = shown.getIntersection (panel.getLocalArea (p, p->getLocalBounds()));
        EXPECT_EQ (shown.getIntersection (panel.getLocalBounds()), c.shown);
    }
}

TEST_F (ModificatorPanelTest, ContentTallerThanATitledFrameScrollsIntoView)
{
    auto* content = new FixedContent (plugin.get(), 300);
    ModificatorPanel panel (plugin.get(), "Search", 435, content);
    // This leaves 157 - 30 - 8 = 119 visible rows for the 300-row content.
    panel.setSize (435, 157);

    auto* area = content->findParentComponentOfClass<juce::Viewport>();
    ASSERT_NE (area, nullptr);
    EXPECT_TRUE (area->getVerticalScrollBar().isVisible());
    // The bar lies in the right margin: the content keeps its width.
    EXPECT_EQ (content->getWidth(), 395);
    EXPECT_LE (panel.getLocalArea (area, area->getLocalBounds()).getRight(), 435);

    // The request for 300 is clamped to the largest scroll, 300 - 119 = 181, so content row 299
    // lands on the last visible row.
    area->setViewPosition (0, 300);
    EXPECT_EQ (panel.getLocalPoint (content, juce::Point<int> (0, 299)).y, 30 + 119 - 1) << "the last row shows at the bottom";

    // In the side bar a frame has room for its content: no bar.
    auto* fitting = new FixedContent (plugin.get(), 111);
    ModificatorPanel sideBarFrame (plugin.get(), "Search", 435, fitting);
    // Here 38 is the 30 rows above the content plus the 8 below it.
    sideBarFrame.setSize (435, 111 + 38);
    EXPECT_FALSE (fitting->findParentComponentOfClass<juce::Viewport>()->getVerticalScrollBar().isVisible());
}

TEST_F (ModificatorPanelTest, TheContentHeightIsFixedAtConstruction)
{
    auto* content = new FixedContent (plugin.get(), 50);
    ModificatorPanel panel (plugin.get(), "Search", 300, content);
    // A changed height after construction must be ignored, even across a later resize.
    content->neededHeight = 200;
    panel.setSize (300, 400);

    EXPECT_EQ (panel.contentHeight, 50);
    EXPECT_EQ (content->getHeight(), 50);
}

TEST_F (ModificatorPanelTest, AFrameWithoutContentOnlyPaints)
{
    plugin->variables.setColour ("cModificatorPanel", body);
    ModificatorPanel panel (plugin.get(), "", 200, nullptr);
    panel.setSize (200, 40);

    // Without content the height is set to 10 and no child is added.
    EXPECT_EQ (panel.contentHeight, 10);
    EXPECT_EQ (panel.getNumChildComponents(), 0);
    const auto image = paintComponent (panel);
    EXPECT_EQ (image.getPixelAt (0, 0), body);
    EXPECT_EQ (image.getPixelAt (199, 39), body);
}

TEST_F (ModificatorPanelTest, ATitledFramePaintsStripLineTitleAndBody)
{
    plugin->variables.setColour ("cModificatorPanelTitleBar", titleBar);
    plugin->variables.setColour ("cModificatorPanelTitleBarLine", titleLine);
    plugin->variables.setColour ("cModificatorPanel", body);
    ModificatorPanel panel (plugin.get(), "Octave", 300, new FixedContent (plugin.get(), 20));
    panel.setSize (300, 58);

    const auto image = paintComponent (panel);
    EXPECT_EQ (image.getPixelAt (2, 2), titleBar);
    EXPECT_EQ (image.getPixelAt (2, 20), titleBar);
    // The strip covers rows 0 to 20, a one-row line lies at 21, and the body starts at 22.
    EXPECT_EQ (image.getPixelAt (2, 21), titleLine);
    EXPECT_EQ (image.getPixelAt (299, 21), titleLine);
    EXPECT_EQ (image.getPixelAt (2, 22), body);
    EXPECT_EQ (image.getPixelAt (299, 57), body);

    // The title is written in light grey, centred in the strip.
    const auto text = inkOf (image, { 0, 0, 300, 21 }, [] (juce::Colour c) { return c.getBrightness() > 0.6f; });
    ASSERT_GT (text.pixels, 20);
    // The ink's horizontal middle must lie within 3 pixels of the strip's centre.
    EXPECT_NEAR ((text.left + text.right) / 2.0, 150.0, 3.0);
    // The brightest pixel stands for the text colour, since anti-aliased edges are darker.
    juce::Colour brightest;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 300; ++x)
            if (image.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                brightest = image.getPixelAt (x, y);
    EXPECT_TRUE (sameColour (brightest, juce::Colour (0xffd0d0d0), 6)) << brightest.toString();
    // No bright ink appears below the line, so the title stays within its strip.
    EXPECT_EQ (inkOf (image, { 0, 22, 300, 36 }, [] (juce::Colour c) { return c.getBrightness() > 0.6f; }).pixels, 0);
}

TEST_F (ModificatorPanelTest, UndefinedColoursPaintOpaqueBlack)
{
    // Resetting the variables removes every colour, so each lookup is undefined.
    plugin->variables = ProductVariables();   // a product that defines no colours
    for (const char* title : { "Search", "" })
    {
        ModificatorPanel panel (plugin.get(), title, 100, nullptr);
        panel.setSize (100, 40);
        const auto image = paintComponent (panel);
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::black) << "'" << title << "'";
        EXPECT_EQ (image.getPixelAt (99, 39), juce::Colours::black) << "'" << title << "'";
    }
}
