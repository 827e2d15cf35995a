/*
 * Tests the chord progression edit page against a plugin and generator model built by
 * GeneratorViewFixture. The tests check its layout, the Chords drag field that renders on a
 * worker, the More and suggested-scales menus, and the dice button. They also check confirming
 * with OK, the recent-progression files that OK writes, and how model messages refresh the chord
 * lane. Each test builds the page with makePage, which pins the page's clock so recent-file names
 * are fixed. The scripted ui records each menu the page shows and answers it with a choice
 * prepared beforehand. Helpers write progressions straight into the ChordProgressionModel and call
 * settle() before the page is checked.
 */
#include <gtest/gtest.h>

#include "chords/ChordsTestSupport.h"
#include "generator/BuiltInPages.h"
#include "support/ScriptedUserInteraction.h"
#include "tools/MidiTools.h"
#include "ui/generator/GeneratorViewFixture.h"
#include "ui/generator/GeneratorViewWrapperComponent.h"
#include "ui/generator/editpage/ChordProgressionEditComponent.h"
#include "ui/generator/presetpage/PatchModelMidiDragDropComponent.h"

using testenv::MessageRecorder;
using MenuItem = RecordingUserInteraction::MenuItem;
using chordstest::oneChordInC;
using chordstest::twoChordsInAMinor;

namespace
{

// "# header", "---", "text [id]" with " ticked" and " disabled".
juce::String shapeOf (const std::vector<MenuItem>& items)
{
    // Flattens a menu into one string so a whole menu can be compared in a single EXPECT_EQ. For
    // example, an enabled, ticked item with id 3 and text Gamma becomes "Gamma [3] ticked", and
    // items are joined with " | ".
    juce::StringArray parts;

    for (const auto& m : items)
    {
        // The separator test runs first, so an item marked as a separator shows as "---" even if
        // it also has text or an id.
        if (m.separator)
            parts.add ("---");
        else if (m.sectionHeader)
            parts.add ("# " + m.text);
        else
            parts.add (m.text + " [" + juce::String (m.id) + "]" + (m.ticked ? " ticked" : "") + (m.enabled ? "" : " disabled"));
    }

    return parts.joinIntoString (" | ");
}

// The bytes of a file as written to disk.
juce::MemoryBlock bytesOf (const juce::MidiFile& file)
{
    // Writing through writeTo into memory lets two MidiFile objects be compared byte for byte as
    // MemoryBlocks, since MidiFile has no equality of its own.
    juce::MemoryOutputStream out;
    file.writeTo (out);
    return out.getMemoryBlock();
}

// A fixed local time for the recent-list names.
juce::Time fixedTime() { return juce::Time (2026, 11, 14, 3, 5, 9, 0, true); }
}

// Fixture for the edit page. gen() and plugin come from GeneratorViewFixture, and the
// recent-progressions folder is the shared one that the model also lists.
class ChordProgressionEditComponentTest : public GeneratorViewFixture
{
protected:
    // Shorthand for the generator's chord progression model, which every test reads or drives.
    ChordProgressionModel& cpm() { return gen().chordProgressionModel; }

    // The default size is 900x510. setBounds runs the page's layout before any bounds are checked.
    std::unique_ptr<ChordProgressionEditComponent> makePage (int width = 900, int height = 510)
    {
        auto page = std::make_unique<ChordProgressionEditComponent> (plugin.get());
        page->setBounds (0, 0, width, height);
        // Replacing currentTime with fixedTime makes every name that OK writes start with the same
        // second. This lets the counter suffixes -02 and -03 be tested.
        page->currentTime = [] { return fixedTime(); };
        return page;
    }

    // Alpha, a separator entry, Gamma; the current algorithm is Gamma.
    void registerAlgorithms()
    {
        // In place of the shipped ones.
        auto& g = cpm().generator;
        // Both lists are cleared together so that only the three entries below exist. Their
        // numbers are then Alpha 1, the separator entry 2 and Gamma 3, which the menu tests rely
        // on.
        g.algorithmNames.clear();
        g.algorithms.clear();
        ASSERT_TRUE (g.addAlgorithm ("Alpha", oneChordInC, true));
        ASSERT_TRUE (g.addAlgorithm ("--- more ---", juce::StringArray ({ "key: C" }), true));
        ASSERT_TRUE (g.addAlgorithm ("Gamma", twoChordsInAMinor, true));
        // Sets which algorithm counts as current; the dice and the ticks in the More menu follow
        // this value.
        g.lastAlgorithmName = "Gamma";
    }

