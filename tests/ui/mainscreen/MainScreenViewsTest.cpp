#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "support/ScriptedUserInteraction.h"
#include "ui/mainscreen/MainScreenPresetsComponent.h"
#include "ui/mainscreen/MainScreenSettingsComponent.h"
#include "support/ViewHarness.h"
#include "ui/mainscreen/OverlayComponent.h"

using namespace viewharness;

namespace
{
const BuildConfig player { "Tonalyx", "0" };
const juce::Colour pictureAccent (0xff20828a);
}

TEST (MainScreenPresets, TagBrowserKeepsItsMarginsAndNeverGetsANegativeSize)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> browser;
    };
    const Case cases[] { { 1100, 610, { 22, 10, 1056, 590 } }, { 40, 300, { 22, 10, 0, 280 } },
                         { 44, 20, { 22, 10, 0, 0 } }, { 30, 5, { 22, 10, 0, 0 } } };

    PluginModel model (player);
    MainScreenPresetsComponent view (&model);

    for (const auto& c : cases)
    {
        view.setSize (c.w, c.h);
        auto* browser = view.findChildWithID ("tagBrowser");
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getBounds(), c.browser) << c.w << "x" << c.h;
    }

    view.setSize (200, 100);
    EXPECT_TRUE (sameColour (paintComponent (view).getPixelAt (5, 5), windowBackground(), 6));
}

TEST (MainScreenHelp, LinkAreasOpenTheTutorialsAndTheManual)
{
    const auto quickstart = PluginModel::makerSiteUrl ("embrosa-quickstart/");
    const auto sequences = PluginModel::makerSiteUrl ("embrosa-sequences/");
    const auto manual = PluginModel::makerSiteUrl ("embrosa-manual/");
    EXPECT_TRUE (quickstart.startsWith ("https://") && quickstart.contains (".example/")) << quickstart;

    struct Case
    {
        juce::Rectangle<int> area;
        juce::String url;
    };
    const Case cases[] { { { 389, 38, 316, 344 }, quickstart }, { { 29, 169, 294, 56 }, quickstart },
                         { { 29, 245, 294, 56 }, sequences }, { { 29, 326, 294, 56 }, manual } };

    PluginModel model (player);
    MainScreenSettingsComponent view (&model);
    view.setVisible (true);   // hit tests skip hidden components
    testenv::ScriptedUserInteraction ui;

    // The areas stay put when the picture is scaled.
    for (auto size : { juce::Point<int> (1100, 610), juce::Point<int> (1500, 900) })
    {
        view.setSize (size.x, size.y);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.area.toString() + " in " + size.toString());
            const auto corners = { c.area.getTopLeft(), c.area.getBottomRight() - juce::Point<int> (1, 1) };

            for (auto p : corners)
            {
                ui.urls.clear();
                auto* clicked = clickAt (view, p);
                EXPECT_NE (dynamic_cast<OverlayComponent*> (clicked), nullptr) << p.toString();
                EXPECT_EQ (ui.urls, juce::StringArray (c.url)) << p.toString();
            }

            for (auto p : { c.area.getTopLeft() - juce::Point<int> (1, 0), c.area.getBottomRight() })
                EXPECT_EQ (dynamic_cast<OverlayComponent*> (view.getComponentAt (p)), nullptr) << p.toString();
        }
    }
}

TEST (MainScreenHelp, InfoLabelRunsAlongTheBottomHalfTransparent)
{
    PluginModel model (player);
    MainScreenSettingsComponent view (&model);
    view.setSize (1100, 610);

    juce::Label* label = nullptr;
    for (auto* c : view.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            label = l;

    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 521, 1100, 89));
    EXPECT_NEAR (label->getAlpha(), 0.5f, 0.01f);
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_FALSE (label->getText().isEmpty());
}

TEST (MainScreenHelp, PictureIsScaledUniformlyAndCentred)
{
    // A point of the play button's teal disc in the 1100 x 610 picture.
    const juce::Point<float> accentInPicture (547.5f, 172.5f);

    struct Case
    {
        int w, h;
        float scale;
        juce::Point<float> offset;
    };
    const Case cases[] { { 1100, 610, 1.0f, { 0, 0 } }, { 550, 305, 0.5f, { 0, 0 } },
                         { 550, 610, 0.5f, { 0, 152.5f } }, { 2200, 610, 1.0f, { 550, 0 } },
                         { 2200, 1220, 2.0f, { 0, 0 } } };

    PluginModel model (player);
    MainScreenSettingsComponent view (&model);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        view.setSize (c.w, c.h);
        const auto image = paintComponent (view);
        const auto p = (accentInPicture * c.scale + c.offset).toInt();
        EXPECT_TRUE (sameColour (image.getPixelAt (p.x, p.y), pictureAccent, 6)) << image.getPixelAt (p.x, p.y).toString();

        // Beside a picture that does not fill the view: the window background.
        if (c.offset != juce::Point<float>())
            EXPECT_TRUE (sameColour (image.getPixelAt (2, 2), windowBackground(), 6));
    }
}

TEST (Overlay, InvisibleUnlessGivenAnOpacity)
{
    const std::pair<float, int> cases[] { { -1.0f, 0 }, { 0.0f, 0 }, { 0.5f, 128 }, { 1.0f, 255 }, { 3.0f, 255 } };

    for (auto [alpha, expectedAlpha] : cases)
    {
        OverlayComponent overlay;
        overlay.alpha = alpha;
        overlay.setSize (20, 10);
        const auto image = paintComponent (overlay);

        for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (19, 9) })
        {
            const auto pixel = image.getPixelAt (p.x, p.y);
            EXPECT_NEAR (pixel.getAlpha(), expectedAlpha, 1) << alpha;
            EXPECT_EQ (pixel.getRed(), 0) << alpha;
        }
    }

    EXPECT_EQ (OverlayComponent().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_TRUE (OverlayComponent().getName().isEmpty());
}
