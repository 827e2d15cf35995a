/*
 * A text button that is both the source and a target of drag and drop. Its description string sets
 * which buttons can take part: a drag started here is only accepted by buttons with the same
 * description. mouseDrag starts the drag once per gesture, and mouseUp tells a finished drag apart
 * from a click. The drag-enter and drag-exit callbacks toggle isDragOver, and subclasses draw the
 * resulting frame by calling paintDragHover from their own paint.
 */
#include "ui/patterneditor/StepDragButton.h"

#include "ui/patterneditor/PatternExtraDataComponent.h"
#include "ui/shared/Palette.h"

StepDragButton::StepDragButton (PluginModel* model, const char* dragDescription)
    : pluginModel (model), description (dragDescription)
{
}

StepDragButton::~StepDragButton() = default;

bool StepDragButton::isCopyDrop()
{
    // This reads the modifiers at the moment it is called, so at a drop it reflects the key state
    // at that moment, not when the drag started.
    return juce::ModifierKeys::currentModifiers.isCommandDown();
}

bool StepDragButton::isDraggingFromHere() const
{
    // findParentDragContainerFor takes a non-const component, which is why the const_cast is
    // needed. The check asks whether the container is dragging anything with this button's
    // description.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (const_cast<StepDragButton*> (this));
    return container != nullptr && container->isDragAndDropActive()
        && container->getCurrentDragDescription().toString() == description;
}

void StepDragButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    // Every mouse move of a drag lands here, so the drag is only started if one of this kind is
    // not already active.
    if (! isDraggingFromHere())
    {
        PatternExtraDataComponent::hideFor (pluginModel);

        // The drag stays inside the step sequencer: steps go only between its own views.
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
            container->startDragging (description, this, juce::ScaledImage(), false);
    }

    // The cursor is set again on each drag event, so pressing or releasing Command mid-drag shows
    // at once.
    setMouseCursor (e.mods.isCommandDown() ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
}

void StepDragButton::mouseUp (const juce::MouseEvent&)
{
    // Replaces the button's own release handling, so that the end of a drag is no click.
    const bool dragged = isDraggingFromHere();
    // The button is put back to its over or normal state here, since this mouseUp replaces the
    // base button's release handling.
    setState (isMouseOver (true) ? buttonOver : buttonNormal);

    if (! dragged)
        triggerClick();

    setMouseCursor (juce::MouseCursor::NormalCursor);
}

bool StepDragButton::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == description;
}

void StepDragButton::itemDragEnter (const SourceDetails&)
{
    isDragOver = true;
    repaint();
}

void StepDragButton::itemDragExit (const SourceDetails&)
{
    endDragHover();
}

void StepDragButton::endDragHover()
{
    isDragOver = false;
    repaint();
}

void StepDragButton::paintDragHover (juce::Graphics& g)
{
    if (! isDragOver)
        return;

    g.setColour (Palette::stepDragHover);
    g.drawRect (getLocalBounds(), 2);

    if (isCopyDrop())
    {
        g.setFont (9.0f);
        // The jmax calls keep the text area from going negative on buttons smaller than 6 pixels.
        g.drawText ("+", 3, 3, juce::jmax (getWidth(), 6) - 6, juce::jmax (getHeight(), 6) - 6,
                    juce::Justification::topLeft, false);
    }
}
