// Question boxes inside the editor.
#include "tools/Tools.h"
#include "tools/UserInteraction.h"

AlertWindowInfo::AlertWindowInfo (const juce::String& title, const juce::String& message, juce::Component* component,
                                  juce::MessageBoxIconType iconType, int numButtons,
                                  juce::ModalComponentManager::Callback* callback, bool modal)
    : titleText (title),
      messageText (message),
      icon (iconType),
      buttonCount (numButtons),
      owner (component),
      resultCallback (callback),
      runModally (modal)
{
}

// Matches the message manager's function-call signature. The argument is the AlertWindowInfo the
// box function keeps on its stack, and the return is always null.
void* AlertWindowInfo::showCallback (void* info)
{
    static_cast<AlertWindowInfo*> (info)->show();
    return nullptr;
}

void AlertWindowInfo::show()
{
    // The record is passed by reference, so a modal implementation writes result straight into the
    // caller's record.
    UserInteraction::get().showAlertWindow (*this);
}

namespace
{
// Either branch runs show() before returning, because callFunctionOnMessageThread blocks until the
// message thread has run it. That is what lets info live on the box function's stack.
void showOnMessageThread (AlertWindowInfo& info)
{
    auto* messageManager = juce::MessageManager::getInstance();

    // Where the message thread may be held still, the seam answers without waiting for it.
    if (messageManager->isThisTheMessageThread() || ! UserInteraction::mayWaitForMessageThread())
        AlertWindowInfo::showCallback (&info);
    else
        messageManager->callFunctionOnMessageThread (AlertWindowInfo::showCallback, &info);
}
}

bool Tools::showOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                             const juce::String& firstButtonText, const juce::String& secondButtonText,
                             juce::Component* owner, juce::ModalComponentManager::Callback* callback)
{
    auto& ui = UserInteraction::get();

    // Native boxes skip AlertWindowInfo and the hop to the message thread, and the caller's button
    // texts are dropped.
    if (ui.usesNativeAlertWindows())
        return ui.showNativeOkCancelBox (icon, title, message, owner, callback);

    // The box is modal only when there is no callback. With a callback, show returns at once,
    // result stays 0, and the function returns false.
    AlertWindowInfo info (title, message, owner, icon, 2, callback, callback == nullptr);
    info.firstButtonText = firstButtonText.isEmpty() ? TRANS ("OK") : firstButtonText;
    info.secondButtonText = secondButtonText.isEmpty() ? TRANS ("Cancel") : secondButtonText;

    showOnMessageThread (info);
    // With two buttons the framework gives 1 for the first button and 0 for the second or for
    // closing, so any nonzero result means button 1.
    return info.result != 0;
}

int Tools::showThreeButtonBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                               const juce::String& firstButtonText, const juce::String& secondButtonText,
                               const juce::String& thirdButtonText, juce::Component* owner)
{
    auto& ui = UserInteraction::get();

    if (ui.usesNativeAlertWindows())
        return ui.showNativeYesNoCancelBox (icon, title, message, owner);

    // Always modal with no callback, so result holds the choice once showOnMessageThread returns.
    AlertWindowInfo info (title, message, owner, icon, 3, nullptr, true);
    info.firstButtonText = firstButtonText.isEmpty() ? TRANS ("Yes") : firstButtonText;
    info.secondButtonText = secondButtonText.isEmpty() ? TRANS ("No") : secondButtonText;
    info.thirdButtonText = thirdButtonText.isEmpty() ? TRANS ("Cancel") : thirdButtonText;

    showOnMessageThread (info);
    // A box answered as if closed leaves 0 here, the same answer as button 3.
    return info.result;
}
