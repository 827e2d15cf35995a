/*
 * Tests the chord progression model's generation, its two menus (one with scale submenus, one for
 * the chord editor), saving to .cps files, devices and FIFOs, the clipboard copy and the pruning
 * of the recent list. Every check goes through the recording `ui`. A test first primes it with an
 * answer, such as a menu id, a dismissal, a file or a cancelled chooser. It then calls the model
 * method and pumps posted messages with `testenv::deliverPostedMessages`, so that asynchronous
 * callbacks have run before the state is checked. The helpers below flatten recorded menus into
 * strings and id lists, so a whole menu can be compared in one expectation.
 */
#include <gtest/gtest.h>
#include <set>

#include "chords/ChordProgressionModelFixture.h"
#include "chords/ChordsTestSupport.h"
#include "harmony/ScaleModel.h"
#include "storage/LoadSaveDataStrings.h"
#include "support/FifoReader.h"
#include "support/HangWatchdog.h"
#include "support/StalledFifoReader.h"
#include "tools/OutputFile.h"
#include "tools/SafePaths.h"

#include <sys/stat.h>

using chordmodel::sequenceOf;
using MenuItem = RecordingUserInteraction::MenuItem;
using chordstest::oneChordInC;
using chordstest::twoChordsInAMinor;

namespace
{
// Sets a scale but writes no chords.
const juce::StringArray noChords { "key: G", "scale: Lydian" };

// The header both menus show above the algorithm list; the submenu test builds its expected
// algorithm list from it.
const char* const chooseHeader = "Choose your generator algorithm:";

// "# header", "---", "text" with " [id]" for ids below 1000, " ticked", " disabled" and
// the sub-menu in braces.
juce::String shapeOf (const std::vector<MenuItem>& items)
{
    // Each item becomes one part. Separators and headers are tested first, so their text, id and
    // flags never show.
    juce::StringArray parts;
    for (const auto& m : items)
    {
        if (m.separator)
            parts.add ("---");
        else if (m.sectionHeader)
            parts.add ("# " + m.text);
        else
        {
            auto text = m.text;
            // Only ids from 1 to 999 are printed. Ids of 0 are dropped, as are ids of 1000 and
            // above, which is why the expected strings show only the algorithm ids. For example,
            // Gamma with id 3 that is ticked reads "Gamma [3] ticked".
            if (m.id > 0 && m.id < 1000)
                text << " [" << m.id << "]";
            if (m.ticked)
                text << " ticked";
            if (! m.enabled)
                text << " disabled";
            // Recurses, so nested submenus appear as nested braces.
            if (! m.subMenu.empty())
                text << " {" << shapeOf (m.subMenu) << "}";
            parts.add (text);
        }
    }
    // A menu holding a header H, an item A and a separator reads "# H | A | ---".
    return parts.joinIntoString (" | ");
}

// Returns the first match, so with duplicate texts the later ones can't be reached. Separators and
// headers are never matched, and nullptr means no match.
const MenuItem* childNamed (const std::vector<MenuItem>& items, const juce::String& text)
{
    for (const auto& m : items)
        if (m.text == text && ! m.separator && ! m.sectionHeader)
            return &m;
    return nullptr;
}

// The item at the end of a path of texts, each one level deeper.
const MenuItem* itemAt (const std::vector<MenuItem>& items, const juce::StringArray& path)
{
    // An empty path never enters the loop and returns nullptr, which callers treat as "not found".
    const auto* level = &items;
    const MenuItem* item = nullptr;
    for (const auto& text : path)
    {
        item = childNamed (*level, text);
        if (item == nullptr)
            return nullptr;
        // The next text is looked up in the found item's submenu. A path that goes past a leaf
        // searches an empty list and ends in nullptr.
        level = &item->subMenu;
    }
    return item;
}

// Depth first, in menu order. Items with id 0 are skipped, but their submenus are still searched.
void collectIds (const std::vector<MenuItem>& items, std::vector<int>& ids)
{
    for (const auto& m : items)
    {
        if (m.id != 0)
            ids.push_back (m.id);
        collectIds (m.subMenu, ids);
    }
}

// `isNoteOn()` is called with its default argument, so note-ons with velocity 0 are not counted.
int noteOnCount (const juce::MidiMessageSequence& s)
{
    int n = 0;
    for (const auto* h : s)
        n += h->message.isNoteOn() ? 1 : 0;
    return n;
}
}

// Fixture for every test below. It adds helpers that register algorithms, stage an earlier
// progression and look up menu ids.
class ChordProgressionMenus : public ChordProgressionModelFixture
{
protected:
    void SetUp() override
    {
        ChordProgressionModelFixture::SetUp();
        // Starting from E Minor lets tests tell a kept scale from one an algorithm sets; Gamma
        // leaves A Minor when the scale is not locked.
        generatorScale().setFromScaleString ("E Minor");
    }

    // Alpha, a separator entry, Gamma.
    void registerThree()
    {
        auto& g = model().generator;
        // Passing true registers the algorithm so it generates; "Silent", registered below with
        // false, is the failing case.
        ASSERT_TRUE (g.addAlgorithm ("Alpha", oneChordInC, true));
        // This name is shown as a separator. Alpha and Gamma get ids 1 and 3 in the editor's menu,
        // so the separator entry sits between them.
        ASSERT_TRUE (g.addAlgorithm ("--- more ---", juce::StringArray ({ "key: C" }), true));
        ASSERT_TRUE (g.addAlgorithm ("Gamma", twoChordsInAMinor, true));
        ASSERT_EQ (g.algorithmNames, juce::StringArray ({ "Alpha", "--- more ---", "Gamma" }));
    }

