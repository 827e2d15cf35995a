#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "ui/generator/sidebar/ModificatorComponentsHolder.h"

using ShippedSideBarTest = FreshDocumentsFolder;

// With the tag search, render settings and picture that flavour "2" ships, the side bar
// fits the editor at the flavour's own size and at the larger one: nothing reaches past the
// bar, the panels end above the package picture and the picture with its label above the
// button row.
TEST_F (ShippedSideBarTest, EverythingFitsAtBothEditorSizes)
{
    for (const int height : { 510, 660 })
    {
        SCOPED_TRACE (height);
        PluginModel model (BuildConfig { "Tonalyx", "2" });
        model.variables.setInt ("uiHeight", height);
        ModificatorComponentsHolder side (&model);
        side.setBounds (1, 7, 377, height - 17);

        const auto area = side.getLocalBounds();
        for (auto* child : side.getChildren())
            if (child->isVisible())
                EXPECT_TRUE (area.contains (child->getBounds())) << child->getName() << " " << child->getBounds().toString();

        ASSERT_EQ (side.panels.size(), 2);
        EXPECT_EQ (side.panels[0]->title, "Search");
        EXPECT_EQ (side.panels[1]->title, "Octave settings, swing, and speed");
        EXPECT_TRUE (side.packageButton.isVisible());
        for (auto* panel : side.panels)
            EXPECT_LE (panel->getBottom(), side.playbackDisplay.getY()) << panel->title;

        const int rowTop = side.changeChordsButton.getY();
        EXPECT_TRUE (side.changeChordsButton.isVisible());

        if (side.packageButton.isVisible())
        {
            EXPECT_LE (side.playbackDisplay.getBottom(), side.packageButton.getY());
            EXPECT_LE (side.packageInfoLabel.getBottom(), rowTop);
        }
        else
        {
            EXPECT_LE (side.playbackDisplay.getBottom(), rowTop);
        }
    }
}
