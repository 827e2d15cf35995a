/*
 * Answers every UserInteraction request in a program without views. Calls that return a value give
 * the dismissal value at once. Calls that report through a callback post it with
 * juce::MessageManager::callAsync, so it runs on a later turn of the message loop and never inside
 * the call. Returned handles own a shared flag, and each posted lambda holds only a weak_ptr to
 * it, so deleting a handle before the loop runs drops its callback.
 */
#include "tools/DismissingUserInteraction.h"

#include "tools/Tools.h"

namespace
{
// A handle whose callback is dropped once it is deleted.
struct AliveHandle : FileChooserHandle, UserInteraction::TaskHandle
{
    // The handle is the flag's only owner; once the handle is destroyed, the posted lambda's
    // lock() gives null and the callback is skipped.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

// Takes ownership of callback; the shared_ptr deletes it once the posted lambda has run and been
// destroyed, and keeps the lambda copyable where a unique_ptr would not.
void finishLater (juce::ModalComponentManager::Callback* callback, int result)
{
    // Nothing is posted for a null callback.
    if (callback == nullptr)
        return;

    juce::MessageManager::callAsync ([result, c = std::shared_ptr<juce::ModalComponentManager::Callback> (callback)]
    {
        c->modalStateFinished (result);
    });
}
}

bool DismissingUserInteraction::usesNativeAlertWindows()
{
    return false;
}

void DismissingUserInteraction::showAlertWindow (AlertWindowInfo& box)
{
    // Closing the window chooses the last button: 1 in a box of one button, else 0.
    const int result = box.buttonCount == 1 ? 1 : 0;

    // A modal run reads its answer from box as soon as this returns, so no callback is involved.
    if (box.runModally)
    {
        box.result = result;
        return;
    }

    // std::exchange leaves box.resultCallback null and hands the callback to finishLater, which
    // calls it with the result and then deletes it.
    finishLater (std::exchange (box.resultCallback, nullptr), result);
}

// The caller gets false (not OK) at once, and the callback later gets 0.
bool DismissingUserInteraction::showNativeOkCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&,
                                                       juce::Component*, juce::ModalComponentManager::Callback* callback)
{
    finishLater (callback, 0);
    return false;
}

int DismissingUserInteraction::showNativeYesNoCancelBox (juce::MessageBoxIconType, const juce::String&, const juce::String&,
                                                         juce::Component*)
{
    return 0;
}

void DismissingUserInteraction::showMessageBoxAsync (juce::MessageBoxIconType, const juce::String&, const juce::String&,
                                                     const juce::String&, juce::Component*)
{
}

// onClosed later receives an empty list (nothing chosen), unless the returned handle has been
// deleted by then.
std::unique_ptr<FileChooserHandle> DismissingUserInteraction::launchFileChooser (const FileChooserRequest&,
                                                                                 std::function<void (const juce::Array<juce::URL>&)> onClosed)
{
    auto handle = std::make_unique<AliveHandle>();

    juce::MessageManager::callAsync ([alive = std::weak_ptr<bool> (handle->alive), onClosed = std::move (onClosed)]
    {
        if (alive.lock() != nullptr && onClosed)
            onClosed ({});
    });

    return handle;
}

// The blocking variant answers with an empty list straight away.
juce::Array<juce::File> DismissingUserInteraction::runFileChooser (const FileChooserRequest&)
{
    return {};
}

void DismissingUserInteraction::copyTextToClipboard (const juce::String&)
{
}

juce::String DismissingUserInteraction::getTextFromClipboard()
{
    return {};
}

// 0 is the result of a menu closed without a choice.
int DismissingUserInteraction::showPopupMenu (const juce::PopupMenu&, const juce::PopupMenu::Options&)
{
    return 0;
}

void DismissingUserInteraction::showPopupMenuAsync (const juce::PopupMenu&, const juce::PopupMenu::Options&,
                                                    std::function<void (int)> onChosen)
{
    // The choice of 0 arrives on a later turn of the loop, as it would for a real menu.
    juce::MessageManager::callAsync ([onChosen = std::move (onChosen)]
    {
        if (onChosen)
            onChosen (0);
    });
}

void DismissingUserInteraction::showModalWindow (ModalWindowRequest request, std::function<void (int)> onClosed)
{
    // The content goes with the window; the close button gives 0.
    std::shared_ptr<ModalWindowContent> content (std::move (request.content));

    juce::MessageManager::callAsync ([content, onClosed = std::move (onClosed)]
    {
        if (onClosed)
            onClosed (0);
    });
}

bool DismissingUserInteraction::openUrl (const juce::URL&)
{
    return false;
}

// The work finishes on the calling thread before this returns. The reporter never asks it to stop
// and ignores progress and status.
std::unique_ptr<UserInteraction::TaskHandle> DismissingUserInteraction::runTaskWithProgress (ProgressTaskRequest request)
{
    struct InlineReporter : ProgressReporter
    {
        bool shouldExit() const override { return false; }
        void setProgress (double) override {}
        void setStatusMessage (const juce::String&) override {}
    };

    InlineReporter reporter;
    if (request.work)
        request.work (reporter);

    // Only the finish notice is posted, and onFinished receives false; deleting the handle first
    // suppresses it.
    auto handle = std::make_unique<AliveHandle>();

    juce::MessageManager::callAsync ([alive = std::weak_ptr<bool> (handle->alive), onFinished = std::move (request.onFinished)]
    {
        if (alive.lock() != nullptr && onFinished)
            onFinished (false);
    });

    return handle;
}

bool DismissingUserInteraction::performExternalDragDropOfFiles (const juce::StringArray&, bool, juce::Component*)
{
    return false;
}

void DismissingUserInteraction::startInternalDrag (juce::DragAndDropContainer&, const juce::var&, juce::Component*)
{
}

// No display exists, so there is no usable area for any point.
std::optional<juce::Rectangle<int>> DismissingUserInteraction::getUsableDisplayArea (juce::Point<int>)
{
    return std::nullopt;
}

juce::Point<int> DismissingUserInteraction::getMousePosition()
{
    return {};
}

juce::Component* DismissingUserInteraction::getDefaultDialogParent()
{
    return nullptr;
}