    // The four test chords in C major, as a load from the chooser leaves them.
    void loadFourChords()
    {
        // settle() runs after the load and again after the page change, so the load's effects are
        // processed before the edit page (index 1) is made current.
        cpm().loadTestChordProgression (true);
        settle();
        gen().setCurrentPageIndex (1);
        settle();
    }

    // A progression of n whole-bar chords (n from 0), its bass in the low register.
    void loadChords (int n)
    {
        // Chord i holds notes 45+i, 57+i, 60+i and 64+i, from tick i*384 to (i+1)*384. For
        // example, i=1 gives 46, 58, 61 and 65 from 384 to 768. With n=0 the sequence stays empty.
        juce::MidiMessageSequence chords;
        for (int i = 0; i < n; ++i)
            for (int note : { 45 + i, 57 + i, 60 + i, 64 + i })
                ChordProgressionModel::addNote (chords, note, i * 384.0, (i + 1) * 384.0);

        // The original and transformed sequences are set to the same chords, so the model holds
        // one consistent progression before the page reads it.
        cpm().clearProgressions();
        cpm().setOriginal (chords);
        cpm().transformedSequence = chords;
        cpm().setTransformedTrack();
        settle();
    }

    static juce::File recentFolder() { return LoadSave::lastChordProgressionsDirectoryShared(); }

