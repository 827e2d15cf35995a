#pragma once

#include <memory>

namespace juce { class Component; }
class PageBorderComponent;
class PluginModel;
class SubProject;

// What the views of all sub-projects share: the page header under the controls, and
// the parameters' controls and captions, added to the view and placed where the
// parameters say. Message thread only.
class SubProjectViewLayout
{
public:
    SubProjectViewLayout() = delete;

    static constexpr int maxPageHeaderHeight = 50;

    // The page header of the sub-project's view, showing the model's current page; null
    // when the sub-project shows none.
    static std::unique_ptr<PageBorderComponent> createPageHeader (const SubProject& subProject, PluginModel& model);

    // Adds the controls (shown or hidden as their parameters are) and the captions of the
    // parameters that show their display name to view.
    static void addControls (SubProject& subProject, juce::Component& view);
    // Places the controls and captions at their parameters' bounds.
    static void placeControls (SubProject& subProject);
    // Lays the header across the bottom of view.
    static void placePageHeader (juce::Component& header, const juce::Component& view);
};
