/*
 * Wraps the UserInteraction implementation in use so that boxes never block a thread that must not
 * wait. Blocking boxes go to implementation() only when mayWaitForMessageThread() allows it, and
 * otherwise get their "closed" result at once. Boxes that answer through a callback are always
 * posted with juce::MessageManager::callAsync and shown later by the implementation. Every posted
 * lambda owns its callback until it is handed on, so a post that never runs still deletes it.
 */
#include "tools/PostingUserInteraction.h"

#include "tools/Tools.h"

namespace
{
// A box waiting in the message queue. A result callback that nothing took goes with it.
struct PostedAlertWindow
{
    // Copies every field of the box, including the raw resultCallback pointer, which this object
    // then owns.
    explicit PostedAlertWindow (const AlertWindowInfo& box) : info (box) {}
    // An implementation that takes the callback clears it from info, as RecordingUserInteraction
    // does, so only a callback nobody took is deleted here.
    ~PostedAlertWindow() { delete info.resultCallback; }

    AlertWindowInfo info;
};

void post (std::function<void()> show)
{
    juce::MessageManager::callAsync (std::move (show));
}
}

bool PostingUserInteraction::usesNativeAlertWindows()
{
    return implementation().usesNativeAlertWindows();
}

void PostingUserInteraction::showAlertWindow (AlertWindowInfo& box)
{
    if (box.runModally)
    {
        if (mayWaitForMessageThread())
        {
            implementation().showAlertWindow (box);
            return;
        }

        // Closing the window chooses the last button: 1 in a box of one button, else 0.
        box.result = box.buttonCount == 1 ? 1 : 0;
        return;
    }

    auto posted = std::make_shared<PostedAlertWindow> (box);
    // Clearing it here means the caller's box and the posted copy never both delete the same
    // callback.
    box.resultCallback = nullptr;   // the posted box owns it now

    post ([posted] { implementation().showAlertWindow (posted->info); });
}

bool PostingUserInteraction::showNativeOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title,
                                                    const juce::String& message, juce::Component* owner,
                                                    juce::ModalComponentManager::Callback* callback)
{
    // A null callback means a blocking box. When this thread may not wait, it answers false, the
    // Cancel result, without showing anything.
    if (callback == nullptr)
        return mayWaitForMessageThread() && implementation().showNativeOkCancelBox (icon, title, message, owner, nullptr);

    // The SafePointer turns into null if the owner is deleted before the post runs.
    juce::Component::SafePointer<juce::Component> safeOwner (owner);
    // The unique_ptr inside a shared_ptr deletes the callback if the posted call is dropped unrun.
    // release() hands it to the implementation only at the moment the box is shown.
    auto sharedCallback = std::make_shared<std::unique_ptr<juce::ModalComponentManager::Callback>> (callback);

    post ([icon, title, message, safeOwner, sharedCallback]
    {
        implementation().showNativeOkCancelBox (icon, title, message, safeOwner.getComponent(), sharedCallback->release());
    });
    // The answer arrives through the callback, so the immediate result is always false.
    return false;
}

int PostingUserInteraction::showNativeYesNoCancelBox (juce::MessageBoxIconType icon, const juce::String& title,
                                                      const juce::String& message, juce::Component* owner)
{
    // 0 is the Cancel result, given without showing the box when this thread must not wait.
    return mayWaitForMessageThread() ? implementation().showNativeYesNoCancelBox (icon, title, message, owner) : 0;
}

void PostingUserInteraction::showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title,
                                                  const juce::String& message, const juce::String& buttonText,
                                                  juce::Component* owner)
{
    juce::Component::SafePointer<juce::Component> safeOwner (owner);

    // This box is posted on every thread, the message thread included.
    post ([icon, title, message, buttonText, safeOwner]
    {
        implementation().showMessageBoxAsync (icon, title, message, buttonText, safeOwner.getComponent());
    });
}

//==============================================================================
std::unique_ptr<FileChooserHandle> PostingUserInteraction::launchFileChooser (const FileChooserRequest& request,
                                                                              std::function<void (const juce::Array<juce::URL>&)> onClosed)
{
    // This and every method below forward unchanged, on the caller's thread. Only the boxes above
    // are posted or answered early.
    return implementation().launchFileChooser (request, std::move (onClosed));
}

juce::Array<juce::File> PostingUserInteraction::runFileChooser (const FileChooserRequest& request)
{
    return implementation().runFileChooser (request);
}

void PostingUserInteraction::copyTextToClipboard (const juce::String& text)
{
    implementation().copyTextToClipboard (text);
}

juce::String PostingUserInteraction::getTextFromClipboard()
{
    return implementation().getTextFromClipboard();
}

int PostingUserInteraction::showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    return implementation().showPopupMenu (menu, options);
}

void PostingUserInteraction::showPopupMenuAsync (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                                 std::function<void (int)> onChosen)
{
    implementation().showPopupMenuAsync (menu, options, std::move (onChosen));
}

void PostingUserInteraction::showModalWindow (ModalWindowRequest request, std::function<void (int)> onClosed)
{
    implementation().showModalWindow (std::move (request), std::move (onClosed));
}

bool PostingUserInteraction::openUrl (const juce::URL& url)
{
    return implementation().openUrl (url);
}

std::unique_ptr<UserInteraction::TaskHandle> PostingUserInteraction::runTaskWithProgress (ProgressTaskRequest request)
{
    return implementation().runTaskWithProgress (std::move (request));
}

bool PostingUserInteraction::performExternalDragDropOfFiles (const juce::StringArray& files, bool canMoveFiles,
                                                             juce::Component* source)
{
    return implementation().performExternalDragDropOfFiles (files, canMoveFiles, source);
}

void PostingUserInteraction::startInternalDrag (juce::DragAndDropContainer& container, const juce::var& description,
                                                juce::Component* source)
{
    implementation().startInternalDrag (container, description, source);
}

std::optional<juce::Rectangle<int>> PostingUserInteraction::getUsableDisplayArea (juce::Point<int> near)
{
    return implementation().getUsableDisplayArea (near);
}

juce::Point<int> PostingUserInteraction::getMousePosition()
{
    return implementation().getMousePosition();
}

juce::Component* PostingUserInteraction::getDefaultDialogParent()
{
    return implementation().getDefaultDialogParent();
}
