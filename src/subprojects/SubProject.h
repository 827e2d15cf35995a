#pragma once

#include <juce_events/juce_events.h>

class PluginModel;
class PageBorderComponent;

// Base of the sub-projects, which generate the pages of build flavour "1" from a few
// parameters per page.
class SubProject : public juce::ActionBroadcaster
{
public:
    SubProject (PluginModel* model, int preferredWidth, int preferredHeight);
    ~SubProject() override;

    // Switches to a page; a page that was never generated is generated once.
    virtual void setPageNumber (int page, bool force);
    virtual void calculateGenerateButtonActiveState();
    virtual void showBoardingInstructions();
    // Generates the current page from its parameters.
    virtual void generate();

    PageBorderComponent* getPageHeader() const noexcept { return pageHeader; }

    PluginModel* pluginModel = nullptr;
    int preferredEditorWidth = -1;
    int preferredEditorHeight = -1;
    int pageNumber = -1;
    bool generateButtonActive = false;
    int generationCount = 0;

protected:
    PageBorderComponent* pageHeader = nullptr;
};

class SubProjectTonalyx : public SubProject
{
public:
    explicit SubProjectTonalyx (PluginModel* model);
};

class SubProjectZindo : public SubProject
{
public:
    explicit SubProjectZindo (PluginModel* model);
};
