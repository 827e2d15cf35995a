#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct AlertWindowInfo;

// A file dialog that is running. Deleting the handle closes the dialog; its callback is
// then never called.
class FileChooserHandle
{
public:
    virtual ~FileChooserHandle() = default;
};

// Everything the plug-in asks of the user and of the platform goes through this layer:
// alert windows, message boxes, file dialogs, clipboard text, popup menus, modal windows,
// the web browser, progress windows, drag and drop, the display's size, the mouse's
// position and the window a box without an owner shows over. The plug-in uses
// the framework's own implementation, the views' default; tests install a scripted one that
// answers from a queue and records what was shown, so every path runs without a display.
// Message thread only, apart from the boxes: get() on another thread, or inside a
// ScopedBoxesLater, hands them to the message loop (see below).
class UserInteraction
{
public:
    virtual ~UserInteraction() = default;

    //==============================================================================
    // Alert windows

    // True when the default look-and-feel wants the platform's own alert windows.
    virtual bool usesNativeAlertWindows() = 0;

    // Shows the window that box describes (its owner, texts, icon and button count).
    // Modal: blocks and stores the framework's result code in box.result (1 for button 1;
    // with two buttons 0 for button 2; with three buttons 2 for button 2 and 0 for
    // button 3; closing the window chooses the last button). Otherwise returns at once
    // and hands the result to box.resultCallback later; the callback is owned from here on.
    virtual void showAlertWindow (AlertWindowInfo& box) = 0;

