#include "ui/inputtransform/InputTransformEditor.h"

void InputTransformEditor::edit (const juce::String&, bool, juce::Component*, PluginModel*,
                                 std::function<void (const juce::String&)> onResult)
{
    if (onResult)
        onResult ("cancel");
}
