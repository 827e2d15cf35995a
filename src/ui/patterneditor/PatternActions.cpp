/*
 * Builds one table of pattern-editor actions, then serves both the popup menu and the lookup by
 * action text from it. TableBuilder carries the current section and submenu as state, so every add
 * records where its item belongs; family sets the submenu only for its own items. buildMenu walks
 * the table in order and numbers each item by its index plus 1, which textForMenuId reverses.
 * perform finds the action by text and runs it with a new PatternTransformer on the given pattern.
 */
#include "ui/patterneditor/PatternActions.h"

#include "core/PluginModel.h"
#include "model/PatternModel.h"
#include "model/PatternTransformer.h"

namespace
{
using Apply = std::function<void (PatternTransformer&, PatternModel&, const juce::String&)>;
using Transform = std::function<void (PatternTransformer&)>;

// Most actions only need the transformer.
Apply onTransformer (Transform transform)
{
    // Wraps a transformer-only operation in the full Apply signature; the pattern and opening
    // string are dropped.
    return [transform = std::move (transform)] (PatternTransformer& t, PatternModel&, const juce::String&) { transform (t); };
}

struct TableBuilder
{
    std::vector<PatternActions::Action> actions;
    juce::String section, subMenu;

    // Stamps the item with the section and subMenu set at the time of the call.
    void add (const juce::String& label, const juce::String& text, Apply apply)
    {
        actions.push_back ({ section, subMenu, label, text, std::move (apply) });
    }

    void add (const juce::String& labelAndText, Transform transform)
    {
        add (labelAndText, labelAndText, onTransformer (std::move (transform)));
    }

    // A submenu of items "<name>: <suffix>" whose label is also their text.
    template <typename Values, typename Make>
    void family (const juce::String& name, const Values& values, Make make)
    {
        // Items added inside take this submenu; clearing it afterwards puts later items back at
        // section level.
        subMenu = name;

        for (const auto& [suffix, value] : values)
            add (name + ": " + suffix, make (value));

        subMenu = {};
    }
};

// (prefix + n + unit, n) for n = from, from + step, ... up to to.
std::vector<std::pair<juce::String, int>> numbered (int from, int to, int step = 1,
                                                    const juce::String& prefix = {}, const juce::String& unit = {})
{
    std::vector<std::pair<juce::String, int>> values;

    for (int n = from; n <= to; n += step)
        values.emplace_back (prefix + juce::String (n) + unit, n);

    return values;
}

std::vector<PatternActions::Action> makeTable()
{
    TableBuilder b;

    // Order of the adds is the menu order and fixes each item's id; inserting an item shifts the
    // ids of all items after it.
    b.section = "Resets etc.";
    // The label differs from the text here, so the menu shows the long label while perform is
    // called with "Reset".
    b.add ("Reset to original pattern", "Reset",
           [] (PatternTransformer&, PatternModel& p, const juce::String& opening) { p.setFromPatternString (opening); });
    b.add ("Clear area", "Clear area", [] (PatternTransformer&, PatternModel& p, const juce::String&)
    {
        // The steps' effects stay.
        for (int i = 0; i < p.length; ++i)
            p.steps[i]->setAsEmpty();
    });
    b.add ("Remove Step FX", [] (PatternTransformer& t) { t.removeStepEffects(); });
    b.add ("Reset velocity", [] (PatternTransformer& t) { t.removeVelocityChanges(); });

    b.section = "Note stops and note length";
    b.add ("Remove all stop symbols", [] (PatternTransformer& t) { t.removeStopSymbols(); });
    b.add ("Remove unneeded stop symbols", [] (PatternTransformer& t) { t.sanitizeStopSymbols(); });
    // Gives ten items, "Set minimum note length: 1" to "Set minimum note length: 10", each
    // capturing its own n.
    b.family ("Set minimum note length", numbered (1, 10),
              [] (int n) { return [n] (PatternTransformer& t) { t.setMinimumNoteLength (0, 1, n, 1); }; });
    b.family ("Set maximum note length", numbered (1, 10),
              [] (int n) { return [n] (PatternTransformer& t) { t.setMaximumNoteLength (0, 1, n, 1); }; });

    b.section = "Pattern transformation";
    b.add ("Shift steps +1", [] (PatternTransformer& t) { t.shiftSteps (1, false); });
    b.add ("Shift steps -1", [] (PatternTransformer& t) { t.shiftSteps (-1, false); });
    // When the doubled length would exceed PatternModel::maxLength, the pattern is first cut to
    // half of it, so the stretch ends at exactly maxLength.
    b.add ("Stretch x2", "Stretch x2", [] (PatternTransformer& t, PatternModel& p, const juce::String&)
    {
        // The transformer refuses a stretch beyond the longest pattern; the user gets the
        // part that fits.
        if (p.length * 2 > PatternModel::maxLength)
            p.setLength (PatternModel::maxLength / 2);

        t.stretchPatternByFactor (2);
    });
    b.add ("Shrink x2", [] (PatternTransformer& t) { t.shrinkPatternByFactor (2); });
    b.add ("Reverse pattern", [] (PatternTransformer& t) { t.reversePattern(); });

    b.section = "Velocity transformation";
    b.add ("Accent beats", [] (PatternTransformer& t) { t.changeVelocityAtPositions (100, 0.8, 100, 0.8, -1); });
    b.add ("Accent offbeats", [] (PatternTransformer& t) { t.changeVelocityAtPositions (0.8, 100, 0.8, 0.8, -1); });
    b.add ("Accent downbeats", [] (PatternTransformer& t) { t.changeVelocityAtPositions (0.8, 0.8, 0.8, 0.8, 100); });
    b.add ("Accent backbeats", [] (PatternTransformer& t) { t.changeVelocityAtPositions (0.8, 0.8, 100, 0.8, -1); });
    b.add ("Ramp up velocity", [] (PatternTransformer& t) { t.velocityCurve (0, 1, 0.1, 1.0, 0, 0, { 0.0, 1.0 }); });
    b.add ("Ramp down velocity", [] (PatternTransformer& t) { t.velocityCurve (0, 1, 0.1, 1.0, 0, 0, { 1.0, 0.0 }); });

    // Each suffix is paired with the amount passed twice to randomizeVelocity; sanitizeVelocity
    // then runs on the result.
    const std::vector<std::pair<juce::String, double>> randomAmounts { { "S", 0.15 }, { "M", 0.35 }, { "L", 0.65 }, { "XL", 0.9 } };
    b.family ("Randomize velocity", randomAmounts, [] (double x)
    {
        return [x] (PatternTransformer& t)
        {
            t.randomizeVelocity (1.0, x, 1.0, x);
            t.sanitizeVelocity();
        };
    });
    // percent becomes a fraction for velocityRange: "Set minimum to 30%" passes 0.3 with an upper
    // bound of 1.0.
    b.family ("Scale velocity", numbered (10, 90, 10, "Set minimum to ", "%"), [] (int percent)
    {
        return [percent] (PatternTransformer& t) { t.velocityRange (0, 1, percent / 100.0, 1.0); };
    });

    b.section = "Note transformations";
    b.add ("Pitch notes +1", [] (PatternTransformer& t) { t.pitchNotes (0, 1, 1); });
    b.add ("Pitch notes -1", [] (PatternTransformer& t) { t.pitchNotes (0, 1, -1); });
    // The text "Reset notes" differs from the label "Reset notes to 0".
    b.add ("Reset notes to 0", "Reset notes", onTransformer ([] (PatternTransformer& t) { t.resetNoteValues (0, 1, false); }));
    b.add ("Invert notes and stops", [] (PatternTransformer& t) { t.invertPattern (0, 1); });
    b.add ("Shuffle note values", [] (PatternTransformer& t) { t.shuffleStepContentOfPattern (0, 1, "noteValues"); });
    b.add ("Shuffle octaves", [] (PatternTransformer& t) { t.shuffleStepContentOfPattern (0, 1, "octaves"); });
    b.add ("Shuffle step effects of notes", [] (PatternTransformer& t) { t.shuffleStepContentOfPattern (0, 1, "stepEffects"); });

    return std::move (b.actions);
}
}