    // Only top-level *.cps files are listed. The case-sensitive ascending sort puts a plain name
    // before its "-02" twin, because a space sorts before '-', so the order matches the order the
    // names were written.
    static juce::StringArray recentNames()
    {
        juce::StringArray names;
        for (const auto& f : recentFolder().findChildFiles (juce::File::findFiles, false, "*.cps"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // Answers the menus the page shows and records the last one, along with what was copied to the
    // clipboard.
    testenv::ScriptedUserInteraction ui;
};

//==============================================================================
TEST_F (ChordProgressionEditComponentTest, LayoutOfBothIdentities)
{
    // The rows cover both identities, each at two sizes. The switch to the second identity happens
    // once, at its first row, and later rows stay in it.
    struct Row { const char* identity; int w, h; };
    const Row rows[] = { { "Tonalyx", 900, 510 }, { "Tonalyx", 1200, 700 }, { "Alverine", 675, 469 }, { "Alverine", 900, 510 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.identity) + " " + juce::String (row.w) + "x" + juce::String (row.h));

        if (juce::String (row.identity) == "Alverine" && ! plugin->isAlverineIdentity)
            useAlverine();

        registerAlgorithms();
        auto page = makePage (row.w, row.h);
        // y is the bottom bar's top edge, for example 460 on a 510-high page. confirm is true only
        // in the identity that shows OK and back buttons.
        const int w = row.w, h = row.h, y = h - 50;
        const bool confirm = ! plugin->isAlverineIdentity;

        EXPECT_EQ (page->okButton.isVisible(), confirm);
        EXPECT_EQ (page->backToChooserButton.isVisible(), confirm);
        EXPECT_EQ (page->associatedScaleLabel.getBounds(), juce::Rectangle<int> (15, y, 120, 30));
        EXPECT_EQ (page->scaleChooser.getBounds(), juce::Rectangle<int> (135, y, 200, 30));
        EXPECT_EQ (page->suggestedScalesButton.getBounds(), juce::Rectangle<int> (345, y, 155, 30));
        // With confirm buttons, the dice and More sit at fixed x. Without them, they hug the right
        // edge: at width 675 the dice is at 561 and More runs from 605 to 660, leaving a 15-pixel
        // margin.
        EXPECT_EQ (page->generateButton.getBounds(), juce::Rectangle<int> (confirm ? 516 : w - 114, y, 45, 30));
        EXPECT_EQ (page->moreButton.getBounds(), juce::Rectangle<int> (confirm ? 560 : w - 70, y, 55, 30));
        // At 900x510 the lane is 870x422 and ends at 442, 18 pixels above the bottom bar.
        EXPECT_EQ (page->chordLane.getBounds(), juce::Rectangle<int> (15, 20, w - 30, h - 88));
        EXPECT_EQ (page->chordsDragField->getBounds(), juce::Rectangle<int> (w - 115, 55, 90, 45));
        // OK ends at w-15, and the back button ends at w-127, 7 pixels left of OK.
        EXPECT_EQ (page->okButton.getBounds(), juce::Rectangle<int> (w - 120, y, 105, 30));
        EXPECT_EQ (page->backToChooserButton.getBounds(), juce::Rectangle<int> (w - 272, y, 145, 30));
        // The dice and "More" overlap by one pixel: one joined button.
        EXPECT_EQ (page->generateButton.getRight() - page->moreButton.getX(), 1);

        EXPECT_EQ (page->associatedScaleLabel.getText(), "Associated scale:");
        EXPECT_EQ (page->associatedScaleLabel.getTooltip(), ChordProgressionEditComponent::associatedScaleTooltip);
        // Only the tooltip's opening sentence is pinned, so the rest of its wording can change
        // without breaking the test.
        EXPECT_TRUE (juce::String (ChordProgressionEditComponent::associatedScaleTooltip)
                         .startsWith ("The 'Associated scale' is the scale that this chord progression was written in."));
    }
}

TEST_F (ChordProgressionEditComponentTest, TheChordsPresetRendersHeldChordsForTheDragField)
{
    // No progression is loaded, so this test checks only how the page wires up its preset, not the
    // rendered MIDI.
    auto page = makePage();

    ASSERT_NE (page->chordsPatch, nullptr);
    EXPECT_EQ (page->chordsPatch->name, "Chords");
    EXPECT_EQ (page->chordsPatch->script, "simple: " + BuiltInPages::chords());
    // The lane holds a plain pointer to the page-owned patch, so the patch must live as long as
    // the page.
    EXPECT_EQ (page->chordLane.dragFieldPatch, page->chordsPatch.get());
    ASSERT_NE (page->chordsDragField, nullptr);
    EXPECT_EQ (page->chordsDragField->getParentComponent(), page.get());
    EXPECT_TRUE (page->chordLane.isTimerRunning());
    // The lane polls on a timer at laneTimerMs from the moment the page exists.
    EXPECT_EQ (page->chordLane.getTimerInterval(), ChordProgressionEditComponent::laneTimerMs);
}

TEST_F (ChordProgressionEditComponentTest, TheDragFieldRendersOnAWorkerAndShowsItsMidiWhenItArrives)
{
    loadChords (8);

    std::atomic<bool> onMessageThread { false }, started { false };
    // The event is manual-reset, so once it is signalled, every later worker render passes
    // straight through, including the re-render after loadChords(4).
    juce::WaitableEvent release (true);
    executor().setRenderFunction ([&] (RenderContext& context, PatchModel& patch, const RenderSettings& settings,
                                       const CancellationToken& cancel, RenderResult& result)
                                  {
                                      // Never waits on the message thread: that would hold the test.
                                      if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                                      {
                                          onMessageThread = true;
                                      }
                                      else
                                      {
                                          started = true;
                                          // Worker renders block here until release is signalled.
                                          // giveUpMs caps the wait so a broken test cannot hang.
                                          release.wait (renderruns::giveUpMs);
                                      }

                                      return context.render (patch, settings, cancel, result);
                                  });

    // The page is there before the render has run; its field shows it is calculating.
    auto page = makePage();
    // The drag field stays disabled until its patch's data arrives, and no render has run on the
    // message thread during construction.
    ASSERT_FALSE (page->chordsDragField->isEnabled());
    ASSERT_FALSE (onMessageThread.load());
    ASSERT_TRUE (pumpUntil ([&] { return started.load(); }));
    EXPECT_FALSE (page->chordsDragField->isEnabled());

    // Letting the worker finish is what enables the field, and isDataGenerated is the flag that is
    // polled.
    release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return page->chordsPatch->isDataGenerated.load(); }));
    EXPECT_FALSE (onMessageThread.load());
    EXPECT_TRUE (page->chordsDragField->isEnabled());

    // The same MIDI, byte for byte, as the preset rendered at once on the message thread.
    const auto rendered = bytesOf (page->chordsPatch->midiFile);
    page->chordLane.calculateChordProgressionDragAndDropFieldData();
    ASSERT_GT (page->chordsPatch->midiFile.getNumTracks(), 0);
    EXPECT_TRUE (rendered == bytesOf (page->chordsPatch->midiFile));
    // The eight-bar bytes are kept so the four-bar render below can be shown to differ.
    const auto eightBars = bytesOf (page->chordsPatch->midiFile);

    // A new progression makes it calculate again, and the new MIDI comes.
    loadChords (4);
    // An update message from the model starts a new render and disables the field again until that
    // render finishes.
    page->actionListenerCallback (ChordProgressionModel::updateMessage);
    EXPECT_FALSE (page->chordsDragField->isEnabled());
    ASSERT_TRUE (pumpUntil ([&] { return page->chordsPatch->isDataGenerated.load(); }));
    EXPECT_TRUE (page->chordsDragField->isEnabled());
    EXPECT_FALSE (bytesOf (page->chordsPatch->midiFile) == eightBars);
    EXPECT_FALSE (onMessageThread.load());
}

