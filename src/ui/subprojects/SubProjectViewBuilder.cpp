/*
 * Creates and attaches the sub-project's view once, choosing it by the sub-project's dynamic type;
 * later calls return the view already set as main component.
 */
#include "ui/subprojects/SubProjectViewBuilder.h"

#include "core/PluginModel.h"
#include "subprojects/SubProjectTonalyx.h"
#include "subprojects/SubProjectZindo.h"
#include "ui/subprojects/RowButtonActions.h"
#include "ui/subprojects/SubProjectControlFactory.h"
#include "ui/subprojects/SubProjectTonalyxComponent.h"
#include "ui/subprojects/SubProjectViewLayout.h"
#include "ui/subprojects/SubProjectZindoComponent.h"

juce::Component* SubProjectViewBuilder::ensureViewFor (PluginModel& model)
{
    auto* subProject = model.subProject.get();

    // An existing view is returned as it is, so the steps below run only once per sub-project.
    if (subProject == nullptr || subProject->mainComponent != nullptr)
        return subProject != nullptr ? subProject->mainComponent : nullptr;

    if (auto* zindo = dynamic_cast<SubProjectZindo*> (subProject))
    {
        // The rhythm view shows its button bar and header; its parameters get no controls.
        auto view = std::make_unique<SubProjectZindoComponent> (*zindo, model);
        auto* raw = view.get();
        // raw stays valid after the move because the sub-project now holds the object.
        zindo->takeOwnershipOfView (std::move (view));
        zindo->setMainComponent (raw);
        SubProjectViewLayout::addControls (*zindo, *raw);
        return raw;
    }

    auto* tonalyx = dynamic_cast<SubProjectTonalyx*> (subProject);

    if (tonalyx == nullptr)
        return nullptr;

    auto view = std::make_unique<SubProjectTonalyxComponent> (*tonalyx, model);
    auto* raw = view.get();
    tonalyx->takeOwnershipOfView (std::move (view));

    // Order matters: controls must exist before the buttons are connected and before addControls
    // puts them in the view. Hint labels are added afterwards so they sit above the controls, and
    // the final refresh shows the current page.
    SubProjectControlFactory::createControls (*tonalyx);
    RowButtonActions::connect (*tonalyx, model);
    tonalyx->setMainComponent (raw);
    SubProjectViewLayout::addControls (*tonalyx, *raw);
    raw->addHintLabels();
    raw->setDisplayFromModel();
    return raw;
}
