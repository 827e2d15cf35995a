/*
 * Tests the generator's bottom bar. With the Alverine identity it holds a search frame, an "Other
 * settings" frame and an untitled sound frame; with the fixture's own identity it stays empty.
 * SetUp builds the Alverine model, and make() replaces the bar with a fresh one of the asked size.
 * Mouse events go straight to the bar's handlers, and a message recorder counts the toggle-height
 * messages the bar sends. The tests check frame layout at full and folded height, which presses
 * toggle, cursors, radio group numbering, message forwarding, and whether every tag chip can be
 * reached and clicked.
 */
#include <gtest/gtest.h>

#include "generator/GeneratorFixture.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "tonalyx/EditorClicker.h"
#include "ui/generator/panels/ModificatorPanel.h"
#include "ui/generator/panels/SwingAndOctavePanel.h"
#include "ui/generator/panels/TagSearchPanel.h"
#include "ui/generator/sidebar/ModificatorBottomBarHolder.h"

using testenv::MessageRecorder;

namespace
{
// Walks depth first, in child order, so two trees built the same way list their groups in matching
// order. Buttons with group 0 are skipped, and non-button children are still searched.
juce::Array<int> radioGroupsIn (juce::Component& parent)
{
    juce::Array<int> groups;

    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getRadioGroupId() != 0)
                groups.add (button->getRadioGroupId());

        groups.addArray (radioGroupsIn (*child));
    }

    return groups;
}
}

// A bottom bar of the other identity (or of ours, where it stays empty).
class ModificatorBottomBarHolderTest : public GeneratorFixture
{
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        // Builds a separate Alverine model because the fixture's own plugin yields an empty bar.
        alverine = std::make_unique<PluginModel> (BuildConfig { "Alverine", "2" });
    }

    void TearDown() override
    {
        // Destroys the bar before the model it was built on.
        bar.reset();
        alverine.reset();
        GeneratorFixture::TearDown();
    }

    ModificatorBottomBarHolder& make (PluginModel& model, int width = 1000, int height = 158)
    {
        // Destroys the previous bar before building the next, so at most one bar exists at a time.
        bar.reset();
        bar = std::make_unique<ModificatorBottomBarHolder> (&model);
        bar->setBounds (0, 0, width, height);
        return *bar;
    }

    // A press at one point and a release at another, in bar coordinates.
    void pressAndRelease (juce::Point<float> press, juce::Point<float> release)
    {
        // Calls the handlers directly, so nothing is hit-tested. The points count purely in bar
        // coordinates.
        bar->mouseDown (viewharness::mouseEventAt (*bar, press));
        bar->mouseUp (viewharness::mouseEventAt (*bar, release, juce::ModifierKeys()));
    }

    testenv::ScriptedUserInteraction ui;
    std::unique_ptr<PluginModel> alverine;
    std::unique_ptr<ModificatorBottomBarHolder> bar;
};

TEST_F (ModificatorBottomBarHolderTest, TheFramesFillTheBarAtFullAndFoldedHeight)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> search, settings, sound;
    };

    // At 1000 x 158, the search frame is 435 wide, a 2-pixel gap follows, and the settings and
    // sound frames share the remaining 563 width: settings is 96 high, then a 2 gap, and sound
    // takes 98..158. At 400 x 33, search keeps its full size, and the other frames get no width;
    // sound also gets no height, since 33 < 98.
    const Case cases[] = {
        { 1000, 158, { 0, 0, 435, 157 }, { 437, 0, 563, 96 }, { 437, 98, 563, 60 } },
        { 400, 33, { 0, 0, 435, 157 }, { 437, 0, 0, 96 }, { 437, 98, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        auto& b = make (*alverine, c.width, c.height);
        ASSERT_NE (b.searchPanel, nullptr);
        EXPECT_EQ (b.searchPanel->getBounds(), c.search);
        EXPECT_EQ (b.settingsPanel->getBounds(), c.settings);
        EXPECT_EQ (b.soundPanel->getBounds(), c.sound);
    }

    EXPECT_EQ (bar->searchPanel->title, "Search");
    EXPECT_EQ (bar->settingsPanel->title, "Other settings");
    EXPECT_TRUE (bar->soundPanel->title.isEmpty());
    // The stored panelWidth values differ from the laid-out widths: settings says 200 but is laid
    // out 563 wide.
    EXPECT_EQ (bar->searchPanel->panelWidth, 435);
    EXPECT_EQ (bar->settingsPanel->panelWidth, 200);
    EXPECT_EQ (bar->soundPanel->panelWidth, 200);
    for (auto* panel : { bar->searchPanel.get(), bar->settingsPanel.get(), bar->soundPanel.get() })
    {
        EXPECT_NE (panel->content, nullptr);
        EXPECT_TRUE (panel->isVisible());
    }
}

TEST_F (ModificatorBottomBarHolderTest, AClickOnATitleStripTogglesTheHeightOnce)
{
    struct Case
    {
        juce::Point<float> press, release;
        int messages;
    };

    // A toggle needs both the press and the release inside y 0..21 of a strip; x is ignored. So a
    // press on search and a release on settings counts once, and so does x 436, which lies in the
    // gap between frames.
    const Case cases[] = {
        { { 300, 10 }, { 700, 15 }, 1 },   // from the search strip to the settings strip
        { { 700, 15 }, { 700, 30 }, 0 },   // released below the strip
        { { 100, 21 }, { 100, 22 }, 0 },   // the strip ends at y 22
        { { 100, 0 }, { 100, 21 }, 1 },
        { { 100, 40 }, { 100, 10 }, 0 },   // pressed below the strip
        { { 436, 5 }, { 436, 5 }, 1 },     // x is not looked at
    };

    auto& b = make (*alverine);
    MessageRecorder recorder (b);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.press.toString() + " -> " + c.release.toString());
        // Clears the recorder so each case counts only its own messages.
        recorder.messages.clear();
        pressAndRelease (c.press, c.release);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (recorder.count (ModificatorBottomBarHolder::toggleHeightMessage), c.messages);
        EXPECT_EQ (recorder.messages.size(), c.messages);
        // After each release both press marks are clear, so a later release without a press cannot
        // toggle.
        EXPECT_FALSE (b.pressedOnSearchStrip || b.pressedOnSettingsStrip) << "a release clears the press marks";
    }
}