TEST_F (ChordProgressionEditComponentTest, TheDiceShowsOnlyWhileAnAlgorithmIsCurrentAndJoinsMore)
{
    registerAlgorithms();
    auto page = makePage();
    const auto dice = page->generateButton.getBounds();
    // Counts only near-opaque pixels within 8 of the light grey 0xffdddddd, so the button
    // background is not counted.
    const auto isDiceInk = [] (juce::Colour c) { return c.getAlpha() > 200 && viewharness::sameColour (c, juce::Colour (0xffdddddd), 8); };

    struct Row { const char* current; bool dice; int moreEdges; };
    // With no current algorithm the dice hides, and More drops its left join. The dice keeps
    // ConnectedOnRight even while hidden.
    const Row rows[] = { { "Gamma", true, juce::Button::ConnectedOnLeft }, { "", false, 0 }, { "Alpha", true, juce::Button::ConnectedOnLeft } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.current);
        cpm().generator.lastAlgorithmName = row.current;
        // The update message is what makes the page re-read lastAlgorithmName and refresh the
        // buttons.
        page->actionListenerCallback (ChordProgressionModel::updateMessage);

        EXPECT_EQ (page->generateButton.isVisible(), row.dice);
        EXPECT_TRUE (page->moreButton.isVisible());
        EXPECT_EQ (page->moreButton.getConnectedEdgeFlags(), row.moreEdges);
        EXPECT_EQ (page->generateButton.getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);

        // The die is drawn in light grey inside the button, and nowhere when it is hidden.
        const auto image = viewharness::paintComponent (*page);
        // More than 20 matching pixels inside the dice's bounds counts as the die being drawn.
        EXPECT_EQ (viewharness::inkOf (image, dice, isDiceInk).pixels > 20, row.dice);
    }
}

TEST_F (ChordProgressionEditComponentTest, WithoutAlgorithmsTheDiceAndMoreAreNotJoined)
{
    // Only the names are cleared, and that alone is enough to unjoin the two buttons and hide the
    // dice.
    cpm().generator.algorithmNames.clear();
    auto page = makePage();

    EXPECT_EQ (page->generateButton.getConnectedEdgeFlags(), 0);
    EXPECT_EQ (page->moreButton.getConnectedEdgeFlags(), 0);
    EXPECT_FALSE (page->generateButton.isVisible());
}

//==============================================================================
TEST_F (ChordProgressionEditComponentTest, MoreMenuItemsIdsAndTicks)
{
    registerAlgorithms();
    cpm().generator.lastAlgorithmName = "Alpha";
    auto page = makePage();
    juce::Component editor;
    // With an editor set, the menu is shown against the editor component. The ScopeGuard clears
    // the pointer even when an ASSERT leaves the test early.
    plugin->editorHooks.editor = &editor;
    const juce::ScopeGuard noEditor { [this] { plugin->editorHooks.editor = nullptr; } };

    const juce::String save = "Save chord progression [424243]", copy = "Copy chord progression to clipboard [424244]";
    struct Row { const char* lock; const char* current; bool withList; juce::String shape; };
    // Row by row: lock "1" ticks Lock scale, and the current algorithm is ticked. The separator
    // entry becomes "---" and uses up id 2. With no current algorithm, only the two plain items
    // remain, with no header. With an empty list, only the Other options section is left.
    const Row rows[] = {
        { "1", "Alpha", true,
          "# Generator settings: | Lock scale [424242] ticked | # Choose your generator algorithm: | Alpha [1] ticked | --- | Gamma [3] | --- | # Other options: | "
              + save + " | " + copy },
        { "0", "Gamma", true,
          "# Generator settings: | Lock scale [424242] | # Choose your generator algorithm: | Alpha [1] | --- | Gamma [3] ticked | --- | # Other options: | "
              + save + " | " + copy },
        { "1", "", true, save + " | " + copy },
        { "1", "Gamma", false, "# Other options: | " + save + " | " + copy },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.shape);
        plugin->variables.setString (ChordProgressionModel::lockScaleSetting, row.lock);
        cpm().generator.lastAlgorithmName = row.current;
        // The names are copied so the list can be put back after the row that empties it.
        const auto names = cpm().generator.algorithmNames;
        if (! row.withList)
            cpm().generator.algorithmNames.clear();

        // Dismissing means the click only shows the menu and chooses nothing, so the row's
        // settings stay as they are.
        ui.dismissMenu();
        viewharness::clickButton (page->moreButton);

        ASSERT_NE (ui.lastMenu(), nullptr);
        EXPECT_EQ (shapeOf (ui.lastMenu()->items), row.shape);
        EXPECT_TRUE (ui.lastMenu()->targetArea.isEmpty());
        EXPECT_EQ (ui.lastMenu()->target, &editor) << "the editor, not the page";
        cpm().generator.algorithmNames = names;
    }
}

