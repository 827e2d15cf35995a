#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "storage/FreshDocumentsFolder.h"

namespace
{
// Every colour the generator's views read from the product variables. A colour a product
// leaves undefined draws opaque black, so flavour "2" must define each of them; only
// "cActivePatchBackground" is optional (the active tile then takes its marker colour).
const char* const generatorViewColours[] = {
    "cModificatorComponentsHolder", "cModificatorPanel", "cModificatorPanelTitleBar",
    "cModificatorPanelTitleBarLine", "cModificatorPanelProgressBar", "cModificatorPanelTag",
    "cPatchBackground", "cActivePatchMarker", "cPatchLine", "cProgressBar",
    "cMidiDragDropColour1", "cMidiDragDropColour2", "cChooseButtonsColour",
    "packageBrowserScrollColourBackground", "packageBrowserScrollColour",
};

// The switches and sizes of the side bar and its panels.
const char* const generatorViewInts[] = {
    "showTagSearchField", "showSwingAndOctaveField", "showExternalInputChoiceField", "showPackageField",
    "modificatorPanelWidth", "cModificatorPanelProgressBarHeight", "packageStartX", "packageStartY",
    "packageWidth", "packageHeight", "underPackageStartX", "underPackageStartY", "underPackageWidth",
    "underPackageHeight", "packageBrowserBorderSize",
};
}

using GeneratorLookVariablesTest = FreshDocumentsFolder;

TEST_F (GeneratorLookVariablesTest, FlavourTwoDefinesEveryColourAndSwitchOfTheGeneratorViews)
{
    for (const char* identity : { "Tonalyx", "Alverine" })
    {
        SCOPED_TRACE (identity);
        PluginModel model (BuildConfig { identity, "2" });

        for (const char* name : generatorViewColours)
        {
            EXPECT_TRUE (model.variables.hasColour (name)) << name;
            // Drawn over the dark page, each colour must show: none is left fully transparent.
            EXPECT_GT (model.variables.getColour (name, "#00000000").getAlpha(), 0) << name;
        }

        for (const char* name : generatorViewInts)
            EXPECT_TRUE (model.variables.hasInt (name)) << name;

        // The side panels are as wide as the side bar (377) at most.
        EXPECT_GT (model.variables.getInt ("modificatorPanelWidth", 0), 0);
        EXPECT_LE (model.variables.getInt ("modificatorPanelWidth", 0), 377);
    }
}

// The other identity renders the main product's library with its chord algorithms and tag
// groups, at its own, larger size (its frame takes room at the left and the top).
TEST_F (GeneratorLookVariablesTest, TheOtherIdentityTakesTheProductsContentAtItsOwnSize)
{
    PluginModel main (BuildConfig { "Tonalyx", "2" });
    PluginModel other (BuildConfig { "Alverine", "2" });

    for (const char* name : { "chordProgressionGenerators", "tagClusters", "automaticTagsFromNames" })
    {
        EXPECT_TRUE (other.variables.hasString (name)) << name;
        EXPECT_EQ (other.getStringVariable (name, {}), main.getStringVariable (name, {})) << name;
    }

    EXPECT_EQ (main.getIntVariable ("uiWidth", 0), 900);
    EXPECT_EQ (main.getIntVariable ("uiHeight", 0), 510);
    EXPECT_EQ (other.getIntVariable ("uiWidth", 0), 1100);
    EXPECT_EQ (other.getIntVariable ("uiHeight", 0), 660);
}

TEST_F (GeneratorLookVariablesTest, OtherFlavoursGetNoneOfTheGeneratorsLook)
{
    for (const char* flavour : { "0", "1", "3" })
    {
        SCOPED_TRACE (flavour);
        PluginModel model (BuildConfig { "Tonalyx", flavour });
        EXPECT_FALSE (model.variables.hasColour ("cPatchBackground"));
        EXPECT_FALSE (model.variables.hasInt ("showTagSearchField"));
    }
}
