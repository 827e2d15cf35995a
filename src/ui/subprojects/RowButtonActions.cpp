#include "ui/subprojects/RowButtonActions.h"

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/PatternTransformer.h"
#include "tools/LeadingNumbers.h"
#include "storage/LoadSave.h"
#include "subprojects/ConceptFiles.h"
#include "subprojects/SubProjectTonalyx.h"
#include "tools/UserInteraction.h"
#include "tools/XmlInput.h"
#include "ui/inputtransform/InputTransformEditor.h"

namespace
{
SubProjectTonalyxRow& rowOf (EditButton& button)
{
    auto& t = button.tonalyx;

    if (button.key.startsWith ("chords")) return t.chords;
    if (button.key.startsWith ("bottom")) return t.bottom;
    if (button.key.startsWith ("top"))    return t.top;
    return t.extra;
}

juce::String textOf (const PatternModel& pattern)
{
    return pattern.getPatternStringForArea (0, pattern.length);
}

// What the row does to the steps of its pattern.
void shapeSteps (PatternModel& pattern, PluginModel* model, double velocity)
{
    SubProjectTonalyx::leaveOutRepeatedStops (pattern);
    PatternTransformer (model, &pattern, 42).sanitizeVelocity();
    SubProjectTonalyx::scaleVelocities (pattern, velocity);
}

// Reads the row's concept into the page (keeping the page's settings); its first active
// top-level pattern, or null when the concept cannot be read or has none.
PatternModel* readConcept (EditButton& button, LoadSave& loadSave, PageModel& page)
{
    auto& tonalyx = button.tonalyx;
    const auto file = ConceptFiles::getPatternForConceptName (tonalyx.getConceptFolderForKey (button.key),
                                                             button.pattern.getValue (-1).trim(),
                                                             ConceptFiles::singleFileSelector);

    if (! ConceptFiles::readIntoPage (loadSave, page, file, false))
        return nullptr;

    for (auto* pattern : page.getPatternModels())
        if (pattern->active != 0 && pattern->inputSource >= 0)
            return pattern;

    return nullptr;
}

// Gives the concept's pattern the row's own pattern and settings, as generation plays it,
// and returns the text the editor compares its result with: the concept's pattern as the
// row shows it, so that confirming it unchanged leaves the row without an own pattern.
juce::String shapeForRow (PatternModel& pattern, SubProjectTonalyxRow& row, SubProjectTonalyx& tonalyx, PluginModel& model,
                          PageModel& page)
{
    const double velocity = row.velocity.getValue (-1);

    PatternModel reference (textOf (pattern), nullptr);
    shapeSteps (reference, nullptr, velocity);

    const auto ownPattern = row.ownPattern.getValue (-1);

    if (ownPattern.isNotEmpty())
        pattern.setFromPatternString (ownPattern);

    pattern.setChannel (LeadingNumbers::readInt (row.channel.getValue (-1)));
    pattern.inputTransformer.setValuesFromString (row.inputTransformData.getValue (-1));
    shapeSteps (pattern, &model, velocity);
    SubProjectTonalyx::addRowOctave (pattern, tonalyx.getOctaveShiftForRow (row.prefix));
    SubProjectTonalyx::applySpeed (pattern, row.speed.getValue (-1));
    pattern.setRepeat (row.repeat.getValue (-1) == "On" ? 0 : -1);
    page.setPatternTriggerType (tonalyx.operationMode.getValue (-1) == "Restart on chord change" ? 1 : 2);

    return textOf (reference);
}

void restorePageFromBackup (PluginModel& model, PageModel& page)
{
    if (auto xml = XmlInput::parse (model.pageBackupString))
        model.loadSave->setPageModelFromXmlUnlessRefused (&page, xml.get(), true, true);
}

void editPattern (EditButton& button, PluginModel* model)
{
    auto& tonalyx = button.tonalyx;

    if (model == nullptr || model->loadSave == nullptr || ! model->editorHooks.openPatternEditor)
        return;

    auto* page = model->getCurrentPage();

    if (page == nullptr)
        return;

    auto& state = model->stateXml;
    const auto previousBackup = model->pageBackupString;
    const bool previousPageSwitching = model->pageSwitchingEnabled;

    // While the editor is open the host saves the state as it was before, no input note
    // switches away from the page, and the page is kept to be restored when it is left.
    model->pageSwitchingEnabled = false;
    state.deleteCachedXml();
    state.setCachedXml (state.getXml());
    model->copyPage (page, -1, true);

    tonalyx.stopWhatThePagePlays();
    page->init (false, true);

    if (auto* pattern = readConcept (button, *model->loadSave, *page))
    {
        const auto reference = shapeForRow (*pattern, rowOf (button), tonalyx, *model, *page);

        if (model->editorHooks.openPatternEditor (*pattern, reference, button))
            return;
    }
    else
    {
        // The concept went away (or changed) after the button was refreshed.
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Edit",
                                                    "The pattern \"" + button.pattern.getValue (-1).trim()
                                                        + "\" cannot be edited: its file is missing or cannot be read.",
                                                    "OK", model->editorHooks.mainContentComponent);
    }

    restorePageFromBackup (*model, *page);
    model->pageBackupString = previousBackup;
    state.deleteCachedXml();
    model->pageSwitchingEnabled = previousPageSwitching;
}

void editTransform (InputTransformButton& button, PluginModel* model, const RowButtonActions::TransformEditor& transformEditor)
{
    if (model == nullptr)
        return;

    const auto* page = model->getCurrentPage();
    const bool triggerTypeIs2 = page != nullptr && page->patternTriggerType == 2;
    auto* target = &button;

    // The dialog lives inside the model's full-screen view, which goes before the model
    // and with it the button.
    transformEditor (button.data.getValue (-1), triggerTypeIs2, model->editorHooks.mainContentComponent, model,
                     [target] (const juce::String& result)
                     {
                         if (result == "cancel")
                             return;

                         target->callback (result);
                         target->finalize ("OK");
                     });
}
}

void RowButtonActions::connect (SubProjectTonalyx& subProject, PluginModel& pluginModel, TransformEditor transformEditor)
{
    if (! transformEditor)
        transformEditor = &InputTransformEditor::edit;

    // The model owns the sub-project and so outlives its buttons.
    auto* model = &pluginModel;
    auto onTransformClick = [model, transformEditor] (InputTransformButton& button) { editTransform (button, model, transformEditor); };
    auto onEditClick = [model] (EditButton& button) { editPattern (button, model); };

    for (auto* row : { &subProject.top, &subProject.chords, &subProject.bottom, &subProject.extra })
    {
        row->edit.onAction = onEditClick;
        row->inputTransform.onAction = onTransformClick;
    }

    subProject.globalInputTransform.onAction = onTransformClick;
}
