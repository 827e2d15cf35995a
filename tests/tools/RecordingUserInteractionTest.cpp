/*
 * Exercises RecordingUserInteraction, which stands in for the user. Answers are scripted before a
 * menu, window or task is shown, and each request is recorded as items, lines, counters or titles
 * to inspect afterwards. Each test constructs its own instance and calls either it or
 * UserInteraction::get(), relying on the live instance being what get() returns. Asynchronous
 * results, menu actions, window results and progress completion arrive only once
 * testenv::deliverPostedMessages runs the posted messages.
 */
#include <gtest/gtest.h>

#include "support/MessageRecorder.h"
#include "tools/RecordingUserInteraction.h"

namespace
{
// Covers each item kind the recorder lists: a ticked item, a disabled one, a separator, and a
// submenu holding a ticked item with id 21.
juce::PopupMenu soundMenu()
{
    juce::PopupMenu sub;
    sub.addItem (21, "Deep", true, true);

    juce::PopupMenu menu;
    menu.addItem (1, "Grand Piano.sf2", true, true);
    menu.addItem (2, "Strings.sf2", false, false);
    menu.addSeparator();
    menu.addSubMenu ("More", sub);
    return menu;
}

// Minimal content whose component has a size, so a modal window can be opened around it and closed
// from inside through closeWindow.
struct ClosingContent : UserInteraction::ModalWindowContent
{
    ClosingContent() { window.setSize (120, 40); }
    juce::Component& getComponent() override { return window; }
    juce::Component window;
};
}

TEST (RecordingUserInteraction, MenusShowEveryItemAndAnswerByIdOrText)
{
    struct Case
    {
        std::function<void (RecordingUserInteraction&)> script;
        int expected;
    };

    // Each script sets at most one answer before the menu is shown. An answer that finds no
    // enabled item yields 0, as dismissing or not answering does.
    const Case cases[] = {
        { [] (auto& ui) { ui.chooseMenuItem (1); }, 1 },
        { [] (auto& ui) { ui.chooseMenuItem ("Deep"); }, 21 },          // found in the sub-menu
        { [] (auto& ui) { ui.chooseMenuItem ("Strings.sf2"); }, 0 },    // disabled: not chosen
        { [] (auto& ui) { ui.chooseMenuItem ("Nothing"); }, 0 },
        { [] (auto& ui) { ui.dismissMenu(); }, 0 },
        { [] (auto&) {}, 0 },                                           // unanswered
    };

    for (const auto& c : cases)
    {
        RecordingUserInteraction ui;
        c.script (ui);
        EXPECT_EQ (UserInteraction::get().showPopupMenu (soundMenu(), {}), c.expected);
    }

    // An unscripted menu still returns, is counted in unansweredMenus and keeps its full item tree
    // for lastMenu.
    RecordingUserInteraction ui;
    ui.showPopupMenu (soundMenu(), {});
    ASSERT_NE (ui.lastMenu(), nullptr);
    const auto& items = ui.lastMenu()->items;
    ASSERT_EQ (items.size(), 4u);
    EXPECT_TRUE (items[0].ticked);
    EXPECT_FALSE (items[1].enabled);
    EXPECT_TRUE (items[2].separator);
    ASSERT_EQ (items[3].subMenu.size(), 1u);
    EXPECT_EQ (items[3].subMenu[0].id, 21);
    EXPECT_EQ (ui.unansweredMenus, 1);
    // The recorded line lists ids and quoted texts, marks ticked and disabled items, writes
    // separators as --- and nests submenus in brackets.
    EXPECT_EQ (ui.lines[0], "menu: [1 \"Grand Piano.sf2\" ticked, 2 \"Strings.sf2\" disabled, ---, \"More\" [21 \"Deep\" ticked]]");
}

TEST (RecordingUserInteraction, MenuPathsChooseThroughTheSubmenusOfTheirLevels)
{
    // The same text at two depths, as the generator's algorithm menus have it.
    juce::PopupMenu major, minor, scale;
    // Pop appears at two depths with different ids, so only the path tells them apart: For
    // scale/Major/Pop gives 31, For scale/Minor/Pop gives 41.
    major.addItem (31, "Pop");
    minor.addItem (41, "Pop");
    minor.addItem (42, "Sad", false);
    scale.addSubMenu ("Major", major);
    scale.addSubMenu ("Minor", minor);

    juce::PopupMenu menu;
    menu.addSectionHeader ("Generate");
    menu.addItem (1, "Again");
    menu.addSubMenu ("For scale", scale);

    struct Case
    {
        const char* path;
        int expected;
    };

    const Case cases[] = {
        { "Again", 1 },
        { "For scale/Minor/Pop", 41 },
        { "For scale/Major/Pop", 31 },
        { "Pop", 0 },                       // not an item of the first level
        { "For scale/Minor", 0 },           // a submenu, not an item
        { "For scale/Minor/Sad", 0 },       // disabled
        { "Again/Pop", 0 },                 // Again has no submenu
        { "Generate", 0 },                  // a section header
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        RecordingUserInteraction ui;
        ui.chooseMenuPath (c.path);
        // A path answer stays pending until the next menu, which consumes it whether or not it
        // matches.
        EXPECT_EQ (ui.pendingMenuAnswers(), 1);
        EXPECT_EQ (UserInteraction::get().showPopupMenu (menu, {}), c.expected);
        EXPECT_EQ (ui.pendingMenuAnswers(), 0);
        // A path that chooses nothing is kept in unmatchedMenuPaths; a matched one leaves the list
        // empty.
        EXPECT_EQ (ui.unmatchedMenuPaths, c.expected != 0 ? juce::StringArray() : juce::StringArray (c.path));
    }
}

