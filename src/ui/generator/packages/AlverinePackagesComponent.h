#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/generator/packages/AlverinePackageItem.h"

class PackageBrowserModel;
class PluginModel;

// The package side list of the preset page: one cover per package, in the package list's
// order when the list was made, showing those the filter leaves visible, the focused one
// framed. The preset page frame owns it, lays it out for its side width (layoutForWidth),
// sizes it to (width, getListHeight()) and scrolls it to items by their stored bounds.
// Draws nothing itself. Message thread only.
class AlverinePackagesComponent : public juce::Component,
                                  public juce::ActionListener
{
public:
    static constexpr int defaultPackageWidth = 267;
    static constexpr int defaultPackageHeight = 96;

    // Fills an empty package list from the presets' packages first.
    explicit AlverinePackagesComponent (PluginModel* pluginModel);
    ~AlverinePackagesComponent() override;

    // Lays the covers out in a column of width listWidth: a cover wider than the column
    // (less the margins) is shrunk for good, keeping its proportions; visible packages'
    // items get their stored bounds one below the other, the others are hidden. Returns
    // the height the column needs (getListHeight). A width without room for a cover
    // leaves the cover size alone.
    int layoutForWidth (int listWidth);
    int getListHeight() const { return listHeight; }
    int getLaidOutWidth() const { return listWidth; }

    // The first item (item order) whose package has the focus / bears exactly this name;
    // null when there is none.
    AlverinePackageItem* findFirstFocusedItem() const;
    AlverinePackageItem* findFirstItemNamed (const juce::String& packageName) const;

    // Places the visible items at their stored bounds.
    void resized() override;
    // Any message of the package list lays the list out again for its last width.
    void actionListenerCallback (const juce::String&) override;

    juce::OwnedArray<AlverinePackageItem> items;
    int packageWidth = defaultPackageWidth;
    int packageHeight = defaultPackageHeight;
    int marginX = 7;
    int marginTop = 20;
    int gap = 14;

private:
    // The packages the presets name, once each, in case-insensitive order; the focus
    // follows the generator's active package.
    void fillPackagesFromPresets();

    PluginModel* pluginModel = nullptr;
    PackageBrowserModel* packageBrowserModel = nullptr;
    int listWidth = 0;
    int listHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlverinePackagesComponent)
};
