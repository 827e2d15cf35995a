#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <memory>

#include "ui/generator/panels/ModificatorPanelContent.h"
#include "ui/generator/panels/TagLabel.h"

class SearchPanelHolder;

// The content of the "Search" frame: a search field with "Search", "Reset" and "Go to..",
// the count of presets found and the library's tags as chips under a heading per tag
// cluster. It steers the generator's filter (search text and selected tags); the
// filtering is the generator's. Headings and chips are made once, from the clusters and
// tags the generator has when the panel is built. Message thread only.
class TagSearchPanel : public ModificatorPanelContent,
                       public juce::Timer
{
public:
    // holder: the side bar that shows a package (its families head the "Go to.." menu), or null.
    TagSearchPanel (PluginModel* model, SearchPanelHolder* holder);
    ~TagSearchPanel() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void setWidthForCalculation (int width) override;
    void setDisplayFromModel (const juce::String& message) override;
    int getHeightCalculated() override { return heightCalculated; }
    void timerCallback() override;

    void setFoundPatchesText();
    // Lays the headings and chips out for width; with onlyCalculate only the height is set.
    void positionTagElementsAndSetCalculatedHeight (bool onlyCalculate, int width);
    void clickOnGoToButton();

    // The cluster names of the generator, sorted ignoring case.
    juce::StringArray getClusterNames() const;
    juce::Label* getClusterHeading (const juce::String& cluster) const;
    juce::Array<TagLabel*> getClusterChips (const juce::String& cluster) const;

private:
    void runSearch();
    void resetSearch();
    void fillMenuCaches();

    juce::Label searchLabel;
    juce::Label foundLabel;
    juce::TextEditor searchField;
    juce::TextButton searchButton { "Search" };
    juce::TextButton resetButton { "Reset" };
    juce::TextButton goToButton { "Go to.." };
    juce::StringArray presetFamilies;
    juce::StringArray packageNames;
    std::map<juce::String, std::unique_ptr<juce::Label>> clusterHeadings;
    std::map<juce::String, juce::OwnedArray<TagLabel>> clusterChips;
    int searchCountdown = -1;
    int heightCalculated = 100;
    SearchPanelHolder* const holder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagSearchPanel)
};
