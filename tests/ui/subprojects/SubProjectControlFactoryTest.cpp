// Which control each kind and style of parameter gets, and how the sub-project's view
// takes them in.
#include "ui/subprojects/ParameterControlTestSupport.h"

#include "subprojects/SubProject.h"
#include "ui/shared/ComboBoxWithArrows.h"
#include "ui/subprojects/ResetClickLabel.h"
#include "ui/subprojects/RowButtonControl.h"
#include "ui/subprojects/SubProjectViewBuilder.h"
#include "ui/subprojects/SubProjectViewLayout.h"

using namespace controltest;

namespace
{
// The kinds of control the factory can make, plus nothing for a missing control or a component of
// no listed type.
enum class Made { slider, comboBox, comboBoxWithArrows, textButton, rowButton, nothing };

// Names are used so that EXPECT_STREQ prints readable text on failure. The final return is reached
// only for a value outside the enumeration.
const char* nameOf (Made m)
{
    switch (m)
    {
        case Made::slider:             return "slider";
        case Made::comboBox:           return "combo box";
        case Made::comboBoxWithArrows: return "combo box with arrows";
        case Made::textButton:         return "text button";
        case Made::rowButton:          return "row button";
        case Made::nothing:            return "nothing";
    }
    return "";
}

// A null control means nothing was made. Otherwise the control object itself is tested before its
// component, because the fixture treats a row button's component as a juce::TextButton and the
// later casts would report it as a plain text button.
Made whatWasMade (SubProjectParameter& parameter)
{
    if (parameter.control == nullptr)
        return Made::nothing;

    if (dynamic_cast<RowButtonControl*> (parameter.control.get()) != nullptr)
        return Made::rowButton;

    auto* c = parameter.control->getComponent();

    if (dynamic_cast<juce::Slider*> (c) != nullptr)             return Made::slider;
    // This is tested before the plain juce::ComboBox cast, so a box with arrows cannot be reported
    // as a plain combo box should it also be one.
    if (dynamic_cast<ComboBoxWithArrows*> (c) != nullptr)       return Made::comboBoxWithArrows;
    if (dynamic_cast<juce::ComboBox*> (c) != nullptr)           return Made::comboBox;
    if (dynamic_cast<juce::TextButton*> (c) != nullptr)         return Made::textButton;
    return Made::nothing;
}
}

TEST_F (ParameterControls, EachKindAndStyleGetsItsControl)
{
    const juce::StringArray entries { "On", "Off" };

    // Double and integer parameters both expect a slider, whatever their range and default.
    SubProjectParameterDouble number (&sub, "n", "Number", 200, 25, 0, 0, 0.0, 1.0, 0.5);
    SubProjectParameterInt whole (&sub, "w", "Whole", 200, 25, 0, 0, 1, 16, 2);
    SubProjectParameterString combo (&sub, "c", "Combo", 200, 25, 0, 0, entries, "On", "combobox");
    SubProjectParameterString arrows (&sub, "a", "Arrows", 200, 25, 0, 0, entries, "On", "comboboxWithArrows");
    SubProjectParameterString toggle (&sub, "b", "Toggle", 80, 25, 0, 0, entries, "On", "button");
    SubProjectParameterString inverted (&sub, "i", "Inverted", 80, 25, 0, 0, entries, "On", "buttonInv");
    SubProjectParameterString hidden (&sub, "h", "Hidden", 80, 25, 0, 0, entries, "On", "hidden");
    // On a string parameter, "slider" is not a style that yields a control, so no control is
    // expected, just as with "hidden".
    SubProjectParameterString unknown (&sub, "u", "Unknown", 80, 25, 0, 0, entries, "On", "slider");
    // State parameters get a row button only with the "button" style; "hidden" leaves them without
    // a control.
    TestState action (&sub, "s", "Edit", 50, 20, 0, 0, "idle", "button");
    TestState silent (&sub, "t", "Quiet", 50, 20, 0, 0, "idle", "hidden");

    // This builds controls for every parameter of the sub-project, including the ones constructed
    // just above.
    createControls();

    const std::pair<SubProjectParameter*, Made> cases[] = {
        { &number, Made::slider }, { &whole, Made::slider },
        { &combo, Made::comboBox }, { &arrows, Made::comboBoxWithArrows },
        { &toggle, Made::textButton }, { &inverted, Made::textButton },
        { &hidden, Made::nothing }, { &unknown, Made::nothing },
        { &action, Made::rowButton }, { &silent, Made::nothing } };

    for (const auto& [parameter, expected] : cases)
        EXPECT_STREQ (nameOf (whatWasMade (*parameter)), nameOf (expected)) << parameter->key;

    // The caption of every control is a centred reset label with the display name.
    for (auto* parameter : { (SubProjectParameter*) &number, (SubProjectParameter*) &whole,
                             (SubProjectParameter*) &combo, (SubProjectParameter*) &arrows,
                             (SubProjectParameter*) &toggle })
    {
        // The parameters expected to make nothing, and the row button, are left out because only
        // these five have captions to check.
        auto* caption = dynamic_cast<ResetClickLabel*> (parameter->control->getCaption());
        ASSERT_NE (caption, nullptr) << parameter->key;
        EXPECT_EQ (caption->getName(), "displayLabel");
        EXPECT_EQ (caption->getText(), parameter->displayName);
        EXPECT_EQ (caption->getJustificationType(), juce::Justification (juce::Justification::centred));
    }

    // The buttons carry the display name.
    EXPECT_EQ (componentOf<juce::TextButton> (toggle)->getButtonText(), "Toggle");
}