const std::vector<PatternActions::Action>& PatternActions::all()
{
    // Built once on first call; the returned vector and the pointers find hands out stay valid for
    // the rest of the program.
    static const auto table = makeTable();
    return table;
}

const PatternActions::Action* PatternActions::find (const juce::String& text)
{
    // Linear search in menu order; if two actions shared a text, the first would win.
    for (const auto& action : all())
        if (action.text == text)
            return &action;

    return nullptr;
}

juce::String PatternActions::textForMenuId (int id)
{
    const auto& actions = all();
    // Ids are 1-based as buildMenu gives them; 0, negative or too-large ids give an empty string,
    // which find does not match.
    return id >= 1 && id <= (int) actions.size() ? actions[(size_t) id - 1].text : juce::String();
}

juce::PopupMenu PatternActions::buildMenu()
{
    juce::PopupMenu menu, subMenu;
    juce::String section, subMenuName;
    const auto& actions = all();

    // A submenu is added as one entry only when it ends, so its items stay together under its
    // name.
    const auto closeSubMenu = [&]
    {
        if (subMenuName.isNotEmpty())
            menu.addSubMenu (subMenuName, subMenu);

        subMenu = {};
        subMenuName = {};
    };

    for (size_t i = 0; i < actions.size(); ++i)
    {
        const auto& action = actions[i];

        // A submenu is closed before any new section header, so it lands in its own section, ahead
        // of the next header.
        if (action.subMenu != subMenuName)
            closeSubMenu();

        if (action.section != section)
        {
            // A separator goes before every section header except the first.
            if (section.isNotEmpty())
                menu.addSeparator();

            section = action.section;
            menu.addSectionHeader (section);
        }

        subMenuName = action.subMenu;
        (subMenuName.isNotEmpty() ? subMenu : menu).addItem ((int) i + 1, action.label);
    }

    closeSubMenu();
    return menu;
}

bool PatternActions::perform (const juce::String& text, PatternModel& pattern, PluginModel* model,
                              const juce::String& openingPatternString)
{
    const auto* action = find (text);

    if (action == nullptr)
        return false;

    // The transformer is built on the given pattern and model and lives only for this call.
    PatternTransformer transformer (model, &pattern, -1);
    action->apply (transformer, pattern, openingPatternString);
    return true;
}
