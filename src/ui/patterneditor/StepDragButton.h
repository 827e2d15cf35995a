#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;
class StepData;

// A button of a step view that is also dragged: onto the same kind of button of another
// step of the same step sequencer it moves (with the Command key: copies) what it stands
// for. A press and release without a drag is a click. While a matching drag hovers over
// it, it is framed in white, with a "+" while the Command key is held.
//
// Message thread only.
class StepDragButton : public juce::TextButton,
                       public juce::DragAndDropTarget
{
public:
    StepDragButton (PluginModel* model, const char* dragDescription);
    ~StepDragButton() override;

    PluginModel* const pluginModel;
    StepData* stepData = nullptr;   // the step view's step, copied on every refresh
    bool isDragOver = false;

    const juce::String& getDragDescription() const noexcept { return description; }

    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;

protected:
    // A drop is a copy when the Command key is held at the drop.
    static bool isCopyDrop();

    // The dragged button when it is another button of type T bound to a step, else null.
    template <typename T>
    T* otherSourceWithStep (const SourceDetails& details) const
    {
        auto* source = dynamic_cast<T*> (details.sourceComponent.get());
        return source != nullptr && source != this && source->stepData != nullptr ? source : nullptr;
    }

    void endDragHover();
    void paintDragHover (juce::Graphics& g);

private:
    bool isDraggingFromHere() const;

    const juce::String description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepDragButton)
};
