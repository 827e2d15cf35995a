// The pattern page editor opened by a chord row's Edit button, end to end: what the row
// keeps after OK and Cancel, and the page left as it was.
#include "ui/subprojects/RowButtonFixture.h"

#include "ui/patterneditor/PatternExtraDataComponent.h"
#include "ui/patterneditor/PatternPageComponent.h"
#include "ui/subprojects/RowButtonActions.h"

namespace
{
struct EditButtonOpensThePatternEditor : rowbuttons::Fixture
{
    EditButtonOpensThePatternEditor()
    {
        // Each test clicks the chords row's Edit, so the row's actions are connected to the model
        // before any test body runs.
        RowButtonActions::connect (sub, model);
        editor.setBounds (0, 0, 1100, 660);
    }

    // Opening the editor caches the state XML, and a test that stops on a failed assertion while
    // the editor is still open would leave that cache set, so it is cleared here as well.
    ~EditButtonOpensThePatternEditor() override { model.stateXml.deleteCachedXml(); }

    // Clicks the row's Edit; the editor must be open on the row's pattern afterwards.
    void openFromTheRow()
    {
        click (sub.chords.edit);
        ASSERT_TRUE (editor.isVisible());
        ASSERT_NE (editor.patternModel, nullptr);
        // The editor must work on a pattern of this fixture's page, and must report back to the
        // Edit button that opened it.
        ASSERT_EQ (editor.patternModel->pageModel, &page);
        ASSERT_EQ (editor.callBackReceiver, &sub.chords.edit);
        EXPECT_EQ (editor.stepSequencer.patternModel, editor.patternModel);
    }

    // The page without the sub-project's settings, which OK may have changed.
    juce::String patternsOfThePage()
    {
        auto xml = model.loadSave->getXmlForPageModel (&page, 0, true);
        // OK on an edited pattern may rewrite the page's subProject element, so it is removed
        // before comparing; a page without one is returned whole.
        if (auto* settings = xml->getChildByName ("subProject"))
            xml->removeChildElement (settings, true);
        return xml->toString();
    }

    PatternPageComponent editor { &model };
};
}

