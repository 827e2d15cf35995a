/*
 * Shared helpers for sub-project views. Adding and placing both walk the parameters through one
 * filter, so a parameter without a control component gets neither, and a caption is used only when
 * the parameter shows its display name.
 */
#include "ui/subprojects/SubProjectViewLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/PluginModel.h"
#include "subprojects/SubProjectBase.h"
#include "ui/pageheader/PageBorderComponent.h"

namespace
{
// Calls use (parameter, control, caption) for each parameter whose control has a
// component; caption is null unless the parameter shows its display name.
template <typename UseFn>
void forEachControl (const juce::Array<SubProjectParameter*>& parameters, UseFn use)
{
    for (auto* parameter : parameters)
    {
        auto* control = parameter->control != nullptr ? parameter->control->getComponent() : nullptr;

        if (control == nullptr)
            continue;

        // getCaption is only asked for when the name is shown; control is known to be non-null
        // here.
        auto* caption = parameter->showsDisplayName() ? parameter->control->getCaption() : nullptr;
        use (*parameter, *control, caption);
    }
}
}

std::unique_ptr<PageBorderComponent> SubProjectViewLayout::createPageHeader (const SubProject& subProject, PluginModel& model)
{
    if (! subProject.hasPageHeader())
        return {};

    auto header = std::make_unique<PageBorderComponent> (&model);

    // The header gets a page only when the current page number is in range; e.g. page 0 with no
    // pages leaves it without one.
    if (juce::isPositiveAndBelow (model.currentPageNumber.load(), model.pages.size()))
        header->setNewPageModel (model.getCurrentPage());

    return header;
}

void SubProjectViewLayout::addControls (SubProject& subProject, juce::Component& view)
{
    forEachControl (subProject.parameters, [&view] (SubProjectParameter& parameter, juce::Component& control, juce::Component* caption)
    {
        // The control is made visible first, then hidden again if its parameter is not visible;
        // captions always stay visible.
        view.addAndMakeVisible (control);
        control.setVisible (parameter.isVisible);

        if (caption != nullptr)
            view.addAndMakeVisible (caption);
    });
}

void SubProjectViewLayout::placeControls (SubProject& subProject)
{
    forEachControl (subProject.parameters, [] (SubProjectParameter& parameter, juce::Component& control, juce::Component* caption)
    {
        control.setBounds (parameter.bounds);

        if (caption != nullptr)
            caption->setBounds (parameter.labelBounds);
    });
}

void SubProjectViewLayout::placePageHeader (juce::Component& header, const juce::Component& view)
{
    const int w = view.getWidth();
    const int h = view.getHeight();
    // The height is capped by both maxPageHeaderHeight and the view; e.g. a 40-pixel view gives 40
    // at y 0, a 400-pixel view gives 50 at y 350.
    const int headerHeight = juce::jmin (h, maxPageHeaderHeight);
    header.setBounds (0, h - headerHeight, w, headerHeight);
}
