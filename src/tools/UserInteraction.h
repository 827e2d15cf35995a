#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <functional>
#include <memory>

struct AlertWindowInfo;

// A file dialog that is running. Deleting the handle closes the dialog; its callback is
// then never called.
class FileChooserHandle
{
public:
    virtual ~FileChooserHandle() = default;
};

// Everything the plug-in asks of the user and of the system clipboard goes through this
// layer: alert windows, message boxes, file dialogs and clipboard text. The plug-in uses
// the framework's own implementation; tests install a scripted one that answers from a
// queue and records what was shown, so that every path runs without a display.
// Message thread only.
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
    // The implementation in use: the installed one, else the framework's.
    static UserInteraction& get();

    // Installs a replacement (not owned; null brings the framework's back).
    static void install (UserInteraction* replacement);

private:
    static std::atomic<UserInteraction*> installed;
};

// The framework's alert windows, message boxes, file choosers and clipboard.
class JuceUserInteraction : public UserInteraction
{
public:
    bool usesNativeAlertWindows() override;
    void showAlertWindow (AlertWindowInfo& box) override;
    bool showNativeOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&,
                                juce::Component*, juce::ModalComponentManager::Callback*) override;
    int showNativeYesNoCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&,
                                  juce::Component*) override;
    void showMessageBoxAsync (juce::MessageBoxIconType, const juce::String&, const juce::String&,
                              const juce::String&, juce::Component*) override;
    std::unique_ptr<FileChooserHandle> launchFileChooser (const FileChooserRequest&,
                                                          std::function<void (const juce::Array<juce::URL>&)>) override;
    juce::Array<juce::File> runFileChooser (const FileChooserRequest&) override;
    void copyTextToClipboard (const juce::String& text) override;
    juce::String getTextFromClipboard() override;
};
