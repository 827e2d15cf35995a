#include "ui/subprojects/SubProjectViewBuilder.h"

#include "core/PluginModel.h"
#include "subprojects/SubProjectTonalyx.h"
#include "ui/subprojects/RowButtonActions.h"
#include "ui/subprojects/SubProjectControlFactory.h"
#include "ui/subprojects/SubProjectTonalyxComponent.h"

juce::Component* SubProjectViewBuilder::ensureViewFor (PluginModel& model)
{
    auto* subProject = model.subProject.get();

    if (subProject == nullptr || subProject->mainComponent != nullptr)
        return subProject != nullptr ? subProject->mainComponent : nullptr;

    auto* tonalyx = dynamic_cast<SubProjectTonalyx*> (subProject);

    if (tonalyx == nullptr)
        return nullptr;

    auto view = std::make_unique<SubProjectTonalyxComponent> (*tonalyx);
    auto* raw = view.get();
    tonalyx->takeOwnershipOfView (std::move (view));

    SubProjectControlFactory::createControls (*tonalyx);
    RowButtonActions::connect (*tonalyx);
    tonalyx->setMainComponent (raw);
    tonalyx->addParametersToMainComponent();
    raw->addHintLabels();
    raw->setDisplayFromModel();
    return raw;
}
