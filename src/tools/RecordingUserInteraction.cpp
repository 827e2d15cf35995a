/*
 * A UserInteraction for tests that installs itself on construction and uninstalls on destruction.
 * It records every box, file chooser, menu, window, URL, progress task and drag both in typed
 * lists and as one text line each in lines. Answers are taken from the front of per-kind queues
 * (boxAnswers, chooserAnswers, menuAnswers, windowAnswers) in the order the requests arrive. Where
 * a box, chooser or menu queue is empty, a counter of unanswered requests goes up instead.
 * Callbacks and menu actions are delivered through juce::MessageManager::callAsync, so a test has
 * to run the message loop to see them, much as with real dialogs.
 */
#include "tools/RecordingUserInteraction.h"

#include <limits>

namespace
{
juce::String quoted (const juce::String& text)
{
    // Newlines become \n so each entry stays on one line of the log.
    return "\"" + text.replace ("\n", "\\n") + "\"";
}

// Copies the whole menu tree, depth first, with each submenu stored inside its item.
void collectItems (const juce::PopupMenu& menu, std::vector<RecordingUserInteraction::MenuItem>& into)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        RecordingUserInteraction::MenuItem m;
        m.text = item.text;
        m.id = item.itemID;
        m.ticked = item.isTicked;
        m.enabled = item.isEnabled;
        m.separator = item.isSeparator;
        m.sectionHeader = item.isSectionHeader;

        if (item.subMenu != nullptr)
            collectItems (*item.subMenu, m.subMenu);

        into.push_back (std::move (m));
    }
}

// levels: how many levels of submenus are spelled out; deeper ones give their item count.
juce::String describeItems (const std::vector<RecordingUserInteraction::MenuItem>& items, int levels)
{
    juce::StringArray parts;

    for (const auto& m : items)
    {
        if (m.separator)
        {
            parts.add ("---");
            continue;
        }

        auto text = (m.id != 0 ? juce::String (m.id) + " " : juce::String()) + quoted (m.text);
        if (m.ticked)
            text << " ticked";
        if (! m.enabled)
            text << " disabled";
        if (! m.subMenu.empty())
            text << " " << (levels > 1 ? describeItems (m.subMenu, levels - 1)
                                       : "[" + juce::String ((int) m.subMenu.size()) + " items]");
        parts.add (text);
    }

    return "[" + parts.joinIntoString (", ") + "]";
}

// Searches depth first, testing each item before its submenu, and returns the first match.
// Separators never match, but section headers can.
template <typename Match>
const RecordingUserInteraction::MenuItem* findItem (const std::vector<RecordingUserInteraction::MenuItem>& items, Match&& match)
{
    for (const auto& m : items)
    {
        if (! m.separator && match (m))
            return &m;

        if (auto* found = findItem (m.subMenu, match))
            return found;
    }

    return nullptr;
}

// The item's own action, as the framework runs it after the menu has gone.
void runItemAction (const juce::PopupMenu& menu, int id)
{
    if (id == 0)
        return;

    // The iterator also walks submenus. Only the first item with that id and a non-null action has
    // its action posted.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id && it.getItem().action != nullptr)
        {
            juce::MessageManager::callAsync (it.getItem().action);
            return;
        }
}
}

const RecordingUserInteraction::MenuItem* RecordingUserInteraction::Menu::find (const juce::String& text) const
{
    return findItem (items, [&text] (const MenuItem& m) { return m.text == text; });
}

const RecordingUserInteraction::MenuItem* RecordingUserInteraction::Menu::find (int id) const
{
    return findItem (items, [id] (const MenuItem& m) { return m.id == id; });
}

// Each part of the path must name a non-separator, non-header item at the next level down. For
// {"File", "Recent"}, "Recent" is looked for only inside File's submenu. If parts remain after an
// item that has no submenu, the result is null.
const RecordingUserInteraction::MenuItem* RecordingUserInteraction::Menu::findPath (const juce::StringArray& path) const
{
    const std::vector<MenuItem>* level = &items;
    const MenuItem* found = nullptr;

    for (const auto& part : path)
    {
        if (level == nullptr)
            return nullptr;

        found = nullptr;
        for (const auto& m : *level)
            if (! m.separator && ! m.sectionHeader && m.text == part)
            {
                found = &m;
                break;
            }

        if (found == nullptr)
            return nullptr;

        level = found->subMenu.empty() ? nullptr : &found->subMenu;
    }

    return found;
}

