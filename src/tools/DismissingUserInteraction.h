#pragma once

#include "tools/UserInteraction.h"

// What a program without views answers: every box, menu, dialog and window is dismissed
// at once (the close button: the last button of a box, nothing chosen, nothing opened),
// the clipboard is empty, drags go nowhere and there is no display, mouse or window.
// Work under a progress window runs inline on the calling thread. Answers that a caller
// awaits come from the message loop, as they would from the framework.
class DismissingUserInteraction : public UserInteraction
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
    void copyTextToClipboard (const juce::String&) override;
    juce::String getTextFromClipboard() override;
    int showPopupMenu (const juce::PopupMenu&, const juce::PopupMenu::Options&) override;
    void showPopupMenuAsync (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>) override;
    void showModalWindow (ModalWindowRequest, std::function<void (int)>) override;
    bool openUrl (const juce::URL&) override;
    std::unique_ptr<TaskHandle> runTaskWithProgress (ProgressTaskRequest) override;
    bool performExternalDragDropOfFiles (const juce::StringArray&, bool, juce::Component*) override;
    void startInternalDrag (juce::DragAndDropContainer&, const juce::var&, juce::Component*) override;
    std::optional<juce::Rectangle<int>> getUsableDisplayArea (juce::Point<int>) override;
    juce::Point<int> getMousePosition() override;
    juce::Component* getDefaultDialogParent() override;
};