TEST_F (ModificatorBottomBarHolderTest, EventsFromInsideAFrameCountInThatFramesCoordinates)
{
    auto& b = make (*alverine);
    MessageRecorder recorder (b);
    // The content sits at (20, 30) in its frame, so the point (5, 5) is (25, 35) in the frame.
    // That is below the strip, which ends at y 22.
    auto& content = *b.settingsPanel->content;   // at (20, 30) in its frame: below the strip

    b.mouseDown (viewharness::mouseEventAt (content, { 5, 5 }));
    b.mouseUp (viewharness::mouseEventAt (content, { 5, 5 }, juce::ModifierKeys()));
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.messages.size(), 0);

    // (50, 10) and (60, 12) are in the frame's coordinates and both fall inside its strip.
    b.mouseDown (viewharness::mouseEventAt (*b.settingsPanel, { 50, 10 }));
    b.mouseUp (viewharness::mouseEventAt (*b.settingsPanel, { 60, 12 }, juce::ModifierKeys()));
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.count (ModificatorBottomBarHolder::toggleHeightMessage), 1);
}

TEST_F (ModificatorBottomBarHolderTest, ATitleStripClickedByItsNameReachesTheBarThroughTheFrame)
{
    // The strip is a named mark over the frame: a click there is the frame's, and the bar,
    // listening to the frame, toggles.
    auto& b = make (*alverine);
    MessageRecorder recorder (b);
    EditorClicker clicker (b);

    for (const auto* strip : { "titleStrip:Search", "titleStrip:Other settings" })
    {
        SCOPED_TRACE (strip);
        recorder.messages.clear();
        // An empty string from click means the named mark was found and clicked.
        ASSERT_EQ (clicker.click (strip), juce::String());
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (recorder.count (ModificatorBottomBarHolder::toggleHeightMessage), 1);
    }

    // A prefix search that finds nothing shows that only the two titled frames carry strips.
    EXPECT_EQ (clicker.find ("titleStrip:"), nullptr) << "the untitled sound frame has no strip";
}

