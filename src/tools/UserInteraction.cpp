#include "tools/UserInteraction.h"

#include "tools/TextInput.h"
#include "tools/Tools.h"

std::atomic<UserInteraction*> UserInteraction::installed { nullptr };

UserInteraction& UserInteraction::get()
{
    if (auto* replacement = installed.load())
        return *replacement;

    static JuceUserInteraction framework;
    return framework;
}

void UserInteraction::install (UserInteraction* replacement)
{
    installed.store (replacement);
}

//==============================================================================
bool JuceUserInteraction::usesNativeAlertWindows()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().isUsingNativeAlertWindows();
}

void JuceUserInteraction::showAlertWindow (AlertWindowInfo& box)
{
    auto* owner = box.owner.getComponent();
    auto& lookAndFeel = owner != nullptr ? owner->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();

    std::unique_ptr<juce::AlertWindow> window (lookAndFeel.createAlertWindow (box.titleText, box.messageText,
                                                                              box.firstButtonText, box.secondButtonText,
                                                                              box.thirdButtonText, box.icon,
                                                                              box.buttonCount, owner));
    if (window == nullptr)
        return;

    window->setAlwaysOnTop (true);

    // Inside the editor rather than floating above the host.
    if (owner != nullptr)
    {
        owner->addAndMakeVisible (*window);
        window->toFront (false);
        window->setBounds (owner->getLocalBounds().withSizeKeepingCentre (window->getWidth(), window->getHeight()));
    }

    if (box.runModally)
    {
       #if JUCE_MODAL_LOOPS_PERMITTED
        box.result = window->runModalLoop();
       #endif
        return;
    }

    window.release()->enterModalState (true, box.resultCallback, true);
    box.resultCallback = nullptr;   // owned by the window from here on
}

bool JuceUserInteraction::showNativeOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title,
                                                 const juce::String& message, juce::Component* owner,
                                                 juce::ModalComponentManager::Callback* callback)
{
    return juce::NativeMessageBox::showOkCancelBox (icon, title, message, owner, callback);
}

int JuceUserInteraction::showNativeYesNoCancelBox (juce::MessageBoxIconType icon, const juce::String& title,
                                                   const juce::String& message, juce::Component* owner)
{
    return juce::NativeMessageBox::showYesNoCancelBox (icon, title, message, owner, nullptr);
}

void JuceUserInteraction::showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title,
                                               const juce::String& message, const juce::String& buttonText,
                                               juce::Component* owner)
{
    juce::AlertWindow::showMessageBoxAsync (icon, title, message, buttonText, owner);
}

namespace
{
class JuceFileChooserHandle : public FileChooserHandle
{
public:
    explicit JuceFileChooserHandle (std::unique_ptr<juce::FileChooser> c) : chooser (std::move (c)) {}

    // The framework's chooser drops its callback when it is deleted.
    std::unique_ptr<juce::FileChooser> chooser;
};

std::unique_ptr<juce::FileChooser> makeChooser (const UserInteraction::FileChooserRequest& request)
{
    return std::make_unique<juce::FileChooser> (request.title, request.initialFileOrDirectory, request.filePatterns,
                                                request.useNativeDialog, false, request.parent);
}
}

std::unique_ptr<FileChooserHandle> JuceUserInteraction::launchFileChooser (const FileChooserRequest& request,
                                                                           std::function<void (const juce::Array<juce::URL>&)> onClosed)
{
    auto handle = std::make_unique<JuceFileChooserHandle> (makeChooser (request));

    handle->chooser->launchAsync (request.flags, [onClosed = std::move (onClosed)] (const juce::FileChooser& chooser)
    {
        if (onClosed)
            onClosed (chooser.getURLResults());
    });

    return handle;
}

juce::Array<juce::File> JuceUserInteraction::runFileChooser (const FileChooserRequest& request)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    auto chooser = makeChooser (request);

    if (chooser->showDialog (request.flags, nullptr))
        return chooser->getResults();
   #else
    juce::ignoreUnused (request);
   #endif

    return {};
}

void JuceUserInteraction::copyTextToClipboard (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);
}

juce::String JuceUserInteraction::getTextFromClipboard()
{
    // The framework hands over the clipboard only as a String: what it decoded is checked
    // again, so that no invalid sequence or NUL goes further.
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    return TextInput::fromUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