    // A progression from before, in 3/4, as a load would leave it.
    void givePreviousProgression()
    {
        // Notes are {pitch, on, off}. At 96 ticks per quarter note, 288 ticks is three quarters,
        // so the chord fills one 3/4 bar.
        model().originalSequence = sequenceOf ({ { 50, 0, 288 }, { 53, 0, 288 }, { 57, 0, 288 } });
        model().originalMidiFile.clear();
        model().originalMidiFile.setTicksPerQuarterNote (96);
        model().originalMidiFile.addTrack (model().originalSequence);
        // Kept equal to the original so failure tests can check both sequences are untouched.
        model().transformedSequence = model().originalSequence;
        model().numerator = 3;
        model().denominator = 4;
        model().chordProgressionAvailable = true;
        // The name the failure tests expect to survive, and the one the lock test expects to stay.
        model().generator.lastAlgorithmName = "Alpha";
    }

    // Shows the menu with submenus once, dismissed, and gives the id of the item at path.
    int submenuItemId (const juce::StringArray& path)
    {
        // Dismissing makes the menu get recorded while nothing is chosen. The result is 0 when no
        // menu was shown or the path is not in it, and callers assert it is nonzero.
        ui.dismissMenu();
        model().letUserChooseChordProgressionGeneratorAlgorithmWithSubmenus();
        const auto* menu = ui.lastMenu();
        const auto* item = menu != nullptr ? itemAt (menu->items, path) : nullptr;
        return item != nullptr ? item->id : 0;
    }

    // The original sequence as comparable strings, read through the plug-in's generator model.
    std::vector<std::string> original() const { return chordstest::describe (plugin->generatorModel->chordProgressionModel.originalSequence); }

    // The shared folder that saves go to. Tests delete it and create it again as they need.
    juce::File ownFolder() const { return LoadSave::ownChordProgressionsDirectoryShared(); }
};

//==============================================================================
// Generating

TEST_F (ChordProgressionMenus, AGenerationReplacesTheOriginalByItsTidiedChordsInFourFour)
{
    registerThree();
    givePreviousProgression();
    // Set to another name, so the check near the end proves the generation records "Alpha".
    model().generator.lastAlgorithmName = "Gamma";
    // With the lock on, the scale stays E Minor, and the reference run below can use the same
    // scale.
    setLockValue ("1");

    model().generateChordProgression ("Alpha");
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // The algorithm leaves nothing to chance under the lock, so it can be run here as well.
    ChordProgressionGenerator reference;
    reference.addAlgorithm ("Alpha", oneChordInC, true);
    juce::MidiMessageSequence generated;
    for (juce::int64 seed = 1; seed <= 8; ++seed)
    {
        juce::MidiFile file;
        juce::MidiMessageSequence sequence;
        ScaleModel scale;
        scale.setFromScaleString ("E Minor");
        reference.generateChordProgression ("Alpha", &file, &sequence, &scale, true, seed);
        // Each seed from 2 on is compared with the result of the seed before it.
        if (seed > 1)
            ASSERT_EQ (chordstest::describe (sequence), chordstest::describe (generated)) << seed;
        generated = sequence;
    }
    ASSERT_GT (noteOnCount (generated), 0);

    EXPECT_EQ (model().numerator, 4);
    EXPECT_EQ (model().denominator, 4);
    // The model stores the generated chords after `sanitizeChordProgression` for 4/4, not the raw
    // output.
    EXPECT_EQ (original(), chordstest::describe (ChordProgressionModel::sanitizeChordProgression (generated, 4, 4)));
    ASSERT_EQ (model().originalMidiFile.getNumTracks(), 1);
    // The MIDI file keeps 96 ticks per quarter note, and its single track matches the stored
    // sequence.
    EXPECT_EQ (model().originalMidiFile.getTimeFormat(), 96);
    EXPECT_EQ (chordstest::describe (*model().originalMidiFile.getTrack (0)), original());
    EXPECT_TRUE (model().chordProgressionAvailable);
    EXPECT_EQ (model().generator.lastAlgorithmName, "Alpha");
    EXPECT_EQ (sent (ChordProgressionModel::availableMessage), 1);
    EXPECT_TRUE (ui.boxes.isEmpty());
}

TEST_F (ChordProgressionMenus, TheLockDecidesWhetherTheGeneratorKeepsTheScale)
{
    registerThree();

    struct Case { const char* lock; const char* scaleAfter; };
    // Per this table, a missing lock behaves like "0" and only "1" keeps E Minor.
    for (const auto& c : { Case { "(missing)", "A Minor" }, Case { "1", "E Minor" }, Case { "0", "A Minor" } })
    {
        // Only the first case is really missing. Later cases set the key and nothing here removes
        // it, so the order of the table matters.
        if (juce::String (c.lock) != "(missing)")
            setLockValue (c.lock);
        // Reset for each case, so a scale left by the case before does not count.
        generatorScale().setFromScaleString ("E Minor");

        model().generateChordProgression ("Gamma");

        EXPECT_EQ (generatorScale().getScaleNameIncludingRoot(), c.scaleAfter) << c.lock;
        EXPECT_GT (noteOnCount (model().originalSequence), 0) << c.lock;
        EXPECT_EQ (savedLockValue(), "(no file)") << c.lock;   // generating never saves the settings
    }
}

