#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "tools/Tools.h"
#include "tools/UserInteraction.h"

// Answers everything from queues and records what was asked, so that views run without
// a display: the tests script it, and the command-line tool prints its lines. It installs
// itself as the UserInteraction in use for its lifetime.
//
// Blocking boxes, menus and dialogs are answered at once; non-blocking ones get their
// answer through the message loop (pump it). Work under a progress window runs inline.
// Message thread only.
class RecordingUserInteraction : public UserInteraction
{
public:
    struct Box
    {
        juce::String kind;                  // "question", "native", "message"
        juce::String title, message;
        juce::StringArray buttons;
        juce::Component* owner = nullptr;   // the owner that still existed when it was shown
        bool modal = false;
        juce::String answer;                // the button pressed ("" when closed)
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;   // of message boxes
    };

    struct Chooser
    {
        FileChooserRequest request;
        bool modal = false;
        juce::Array<juce::File> answer;     // the files it returned (none: cancelled or unanswered)
    };

    struct MenuItem
    {
        juce::String text;
        int id = 0;
        bool ticked = false, enabled = true, separator = false, sectionHeader = false;
        std::vector<MenuItem> subMenu;
    };

    struct Menu
    {
        std::vector<MenuItem> items;
        juce::Component* target = nullptr;
        juce::Component* parent = nullptr;
        juce::Rectangle<int> targetArea;    // on the screen
        bool modal = false;
        int chosenId = 0;                   // 0: dismissed

        // Depth-first, sub-menus included; null when no item has the text or id.
        const MenuItem* find (const juce::String& text) const;
        const MenuItem* find (int id) const;
        // The item at the end of a path of texts, from the first level down; null when a
        // part names no item of its level or one that is not a submenu is gone through.
        const MenuItem* findPath (const juce::StringArray& path) const;
    };

    struct Window
    {
        juce::String title;
        juce::Component* owner = nullptr;
        bool alwaysOnTop = false;
        int result = -1;                    // -1 while it is open
    };

    struct Drag
    {
        juce::String kind;                  // "files" or "internal"
        juce::StringArray files;
        juce::String description;
        juce::Component* source = nullptr;
    };

    RecordingUserInteraction();
    ~RecordingUserInteraction() override;

    //==============================================================================
    // Scripting the answers

    // Presses the button with this text in the next box; closeBox() closes it instead.
    void answerBox (const juce::String& buttonText) { boxAnswers.push_back (buttonText); }
    void closeBox() { boxAnswers.push_back ({}); }

    // The next file dialog returns these files; cancelChooser() cancels it.
    void chooseFiles (juce::Array<juce::File> files) { chooserAnswers.push_back (std::move (files)); }
    void chooseFile (const juce::File& file) { chooseFiles ({ file }); }
    void cancelChooser() { chooserAnswers.push_back ({}); }

    // The next menu chooses the item with this id or text; dismissMenu() dismisses it.
    // A text that names no enabled item dismisses the menu.
    void chooseMenuItem (int id) { menuAnswers.push_back ({ id, {}, {} }); }
    void chooseMenuItem (const juce::String& text) { menuAnswers.push_back ({ 0, text, {} }); }
    void dismissMenu() { menuAnswers.push_back ({ 0, {}, {} }); }
    // The next menu chooses the item at the end of this path: the texts of the submenus
    // from the menu's first level down and of the item, joined by "/". A path that leads
    // to no enabled item dismisses the menu and is kept in unmatchedMenuPaths.
    void chooseMenuPath (const juce::String& path) { menuAnswers.push_back ({ 0, {}, path }); }
    // Menu answers queued and not used yet.
    int pendingMenuAnswers() const { return (int) menuAnswers.size(); }
    int pendingChooserAnswers() const { return (int) chooserAnswers.size(); }

    // The next modal window ends at once with this result. Without an answer it stays
    // open: its content is in openWindowContents, where a test can click it.
    void answerWindow (int result) { windowAnswers.push_back (result); }