// Only one recorder should exist at a time, because the destructor installs nullptr whatever was
// installed after this one.
RecordingUserInteraction::RecordingUserInteraction() { UserInteraction::install (this); }
RecordingUserInteraction::~RecordingUserInteraction() { UserInteraction::install (nullptr); }

juce::StringArray RecordingUserInteraction::titles() const
{
    juce::StringArray t;
    for (const auto& b : boxes)
        t.add (b.title);
    return t;
}

//==============================================================================
RecordingUserInteraction::Box& RecordingUserInteraction::record (const juce::String& kind, const juce::String& title,
                                                                 const juce::String& message, const juce::StringArray& buttons,
                                                                 juce::Component* owner, bool modal)
{
    juce::String answer;

    // An empty queue leaves answer empty, which the callers treat as the box being closed.
    if (boxAnswers.empty())
        ++unansweredBoxes;
    else
    {
        answer = boxAnswers.front();
        boxAnswers.pop_front();
    }

    lines.add ("box: " + quoted (title) + " " + quoted (message) + " [" + buttons.joinIntoString (", ") + "]"
               + (answer.isNotEmpty() ? " -> " + answer : juce::String()));
    boxes.add ({ kind, title, message, buttons, owner, modal, answer });
    // The reference is valid only until something else is added to boxes.
    return boxes.getReference (boxes.size() - 1);
}

void RecordingUserInteraction::showAlertWindow (AlertWindowInfo& info)
{
    juce::StringArray buttons { info.firstButtonText, info.secondButtonText };
    if (info.buttonCount == 3)
        buttons.add (info.thirdButtonText);

    auto& box = record ("question", info.titleText, info.messageText, buttons, info.owner.getComponent(), info.runModally);

    // The framework's alert window: button 1 gives 1; with two buttons the second gives
    // 0; with three the second gives 2 and the third 0; closing picks the last button.
    const int pressed = box.answer.isEmpty() ? buttons.size() : buttons.indexOf (box.answer) + 1;
    const int result = pressed == 1 ? 1 : (info.buttonCount == 3 && pressed == 2 ? 2 : 0);

    if (info.runModally)
    {
        info.result = result;
        return;
    }

    // The shared_ptr takes ownership of the caller's callback. Clearing the field tells the caller
    // that the callback was taken.
    std::shared_ptr<juce::ModalComponentManager::Callback> callback (info.resultCallback);
    info.resultCallback = nullptr;

    juce::MessageManager::callAsync ([result, callback]
    {
        if (callback != nullptr)
            callback->modalStateFinished (result);
    });
}

bool RecordingUserInteraction::showNativeOkCancelBox (juce::MessageBoxIconType, const juce::String& title,
                                                      const juce::String& message, juce::Component* owner,
                                                      juce::ModalComponentManager::Callback* callback)
{
    // The box counts as modal only when there is no callback. Any answer other than "OK", none
    // included, gives 0.
    auto& box = record ("native", title, message, { "OK", "Cancel" }, owner, callback == nullptr);
    const int result = box.answer == "OK" ? 1 : 0;

    if (callback == nullptr)
        return result == 1;

    juce::MessageManager::callAsync ([result, c = std::shared_ptr<juce::ModalComponentManager::Callback> (callback)]
    {
        c->modalStateFinished (result);
    });
    return false;
}

int RecordingUserInteraction::showNativeYesNoCancelBox (juce::MessageBoxIconType, const juce::String& title,
                                                        const juce::String& message, juce::Component* owner)
{
    auto& box = record ("native", title, message, { "Yes", "No", "Cancel" }, owner, true);
    // "Yes" gives 1, "No" gives 2, and anything else, no answer included, gives 0, the Cancel
    // result.
    return box.answer == "Yes" ? 1 : (box.answer == "No" ? 2 : 0);
}