// The rhythm sub-project's own view takes the controls in, at their bounds, with the
// captions below them.
TEST (ParameterControlsInTheView, RhythmSubProjectPlacesEveryControlAndCaption)
{
    // A model of the rhythm flavour, which has its own view.
    PluginModel model { BuildConfig { "Zindo", "1" } };
    auto& sub = *model.subProject;
    // The view must exist before controls are added to it; ensureViewFor is expected to fill in
    // mainComponent.
    ASSERT_NE (SubProjectViewBuilder::ensureViewFor (model), nullptr);
    ASSERT_NE (sub.mainComponent, nullptr);

    // The order matters: the factory must make the controls before the layout can parent them to
    // the view.
    SubProjectControlFactory::createControls (sub);
    SubProjectViewLayout::addControls (sub, *sub.mainComponent);
    sub.mainComponent->setSize (900, 465);
    // resized is called explicitly after setSize, so the layout has run before any bounds are
    // read.
    sub.mainComponent->resized();
    // Anything the layout posted to the message loop is delivered before the checks.
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // Without this guard, an empty parameter list would let the loop below pass without checking
    // anything.
    ASSERT_FALSE (sub.parameters.isEmpty());

    for (auto* parameter : sub.parameters)
    {
        ASSERT_NE (parameter->control, nullptr) << parameter->key;
        auto* control = parameter->control->getComponent();
        auto* caption = parameter->control->getCaption();

        EXPECT_EQ (control->getParentComponent(), sub.mainComponent) << parameter->key;
        // Controls and captions sit exactly at the rectangles stored in the parameters. Nothing is
        // scaled to the 900 by 465 view.
        EXPECT_EQ (control->getBounds(), parameter->bounds) << parameter->key;
        EXPECT_EQ (caption->getParentComponent(), sub.mainComponent) << parameter->key;
        EXPECT_EQ (caption->getBounds(), parameter->labelBounds) << parameter->key;
    }

    // The note type box lists the note types and shows the default.
    auto* noteType = dynamic_cast<juce::ComboBox*> (
        dynamic_cast<SubProjectZindo&> (sub).noteLength.control->getComponent());
    ASSERT_NE (noteType, nullptr);
    // The default shows as "1/16", and the list must offer more than that one entry.
    EXPECT_EQ (noteType->getText(), "1/16");
    EXPECT_GT (noteType->getNumItems(), 1);
}