TEST_F (ChordProgressionEditComponentTest, MoreMenuLocksTheScaleGeneratesAndCopies)
{
    registerAlgorithms();
    loadFourChords();
    cpm().generator.lastAlgorithmName = "Alpha";
    auto page = makePage();
    const auto settingsFile = plugin->settings.getFile();

    // Lock scale toggles the setting and stores it.
    for (const char* expected : { "1", "0", "1" })
    {
        ui.chooseMenuItem (ChordProgressionModel::lockScaleItemId);
        viewharness::clickButton (page->moreButton);
        EXPECT_EQ (plugin->getStringVariable (ChordProgressionModel::lockScaleSetting), expected);
        EXPECT_TRUE (settingsFile.loadFileAsString().contains ("lockGeneratorScale=\"" + juce::String (expected) + "\""));
    }

    // Item 3 is Gamma, past the separator's number: its rules force A minor.
    plugin->variables.setString (ChordProgressionModel::lockScaleSetting, "0");
    ui.chooseMenuItem (3);
    viewharness::clickButton (page->moreButton);
    // settle() runs before the checks so the choice's follow-up work, which ends in A minor and a
    // visible dice, has been processed.
    settle();
    EXPECT_EQ (cpm().generator.lastAlgorithmName, "Gamma");
    EXPECT_EQ (gen().scaleModel.getScaleNameIncludingRoot(), "A Minor");
    EXPECT_TRUE (page->generateButton.isVisible());

    // The copy item runs its own action once the menu has gone.
    ui.chooseMenuItem ("Copy chord progression to clipboard");
    viewharness::clickButton (page->moreButton);
    settle();
    // The clipboard holds the model's data string converted with the "cps1" tag.
    EXPECT_EQ (ui.clipboard, LoadSave::convertStringToDatastring (cpm().getChordProgressionDataString(), "cps1"));
}

TEST_F (ChordProgressionEditComponentTest, TheDiceGeneratesWithTheCurrentAlgorithm)
{
    registerAlgorithms();
    loadFourChords();
    cpm().generator.lastAlgorithmName = "Alpha";
    auto page = makePage();
    MessageRecorder messages (cpm());

    // Alpha's rules are oneChordInC, so the dice leaves one chord in C major and keeps Alpha
    // current.
    viewharness::clickButton (page->generateButton);
    settle();

    EXPECT_EQ (cpm().generator.lastAlgorithmName, "Alpha");
    EXPECT_EQ (gen().scaleModel.getScaleNameIncludingRoot(), "C Major");
    EXPECT_EQ (MidiTools::getNumberOfChords (cpm().originalSequence), 1);
    // availableMessage is sent when the model has a newly generated progression.
    EXPECT_TRUE ((messages.count (ChordProgressionModel::availableMessage) > 0));
}

