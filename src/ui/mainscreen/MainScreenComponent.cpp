/*
 * Places the border bar above one shared view area and chooses which view in that area is visible.
 * The model's main-screen page picks pages, presets or settings. A sub-project's view, when the
 * model has a sub-project, replaces all three. The constructor adds no children when the settings
 * folder cannot be written, and paint then draws the error text instead.
 */
#include "ui/mainscreen/MainScreenComponent.h"
#include "core/PluginModel.h"
#include "subprojects/SubProjectBase.h"
#include "ui/shared/WindowBackground.h"
#include "ui/subprojects/SubProjectViewBuilder.h"

// Takes the place of the view of a sub-project that has none.
class MainScreenComponent::SubProjectPlaceholder : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (windowBackgroundOf (*this)); }
};

MainScreenComponent::MainScreenComponent (PluginModel* m)
    : model (m), border (m), pagesView (m), settingsView (m), presetsView (m)
{
    border.setComponentID ("border");
    pagesView.setComponentID ("pagesView");
    settingsView.setComponentID ("settingsView");
    presetsView.setComponentID ("presetsView");

    // With no model, or a settings folder that cannot be written, no child is added and no
    // listener is registered. paint's error text is then the only thing shown.
    if (model == nullptr || model->settingsFolderNotWritable)
        return;

    addAndMakeVisible (border);
    addAndMakeVisible (pagesView);
    addChildComponent (settingsView);
    addChildComponent (presetsView);

    if (model->subProject != nullptr)
    {
        // When the builder gives no view, a placeholder owned here stands in, so the rest of the
        // code only deals with subProjectView.
        subProjectView = SubProjectViewBuilder::ensureViewFor (*model);

        if (subProjectView == nullptr)
        {
            subProjectPlaceholder = std::make_unique<SubProjectPlaceholder>();
            subProjectPlaceholder->setComponentID ("subProjectView");
            subProjectView = subProjectPlaceholder.get();
        }

        // The view is added hidden, and setDisplayFromModel makes it visible.
        addChildComponent (subProjectView);
    }

    model->addActionListener (this);
    setDisplayFromModel();
}

MainScreenComponent::~MainScreenComponent()
{
    if (model != nullptr)
        model->removeActionListener (this);

    // The sub-project's view outlives the editor.
    if (subProjectView != nullptr)
        removeChildComponent (subProjectView);
}

void MainScreenComponent::setDisplayFromModel()
{
    if (subProjectView != nullptr)
    {
        subProjectView->setVisible (true);
        pagesView.setVisible (false);
        presetsView.setVisible (false);
        settingsView.setVisible (false);
        return;
    }

    // Page 0 shows pages, 1 shows presets and 2 shows settings. Any other value hides all three.
    const int page = model != nullptr ? model->mainScreenPage : 0;
    pagesView.setVisible (page == 0);
    presetsView.setVisible (page == 1);
    settingsView.setVisible (page == 2);
}

void MainScreenComponent::paint (juce::Graphics& g)
{
    if (model == nullptr || ! model->settingsFolderNotWritable)
        return;

    g.fillAll (windowBackgroundOf (*this));
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    g.drawFittedText (model->settingsFolderErrorText, getLocalBounds(), juce::Justification::centred, 1);
}

void MainScreenComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // The border takes the top 50 pixels, or the whole height when the component is shorter. For
    // example, a height of 30 gives a 30-pixel border and a view area of height 0.
    const int b = juce::jmin (h, 50);
    border.setBounds (0, 0, w, b);

    const juce::Rectangle<int> viewArea (0, b, w, h - b);
    pagesView.setBounds (viewArea);
    presetsView.setBounds (viewArea);
    settingsView.setBounds (viewArea);

    if (subProjectView != nullptr)
        subProjectView->setBounds (viewArea);
}

void MainScreenComponent::actionListenerCallback (const juce::String& message)
{
    // This is reached only after the constructor registered the listener, which needs a model, so
    // model is not null here.
    if (message == PluginModel::mainScreenPageChangeMessage)
        setDisplayFromModel();
    else if (message == PluginModel::calledByFullscreenPaintMessage)
        model->theUiOpensAndIsVisibleNow();
}