    //==============================================================================
    bool usesNativeAlertWindows() override { return nativeAlertWindows; }
    void showAlertWindow (AlertWindowInfo& info) override;
    bool showNativeOkCancelBox (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                                juce::Component* owner, juce::ModalComponentManager::Callback* callback) override;
    int showNativeYesNoCancelBox (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                                  juce::Component* owner) override;
    void showMessageBoxAsync (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                              const juce::String& buttonText, juce::Component* owner) override;
    std::unique_ptr<FileChooserHandle> launchFileChooser (const FileChooserRequest& request,
                                                          std::function<void (const juce::Array<juce::URL>&)> onClosed) override;
    juce::Array<juce::File> runFileChooser (const FileChooserRequest& request) override;
    void copyTextToClipboard (const juce::String& text) override { clipboard = text; }
    juce::String getTextFromClipboard() override { return clipboard; }
    int showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override;
    void showPopupMenuAsync (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                             std::function<void (int)> onChosen) override;
    void showModalWindow (ModalWindowRequest request, std::function<void (int)> onClosed) override;
    bool openUrl (const juce::URL& url) override;
    std::unique_ptr<TaskHandle> runTaskWithProgress (ProgressTaskRequest request) override;
    bool performExternalDragDropOfFiles (const juce::StringArray& files, bool canMoveFiles, juce::Component* source) override;
    void startInternalDrag (juce::DragAndDropContainer& container, const juce::var& description,
                            juce::Component* source) override;
    std::optional<juce::Rectangle<int>> getUsableDisplayArea (juce::Point<int>) override { return displayArea; }
    juce::Point<int> getMousePosition() override { return mousePosition; }
    juce::Component* getDefaultDialogParent() override { return defaultDialogParent; }

    //==============================================================================
    juce::StringArray titles() const;
    const Box* lastBox() const { return boxes.isEmpty() ? nullptr : &boxes.getReference (boxes.size() - 1); }
    const Menu* lastMenu() const { return menus.isEmpty() ? nullptr : &menus.getReference (menus.size() - 1); }

    // A menu's line: "menu: [1 \"Open\", 2 \"More\" [...]] -> 2", its submenus spelled out to
    // `levels` levels (deeper ones as "[N items]") and the chosen item's id.
    static juce::String describe (const Menu& menu, int levels);

    // One line per thing shown, in order ("box: ...", "menu: ...", "url: ..." and so on).
    juce::StringArray lines;

    bool nativeAlertWindows = false;
    juce::String clipboard;
    std::optional<juce::Rectangle<int>> displayArea;    // none: no display
    juce::Point<int> mousePosition;                     // on the screen
    juce::Component* defaultDialogParent = nullptr;     // null: no window on the desktop
    juce::Array<Box> boxes;
    juce::Array<Chooser> choosers;
    juce::Array<Menu> menus;
    juce::Array<Window> windows;
    juce::StringArray urls;
    juce::Array<Drag> drags;
    juce::StringArray progressTitles;
    int unansweredBoxes = 0;        // blocking boxes shown with no answer queued
    int unansweredChoosers = 0;
    int unansweredMenus = 0;
    juce::StringArray unmatchedMenuPaths;  // chooseMenuPath answers that named no enabled item

    // Contents of the windows still open, by index into windows.
    std::map<int, std::unique_ptr<ModalWindowContent>> openWindowContents;

private:
    struct MenuAnswer
    {
        int id = 0;
        juce::String text;
        juce::String path;
    };

    struct Handle : FileChooserHandle, TaskHandle
    {
        std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    };

    Box& record (const juce::String& kind, const juce::String& title, const juce::String& message,
                 const juce::StringArray& buttons, juce::Component* owner, bool modal);
    // The answer queued for the dialog recorded last, kept with it.
    juce::Array<juce::File> nextChooserAnswer();
    Menu& recordMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, bool modal);
    void finishWindow (int index, int result, std::function<void (int)> onClosed);

    std::deque<juce::String> boxAnswers;
    std::deque<juce::Array<juce::File>> chooserAnswers;
    std::deque<MenuAnswer> menuAnswers;
    std::deque<int> windowAnswers;
};