void RecordingUserInteraction::showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title,
                                                    const juce::String& message, const juce::String& buttonText,
                                                    juce::Component* owner)
{
    // Takes nothing from boxAnswers and does not count as unanswered. The answer is recorded as
    // its only button.
    lines.add ("box: " + quoted (title) + " " + quoted (message) + " [" + buttonText + "]");
    boxes.add ({ "message", title, message, { buttonText }, owner, false, buttonText, icon });
}

//==============================================================================
juce::Array<juce::File> RecordingUserInteraction::nextChooserAnswer()
{
    juce::Array<juce::File> files;

    if (chooserAnswers.empty())
        ++unansweredChoosers;
    else
    {
        files = chooserAnswers.front();
        chooserAnswers.pop_front();
    }

    choosers.getReference (choosers.size() - 1).answer = files;
    return files;
}

std::unique_ptr<FileChooserHandle> RecordingUserInteraction::launchFileChooser (const FileChooserRequest& request,
                                                                                std::function<void (const juce::Array<juce::URL>&)> onClosed)
{
    lines.add ("file dialog: " + quoted (request.title) + " " + request.filePatterns);
    choosers.add ({ request, false, {} });

    auto handle = std::make_unique<Handle>();
    std::weak_ptr<bool> alive = handle->alive;
    juce::Array<juce::URL> results;

    for (const auto& f : nextChooserAnswer())
        results.add (juce::URL (f));

    // The call is made only while something still owns handle's alive flag, so a caller that drops
    // the handle first gets no call.
    juce::MessageManager::callAsync ([alive, results, onClosed]
    {
        if (alive.lock() != nullptr && onClosed)
            onClosed (results);
    });

    return handle;
}

juce::String RecordingUserInteraction::describe (const Menu& menu, int levels)
{
    return "menu: " + describeItems (menu.items, levels)
           + (menu.chosenId != 0 ? " -> " + juce::String (menu.chosenId) : juce::String());
}

juce::Array<juce::File> RecordingUserInteraction::runFileChooser (const FileChooserRequest& request)
{
    lines.add ("file dialog: " + quoted (request.title) + " " + request.filePatterns);
    choosers.add ({ request, true, {} });
    juce::Array<juce::File> files;

    // Each answer file is turned into a URL and back, just as the asynchronous path hands out
    // URLs.
    for (const auto& f : nextChooserAnswer())
        files.add (juce::URL (f).getLocalFile());

    return files;
}

//==============================================================================
RecordingUserInteraction::Menu& RecordingUserInteraction::recordMenu (const juce::PopupMenu& popup,
                                                                      const juce::PopupMenu::Options& options, bool modal)
{
    Menu menu;
    collectItems (popup, menu.items);
    menu.target = options.getTargetComponent();
    menu.parent = options.getParentComponent();
    menu.targetArea = options.getTargetScreenArea();
    menu.modal = modal;

    if (menuAnswers.empty())
        ++unansweredMenus;
    else
    {
        const auto answer = menuAnswers.front();
        menuAnswers.pop_front();

        // A queued answer chooses by slash-separated path first, then by text, then by id. An item
        // that is disabled, or has id 0, chooses nothing. Only answers given as a path are listed
        // in unmatchedMenuPaths.
        const auto* item = answer.path.isNotEmpty() ? menu.findPath (juce::StringArray::fromTokens (answer.path, "/", {}))
                         : answer.text.isNotEmpty() ? menu.find (answer.text) : menu.find (answer.id);
        if (item != nullptr && item->enabled && item->id != 0)
            menu.chosenId = item->id;
        else if (answer.path.isNotEmpty())
            unmatchedMenuPaths.add (answer.path);
    }

    // The log spells out every level of submenu.
    lines.add (describe (menu, std::numeric_limits<int>::max()));
    menus.add (std::move (menu));
    return menus.getReference (menus.size() - 1);
}

int RecordingUserInteraction::showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    const int chosen = recordMenu (menu, options, true).chosenId;
    // As with the framework, the item's own action is posted even though the chosen id is also
    // returned. A result of 0 means nothing was chosen.
    runItemAction (menu, chosen);
    return chosen;
}