    // The platform's own boxes; the caller's button texts are not used by them.
    // showNativeOkCancelBox blocks when callback is null and then returns true for OK.
    virtual bool showNativeOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title,
                                        const juce::String& message, juce::Component* owner,
                                        juce::ModalComponentManager::Callback* callback) = 0;
    // Blocks; 1 yes, 2 no, 0 cancel.
    virtual int showNativeYesNoCancelBox (juce::MessageBoxIconType icon, const juce::String& title,
                                          const juce::String& message, juce::Component* owner) = 0;

    // A non-blocking box with one button, for finished or failed work.
    virtual void showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title,
                                      const juce::String& message, const juce::String& buttonText,
                                      juce::Component* owner) = 0;

    //==============================================================================
    // File dialogs

    struct FileChooserRequest
    {
        juce::String title;
        juce::File initialFileOrDirectory;
        juce::String filePatterns;          // e.g. "*.pge; *.tvl"
        int flags = 0;                      // juce::FileBrowserComponent flags
        bool useNativeDialog = true;
        juce::Component* parent = nullptr;
    };

    // Opens the dialog and returns at once; onClosed gets the chosen results (empty when
    // cancelled) on the message thread unless the handle was deleted first.
    virtual std::unique_ptr<FileChooserHandle> launchFileChooser (const FileChooserRequest& request,
                                                                  std::function<void (const juce::Array<juce::URL>&)> onClosed) = 0;

    // Blocks until the dialog is closed; empty when cancelled.
    virtual juce::Array<juce::File> runFileChooser (const FileChooserRequest& request) = 0;

    //==============================================================================
    // Clipboard
    virtual void copyTextToClipboard (const juce::String& text) = 0;
    virtual juce::String getTextFromClipboard() = 0;

    //==============================================================================
    // Popup menus. A chosen item's own action (if it has one) runs from the message loop,
    // as the framework does it.

    // Blocks; the chosen item's id, 0 when the menu was dismissed.
    virtual int showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) = 0;
    // Returns at once; onChosen gets the id (0 when dismissed) later on the message thread.
    virtual void showPopupMenuAsync (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                     std::function<void (int)> onChosen) = 0;

    //==============================================================================
    // Modal windows with content of the caller's.

    // The content of a modal window: a component of the caller's that ends the window with
    // closeWindow. The views' contents are components themselves (ui/shared/ModalWindowComponent).
    class ModalWindowContent
    {
    public:
        virtual ~ModalWindowContent() = default;

        // What the window shows, sized by itself.
        virtual juce::Component& getComponent() = 0;

        // Ends the window; its callback gets the result. Does nothing once it has ended.
        void closeWindow (int result)
        {
            if (auto c = std::exchange (closer, nullptr))
                c (result);
        }

        std::function<void (int)> closer;   // set by the implementation that shows it
    };

    struct ModalWindowRequest
    {
        juce::String title;
        std::unique_ptr<ModalWindowContent> content;
        juce::Component* owner = nullptr;               // shown inside it, centred; null: on the desktop
        juce::Component* centreOn = nullptr;            // centred on this one instead, when given
        bool alwaysOnTop = false;
    };

    // Shows the window and returns at once. onClosed gets the content's result on the
    // message thread after the window has gone; the window is deleted with its owner.
    virtual void showModalWindow (ModalWindowRequest request, std::function<void (int)> onClosed) = 0;

    //==============================================================================
    // The default web browser.
    virtual bool openUrl (const juce::URL& url) = 0;

    //==============================================================================
    // Work on a thread of its own under a progress window that never nests a modal loop.

    class ProgressReporter
    {
    public:
        virtual ~ProgressReporter() = default;
        virtual bool shouldExit() const = 0;
        virtual void setProgress (double proportion) = 0;
        virtual void setStatusMessage (const juce::String& text) = 0;
    };

    // Deleting the handle stops the work (asking it to exit and waiting); onFinished is
    // then never called. Deleting it after the work has finished does nothing.
    class TaskHandle
    {
    public:
        virtual ~TaskHandle() = default;
    };

    struct ProgressTaskRequest
    {
        juce::String title;
        juce::Component* owner = nullptr;
        bool canCancel = false;
        std::function<void (ProgressReporter&)> work;           // runs on the task's thread
        std::function<void (bool cancelled)> onFinished;        // message thread, from the message loop
    };

    virtual std::unique_ptr<TaskHandle> runTaskWithProgress (ProgressTaskRequest request) = 0;

    //==============================================================================
    // Drag and drop.

    // Hands files to the operating system's drag and drop.
    virtual bool performExternalDragDropOfFiles (const juce::StringArray& files, bool canMoveFiles,
                                                 juce::Component* source) = 0;
    // Starts a drag inside the framework from source (the container makes the image).
    virtual void startInternalDrag (juce::DragAndDropContainer& container, const juce::var& description,
                                    juce::Component* source) = 0;

    //==============================================================================
    // The usable area of the display nearest to a point, in logical pixels; none when
    // there is no display (a headless host).
    virtual std::optional<juce::Rectangle<int>> getUsableDisplayArea (juce::Point<int> near) = 0;

    // Where the mouse is on the screen, in logical pixels: where a menu opens that points
    // at no component.
    virtual juce::Point<int> getMousePosition() = 0;

    // The window a box shows over when its caller has none of its own: the first window
    // on the desktop; null when there is none.
    virtual juce::Component* getDefaultDialogParent() = 0;

    //==============================================================================
    // The implementation in use: the installed one, else the default, else one that
    // dismisses everything (a program without views). Called off the message thread or
    // inside a ScopedBoxesLater, it answers through a stand-in that posts the boxes.
    static UserInteraction& get();

    // The implementation in use itself, whatever the thread.
    static UserInteraction& implementation();

    //==============================================================================
    // Boxes that must not be shown where they are asked for. While one of these exists on
    // a thread (the plug-in holds one while it builds, restores, saves or frees its state,
    // when it may hold the message thread still), and on any thread but the message
    // thread, a box that returns at once is posted to the message loop and shown from
    // there, after the work that asked for it; a box that would block for its answer is
    // answered as if closed, without waiting.
    class ScopedBoxesLater
    {
    public:
        ScopedBoxesLater();
        ~ScopedBoxesLater();

        JUCE_DECLARE_NON_COPYABLE (ScopedBoxesLater)
    };

    // True when boxes asked for on this thread now go to the message loop.
    static bool boxesGoLater();
    // False when this thread must not wait for the message thread: inside a
    // ScopedBoxesLater, or off it while holding the message manager's lock.
    static bool mayWaitForMessageThread();

    // Installs a replacement (not owned; null brings the default back).
    static void install (UserInteraction* replacement);

    // The default (not owned): the framework's, set at start-up by a program that links
    // the views.
    static void setDefault (UserInteraction* framework);

private:
    static std::atomic<UserInteraction*> installed;
    static std::atomic<UserInteraction*> fallback;
};
