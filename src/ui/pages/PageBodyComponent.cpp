/*
 * Builds and maintains the body of one page. A top bar holds the trigger-type box and the Page CFX
 * button, and below it sits one PatternComponent per pattern, with only the first row marked
 * first. The body listens to both the page and the plug-in model. Trigger-type changes refresh the
 * bar and are passed on to every pattern, while transformer and header refresh messages only
 * update the bar. setPageModel rebinds listeners and the existing rows instead of rebuilding them.
 */
#include "ui/pages/PageBodyComponent.h"

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "ui/inputtransform/InputTransformEditor.h"
#include "ui/pageheader/PageBorderComponent.h"
#include "ui/shared/Palette.h"

// p->owner is read before the assertion runs, so a null page is never allowed here.
PageBodyComponent::PageBodyComponent (PageModel* p) : page (p), pluginModel (PluginModel::of (p->owner))
{
    jassert (page != nullptr && pluginModel != nullptr);

    triggerTypeBox.setJustificationType (juce::Justification::centred);
    triggerTypeBox.addItem ("Single notes", 1);
    triggerTypeBox.addItem ("Chords (Restart)", 2);
    triggerTypeBox.addItem ("Chords (Sequence)", 3);
    // Combo ids are trigger type + 1, so types 0, 1 and 2 map to ids 1, 2 and 3;
    // setDisplayFromModel does the reverse.
    triggerTypeBox.onChange = [this] { page->setPatternTriggerType (triggerTypeBox.getSelectedId() - 1); };
    addAndMakeVisible (triggerTypeBox);

    pageCfxButton.onClick = [this] { editTransformation(); };
    addAndMakeVisible (pageCfxButton);

    const auto patterns = page->getPatternModels();

    // The rows are built once, and their count is fixed by the first page shown.
    for (int i = 0; i < patterns.size(); ++i)
        addAndMakeVisible (rows.add (new PatternComponent (patterns[i], i == 0, pluginModel)));

    page->addActionListener (this);
    pluginModel->addActionListener (this);
    setDisplayFromModel();
}

PageBodyComponent::~PageBodyComponent()
{
    page->removeActionListener (this);
    pluginModel->removeActionListener (this);
    rows.clear();
}

void PageBodyComponent::setPageModel (PageModel* newPage)
{
    if (newPage == nullptr)
        return;

    page->removeActionListener (this);
    page = newPage;
    page->addActionListener (this);

    // Every page has as many patterns as there are rows.
    const auto patterns = page->getPatternModels();

    // Only positions present on both sides are rebound, which keeps both indices in range.
    for (int i = 0; i < juce::jmin (rows.size(), patterns.size()); ++i)
        rows[i]->setPatternModel (patterns[i]);

    setDisplayFromModel();
}

void PageBodyComponent::setDisplayFromModel()
{
    if (pluginModel->isFlavour ("2"))
        return;

    triggerTypeBox.setSelectedId (page->patternTriggerType + 1, juce::dontSendNotification);
    // Page CFX is offered for the chord trigger types only. It is lit when the page's transformer
    // holds data.
    pageCfxButton.setVisible (page->patternTriggerType != 0);
    pageCfxButton.setToggleState (page->inputTransformer.dataString.isNotEmpty(), juce::dontSendNotification);
}

void PageBodyComponent::editTransformation()
{
    // The editor gets chord-sequence handling only for trigger type 2.
    auto* target = page;

    // The dialog lives in the editor's full-screen view, which goes before the model and
    // its pages.
    InputTransformEditor::edit (page->inputTransformer.dataString, page->patternTriggerType == 2,
                                pluginModel->editorHooks.mainContentComponent, pluginModel,
                                [target] (const juce::String& result)
                                {
                                    if (result != "cancel")
                                        target->inputTransformer.setValuesFromString (result);
                                });
}

void PageBodyComponent::actionListenerCallback (const juce::String& message)
{
    if (pluginModel->isFlavour ("2"))
        return;

    if (message == PageModel::patternTriggerTypeChangeMessage)
    {
        setDisplayFromModel();
        // Each pattern row then refreshes too, refilling its mode list for the new type.
        page->sendNewMessageToAllPatterns (PageModel::patternTriggerTypeChangeMessage);
    }
    else if (message == InputTransformer::setValuesMessage || message == PageBorderComponent::pageModelSetDisplayFromModelMessage)
    {
        setDisplayFromModel();
    }
}

void PageBodyComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::pagesBodyBackground);
}

void PageBodyComponent::resized()
{
    triggerTypeBox.setBounds (80, 11, 170, 28);
    pageCfxButton.setBounds (260, 11, 100, 28);

    // Rows are stacked under the bar, so row 2 starts at y = 50 + 2 × 187 = 424, and each stops 3
    // px short of the right edge.
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, barHeight + i * rowHeight, getWidth() - 3, rowHeight);
}