//==============================================================================
TEST_F (ChordProgressionEditComponentTest, SuggestedScalesMenu)
{
    auto page = makePage();

    // Nothing loaded: one disabled item.
    ui.chooseMenuItem (1);
    viewharness::clickButton (page->suggestedScalesButton);
    ASSERT_NE (ui.lastMenu(), nullptr);
    EXPECT_EQ (shapeOf (ui.lastMenu()->items), "No suggestions available. [1] disabled");

    loadFourChords();
    // These are the same names the menu is built from, so the menu's items can be checked one by
    // one against them.
    const auto names = cpm().getSuggestedScaleNamesForChordProgression (nullptr);
    ASSERT_FALSE (names.isEmpty());

    // Every entry at its position + 1, separators using up their number.
    ui.dismissMenu();
    viewharness::clickButton (page->suggestedScalesButton);
    const auto& items = ui.lastMenu()->items;
    // Separators count here too: they take a position in both lists but have no id to check.
    ASSERT_EQ ((int) items.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (items[(size_t) i].separator, names[i].contains ("---")) << names[i];
        if (! items[(size_t) i].separator)
        {
            EXPECT_EQ (items[(size_t) i].id, i + 1);
            EXPECT_EQ (items[(size_t) i].text, names[i]);
            EXPECT_FALSE (items[(size_t) i].ticked);
        }
    }

    // Choosing the last suggestion sets the scale; the chooser follows.
    int last = names.size() - 1;
    // Steps back past separators and the scale already in use, so the choice really changes the
    // scale. The loop stops at index 0.
    while (last > 0 && (names[last].contains ("---") || names[last] == gen().scaleModel.getScaleNameIncludingRoot()))
        --last;
    ASSERT_FALSE (names[last].contains ("---"));
    ui.chooseMenuItem (last + 1);
    viewharness::clickButton (page->suggestedScalesButton);
    settle();
    EXPECT_EQ (gen().scaleModel.getScaleNameIncludingRoot(), names[last]);
    // The tonic box's id is tonicIdOffset plus the root note, so it shows that the chooser follows
    // the new scale.
    EXPECT_EQ (page->scaleChooser.tonicBox.getSelectedId(), ScaleChooserComponent::tonicIdOffset + gen().scaleModel.rootNote);
}

TEST_F (ChordProgressionEditComponentTest, ChangeChordsForgetsTheEditReferenceAndShowsTheChooser)
{
    loadFourChords();
    auto page = makePage();
    // A non-empty reference string is what the back button has to clear.
    cpm().calculateChordProgressionReferenceStringForEdit (false);

    viewharness::clickButton (page->backToChooserButton);

    EXPECT_TRUE (cpm().referenceStringForEdit.isEmpty());
    EXPECT_EQ (gen().currentPageIndex, 0);
}

//==============================================================================
TEST_F (ChordProgressionEditComponentTest, OkOnUnchangedChordsGoesStraightToThePresets)
{
    loadFourChords();
    auto page = makePage();
    // The reference is taken from the current chords, so OK sees nothing changed.
    cpm().calculateChordProgressionReferenceStringForEdit (false);
    // A marker value: it is still 5 afterwards because an unchanged OK does not recompute the
    // hash.
    gen().hashCodeForChordsAndScale = 5;
    MessageRecorder messages (cpm());

    viewharness::clickButton (page->okButton);

    EXPECT_EQ (gen().currentPageIndex, 2);
    EXPECT_EQ (gen().hashCodeForChordsAndScale, 5);
    EXPECT_TRUE (cpm().referenceStringForEdit.isEmpty());
    EXPECT_FALSE ((messages.count (ChordProgressionModel::transformedIsOkMessage) > 0));
    EXPECT_TRUE (recentNames().isEmpty());
    // Leaving for the presets stops the lane's timer.
    EXPECT_FALSE (page->chordLane.isTimerRunning());
}

