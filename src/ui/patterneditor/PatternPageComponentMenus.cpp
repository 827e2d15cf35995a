// The "Actions..." menu and the developer's copy menu of the pattern page editor.
#include "ui/patterneditor/PatternPageComponent.h"

#include "core/PluginModel.h"
#include "model/PatternTransformer.h"
#include "tools/UserInteraction.h"
#include "ui/patterneditor/PatternActions.h"

namespace
{
enum CopyMenuItem
{
    withVelocity = 1,
    withoutVelocity,
    test
};

juce::PopupMenu::Options atTheMouse (juce::Component& target)
{
    const auto mouse = juce::Desktop::getMousePosition();
    return juce::PopupMenu::Options().withTargetComponent (&target).withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });
}
}

void PatternPageComponent::doReset()
{
    if (patternModel == nullptr)
        return;

    // The menu opens asynchronously. The SafePointer turns null if this component is deleted
    // before a choice is made, and an id of 0 means the menu was dismissed, so neither case
    // performs an action.
    UserInteraction::get().showPopupMenuAsync (PatternActions::buildMenu(), atTheMouse (*this).withMinimumWidth (100),
        [safe = juce::Component::SafePointer<PatternPageComponent> (this)] (int id)
        {
            if (safe != nullptr && id != 0)
                safe->performAction (PatternActions::textForMenuId (id));
        });
}

// The step-effects editor is hidden before the action runs. The display is refreshed afterwards
// even when no pattern is bound.
void PatternPageComponent::performAction (const juce::String& actionText)
{
    hideStepEffectsEditor();

    if (patternModel != nullptr)
        PatternActions::perform (actionText, *patternModel, pluginModel, openingPatternString);

    setDisplayFromModel();
}

void PatternPageComponent::showCopyMenu()
{
    juce::PopupMenu menu;
    menu.addItem (withVelocity, "Pattern with velocity");
    menu.addItem (withoutVelocity, "Pattern without velocity");
    menu.addItem (test, "Test");

    UserInteraction::get().showPopupMenuAsync (menu, atTheMouse (*this),
        [safe = juce::Component::SafePointer<PatternPageComponent> (this)] (int id)
        {
            // A dismissed menu passes 0 here as well; copyMenuItemChosen ignores it because 0 is
            // none of the item ids.
            if (safe != nullptr)
                safe->copyMenuItemChosen (id);
        });
}

void PatternPageComponent::copyMenuItemChosen (int id)
{
    if (patternModel == nullptr)
        return;

    if (id == test)
    {
        PatternTransformer (pluginModel, patternModel, -1).removeVelocityChanges();
        return;
    }

    if (id != withVelocity && id != withoutVelocity)
        return;

    // A scratch copy, so that the edited pattern keeps its velocities.
    PatternModel scratch (patternModel->getPatternStringForArea (0, patternModel->length), pluginModel);

    if (id == withoutVelocity)
        PatternTransformer (pluginModel, &scratch, -1).removeVelocityChanges();

    // The text is prefixed with the pattern's note length. For example, a noteLength of 8 gives
    // "[[ticksPerStep8]] " followed by the pattern string.
    UserInteraction::get().copyTextToClipboard ("[[ticksPerStep" + juce::String (patternModel->noteLength) + "]] "
                                                + scratch.getPatternStringForArea (0, scratch.length));
}
