/*
 * Declares the framework-backed UserInteraction. Each method overrides the base class, so callers
 * reach it through a UserInteraction reference.
 */
#pragma once

#include "tools/UserInteraction.h"

// The framework's alert windows, message boxes, file choosers and clipboard.
class JuceUserInteraction : public UserInteraction
{
public:
    bool usesNativeAlertWindows() override;
    // The box is taken by reference: the call may take its resultCallback and, for a modal run,
    // write its result.
    void showAlertWindow (AlertWindowInfo& box) override;
    bool showNativeOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&,
                                juce::Component*, juce::ModalComponentManager::Callback*) override;
    int showNativeYesNoCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&,
                                  juce::Component*) override;
    void showMessageBoxAsync (juce::MessageBoxIconType, const juce::String&, const juce::String&,
                              const juce::String&, juce::Component*) override;
    // The returned handle keeps the chooser alive, and onClosed can run only while the handle
    // exists.
    std::unique_ptr<FileChooserHandle> launchFileChooser (const FileChooserRequest&,
                                                          std::function<void (const juce::Array<juce::URL>&)>) override;
    // Blocks; returns an empty array when cancelled or when the build forbids modal loops.
    juce::Array<juce::File> runFileChooser (const FileChooserRequest&) override;
    void copyTextToClipboard (const juce::String& text) override;
    juce::String getTextFromClipboard() override;
    // Blocks and returns the chosen item ID; returns 0 when the build forbids modal loops.
    int showPopupMenu (const juce::PopupMenu&, const juce::PopupMenu::Options&) override;
    void showPopupMenuAsync (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>) override;
    void showModalWindow (ModalWindowRequest, std::function<void (int)>) override;
    bool openUrl (const juce::URL& url) override;
    // Deleting the returned handle stops the task's thread and keeps onFinished from running.
    std::unique_ptr<TaskHandle> runTaskWithProgress (ProgressTaskRequest) override;
    bool performExternalDragDropOfFiles (const juce::StringArray&, bool, juce::Component*) override;
    void startInternalDrag (juce::DragAndDropContainer&, const juce::var&, juce::Component*) override;
    std::optional<juce::Rectangle<int>> getUsableDisplayArea (juce::Point<int>) override;
    juce::Point<int> getMousePosition() override;
    // Returns the first desktop component, or null.
    juce::Component* getDefaultDialogParent() override;
};