TEST_F (ModificatorBottomBarHolderTest, ThePointerOnAStripShowsAPointingHand)
{
    auto& b = make (*alverine);

    // A pointer on the strip at y 10 gives both titled frames the hand cursor, not only the frame
    // under x 200. Moving below the strip or leaving the bar resets both.
    b.mouseMove (viewharness::mouseEventAt (b, { 200, 10 }, juce::ModifierKeys()));
    EXPECT_EQ (b.searchPanel->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (b.settingsPanel->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    b.mouseMove (viewharness::mouseEventAt (b, { 200, 60 }, juce::ModifierKeys()));
    EXPECT_EQ (b.searchPanel->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    b.mouseMove (viewharness::mouseEventAt (b, { 200, 10 }, juce::ModifierKeys()));
    b.mouseExit (viewharness::mouseEventAt (b, { 200, 10 }, juce::ModifierKeys()));
    EXPECT_EQ (b.searchPanel->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (b.settingsPanel->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (ModificatorBottomBarHolderTest, TheSettingsCopyHasRadioGroupsOfItsOwn)
{
    auto& b = make (*alverine);
    // A standalone settings panel, built as the side bar would, gives the plain group numbers to
    // compare against.
    SwingAndOctavePanel sideBarCopy (alverine.get());

    const auto own = radioGroupsIn (*b.settingsPanel);
    const auto plain = radioGroupsIn (sideBarCopy);
    ASSERT_FALSE (plain.isEmpty());
    ASSERT_EQ (own.size(), plain.size());

    // Each group in the bar's copy is the plain number plus radioGroupOffset, so the two copies
    // never share a radio group.
    for (int i = 0; i < own.size(); ++i)
        EXPECT_EQ (own[i], plain[i] + ModificatorBottomBarHolder::radioGroupOffset);
}

TEST_F (ModificatorBottomBarHolderTest, OutsideTheIdentityTheBarIsEmptyAndInert)
{
    // The fixture's own identity gives a bar with no frames and no children.
    auto& b = make (*plugin);
    MessageRecorder recorder (b);

    EXPECT_EQ (b.searchPanel, nullptr);
    EXPECT_EQ (b.settingsPanel, nullptr);
    EXPECT_EQ (b.soundPanel, nullptr);
    EXPECT_EQ (b.getNumChildComponents(), 0);

    // A press, a page message and a resize on the empty bar must send nothing and set no press
    // mark.
    pressAndRelease ({ 100, 5 }, { 100, 5 });
    b.actionListenerCallback (GeneratorModel::pageIndexMessage);
    b.setSize (600, 33);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (recorder.messages.isEmpty());
    EXPECT_FALSE (b.pressedOnSearchStrip);
}

TEST_F (ModificatorBottomBarHolderTest, EveryGeneratorMessageReachesTheContents)
{
    auto& b = make (*alverine);
    // Takes the first text field found under the search frame.
    auto* field = viewharness::findChild<juce::TextEditor> (*b.searchPanel);
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->getText().isEmpty());

    auto& generator = *alverine->generatorModel;
    generator.searchString = "warm pads";
    // The string is set before the message is sent. The message is delivered asynchronously, hence
    // the delivery before the check.
    generator.sendActionMessage (GeneratorModel::setSearchStringMessage);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (field->getText(), "warm pads");
}

// The bar as the other identity's 1100 x 660 editor lays it out, with the shipped library's
// tags: every chip can be brought into view in the search frame, lies whole inside it and
// the bar, and a click there reaches it and selects its tag.
TEST_F (ModificatorBottomBarHolderTest, EveryTagChipCanBeShownAndClicked)
{
    // A width of 1100 - 225 = 875 at the bar's full height.
    auto& b = make (*alverine, 1100 - 225, ModificatorBottomBarHolder::fullHeight);
    // Hit testing looks at visibility, so the bar is shown as the preset page frame would show it.
    b.setVisible (true);   // as the preset page frame shows it: hit tests look at visibility
    auto* search = dynamic_cast<TagSearchPanel*> (b.searchPanel->content.get());
    ASSERT_NE (search, nullptr);
    auto& generator = *alverine->generatorModel;

    juce::Array<TagLabel*> chips;
    for (const auto& cluster : search->getClusterNames())
        chips.addArray (search->getClusterChips (cluster));
    // Expects more than 30 chips across all clusters.
    ASSERT_GT (chips.size(), 30) << "the shipped library's tags";

    int scrolled = 0;

    for (auto* chip : chips)
    {
        SCOPED_TRACE (chip->tag);
        // Recomputes the area on each call, because scrolling moves the chip.
        const auto chipArea = [&] { return b.getLocalArea (chip, chip->getLocalBounds()); };

        // What of the chip shows: clipped by each parent up to the bar.
        const auto shownArea = [&]
        {
            auto shown = chipArea().getIntersection (b.getLocalBounds());
            // Intersects with each ancestor's bounds up to the bar, so a part hidden outside a
            // viewport's visible area drops out.
            for (auto* p = chip->getParentComponent(); p != &b && p != nullptr; p = p->getParentComponent())
                shown = shown.getIntersection (b.getLocalArea (p, p->getLocalBounds()));
            return shown;
        };

        // Brought into view as the scroll bar does it.
        if (shownArea() != chipArea())
            if (auto* area = chip->findParentComponentOfClass<juce::Viewport>())
            {
                const auto inView = area->getViewedComponent()->getLocalArea (chip, chip->getLocalBounds());
                // Scrolls so the chip's bottom meets the viewport's bottom, with x at 0. For
                // example, a chip bottom at 300 in a 120-high view gives a view position of 180.
                area->setViewPosition (0, inView.getBottom() - area->getViewHeight());
                ++scrolled;
            }

        ASSERT_EQ (shownArea(), chipArea()) << "the chip lies whole in view";
        const auto centre = chipArea().getCentre();
        // The component at the centre must be the chip itself, so nothing covers it.
        ASSERT_EQ (b.getComponentAt (centre), chip) << "a click there reaches the chip";

        // The first click selects the tag and the second clears it, so each chip leaves the
        // selection as it found it.
        viewharness::clickAt (b, centre);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_TRUE (generator.selectedTags.contains (chip->tag));
        EXPECT_TRUE (chip->selected);

        viewharness::clickAt (b, centre);
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_FALSE (generator.selectedTags.contains (chip->tag));
    }

    // At least one chip must have needed scrolling, so the check also reaches rows below the
    // visible area.
    EXPECT_GT (scrolled, 0) << "the lower rows are reached by scrolling";
}
