/*
 * Moves or copies a whole step from one main button to another by drag and drop, painting the
 * drag-hover layer from StepDragButton over the normal text button.
 */
#include "ui/patterneditor/MainButton.h"

#include "model/ModelSupport.h"
#include "model/PatternModel.h"
#include "model/StepData.h"
#include "ui/patterneditor/PatternExtraDataComponent.h"

MainButton::MainButton (PluginModel* model) : StepDragButton (model, dragDescription)
{
    setButtonText ("-");
}

MainButton::~MainButton() = default;

void MainButton::paint (juce::Graphics& g)
{
    TextButton::paint (g);
    paintDragHover (g);
}

void MainButton::itemDropped (const SourceDetails& details)
{
    const bool copy = isCopyDrop();

    if (auto* source = otherSourceWithStep<MainButton> (details); source != nullptr && stepData != nullptr)
    {
        auto& target = *stepData;
        auto& from = *source->stepData;

        target.copyDataFromOtherModel (&from);

        // The copy itself only reports its effects; the views of this step need the rest.
        if (target.mayNotify())
            sendModelMessage (target.patternModel != nullptr ? target.patternModel->owner : nullptr,
                              target, StepData::completeChangeMessage);

        // On a move, the editor is bound to the target before the source is emptied, so it shows
        // the step that now holds the effects; the source then loses both its content and its
        // effects.
        if (! copy)
        {
            if (auto* editor = PatternExtraDataComponent::getInstance (pluginModel))
                editor->bindToStep (&target);

            from.setAsEmpty();
            from.clearExtraDataValues();
        }
    }

    endDragHover();
}