TEST_F (ChordProgressionEditComponentTest, OkCountsAsAChangeFromTheChooserAndAfterAScaleChange)
{
    loadFourChords();
    // All rows share one page and one recent folder, so each row sees the files written by the
    // rows before it.
    auto page = makePage();

    struct Row { const char* description; std::function<void()> before; const char* recentName; bool newRecentFile; };
    const Row rows[] = {
        { "from the chooser", [] {}, "2026-12-14 03##05##09 C Major (4 chords).cps", true },
        { "from the chooser again, same chords", [] {}, nullptr, false },
        { "only the scale changed after Edit chords",
          [this] { cpm().calculateChordProgressionReferenceStringForEdit (false); gen().scaleModel.setFromScaleString ("D Dorian"); },
          "2026-12-14 03##05##09-02 D Dorian (4 chords).cps", true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.description);
        row.before();
        gen().setCurrentPageIndex (1);
        // Resetting the hash to 0 shows that OK itself writes the hash of the current data string.
        gen().hashCodeForChordsAndScale = 0;
        settle();
        const auto before = recentNames();
        MessageRecorder messages (cpm());

        viewharness::clickButton (page->okButton);
        settle();

        const auto data = cpm().getChordProgressionDataString();
        EXPECT_EQ (gen().hashCodeForChordsAndScale, ChordProgressionModel::hashOfDataString (data));
        EXPECT_GT (gen().hashCodeForChordsAndScale, 0);
        EXPECT_TRUE ((messages.count (ChordProgressionModel::transformedIsOkMessage) > 0));
        EXPECT_EQ (gen().currentPageIndex, 2);
        EXPECT_TRUE (cpm().referenceStringForEdit.isEmpty());

        const auto after = recentNames();
        EXPECT_EQ (after.size(), before.size() + (row.newRecentFile ? 1 : 0));
        if (row.recentName != nullptr)
        {
            ASSERT_TRUE (after.contains (row.recentName)) << after.joinIntoString (", ");
            // The newest is listed last, and holds the data string with nothing added.
            EXPECT_EQ (ChordProgressionModel::getListOfLastChordProgressions().strings.getLast(), row.recentName);
            const auto file = recentFolder().getChildFile (row.recentName);
            EXPECT_EQ (file.loadFileAsString(), data);
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            // The file must hold only the data string, with no bytes written before it.
            EXPECT_FALSE (bytes.getSize() >= 3 && (juce::uint8) bytes[0] == 0xef) << "no byte-order mark";
        }
    }
}

TEST_F (ChordProgressionEditComponentTest, TwoConfirmationsInTheSameSecondKeepBothRecentFiles)
{
    auto page = makePage();

    // Same second, same scale and chord count: once the names would have been equal.
    for (int chords : { 3, 3, 3 })
    {
        loadChords (chords);
        // Tell the runs apart by their tempo, which the data string holds.
        gen().bpm = gen().bpm.load() + 1.0;
        gen().scaleModel.setFromScaleString ("C Major");
        viewharness::clickButton (page->okButton);
        settle();
    }

    const juce::StringArray expected { "2026-12-14 03##05##09 C Major (3 chords).cps",
                                       "2026-12-14 03##05##09-02 C Major (3 chords).cps",
                                       "2026-12-14 03##05##09-03 C Major (3 chords).cps" };
    EXPECT_EQ (recentNames(), expected);
    EXPECT_EQ (ChordProgressionModel::getListOfLastChordProgressions(), expected);
    // The last name holds the data of the final run, and the first two files differ from each
    // other.
    EXPECT_EQ (recentFolder().getChildFile (expected[2]).loadFileAsString(), cpm().getChordProgressionDataString());
    EXPECT_NE (recentFolder().getChildFile (expected[0]).loadFileAsString(),
               recentFolder().getChildFile (expected[1]).loadFileAsString());
}