TEST (RecordingUserInteraction, AsyncMenuAnswersThroughTheMessageLoopAndRunsTheItemsAction)
{
    RecordingUserInteraction ui;
    ui.chooseMenuItem ("Go");

    bool actionRan = false;
    int chosen = -1;
    juce::PopupMenu menu;
    menu.addItem ("Go", [&] { actionRan = true; });

    ui.showPopupMenuAsync (menu, {}, [&] (int id) { chosen = id; });
    // The async answer waits for the message loop, so the callback has not run yet.
    EXPECT_EQ (chosen, -1);

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (actionRan);
    // The item was added by text alone, so the menu assigns its id; only that the id is not zero
    // is checked.
    EXPECT_NE (chosen, 0);
}

TEST (RecordingUserInteraction, ModalWindowsCloseFromTheirContentOnceAndReportLater)
{
    RecordingUserInteraction ui;
    std::vector<int> results;

    UserInteraction::ModalWindowRequest request;
    request.title = "Welcome";
    request.content = std::make_unique<ClosingContent>();
    ui.showModalWindow (std::move (request), [&] (int r) { results.push_back (r); });

    // The content of an open window is held under the window's index, here 0, until the window's
    // result is reported.
    ASSERT_EQ (ui.openWindowContents.count (0), 1u);
    auto* content = ui.openWindowContents[0].get();
    // Closing records the result, but the callback waits for the message loop.
    content->closeWindow (3);
    content->closeWindow (2);     // already closed: ignored
    EXPECT_TRUE (results.empty());

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (results, std::vector<int> { 3 });
    EXPECT_EQ (ui.windows[0].result, 3);
    EXPECT_TRUE (ui.openWindowContents.empty());

    // A scripted answer closes the next window at once.
    ui.answerWindow (2);
    request.content = std::make_unique<ClosingContent>();
    ui.showModalWindow (std::move (request), [&] (int r) { results.push_back (r); });
    // Even a scripted close reaches the callback only through the message loop, after the earlier
    // 3.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (results, (std::vector<int> { 3, 2 }));
}

TEST (RecordingUserInteraction, ProgressWorkRunsInlineAndADeletedHandleGetsNoCallback)
{
    RecordingUserInteraction ui;
    int worked = 0, finished = 0;

    auto request = [&]
    {
        UserInteraction::ProgressTaskRequest r;
        r.title = "Scanning presets...";
        r.work = [&] (UserInteraction::ProgressReporter& p) { EXPECT_FALSE (p.shouldExit()); ++worked; };
        r.onFinished = [&] (bool cancelled) { EXPECT_FALSE (cancelled); ++finished; };
        return r;
    };

    // Work runs inside runTaskWithProgress, so both tasks have worked before any messages are
    // delivered.
    auto kept = ui.runTaskWithProgress (request());
    auto dropped = ui.runTaskWithProgress (request());
    EXPECT_EQ (worked, 2);
    // Dropping a handle before delivery stops its finished callback, so only the kept task
    // reports, yet both titles are recorded.
    dropped.reset();

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (finished, 1);
    EXPECT_EQ (ui.progressTitles, juce::StringArray ({ "Scanning presets...", "Scanning presets..." }));
}

TEST (RecordingUserInteraction, UrlsDragsAndTheMissingDisplayAreRecorded)
{
    RecordingUserInteraction ui;
    // Opening a URL and dragging files both succeed and each leaves one line; the recorder reports
    // no usable display area.
    EXPECT_TRUE (ui.openUrl (juce::URL ("https://tonalyx.example/quickstart/")));
    EXPECT_TRUE (UserInteraction::get().performExternalDragDropOfFiles ({ "/tmp/midi-1.mid" }, false, nullptr));
    EXPECT_FALSE (UserInteraction::get().getUsableDisplayArea ({ 0, 0 }).has_value());

    EXPECT_EQ (ui.lines, juce::StringArray ({ "url: https://tonalyx.example/quickstart/", "drag: files /tmp/midi-1.mid" }));
}