TEST_F (ChordProgressionMenus, AFailedGenerationKeepsEverythingAndTellsTheUser)
{
    registerThree();
    // Silent sets a key and scale but writes no chords, and it is registered with false.
    ASSERT_TRUE (model().generator.addAlgorithm ("Silent", noChords, false));

    struct Case { const char* name; const char* lock; };
    // An unknown name, Silent under both lock values, and an empty name. All of them must fail the
    // same way.
    const Case cases[] = { { "Unknown", "0" }, { "Silent", "0" }, { "Silent", "1" }, { "", "0" } };

    for (const auto& c : cases)
    {
        // Restores the 3/4 progression for each case, so every case starts from the same state.
        givePreviousProgression();
        setLockValue (c.lock);
        generatorScale().setFromScaleString ("E Minor");
        const auto before = original();
        ui.boxes.clear();
        // Drains earlier messages, so the check below sees only what this case sent.
        takeMessages();

        model().generateChordProgression (c.name);
        EXPECT_TRUE (testenv::deliverPostedMessages());

        EXPECT_EQ (original(), before) << c.name;
        ASSERT_EQ (model().originalMidiFile.getNumTracks(), 1) << c.name;
        EXPECT_EQ (chordstest::describe (*model().originalMidiFile.getTrack (0)), before) << c.name;
        EXPECT_EQ (chordstest::describe (model().transformedSequence), before) << c.name;
        EXPECT_EQ (model().numerator, 3) << c.name;
        // Even Silent's "key: G" and "scale: Lydian" are not applied when nothing is generated.
        EXPECT_EQ (generatorScale().getScaleNameIncludingRoot(), "E Minor") << c.name;
        EXPECT_EQ (model().generator.lastAlgorithmName, "Alpha") << c.name;
        EXPECT_EQ (takeMessages().joinIntoString (","), "") << c.name;

        ASSERT_EQ (ui.boxes.size(), 1) << c.name;
        EXPECT_EQ (ui.boxes[0].title, "Error");
        EXPECT_EQ (ui.boxes[0].message, "The chord progression couldn't be generated.");
        EXPECT_EQ (ui.boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
        // The error box is not modal.
        EXPECT_FALSE (ui.boxes[0].modal);
    }
}

TEST_F (ChordProgressionMenus, NoMessageGoesOutWhileTheGeneratorHoldsItsMessages)
{
    registerThree();
    // With messages held back, the progression is still generated and marked available.
    plugin->generatorModel->messagesEnabled = false;

    model().generateChordProgression ("Alpha");
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_GT (noteOnCount (model().originalSequence), 0);
    EXPECT_TRUE (model().chordProgressionAvailable);
    EXPECT_TRUE (takeMessages().isEmpty());
}

//==============================================================================
// The menu with scale submenus

TEST_F (ChordProgressionMenus, TheSubmenusListTheAlgorithmsUnderEveryScale)
{
    registerThree();
    // The expected algorithm list: the header, Alpha, the separator entry shown as "---", and
    // Gamma.
    const juce::String algorithms = "# " + juce::String (chooseHeader) + " | Alpha | --- | Gamma";

    for (const bool withProgression : { false, true })
    {
        // Without a transformed sequence, the "current scale" item is left out: two top-level
        // items instead of three.
        model().transformedSequence.clear();
        if (withProgression)
            model().transformedSequence = sequenceOf ({ { 40, 0, 384 } });

        ui.dismissMenu();
        model().letUserChooseChordProgressionGeneratorAlgorithmWithSubmenus();

        const auto* menu = ui.lastMenu();
        ASSERT_NE (menu, nullptr);
        ASSERT_EQ (menu->items.size(), withProgression ? 3u : 2u);

        juce::StringArray topTexts { menu->items[0].text, menu->items[1].text };
        EXPECT_EQ (topTexts, juce::StringArray ({ "Generate for random scale", "Generate for specific scale" }));

        // The same entries everywhere: ids differ, so they are left out of the shape here.
        auto withoutIds = [] (const std::vector<MenuItem>& items)
        {
            // Works on a copy, so zeroing ids leaves the recorded menu intact for the id checks
            // below. Zero ids are hidden by `shapeOf`.
            std::vector<MenuItem> copy (items);
            for (auto& m : copy)
                m.id = 0;
            return shapeOf (copy);
        };
        EXPECT_EQ (withoutIds (menu->items[0].subMenu), algorithms);

        // The roots list is expected to hold twelve roots with nine scales each.
        const auto& roots = menu->items[1].subMenu;
        juce::StringArray rootTexts;
        for (const auto& r : roots)
        {
            rootTexts.add (r.text);
            juce::StringArray scaleTexts;
            for (const auto& s : r.subMenu)
            {
                scaleTexts.add (s.text);
                EXPECT_EQ (withoutIds (s.subMenu), algorithms) << r.text << " " << s.text;
            }
            EXPECT_EQ (scaleTexts, juce::StringArray ({ "Major", "Minor", "Ionian", "Dorian", "Phrygian", "Lydian",
                                                        "Mixolydian", "Aeolian", "Locrian" }));
        }
        EXPECT_EQ (rootTexts, juce::StringArray ({ "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }));

        if (withProgression)
        {
            EXPECT_EQ (menu->items[2].text, "Generate for current scale (E Minor)");
            EXPECT_EQ (withoutIds (menu->items[2].subMenu), algorithms);
        }

        // Every item can be told apart by its id.
        std::vector<int> ids;
        collectIds (menu->items, ids);
        // Each algorithm list has two ids, Alpha and Gamma. That gives 1 random + 12 × 9 specific
        // + 1 current = 110 lists, or 220 ids, and 218 without a progression. The count also shows
        // that no root, scale or top-level item carries an id.
        EXPECT_EQ (ids.size(), (withProgression ? 110u : 109u) * 2u);
        // No two ids are the same, and none is zero or negative, so every leaf maps to one action.
        EXPECT_EQ (std::set<int> (ids.begin(), ids.end()).size(), ids.size());
        EXPECT_EQ (std::count_if (ids.begin(), ids.end(), [] (int id) { return id <= 0; }), 0);
    }
}

TEST_F (ChordProgressionMenus, WithoutAlgorithmsNoGenerationMenuIsShown)
{
    model().letUserChooseChordProgressionGeneratorAlgorithmWithSubmenus();

    // No menu is shown at all, and no menu answer is left waiting.
    EXPECT_TRUE (ui.menus.isEmpty());
    EXPECT_EQ (ui.unansweredMenus, 0);
}

TEST_F (ChordProgressionMenus, EachSubmenuSetsTheScaleAndTheLockBeforeItGenerates)
{
    struct Case
    {
        juce::StringArray path;
        const char* lockBefore;
        const char* lockAfter;
        const char* saved;        // the value in the settings file, "(no file)" when not saved
        const char* scaleAfter;
    };

    // The random submenu sets the lock to "0", and the specific and current submenus set it to
    // "1". The settings file is written only when the value changes, and "yes" counts as a change.
    // A missing lock under the random submenu stays missing and is not saved.
    const Case cases[] = {
        { { "Generate for random scale", "Gamma" }, "1", "0", "0", "A Minor" },
        { { "Generate for random scale", "Gamma" }, "0", "0", "(no file)", "A Minor" },
        { { "Generate for random scale", "Gamma" }, "(missing)", "(missing)", "(no file)", "A Minor" },
        { { "Generate for specific scale", "D", "Dorian", "Gamma" }, "0", "1", "1", "D Dorian" },
        { { "Generate for specific scale", "D", "Dorian", "Gamma" }, "1", "1", "(no file)", "D Dorian" },
        { { "Generate for specific scale", "A#", "Locrian", "Gamma" }, "(missing)", "1", "1", "A# Locrian" },
        { { "Generate for specific scale", "C", "Major", "Alpha" }, "yes", "1", "1", "C Major" },
        { { "Generate for current scale (E Minor)", "Gamma" }, "(missing)", "1", "1", "E Minor" },
        { { "Generate for current scale (E Minor)", "Gamma" }, "1", "1", "(no file)", "E Minor" },
    };

    for (const auto& c : cases)
    {
        // A fresh instance for each case: a missing key can't be made missing again.
        TearDown();
        SetUp();
        registerThree();
        // A progression is needed here, or the "current scale" item would be absent and its path
        // not found.
        model().transformedSequence = sequenceOf ({ { 40, 0, 384 } });
        const auto description = c.path.joinIntoString (" > ") + " with " + c.lockBefore;

        // The menu is shown once, dismissed, to learn the id. It is then shown again with that id
        // primed as the answer.
        const int id = submenuItemId (c.path);
        ASSERT_NE (id, 0) << description;

        setLockValue (c.lockBefore);
        // Drains messages, so the single "available" message counted below comes from this choice.
        takeMessages();
        ui.chooseMenuItem (id);
        model().letUserChooseChordProgressionGeneratorAlgorithmWithSubmenus();
        EXPECT_TRUE (testenv::deliverPostedMessages());

        EXPECT_EQ (ui.lastMenu()->chosenId, id) << description;
        EXPECT_EQ (lockValue(), c.lockAfter) << description;
        EXPECT_EQ (savedLockValue(), c.saved) << description;
        EXPECT_EQ (generatorScale().getScaleNameIncludingRoot(), c.scaleAfter) << description;
        // The last element of each path is the algorithm the leaf generates with.
        EXPECT_EQ (model().generator.lastAlgorithmName, c.path[c.path.size() - 1]) << description;
        EXPECT_EQ (sent (ChordProgressionModel::availableMessage), 1) << description;
    }
}

TEST_F (ChordProgressionMenus, ADismissedGenerationMenuChangesNothing)
{
    registerThree();
    givePreviousProgression();
    setLockValue ("1");
    const auto before = original();

    // A dismissed menu must leave the progression, the lock and the settings file untouched, and
    // send no message.
    ui.dismissMenu();
    model().letUserChooseChordProgressionGeneratorAlgorithmWithSubmenus();
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (original(), before);
    EXPECT_EQ (lockValue(), "1");
    EXPECT_EQ (savedLockValue(), "(no file)");
    EXPECT_TRUE (takeMessages().isEmpty());
}

//==============================================================================
// The algorithm menu of the chord editor

TEST_F (ChordProgressionMenus, TheAlgorithmMenuShowsTheListOnlyForAGeneratedProgression)
{
    struct Case
    {
        const char* description;
        bool algorithms;          // registered or none
        bool showAlgorithms;
        bool secondFlag;
        const char* lock;
        const char* lastAlgorithm;
        const char* expected;
    };

    // Alpha and Gamma carry ids 1 and 3. The last algorithm is ticked, so "Beta" ticks nothing.
    // Without showAlgorithms only the two action items remain, with no headers.
    const Case cases[] = {
        { "generated, locked", true, true, true, "1", "Gamma",
          "# Generator settings: | Lock scale ticked | # Choose your generator algorithm: | Alpha [1] | --- | Gamma [3] ticked"
          " | --- | # Other options: | Save chord progression | Copy chord progression to clipboard" },
        { "generated, not locked, other name", true, true, false, "0", "Beta",
          "# Generator settings: | Lock scale | # Choose your generator algorithm: | Alpha [1] | --- | Gamma [3]"
          " | --- | # Other options: | Save chord progression | Copy chord progression to clipboard" },
        { "generated, no algorithms", false, true, true, "1", "Gamma",
          "# Other options: | Save chord progression | Copy chord progression to clipboard" },
        { "loaded", true, false, true, "1", "",
          "Save chord progression | Copy chord progression to clipboard" },
        { "loaded, second flag off", true, false, false, "1", "",
          "Save chord progression | Copy chord progression to clipboard" },
    };

    for (const auto& c : cases)
    {
        // Both lists are cleared, so the "no algorithms" case really has none. It also lets the
        // name check inside `registerThree` pass on every run.
        model().generator.algorithmNames.clear();
        model().generator.algorithms.clear();
        if (c.algorithms)
            registerThree();
        model().generator.lastAlgorithmName = c.lastAlgorithm;
        setLockValue (c.lock);

        ui.dismissMenu();
        model().letUserChooseChordProgressionGeneratorAlgorithm (c.showAlgorithms, c.secondFlag);

        const auto* menu = ui.lastMenu();
        ASSERT_NE (menu, nullptr) << c.description;
        EXPECT_EQ (shapeOf (menu->items), c.expected) << c.description;

        // When the lock item is shown, it carries the model's fixed lock id.
        if (auto* lock = menu->find ("Lock scale"))
            EXPECT_EQ (lock->id, ChordProgressionModel::lockScaleItemId);

        // The two actions have ids of their own, apart from the algorithms and the lock.
        const auto* save = menu->find ("Save chord progression");
        const auto* copy = menu->find ("Copy chord progression to clipboard");
        ASSERT_TRUE (save != nullptr && copy != nullptr);
        // Both ids are above 3, so they can't collide with the algorithm ids 1 to 3 or with the
        // lock.
        for (const int id : { save->id, copy->id })
            EXPECT_TRUE (id > 3 && id != ChordProgressionModel::lockScaleItemId) << id;
        EXPECT_NE (save->id, copy->id);
    }
}

TEST_F (ChordProgressionMenus, LockScaleTogglesAndSavesTheSettingAndGeneratesNothing)
{
    struct Case { const char* before; const char* after; };
    // Only "1" counts as locked. "(missing)", "0" and "yes" all toggle to "1", and every toggle is
    // saved.
    const Case cases[] = { { "(missing)", "1" }, { "1", "0" }, { "0", "1" }, { "yes", "1" } };

    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        registerThree();
        givePreviousProgression();
        setLockValue (c.before);
        const auto before = original();

        // Choosing the lock item only flips the setting. The progression, the last algorithm and
        // the messages must stay as they were.
        ui.chooseMenuItem (ChordProgressionModel::lockScaleItemId);
        model().letUserChooseChordProgressionGeneratorAlgorithm (true, true);
        EXPECT_TRUE (testenv::deliverPostedMessages());

        EXPECT_EQ (lockValue(), c.after) << c.before;
        EXPECT_EQ (savedLockValue(), c.after) << c.before;
        EXPECT_EQ (original(), before) << c.before;
        EXPECT_EQ (model().generator.lastAlgorithmName, "Alpha") << c.before;
        EXPECT_TRUE (takeMessages().isEmpty()) << c.before;
    }
}

TEST_F (ChordProgressionMenus, AnAlgorithmItemGeneratesWithItsEntryAndLeavesTheLock)
{
    registerThree();

    struct Case { const char* lock; const char* scaleAfter; };
    for (const auto& c : { Case { "1", "E Minor" }, Case { "0", "A Minor" } })
    {
        givePreviousProgression();
        setLockValue (c.lock);
        generatorScale().setFromScaleString ("E Minor");
        takeMessages();

        // Id 3 is Gamma, as the menu shapes in the test above show.
        ui.chooseMenuItem (3);
        model().letUserChooseChordProgressionGeneratorAlgorithm (true, true);
        EXPECT_TRUE (testenv::deliverPostedMessages());

        EXPECT_EQ (model().generator.lastAlgorithmName, "Gamma") << c.lock;
        // The numerator of 4 shows a generation replaced the 3/4 progression, while the lock value
        // is left as it was and is not saved.
        EXPECT_EQ (model().numerator, 4) << c.lock;
        EXPECT_EQ (generatorScale().getScaleNameIncludingRoot(), c.scaleAfter) << c.lock;
        EXPECT_EQ (lockValue(), c.lock);
        EXPECT_EQ (savedLockValue(), "(no file)") << c.lock;
        EXPECT_EQ (sent (ChordProgressionModel::availableMessage), 1) << c.lock;
    }
}

TEST_F (ChordProgressionMenus, TheActionItemsSaveAndCopy)
{
    registerThree();
    // The file dialog is primed to be cancelled, so choosing Save opens one chooser and writes
    // nothing.
    ui.cancelChooser();

    ui.chooseMenuItem ("Save chord progression");
    model().letUserChooseChordProgressionGeneratorAlgorithm (true, true);
    EXPECT_EQ (ui.choosers.size(), 1);
    EXPECT_TRUE (ui.clipboard.isEmpty());

    ui.chooseMenuItem ("Copy chord progression to clipboard");
    // With showAlgorithms false the copy item is still offered. It opens no chooser, so the count
    // stays at 1.
    model().letUserChooseChordProgressionGeneratorAlgorithm (false, true);
    EXPECT_EQ (ui.choosers.size(), 1);
    EXPECT_EQ (LoadSaveDataStrings::getTypeIdFromDatastring (ui.clipboard), "cps1");
    EXPECT_TRUE (takeMessages().isEmpty());
}

//==============================================================================
// Files and clipboard

TEST_F (ChordProgressionMenus, TheClipboardGetsTheTextFormAsADataString)
{
    givePreviousProgression();
    // Prefilled, so the checks below show the copy overwrote it.
    ui.clipboard = "something else";

    model().copyChordProgressionToClipboard();

    // Readers take the blanks between the blocks out first.
    const auto joined = ui.clipboard.removeCharacters (" ");
    EXPECT_TRUE (LoadSaveDataStrings::isValidDatastring (joined)) << ui.clipboard;
    EXPECT_EQ (LoadSaveDataStrings::getTypeIdFromDatastring (ui.clipboard), "cps1");
    EXPECT_EQ (LoadSaveDataStrings::convertDatastringToString (joined), model().getChordProgressionDataString());
    EXPECT_TRUE (model().getChordProgressionDataString().contains ("^"));
}

TEST_F (ChordProgressionMenus, TheSaveDialogStartsOnPresetCpsInTheOwnFolder)
{
    // The dialog is cancelled, so only the request it was opened with is checked.
    ui.cancelChooser();
    model().saveChordProgressionWithFileDialog();

    ASSERT_EQ (ui.choosers.size(), 1);
    const auto& r = ui.choosers[0].request;
    EXPECT_EQ (r.title, "Save chord progression...");
    // The dialog starts on "preset.cps" inside the own folder.
    EXPECT_EQ (r.initialFileOrDirectory, ownFolder().getChildFile ("preset.cps"));
    EXPECT_EQ (r.filePatterns, "*.cps");
    EXPECT_EQ (r.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles);
    EXPECT_TRUE (r.useNativeDialog);
    EXPECT_FALSE (ui.choosers[0].modal);
    // The model keeps the chooser alive while its answer is pending.
    EXPECT_NE (model().fileChooser, nullptr);

    // After the cancelled callback has run, no file exists and no box is shown.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (ownFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (ui.boxes.isEmpty());
}

TEST_F (ChordProgressionMenus, TheChosenNameEndsInCpsAndHoldsNoIllegalCharacters)
{
    struct Case { const char* chosen; const char* written; };
    // ".cps" is added unless the name already ends in it, in any letter case. Other extensions are
    // kept, with ".cps" added after them. The characters ? * < > | and " are removed.
    const Case cases[] = {
        { "mine", "mine.cps" },
        { "mine.cps", "mine.cps" },
        { "mine.CPS", "mine.CPS" },
        { "mine.Cps", "mine.Cps" },
        { "song.txt", "song.txt.cps" },
        { "mi?ne*<1>", "mine1.cps" },
        { "a|b\"c.cps", "abc.cps" },
        // A leading "~" is part of the name, not a home folder.
        { "~x", "~x.cps" },
        { "~", "~.cps" },
        { "~root.cps", "~root.cps" },
    };

    givePreviousProgression();

    for (const auto& c : cases)
    {
        // Each case gets a fresh, empty folder, so the file count below sees only this save.
        ownFolder().deleteRecursively();
        ASSERT_TRUE (ownFolder().createDirectory().wasOk());
        // Captured before the dialog, because the text written must match the progression as it
        // was then.
        const auto text = model().getChordProgressionDataString();

        ui.chooseFile (SafePaths::childOf (ownFolder(), c.chosen));
        model().saveChordProgressionWithFileDialog();
        // What is saved is the progression when the dialog opened.
        model().originalSequence = sequenceOf ({ { 70, 0, 96 } });
        EXPECT_TRUE (testenv::deliverPostedMessages());
        // Restores the progression the next case captures.
        givePreviousProgression();

        const auto written = SafePaths::childOf (ownFolder(), c.written);
        EXPECT_TRUE (written.existsAsFile()) << c.chosen;
        EXPECT_EQ (ownFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << c.chosen;
        // Compared line by line, so line endings don't affect the result.
        EXPECT_EQ (juce::StringArray::fromLines (written.loadFileAsString()), juce::StringArray::fromLines (text)) << c.chosen;
        // Every newline in the file must be part of a CRLF pair.
        EXPECT_FALSE (written.loadFileAsString().replace ("\r\n", "").containsChar ('\n')) << c.chosen;
        EXPECT_TRUE (ui.boxes.isEmpty()) << c.chosen;
    }
}

TEST_F (ChordProgressionMenus, AFailedWriteIsReportedWithTheFileName)
{
    // Three ways a write can fail: a non-empty folder with the target name, a path below a plain
    // file, and a read-only folder.
    const auto blockedByFolder = ownFolder().getChildFile ("taken.cps");
    ASSERT_TRUE (blockedByFolder.createDirectory().wasOk());
    ASSERT_TRUE (blockedByFolder.getChildFile ("inside").replaceWithText ("x"));   // a folder that is not empty
    const auto plainFile = ownFolder().getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    const auto readOnly = ownFolder().getChildFile ("locked");
    ASSERT_TRUE (readOnly.createDirectory().wasOk());
    readOnly.setReadOnly (true);

    struct Case { juce::File chosen; juce::File target; };
    std::vector<Case> cases {
        { blockedByFolder, blockedByFolder },                                          // a folder of that name
        { plainFile.getChildFile ("inside"), plainFile.getChildFile ("inside.cps") },  // below a file
    };
    if (! readOnly.hasWriteAccess())   // a super-user writes anyway
        cases.push_back ({ readOnly.getChildFile ("x"), readOnly.getChildFile ("x.cps") });

    for (const auto& c : cases)
    {
        ui.boxes.clear();
        ui.chooseFile (c.chosen);
        model().saveChordProgressionWithFileDialog();
        EXPECT_TRUE (testenv::deliverPostedMessages());

        ASSERT_EQ (ui.boxes.size(), 1) << c.chosen.getFullPathName();
        EXPECT_EQ (ui.boxes[0].title, "Error");
        // The message names the target path, including any ".cps" that was added.
        EXPECT_TRUE (ui.boxes[0].message.contains (c.target.getFullPathName())) << ui.boxes[0].message;
        EXPECT_EQ (ui.boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_FALSE (c.target.existsAsFile());
    }

    // Write access is given back, so the folder can be deleted later.
    readOnly.setReadOnly (false);
}

// A FIFO or a device chosen in the dialog is written through and stays what it was; a
// FIFO that no program reads is refused at once with the reason, so the host never waits.
TEST_F (ChordProgressionMenus, ADeviceOrFifoIsWrittenThroughAndNeverReplaced)
{
    givePreviousProgression();
    const auto text = model().getChordProgressionDataString();
    const auto fifo = ownFolder().getChildFile ("pipe.cps");
    // Named pipes created with mode 0600. "pipe.cps" gets a reader, while "lonely.cps" never does.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto lonely = ownFolder().getChildFile ("lonely.cps");
    ASSERT_EQ (::mkfifo (lonely.getFullPathName().toRawUTF8(), 0600), 0);
    // Turns a blocking open or write into a test failure instead of a hang.
    testenv::HangWatchdog watchdog ("saving into a FIFO");

    {
        // The reader is running before the save, so the write has a reader on the other end.
        testenv::FifoReader reader (fifo);
        ui.chooseFile (fifo);
        model().saveChordProgressionWithFileDialog();
        EXPECT_TRUE (testenv::deliverPostedMessages());
        // The reader collects everything written, and it must equal the progression's text.
        EXPECT_EQ (juce::StringArray::fromLines (juce::String (reader.finish())), juce::StringArray::fromLines (text));
        EXPECT_TRUE (ui.boxes.isEmpty());
    }

    ui.chooseFile (lonely);
    model().saveChordProgressionWithFileDialog();
    EXPECT_TRUE (testenv::deliverPostedMessages());
    ASSERT_EQ (ui.boxes.size(), 1);
    // A FIFO with no reader is refused, and the message gives the path and the reason.
    EXPECT_TRUE (ui.boxes[0].message.contains (lonely.getFullPathName() + "\": no program reads from it")) << ui.boxes[0].message;

    for (const auto& f : { fifo, lonely })
    {
        struct stat info {};
        // `lstat` confirms both paths are still FIFOs and were not replaced by regular files.
        ASSERT_EQ (::lstat (f.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISFIFO (info.st_mode)) << f.getFullPathName();
    }
}

// A FIFO whose reader opened it and never reads: the save gives up with the reason
// within the plug-in's limit for devices instead of holding the host's message thread.
// The watchdog's deadline is far beyond that limit.
TEST_F (ChordProgressionMenus, AFifoThatIsNeverReadIsGivenUpOnWithTheReason)
{
    std::vector<chordmodel::Note> notes;

    // 512 chords of three notes each make 1536 notes. Each chord starts 96 ticks after the one
    // before and lasts 90 ticks, and its pitches shift by chord % 7.
    for (int chord = 0; chord < 512; ++chord)
        for (const int note : { 48, 52, 55 })
            notes.push_back ({ note + chord % 7, chord * 96, chord * 96 + 90 });

    givePreviousProgression();
    model().originalSequence.clear();

    for (const auto& n : notes)
    {
        model().originalSequence.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8) 100).withTimeStamp (n.on));
        model().originalSequence.addEvent (juce::MidiMessage::noteOff (1, n.note, (juce::uint8) 0).withTimeStamp (n.off));
    }

    // Links each note-off to its note-on after the events have been added.
    model().originalSequence.updateMatchedPairs();
    model().transformedSequence = model().originalSequence;

    const auto fifo = ownFolder().getChildFile ("held.cps");
    testenv::StalledFifoReader reader (fifo);
    ASSERT_TRUE (reader.isOpen());
    // The text must be larger than the pipe can hold, so a writer blocks once the pipe is full.
    ASSERT_GT (model().getChordProgressionDataString().getNumBytesAsUTF8(), (size_t) reader.capacity());

    {
        // The deadline is ten times the plug-in's device limit, so only a save that never gives up
        // trips it.
        testenv::HangWatchdog watchdog ("saving into a FIFO that is never read", 10 * OutputFile::secondsForADevice);
        ui.chooseFile (fifo);
        model().saveChordProgressionWithFileDialog();
        // Pumps messages until the error box appears; the save reports through a box, not a return
        // value.
        EXPECT_TRUE (testenv::pumpUntil ([&] { return ! ui.boxes.isEmpty(); }));
    }

    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_TRUE (ui.boxes[0].message.contains (fifo.getFullPathName() + "\": ")) << ui.boxes[0].message;
    EXPECT_TRUE (ui.boxes[0].message.contains ("does not read")) << ui.boxes[0].message;

    struct stat info {};
    ASSERT_EQ (::lstat (fifo.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}

TEST_F (ChordProgressionMenus, WithoutTheOwnFolderNoDialogOpens)
{
    ASSERT_TRUE (ownFolder().deleteRecursively());

    model().saveChordProgressionWithFileDialog();

    EXPECT_TRUE (ui.choosers.isEmpty());
    // The folder is checked before any dialog opens. The only result is an error box with a single
    // OK button.
    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Error");
    EXPECT_EQ (ui.boxes[0].message, "Chord progression directory not available!");
    EXPECT_EQ (ui.boxes[0].buttons, juce::StringArray ({ "OK" }));
    EXPECT_EQ (ui.boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
}

//==============================================================================
// The recent list

namespace
{
juce::String dated (int day)
{
    // For example, day 5 gives "2024-01-05 12-00-00.cps", so these names sort as text in date
    // order.
    return "2024-01-" + juce::String (day).paddedLeft ('0', 2) + " 12-00-00.cps";
}
}

TEST_F (ChordProgressionMenus, TheRecentListKeepsTheNewestThirtyAndDeletesOnlyWhatItListed)
{
    struct Case
    {
        const char* description;
        juce::StringArray files;          // relative to the recent folder
        juce::StringArray deleted;
        int listed;
    };

    juce::StringArray thirtyThree, twentyNine;
    for (int day = 31; day >= 1; --day)   // created newest first
        thirtyThree.add (dated (day));
    thirtyThree.add ("2023-12-31 12-00-00.cps");
    thirtyThree.add ("older/2023-12-30 12-00-00.cps");
    for (int day = 2; day <= 30; ++day)
        twentyNine.add (dated (day));

    // Appends to a copy of the first array and returns it.
    auto with = [] (juce::StringArray a, const juce::StringArray& b) { a.addArray (b); return a; };

    // Only the newest thirty ".cps" files by name are kept, wherever they lie under the folder.
    // Other files are neither listed nor deleted. When two files share the oldest name, only the
    // one in the sub-folder is removed.
    const Case cases[] = {
        { "33 files: the three oldest go, one of them in a sub-folder", with (thirtyThree, { "notes.txt", "older/readme.txt" }),
          { dated (1), "2023-12-31 12-00-00.cps", "older/2023-12-30 12-00-00.cps" }, 30 },
        { "the oldest in a sub-folder, a newer file of its name at the top",
          with (twentyNine, { "2000/" + dated (1), dated (1) }), { "2000/" + dated (1) }, 30 },
        { "thirty files stay", with (twentyNine, { "sub/" + dated (1) }), {}, 30 },
        { "a few files", { dated (3), "b/" + dated (2) }, {}, 2 },
    };

    const auto folder = LoadSave::lastChordProgressionsDirectoryShared();

    for (const auto& c : cases)
    {
        ASSERT_TRUE (folder.deleteRecursively());
        ASSERT_TRUE (folder.createDirectory().wasOk());
        for (const auto& f : c.files)
        {
            const auto file = folder.getChildFile (f);
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (file.replaceWithText ("x"));
        }

        // The list comes back without folder parts and sorted by name, ascending and case
        // sensitive.
        const auto list = ChordProgressionModel::getListOfLastChordProgressions();

        juce::StringArray expected;
        for (const auto& f : c.files)
            if (f.endsWith (".cps") && ! c.deleted.contains (f))
                expected.add (f.fromLastOccurrenceOf ("/", false, false));
        expected.sort (false);

        EXPECT_EQ (list.size(), c.listed) << c.description;
        EXPECT_EQ (list, expected) << c.description;

        for (const auto& f : c.files)
            EXPECT_EQ (folder.getChildFile (f).existsAsFile(), ! c.deleted.contains (f)) << c.description << ": " << f;
    }
}

TEST_F (ChordProgressionMenus, WithoutTheRecentFolderTheListIsEmpty)
{
    ASSERT_TRUE (LoadSave::lastChordProgressionsDirectoryShared().deleteRecursively());
    // The recent path is made a plain file. The list must come back empty and the file must be
    // left alone.
    ASSERT_TRUE (LoadSave::lastChordProgressionsDirectoryShared().replaceWithText ("a file, not a folder"));

    EXPECT_TRUE (ChordProgressionModel::getListOfLastChordProgressions().isEmpty());
    EXPECT_TRUE (LoadSave::lastChordProgressionsDirectoryShared().existsAsFile());
}

//==============================================================================
// The plug-in window

TEST_F (ChordProgressionMenus, MenusBoxesAndDialogsBelongToThePluginWindow)
{
    registerThree();
    juce::Component window;
    // With an editor set, every menu, box and dialog must name this window as its parent or owner.
    plugin->editorHooks.editor = &window;
    ui.mousePosition = { 321, 123 };

    for (const bool showAlgorithms : { false, true })
    {
        ui.dismissMenu();
        if (showAlgorithms)
            model().letUserChooseChordProgressionGeneratorAlgorithm (true, true);
        else
            model().letUserChooseChordProgressionGeneratorAlgorithmWithSubmenus();

        const auto* menu = ui.lastMenu();
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (menu->parent, &window);
        EXPECT_TRUE (menu->modal);
        // The menu opens at the mouse position, on a target area of zero size.
        EXPECT_TRUE (menu->targetArea.isEmpty());
        EXPECT_EQ (menu->targetArea.getPosition(), juce::Point<int> (321, 123));     // where the seam puts the mouse
    }

    ui.cancelChooser();
    model().saveChordProgressionWithFileDialog();
    ASSERT_EQ (ui.choosers.size(), 1);
    EXPECT_EQ (ui.choosers[0].request.parent, &window);

    // These calls show three boxes in order: an unknown algorithm gives "Error", setting the scale
    // with no chords gives "Warning", and a save with no own folder gives "Error".
    model().generateChordProgression ("Unknown");
    model().originalSequence.clear();
    model().setScaleForOriginalChordProgressionAutomatically();
    ownFolder().deleteRecursively();
    model().saveChordProgressionWithFileDialog();

    EXPECT_EQ (ui.titles(), juce::StringArray ({ "Error", "Warning", "Error" }));
    for (const auto& box : ui.boxes)
        EXPECT_EQ (box.owner, &window) << box.message;

    EXPECT_TRUE (testenv::deliverPostedMessages());
    // Cleared before the local window is destroyed at the end of the test.
    plugin->editorHooks.editor = nullptr;
}

TEST_F (ChordProgressionMenus, ANewSaveDialogReplacesTheOpenOne)
{
    // Two answers are queued, one for each of the two dialogs opened below.
    ui.chooseFile (ownFolder().getChildFile ("first"));
    ui.chooseFile (ownFolder().getChildFile ("second"));

    model().saveChordProgressionWithFileDialog();
    model().saveChordProgressionWithFileDialog();
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // Both dialogs were recorded, but only the second one's answer was written.
    EXPECT_EQ (ui.choosers.size(), 2);
    EXPECT_FALSE (ownFolder().getChildFile ("first.cps").exists());
    EXPECT_TRUE (ownFolder().getChildFile ("second.cps").existsAsFile());
}