TEST_F (EditButtonOpensThePatternEditor, ConfirmingKeepsOrSetsTheRowsOwnPattern)
{
    struct Case
    {
        const char* what;
        double velocity;
        const char* action;     // run in the editor before OK; null: nothing
        // Whether OK should leave the edited pattern stored on the row as its own.
        bool ownPatternAfter;
    };

    // The half-velocity cases check that a changed row velocity alone does not make OK store an
    // own pattern.
    const Case cases[] = {
        { "unchanged", 1.0, nullptr, false },
        { "unchanged at half velocity", 0.5, nullptr, false },
        { "pitched", 1.0, "Pitch notes +1", true },
        { "pitched at half velocity", 0.5, "Pitch notes +1", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        sub.chords.velocity.setValue (c.velocity, -1, false);
        // Clears any own pattern left by the previous case, so each case starts from the concept's
        // pattern.
        sub.chords.ownPattern.setValue ("", -1, false);
        sub.generate();
        EXPECT_TRUE (testenv::deliverPostedMessages());
        // Both snapshots are taken after generating and delivering, so they show the page as the
        // row produced it.
        const auto before = pageText();
        const auto patternsBefore = patternsOfThePage();

        openFromTheRow();
        // While the editor is open, page switching is off and the state XML is cached; OK and
        // Cancel must undo both.
        EXPECT_FALSE (model.pageSwitchingEnabled);
        EXPECT_TRUE (model.stateXml.hasCachedXml());

        juce::String edited;
        if (c.action != nullptr)
        {
            editor.performAction (c.action);
            edited = editor.patternModel->getPatternStringForArea (0, editor.patternModel->length);
            // Guards that the action really changed the pattern; otherwise an edited case would
            // test the same thing as an unchanged one.
            ASSERT_NE (edited, editor.openingPatternString);
        }

        viewharness::click (editor.okButton);

        // The page is as it was before the editor opened, at once; only the row learnt
        // of an edited pattern.
        EXPECT_EQ (c.ownPatternAfter ? patternsOfThePage() : pageText(), c.ownPatternAfter ? patternsBefore : before);
        EXPECT_TRUE (model.pageSwitchingEnabled);
        EXPECT_FALSE (model.stateXml.hasCachedXml());
        EXPECT_FALSE (editor.isVisible());

        // The row's own pattern and its button text change only once posted messages are
        // delivered.
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (sub.chords.ownPattern.getValue (-1), c.ownPatternAfter ? edited : juce::String());
        EXPECT_EQ (buttonOf (sub.chords.edit).getButtonText(), c.ownPatternAfter ? "* Edit *" : "Edit");
    }
}

TEST_F (EditButtonOpensThePatternEditor, CancelEscapeAndClosingTheWindowLeaveTheRowAndThePageAlone)
{
    const std::pair<const char*, std::function<void()>> ways[] = {
        { "Cancel", [this] { viewharness::click (editor.cancelButton); } },
        { "Escape", [this] { editor.doCancel(); } },
    };

    for (const auto& [way, leave] : ways)
    {
        SCOPED_TRACE (way);
        const auto before = pageText();
        openFromTheRow();
        // The pattern is edited so that leaving has something to throw away.
        editor.performAction ("Reverse pattern");
        editor.performAction ("Accent beats");

        leave();

        EXPECT_EQ (pageText(), before);
        EXPECT_TRUE (model.pageSwitchingEnabled);
        EXPECT_FALSE (model.stateXml.hasCachedXml());
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_TRUE (sub.chords.ownPattern.getValue (-1).isEmpty());
        EXPECT_EQ (buttonOf (sub.chords.edit).getButtonText(), "Edit");
    }

    // The plug-in window closes while the editor is open.
    const auto before = pageText();
    // A second editor on the same model receives the Edit click, and the test asserts that it
    // opens; destroying it while it is open must restore the page and state as Cancel does, and
    // remove the open-editor hook.
    auto windowEditor = std::make_unique<PatternPageComponent> (&model);
    click (sub.chords.edit);
    ASSERT_TRUE (windowEditor->isVisible());
    windowEditor->performAction ("Shift steps +1");
    windowEditor.reset();

    EXPECT_EQ (pageText(), before);
    EXPECT_TRUE (model.pageSwitchingEnabled);
    EXPECT_FALSE (model.stateXml.hasCachedXml());
    EXPECT_FALSE (model.editorHooks.openPatternEditor);
}

TEST_F (EditButtonOpensThePatternEditor, ResetGoesBackToTheConceptsPatternNotToTheRowsOwn)
{
    openFromTheRow();
    // The row has no own pattern yet, so the editor opens on the concept's pattern.
    const auto concept = editor.openingPatternString;
    editor.performAction ("Pitch notes +1");
    viewharness::click (editor.okButton);
    EXPECT_TRUE (subtest::pumpUntil ([&] { return sub.chords.ownPattern.getValue (-1).isNotEmpty(); }));
    subtest::settle (sub);
    ASSERT_TRUE (sub.chords.ownPattern.getValue (-1).isNotEmpty());

    // Opened again, it shows the row's own pattern; Reset brings the concept's back.
    openFromTheRow();
    const auto* p = editor.patternModel;
    EXPECT_EQ (p->getPatternStringForArea (0, p->length), sub.chords.ownPattern.getValue (-1));
    // Even when the editor shows the row's own pattern, its opening string stays the concept's,
    // and Reset goes back to that.
    EXPECT_EQ (editor.openingPatternString, concept);
    editor.performAction ("Reset");
    EXPECT_EQ (p->getPatternStringForArea (0, p->length), concept);

    viewharness::click (editor.okButton);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    // Confirming the concept's pattern unchanged clears the row's own pattern.
    EXPECT_TRUE (sub.chords.ownPattern.getValue (-1).isEmpty());
}
