#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class PluginModel;
class SubProjectTonalyx;

// What the chord-row sub-project's "Edit", "CFX" and "Page CFX" buttons do when clicked:
// the view layer opens the editors they need.
//
// Edit opens the pattern page editor (EditorHooks::openPatternEditor) on the row's
// concept pattern as the row's settings shape it; CFX and Page CFX open the editor of
// the input transformation text they are bound to. Message thread only.
class RowButtonActions
{
public:
    RowButtonActions() = delete;

    // Shows the input transformation editor: data, whether the page's trigger type is 2,
    // the dialog's parent and the model; onResult gets the edited text or "cancel".
    using TransformEditor = std::function<void (const juce::String& data, bool triggerTypeIs2, juce::Component* parent,
                                                PluginModel* model, std::function<void (const juce::String&)> onResult)>;

    // Sets the click of every Edit, CFX and Page CFX button of the sub-project of model.
    // Without a transform editor the CFX buttons use InputTransformEditor::edit.
    static void connect (SubProjectTonalyx& subProject, PluginModel& model, TransformEditor transformEditor = {});
};
