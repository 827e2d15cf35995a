#include "ui/inputtransform/InputTransformEditor.h"

#include "core/PluginModel.h"
#include "tools/UserInteraction.h"
#include "ui/inputtransform/InputTransformEditorContent.h"

void InputTransformEditor::edit (const juce::String& data, bool showChordChange, juce::Component* parent,
                                 PluginModel* model, std::function<void (const juce::String&)> onResult)
{
    // The content answers before its window goes; the caller hears it once the window has gone.
    auto text = std::make_shared<juce::String> ("cancel");

    UserInteraction::ModalWindowRequest request;
    request.content = std::make_unique<InputTransformEditorContent> (data, showChordChange, model,
                                                                     [text] (const juce::String& t) { *text = t; });

    if (parent != nullptr)
    {
        request.owner = parent->getTopLevelComponent();

        // Centred on parent unless that would push it out of the window it is shown in.
        const auto& content = request.content->getComponent();
        const auto area = request.owner->getLocalArea (parent, parent->getLocalBounds())
                              .withSizeKeepingCentre (content.getWidth(), content.getHeight());

        if (request.owner->getLocalBounds().contains (area))
            request.centreOn = parent;
    }
    else if (model != nullptr)
    {
        request.owner = model->editorHooks.editor;
    }

    if (model != nullptr)
        request.alwaysOnTop = model->isAudioUnitWrapper;

    UserInteraction::get().showModalWindow (std::move (request), [text, onResult = std::move (onResult)] (int)
    {
        if (onResult)
            onResult (*text);
    });
}
