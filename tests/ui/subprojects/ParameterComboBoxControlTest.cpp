// The combo boxes of the text parameters, plain and with arrows.
#include "ui/subprojects/ParameterControlTestSupport.h"

#include "ui/shared/ComboBoxWithArrows.h"

using namespace controltest;

namespace
{
const char* const comboStyles[] = { "combobox", "comboboxWithArrows" };

// The box a control fills, whichever of the two styles it has.
juce::ComboBox* boxOf (SubProjectParameter& parameter)
{
    if (auto* arrows = ParameterControls::componentOf<ComboBoxWithArrows> (parameter))
        return arrows->comboBox.get();

    return ParameterControls::componentOf<juce::ComboBox> (parameter);
}

// Each entry of the box's menu as "id:text", separators as "----".
juce::StringArray menuOf (juce::ComboBox& box)
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), true); it.next();)
    {
        const auto& item = it.getItem();
        lines.add (item.isSeparator ? juce::String ("----") : juce::String (item.itemID) + ":" + item.text);
    }

    return lines;
}
}

TEST_F (ParameterControls, ComboBoxesListTheEntriesWithSeparatorsUsingUpAnId)
{
    for (auto* style : comboStyles)
    {
        SCOPED_TRACE (style);
        SubProjectParameterString type (&sub, "type", "Type", 200, 25, 0, 0, { "A", "----", "B" }, "B", style);
        createControls();

        auto* box = boxOf (type);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (menuOf (*box).joinIntoString (" "), "1:A ---- 3:B");
        EXPECT_EQ (box->getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_EQ (box->getText(), "B");
        EXPECT_EQ (box->getSelectedId(), 3);
    }
}

// The box shows the current page's value, even one it does not list.
TEST_F (ParameterControls, ComboBoxesShowTheCurrentPage)
{
    for (auto* style : comboStyles)
    {
        SCOPED_TRACE (style);
        SubProjectParameterString type (&sub, "type", "Type", 200, 25, 0, 0, { "A", "B", "C" }, "A", style);
        createControls();
        auto* box = boxOf (type);
        ASSERT_NE (box, nullptr);

        type.setValue ("C", 5, false);
        type.setValue ("from a page file", 6, false);

        for (const auto& [page, shown] : { std::pair<int, const char*> { 5, "C" }, { 6, "from a page file" }, { 0, "A" } })
        {
            MessageRecorder messages (type);
            sub.setPageNumber (page, false);
            deliver();
            EXPECT_EQ (box->getText(), shown) << page;
            EXPECT_EQ (type.getValue (-1), shown) << page;
            EXPECT_EQ (messages.messages.joinIntoString (","), SubProjectParameter::changePageNumberMessage) << page;
        }
    }
}

TEST_F (ParameterControls, ChoosingAnEntrySetsTheCurrentPage)
{
    for (auto* style : comboStyles)
    {
        SCOPED_TRACE (style);
        SubProjectParameterString type (&sub, "type", "Type", 200, 25, 0, 0, { "A", "----", "B" }, "A", style);
        type.currentPage = 2;
        createControls();
        auto* box = boxOf (type);
        ASSERT_NE (box, nullptr);

        MessageRecorder messages (type);
        box->setSelectedId (3, juce::sendNotificationSync);
        deliver();
        EXPECT_EQ (type.getValue (2), "B");
        EXPECT_EQ (type.getValue (0), "A");
        EXPECT_EQ (messages.count (SubProjectParameter::valueChangeMessage), 1);
    }
}

// The arrows step through the listed entries and set the parameter as a choice does.
TEST_F (ParameterControls, ArrowsStepTheParameterThroughTheEntries)
{
    SubProjectParameterString type (&sub, "type", "Type", 200, 25, 0, 0, { "A", "----", "B", "C" }, "A",
                                    "comboboxWithArrows");
    auto* arrows = createControlsAndFind<ComboBoxWithArrows> (type);
    ASSERT_NE (arrows, nullptr);

    arrows->goUpOrDown (1);
    deliver();
    EXPECT_EQ (type.getValue (-1), "B");

    arrows->goUpOrDown (1);
    deliver();
    EXPECT_EQ (type.getValue (-1), "C");

    arrows->goUpOrDown (-1);
    deliver();
    EXPECT_EQ (type.getValue (-1), "B");
}

// New entries: empty ones are left out (their ids stay used up) and "----" is an item.
TEST_F (ParameterControls, ReplacedEntriesSkipEmptyOnesAndListDashesAsItems)
{
    for (auto* style : comboStyles)
    {
        SCOPED_TRACE (style);
        SubProjectParameterString type (&sub, "type", "Type", 200, 25, 0, 0, { "A", "B" }, "A", style);
        createControls();
        auto* box = boxOf (type);
        ASSERT_NE (box, nullptr);

        type.replaceValues ({ "X", "", "----", "Y" });

        EXPECT_EQ (menuOf (*box).joinIntoString (" "), "1:X 3:---- 4:Y");
        EXPECT_EQ (box->getText(), "");
        EXPECT_EQ (type.firstState, "A");
        EXPECT_EQ (type.secondState, "B");
    }
}

// The cleared box reports its empty text to the change callback once the message loop
// runs, as any change of the box does: the current page takes the empty text unless
// something is shown before.
TEST_F (ParameterControls, ReplacingEntriesReportsTheClearedBoxLater)
{
    SubProjectParameterString type (&sub, "type", "Type", 200, 25, 0, 0, { "A", "B" }, "B", "combobox");
    createControls();
    ASSERT_EQ (boxOf (type)->getText(), "B");

    type.replaceValues ({ "A", "B", "C" });
    EXPECT_EQ (type.getValue (-1), "B");

    deliver();
    EXPECT_EQ (type.getValue (-1), "");
}

// A parameter of the button style keeps its button when entries are replaced.
TEST_F (ParameterControls, ReplacingEntriesOfAToggleDoesNothing)
{
    SubProjectParameterString loop (&sub, "loop", "Loop", 80, 25, 0, 0, { "On", "Off" }, "On", "button");
    auto* button = createControlsAndFind<juce::TextButton> (loop);
    ASSERT_NE (button, nullptr);

    loop.replaceValues ({ "X", "Y" });
    deliver();
    EXPECT_EQ (componentOf<juce::TextButton> (loop), button);
    EXPECT_EQ (button->getButtonText(), "Loop");
    EXPECT_EQ (loop.getValue (-1), "On");
    EXPECT_EQ (loop.firstState, "On");
}
