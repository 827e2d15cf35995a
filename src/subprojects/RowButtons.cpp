/*
 * Two row buttons keep a state string per page and pass their click to an onAction handler that
 * the view sets; the editor's result comes back through callback and finalize. EditButton
 * recalculates its state when the chosen concept changes. It loads the concept's file into a
 * private scratch page and counts the active patterns. InputTransformButton keeps a constant state
 * and writes the editor's result into its data parameter.
 */
#include "subprojects/RowButtons.h"

#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "subprojects/ConceptFiles.h"
#include "subprojects/SubProjectOwner.h"
#include "subprojects/SubProjectTonalyx.h"

namespace
{
constexpr int scratchPageIndex = 42;
}

//==============================================================================
EditButton::EditButton (SubProjectTonalyx* owner, const juce::String& k, int width, int height, int x, int y,
                        SubProjectParameterString& patternParameter, SubProjectParameterString& ownPatternParameter)
    : SubProjectStateComponent (owner, k, "Edit", width, height, x, y, {}, "button"),
      pattern (patternParameter), ownPattern (ownPatternParameter), tonalyx (*owner)
{
    // The state is derived from other parameters, so keeping it out of the checksum text stops a
    // state refresh from looking like a parameter change to the timer check.
    excludeFromChecksum = true;
}

EditButton::~EditButton() = default;

bool EditButton::isEditable() const
{
    juce::StringArray parts;
    parts.addTokens (getValue (-1), "|", "");
    return parts.size() >= 2 && parts[1] == "editable";
}

void EditButton::calculateDataString (int)
{
    juce::StringArray parts;
    parts.addTokens (getValue (-1), "|", "");
    // A value without a "|" gives an empty stored concept. Example: stored "Pop|editable" and a
    // pattern value of " Jazz " compare "Pop" with "Jazz" and reload; equal concepts only redraw.
    const auto storedConcept = parts.size() >= 2 ? parts[0].trim() : juce::String();
    const auto concept = pattern.getValue (-1).trim();

    if (storedConcept != concept)
    {
        // Only a concept with exactly one file holding one active pattern can be edited.
        const auto file = ConceptFiles::getPatternForConceptName (tonalyx.getConceptFolderForKey (key), concept,
                                                                 ConceptFiles::singleFileSelector);
        bool editable = false;

        if (file.existsAsFile() && tonalyx.owner != nullptr && tonalyx.owner->getLoadSave() != nullptr)
        {
            // Made on the first check and reused for every later one.
            if (scratchPage == nullptr)
                scratchPage = std::make_unique<PageModel> (&tonalyx.owner->getPageOwner(), scratchPageIndex);

            if (ConceptFiles::readIntoPage (*tonalyx.owner->getLoadSave(), *scratchPage, file))
            {
                int active = 0;
                for (auto* p : scratchPage->getPatternModels())
                    active += p->active != 0 ? 1 : 0;

                // Example: patterns flagged active 1, 0, 0 give a count of 1 and "...|editable";
                // two active patterns, or a failed read, give "noneditable".
                editable = active == 1;
            }
        }

        // The own pattern belonged to the concept chosen before.
        ownPattern.setValue ({}, -1, true);
        // Storing the state sends nothing, because the state component's setValue ignores the
        // notify flag.
        setValue (concept + "|" + (editable ? "editable" : "noneditable"), -1, false);
    }

    triggerDrawing();
}

void EditButton::performAction()
{
    if (onAction)
        onAction (*this);
}

void EditButton::triggerDrawing()
{
    showValueInControl();
}

void EditButton::callback (juce::String result)
{
    ownPattern.setValue (result, -1, true);
    triggerDrawing();
}

void EditButton::finalize (juce::String)
{
    // Sent on the button itself; its own listener recalculates the state while a control is
    // attached.
    sendActionMessage (valueChangeWithoutNewSeedMessage);
}

//==============================================================================
InputTransformButton::InputTransformButton (SubProjectTonalyx* owner, const juce::String& k, const juce::String& name,
                                            int width, int height, int x, int y, SubProjectParameterString& dataParameter)
    : SubProjectStateComponent (owner, k, name, width, height, x, y, {}, "button"),
      data (dataParameter), tonalyx (*owner)
{
    excludeFromChecksum = true;
}

void InputTransformButton::calculateDataString (int)
{
    setValue ("clickable", -1, false);
    triggerDrawing();
}

void InputTransformButton::performAction()
{
    if (onAction)
        onAction (*this);
}

void InputTransformButton::triggerDrawing()
{
    showValueInControl();
}

void InputTransformButton::callback (juce::String result)
{
    // An empty result clears the text, which hasTransformation then reports as absent.
    data.setValue (result, -1, true);
    triggerDrawing();
}

void InputTransformButton::finalize (juce::String)
{
    sendActionMessage (valueChangeWithoutNewSeedMessage);
}
