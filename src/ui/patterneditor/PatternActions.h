#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

class PluginModel;
class PatternModel;
class PatternTransformer;

// The ready-made transformations of the pattern editor's "Actions..." menu: one table of
// sections, labels, action texts and operations, from which both the menu and the lookup
// of an action text are made. Every action works on the whole pattern.
//
// Message thread only.
class PatternActions
{
public:
    struct Action
    {
        juce::String section;   // the menu section it is listed under
        juce::String subMenu;   // the submenu it is in; empty for an item of the section itself
        juce::String label;
        juce::String text;      // the key performAction is called with
        // The pattern as its opener loaded it comes along for "Reset".
        std::function<void (PatternTransformer&, PatternModel&, const juce::String& openingPatternString)> apply;
    };

    // In menu order.
    static const std::vector<Action>& all();
    // The action with exactly this text; null when there is none.
    static const Action* find (const juce::String& text);

    // Section headers between separators, submenus for the numbered families; the item
    // id of an action is its index in all() plus 1.
    static juce::PopupMenu buildMenu();
    static juce::String textForMenuId (int id);

    // Runs the action on the whole pattern (a transformer with a fresh random seed);
    // false and nothing changed when no action has this text.
    static bool perform (const juce::String& text, PatternModel& pattern, PluginModel* model,
                         const juce::String& openingPatternString);
};