void RecordingUserInteraction::showPopupMenuAsync (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                                   std::function<void (int)> onChosen)
{
    const int chosen = recordMenu (menu, options, false).chosenId;
    // The action is posted before onChosen, so in the message queue it comes first.
    runItemAction (menu, chosen);

    juce::MessageManager::callAsync ([chosen, onChosen = std::move (onChosen)]
    {
        if (onChosen)
            onChosen (chosen);
    });
}

//==============================================================================
void RecordingUserInteraction::showModalWindow (ModalWindowRequest request, std::function<void (int)> onClosed)
{
    // A request with no content records nothing and never calls onClosed.
    if (request.content == nullptr)
        return;

    // The window is recorded with a result of -1, which stays until the window closes.
    const int index = windows.size();
    windows.add ({ request.title, request.owner, request.alwaysOnTop, -1 });
    lines.add ("window: " + quoted (request.title) + " " + juce::String (request.content->getComponent().getWidth()) + "x"
               + juce::String (request.content->getComponent().getHeight()));

    auto& content = openWindowContents[index];
    content = std::move (request.content);
    // The closer captures this, so the recorder must outlive any content that can still be closed.
    content->closer = [this, index, onClosed] (int result) { finishWindow (index, result, onClosed); };

    // With no queued answer, the window stays open until the test closes its content.
    if (! windowAnswers.empty())
    {
        const int result = windowAnswers.front();
        windowAnswers.pop_front();
        content->closeWindow (result);
    }
}

void RecordingUserInteraction::finishWindow (int index, int result, std::function<void (int)> onClosed)
{
    windows.getReference (index).result = result;
    lines.add ("window closed: " + quoted (windows[index].title) + " -> " + juce::String (result));

    // The content goes after the click that closed it has returned.
    auto it = openWindowContents.find (index);
    // A second close of the same index still updates the result and logs a line, but onClosed runs
    // only once.
    if (it != openWindowContents.end())
    {
        // The posted lambda holds the last owner of the content, so the content is destroyed once
        // that lambda has run and been released.
        std::shared_ptr<ModalWindowContent> content (std::move (it->second));
        openWindowContents.erase (it);

        juce::MessageManager::callAsync ([content, result, onClosed]
        {
            if (onClosed)
                onClosed (result);
        });
    }
}

bool RecordingUserInteraction::openUrl (const juce::URL& url)
{
    lines.add ("url: " + url.toString (true));
    urls.add (url.toString (true));
    // Every URL counts as opened.
    return true;
}

std::unique_ptr<UserInteraction::TaskHandle> RecordingUserInteraction::runTaskWithProgress (ProgressTaskRequest request)
{
    struct InlineReporter : ProgressReporter
    {
        bool shouldExit() const override { return false; }
        void setProgress (double) override {}
        void setStatusMessage (const juce::String&) override {}
    };

    lines.add ("progress: " + quoted (request.title));
    progressTitles.add (request.title);

    InlineReporter reporter;
    // The work runs synchronously on the calling thread, and its reporter never asks it to stop.
    if (request.work)
        request.work (reporter);

    auto handle = std::make_unique<Handle>();
    std::weak_ptr<bool> alive = handle->alive;

    // onFinished gets false, and only while something still owns handle's alive flag.
    juce::MessageManager::callAsync ([alive, onFinished = std::move (request.onFinished)]
    {
        if (alive.lock() != nullptr && onFinished)
            onFinished (false);
    });

    return handle;
}

bool RecordingUserInteraction::performExternalDragDropOfFiles (const juce::StringArray& files, bool,
                                                               juce::Component* source)
{
    lines.add ("drag: files " + files.joinIntoString (" "));
    // Every file drag is recorded and reported as done.
    drags.add ({ "files", files, {}, source });
    return true;
}

void RecordingUserInteraction::startInternalDrag (juce::DragAndDropContainer&, const juce::var& description,
                                                  juce::Component* source)
{
    lines.add ("drag: internal " + quoted (description.toString()));
    drags.add ({ "internal", {}, description.toString(), source });
}