TEST_F (ChordProgressionEditComponentTest, RecentFileNamesCountChordsAndFollowTheClock)
{
    const auto folder = recentFolder();
    ASSERT_TRUE (folder.isDirectory());

    struct Row { int chords; juce::Time time; const char* scale; const char* name; };
    // The counts show the singular "1 chord", and "0 chords" in the plural. juce::Time counts
    // months from zero, so each name's month is one more than the month argument.
    const Row rows[] = {
        { 1, fixedTime(), "C Major", "2026-12-14 03##05##09 C Major (1 chord).cps" },
        { 0, fixedTime(), "C Major", "2026-12-14 03##05##09 C Major (0 chords).cps" },
        { 12, juce::Time (2027, 0, 2, 23, 59, 58, 0, true), "F# Dorian", "2027-01-02 23##59##58 F# Dorian (12 chords).cps" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (ChordProgressionEditComponent::recentFileFor (folder, row.time, row.scale, row.chords).getFileName(), row.name);

    // A taken second, whatever the scale, moves a new name on to the next counter.
    ASSERT_TRUE (folder.getChildFile ("2026-12-14 03##05##09 A Minor (2 chords).cps").create().wasOk());
    EXPECT_EQ (ChordProgressionEditComponent::recentFileFor (folder, fixedTime(), "C Major", 1).getFileName(),
               "2026-12-14 03##05##09-02 C Major (1 chord).cps");
}

TEST_F (ChordProgressionEditComponentTest, OkWithOneChordNamesItsRecentFileWithOneChord)
{
    loadChords (1);
    gen().scaleModel.setFromScaleString ("A Minor");
    auto page = makePage();

    viewharness::clickButton (page->okButton);
    settle();

    // Only one chord has been loaded, so the name uses the singular "1 chord".
    EXPECT_EQ (recentNames(), juce::StringArray ({ "2026-12-14 03##05##09 A Minor (1 chord).cps" }));
}

TEST_F (ChordProgressionEditComponentTest, WithoutTheRecentFolderOkStillConfirms)
{
    loadFourChords();
    auto page = makePage();
    // The field's render is done first: the render context it makes makes the user's folders.
    ASSERT_TRUE (pumpUntil ([&] { return page->chordsPatch->isDataGenerated.load(); }));
    // The folder is removed after the render, so the render cannot create it again before OK runs.
    ASSERT_TRUE (recentFolder().deleteRecursively());
    MessageRecorder messages (cpm());

    viewharness::clickButton (page->okButton);
    settle();

    EXPECT_TRUE ((messages.count (ChordProgressionModel::transformedIsOkMessage) > 0));
    EXPECT_EQ (gen().currentPageIndex, 2);
    // OK confirms and changes page without creating the folder again.
    EXPECT_FALSE (recentFolder().exists());
}

TEST_F (ChordProgressionEditComponentTest, OkInTheGeneratorViewShowsTheRenderedPresets)
{
    auto presets = addPackagedPresets (3);
    loadFourChords();
    GeneratorViewWrapperComponent view (plugin.get());
    view.setBounds (0, 0, 900, 510);
    ASSERT_EQ (view.getViewedComponent(), &view.editorPage);
    for (auto* p : presets)
        p->isDataGenerated = true;

    viewharness::clickButton (view.editorPage.okButton);
    // settleRenders waits for the worker renders as well, not only the message queue.
    settleRenders();

    EXPECT_EQ (gen().currentPageIndex, 2);
    EXPECT_EQ (view.getViewedComponent(), &view.presetPage);
    // The new hash made every preset stale; the visible ones were rendered again.
    for (auto* p : presets)
        EXPECT_TRUE (p->isDataGenerated) << p->name;
    // (The chord editor's "Chords" preset renders on the same workers; only the library's count.)
    int presetRenders = 0;
    for (auto* p : presets)
        presetRenders += log.count (p);
    // Each of the three presets rendered exactly once; renders of the Chords patch are not
    // counted.
    EXPECT_EQ (presetRenders, presets.size());
}

TEST_F (ChordProgressionEditComponentTest, ModelMessagesRefreshTheLaneAndOnlyAnUpdateClearsItsCursor)
{
    loadFourChords();
    auto page = makePage();

    struct Row { const char* description; std::function<void()> deliver; bool laneRestarted; bool cursorCleared; };
    const Row rows[] = {
        { "update", [&] { page->actionListenerCallback (ChordProgressionModel::updateMessage); }, true, true },
        { "partial update", [&] { page->actionListenerCallback (ChordProgressionModel::updatePartialMessage); }, true, false },
        { "available", [&] { page->actionListenerCallback (ChordProgressionModel::availableMessage); }, true, false },
        { "change (buttons only)", [&] { page->changeListenerCallback (nullptr); }, false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.description);
        // Each row starts from a stopped timer, a cursor at 3.0 and a changed lane, so the effect
        // of each message shows on its own.
        page->chordLane.stopTimer();
        page->chordLane.cursorPosition = 3.0;
        page->chordLane.hasChanged = true;
        gen().scaleModel.setFromScaleString ("E Minor");

        row.deliver();

        EXPECT_EQ (page->chordLane.isTimerRunning(), row.laneRestarted);
        // Only the full update resets the cursor to -1.0 and clears hasChanged. The partial and
        // available messages keep both.
        EXPECT_EQ (page->chordLane.cursorPosition, row.cursorCleared ? -1.0 : 3.0);
        EXPECT_EQ (page->chordLane.hasChanged, ! row.cursorCleared);
        // The scale boxes follow the generator's scale on every refresh.
        EXPECT_EQ (page->scaleChooser.tonicBox.getSelectedId(), ScaleChooserComponent::tonicIdOffset + 4);
        // The scale goes back to C Major so the next row's switch to E Minor is a real change.
        gen().scaleModel.setFromScaleString ("C Major");
        settle();
    }
}
