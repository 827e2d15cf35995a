#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "generator/GeneratorFixture.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "ui/generator/presetpage/PatchComponent.h"

// A generator plug-in model in a fresh home with a scripted user interface, and tiles of
// the tile list's size for presets made on the spot.
class TileFixture : public GeneratorFixture
{
protected:
    static constexpr int tileWidth = 472;
    static constexpr int tileHeight = 85;

    // A preset with these tags and script variables, rendered unless told otherwise.
    PatchModel* makePreset (const juce::String& name, const juce::StringArray& tags = {},
                            const juce::StringPairArray& variables = {})
    {
        auto* patch = addPatch (name);
        patch->init();
        patch->tags = tags;

        for (const auto& key : variables.getAllKeys())
            patch->variablesFromScript.set (key, variables[key]);

        return patch;
    }

    PatchComponent& makeTile (PatchModel* patch, int width = tileWidth, int height = tileHeight)
    {
        tiles.add (new PatchComponent (plugin.get(), patch));
        auto& tile = *tiles.getLast();
        tile.setBounds (0, 0, width, height);
        tile.setVisible (true);
        return tile;
    }

    void TearDown() override
    {
        tiles.clear();
        GeneratorFixture::TearDown();
    }

    testenv::ScriptedUserInteraction ui;
    juce::OwnedArray<PatchComponent> tiles;
};
