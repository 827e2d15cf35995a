#pragma once

#include "tools/UserInteraction.h"

// What UserInteraction::get() answers where a box must not be shown at once (off the
// message thread, or while the message thread may be held still): boxes that return at
// once are posted to the message loop and shown there by the implementation then in use;
// boxes that block are answered as if closed when this thread must not wait. Everything
// else goes straight to the implementation in use, as before.
class PostingUserInteraction : public UserInteraction
{
public:
    bool usesNativeAlertWindows() override;
    void showAlertWindow (AlertWindowInfo& box) override;
    bool showNativeOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                juce::Component* owner, juce::ModalComponentManager::Callback* callback) override;
    int showNativeYesNoCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                  juce::Component* owner) override;
    void showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                              const juce::String& buttonText, juce::Component* owner) override;

    std::unique_ptr<FileChooserHandle> launchFileChooser (const FileChooserRequest& request,
                                                          std::function<void (const juce::Array<juce::URL>&)> onClosed) override;
    juce::Array<juce::File> runFileChooser (const FileChooserRequest& request) override;
    void copyTextToClipboard (const juce::String& text) override;
    juce::String getTextFromClipboard() override;
    int showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options) override;
    void showPopupMenuAsync (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                             std::function<void (int)> onChosen) override;
    void showModalWindow (ModalWindowRequest request, std::function<void (int)> onClosed) override;
    bool openUrl (const juce::URL& url) override;
    std::unique_ptr<TaskHandle> runTaskWithProgress (ProgressTaskRequest request) override;
    bool performExternalDragDropOfFiles (const juce::StringArray& files, bool canMoveFiles, juce::Component* source) override;
    void startInternalDrag (juce::DragAndDropContainer& container, const juce::var& description,
                            juce::Component* source) override;
    std::optional<juce::Rectangle<int>> getUsableDisplayArea (juce::Point<int> near) override;
    juce::Point<int> getMousePosition() override;
    juce::Component* getDefaultDialogParent() override;
};
