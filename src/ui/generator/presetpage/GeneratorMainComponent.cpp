/*
 * Builds one PatchComponent tile per generator preset and stacks the tiles of available presets in
 * one PresetTileColumn column, with the side bar laid over their left edge. Each layout or
 * visibility pass rebuilds tileYByComponent from scratch, and flagVisiblePatchesAndGenerate reads
 * it to decide which presets count as showing before it asks the generator to render. Generator
 * messages drive the rest: the clear message drops every tile, the recreate message builds them
 * again, and any other message makes the list sync tile visibility, layout and showing flags.
 */
#include "ui/generator/presetpage/GeneratorMainComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "ui/generator/presetpage/PresetTileColumn.h"

GeneratorMainComponent::GeneratorMainComponent (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      visibleHeight (PresetTileColumn::windowHeight (model->isAlverineIdentity)),
      sideBar (model)
{
    // Every method below and the destructor dereference generatorModel without a check.
    jassert (generatorModel != nullptr);

    addTilesForEveryPreset();
    // Added after the tiles, so that it lies above them.
    addAndMakeVisible (sideBar);
    generatorModel->addActionListener (this);

    // A layout runs here only when some tile's visibility changed.
    if (showTilesOfAvailablePresets())
        resized();

    // Flags and renders in the foreground, so the presets in the first window get output at once.
    flagVisiblePatchesAndGenerate (false);
}

GeneratorMainComponent::~GeneratorMainComponent()
{
    generatorModel->removeActionListener (this);
    // The map's keys point at tiles, so the map is emptied before the OwnedArray deletes them.
    tileYByComponent.clear();
    tiles.clear (true);
}

void GeneratorMainComponent::addTilesForEveryPreset()
{
    for (auto* patch : generatorModel->patchModels)
    {
        auto* tile = tiles.add (new PatchComponent (pluginModel, patch));
        addAndMakeVisible (tile, 0);
    }
}

bool GeneratorMainComponent::showTilesOfAvailablePresets()
{
    bool changed = false;

    for (auto* tile : tiles)
    {
        const bool available = tile->getPatchModel()->isCurrentlyAvailable;

        if (tile->isVisible() != available)
        {
            tile->setVisible (available);
            changed = true;
        }
    }

    return changed;
}

void GeneratorMainComponent::computeTilePositions()
{
    tileYByComponent.clear();
    // k counts only available presets, so hidden ones leave no gap: with A available, B not and C
    // available, A gets tileY (0) and C gets tileY (1).
    int k = 0;

    for (auto* tile : tiles)
        if (tile->getPatchModel()->isCurrentlyAvailable)
            tileYByComponent[tile] = PresetTileColumn::tileY (k++);
}

juce::Rectangle<int> GeneratorMainComponent::sideBarBounds() const
{
    // With uiHeight 600 the side bar is 542 high and 0 wide in the Alverine identity, or 377 wide
    // and 583 high otherwise; a missing variable gives 0.
    const int uiHeight = pluginModel->getIntVariable ("uiHeight", 0);

    if (pluginModel->isAlverineIdentity)
        return { 1, 7, 0, uiHeight - 58 };

    return { 1, 7, 377, uiHeight - 17 };
}

void GeneratorMainComponent::resized()
{
    // Rebuilt first, so tiles whose preset has just become unavailable lose their place.
    computeTilePositions();
    const int x = PresetTileColumn::tileX (getWidth(), pluginModel->isAlverineIdentity);

    for (const auto& [tile, y] : tileYByComponent)
        const_cast<PatchComponent*> (tile)->setBounds (x, y, PresetTileColumn::tileWidth, PresetTileColumn::tileHeight);

    // The side bar stays at the top of the visible window, also when the list relays
    // itself out while scrolled.
    sideBar.setBounds (sideBarBounds().withY (visibleTop + 7));
}

void GeneratorMainComponent::setVisibleWindow (int top, int height)
{
    visibleTop = top;
    visibleHeight = height;
    // Only the side bar moves here; the showing flags change at the next
    // flagVisiblePatchesAndGenerate.
    sideBar.setTopLeftPosition (1, top + 7);
}

void GeneratorMainComponent::flagVisiblePatchesAndGenerate (bool background)
{
    // Rebuilt so the flags follow the current availability even when no layout has run since it
    // changed.
    computeTilePositions();
    const auto* active = generatorModel->activePatchModel;

    for (auto* tile : tiles)
    {
        auto* patch = tile->getPatchModel();
        const auto position = tileYByComponent.find (tile);
        // A tile with no position (its preset is unavailable) never counts as in the window.
        const bool inWindow = position != tileYByComponent.end()
                              && PresetTileColumn::isInWindow (position->second, visibleTop, visibleHeight);
        // The active preset stays showing when it is scrolled out of view, so it keeps being
        // rendered.
        patch->setIsShowing (inWindow || patch == active);
    }

    // Every flag is set before the render is asked for, because a render on the generator's thread
    // reads them.
    generatorModel->generatePatchesOutput (true, background, false, {});
}

PatchComponent* GeneratorMainComponent::findTile (const PatchModel* patch) const
{
    for (auto* tile : tiles)
        if (tile->getPatchModel() == patch)
            return tile;

    return nullptr;
}

void GeneratorMainComponent::actionListenerCallback (const juce::String& message)
{
    // Both the map and the tiles go, map first, because its keys point at the tiles.
    if (message == GeneratorModel::clearListMessage)
    {
        tileYByComponent.clear();
        tiles.clear (true);
        return;
    }

    if (message == GeneratorModel::recreateListMessage)
    {
        // No layout here: the new tiles take their places at the next one.
        addTilesForEveryPreset();
        return;
    }

    // Any other message: visibility is synced, a layout runs if something changed, and the flags
    // are renewed.
    if (showTilesOfAvailablePresets())
        resized();

    flagVisiblePatchesAndGenerate (false);

    // Only on an active-preset change does every showing tile repaint, so the active highlight is
    // redrawn on the tiles in view.
    if (message == GeneratorModel::activePatchModelChangedMessage)
        for (auto* tile : tiles)
            if (tile->getPatchModel()->isShowing)
                tile->repaint();
}
