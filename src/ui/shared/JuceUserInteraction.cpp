/*
 * Implements the UserInteraction calls with the framework's alert windows, message boxes,
 * choosers, clipboard, menus, drag and drop and child processes. When no primary display exists,
 * the box calls hand off to a DismissingUserInteraction instead. Asynchronous calls pass ownership
 * of their windows and callbacks to the framework's modal handling. launchFileChooser and
 * runTaskWithProgress return handles that keep the chooser or the thread alive, and deleting a
 * handle ends that work. The blocking calls run a modal loop only where the build permits one;
 * otherwise they return at once.
 */
#include "ui/shared/JuceUserInteraction.h"

#include "tools/DismissingUserInteraction.h"
#include "tools/TextInput.h"
#include "tools/Tools.h"
#include "tools/WaitForOwner.h"

namespace
{
// The framework's alert windows measure themselves against a display and fail without
// one (a host without a display): there a box is answered as if closed.
UserInteraction* withoutDisplay()
{
    // Built once for the process. The display is checked on every call, so a display that appears
    // later is used from then on.
    static DismissingUserInteraction dismissing;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr ? &dismissing : nullptr;
}
}

bool JuceUserInteraction::usesNativeAlertWindows()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().isUsingNativeAlertWindows();
}

void JuceUserInteraction::showAlertWindow (AlertWindowInfo& box)
{
    if (auto* dismissing = withoutDisplay())
        return dismissing->showAlertWindow (box);

    auto* owner = box.owner.getComponent();
    // The owner's look and feel, when there is an owner, decides how the window looks and how big
    // it is.
    auto& lookAndFeel = owner != nullptr ? owner->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();

    std::unique_ptr<juce::AlertWindow> window (lookAndFeel.createAlertWindow (box.titleText, box.messageText,
                                                                              box.firstButtonText, box.secondButtonText,
                                                                              box.thirdButtonText, box.icon,
                                                                              box.buttonCount, owner));
    // The look and feel may give no window; then neither box.result nor box.resultCallback is
    // touched.
    if (window == nullptr)
        return;

    window->setAlwaysOnTop (true);

    // Inside the editor rather than floating above the host.
    if (owner != nullptr)
    {
        owner->addAndMakeVisible (*window);
        window->toFront (false);
        // The window is centred in the owner at the size its look and feel chose.
        window->setBounds (owner->getLocalBounds().withSizeKeepingCentre (window->getWidth(), window->getHeight()));
    }

    if (box.runModally)
    {
       #if JUCE_MODAL_LOOPS_PERMITTED
        // The window is deleted when this scope ends. Where modal loops are not permitted,
        // box.result is left as it was and the window is deleted without being run.
        box.result = window->runModalLoop();
       #endif
        return;
    }

    // Ownership of the callback moves here, and the box's pointer is cleared so that the box no
    // longer refers to it.
    std::unique_ptr<juce::ModalComponentManager::Callback> callback (box.resultCallback);
    box.resultCallback = nullptr;

    // Without an owner, the window enters modal state straight away.
    if (owner == nullptr || owner->isShowing())
    {
        window.release()->enterModalState (true, callback.release(), true);   // the window owns both now
        return;
    }

    // Not on screen yet: the box waits for the editor (or, never shown, answers as dismissed).
    window->setVisible (false);
    // std::function needs copyable captures, so the two unique pointers move into shared pointers
    // that both lambdas can hold.
    auto sharedWindow = std::make_shared<std::unique_ptr<juce::AlertWindow>> (std::move (window));
    auto sharedCallback = std::make_shared<std::unique_ptr<juce::ModalComponentManager::Callback>> (std::move (callback));

    // The first lambda passes the window and the callback to the modal manager. The second reports
    // 0 to the callback if the callback has not already been handed over.
    WaitForOwner::start (*owner,
                         [sharedWindow, sharedCallback] { sharedWindow->release()->enterModalState (true, sharedCallback->release(), true); },
                         [sharedCallback] { if (*sharedCallback != nullptr) (*sharedCallback)->modalStateFinished (0); });
}

bool JuceUserInteraction::showNativeOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title,
                                                 const juce::String& message, juce::Component* owner,
                                                 juce::ModalComponentManager::Callback* callback)
{
    if (auto* dismissing = withoutDisplay())
        return dismissing->showNativeOkCancelBox (icon, title, message, owner, callback);

    return juce::NativeMessageBox::showOkCancelBox (icon, title, message, owner, callback);
}

int JuceUserInteraction::showNativeYesNoCancelBox (juce::MessageBoxIconType icon, const juce::String& title,
                                                   const juce::String& message, juce::Component* owner)
{
    if (auto* dismissing = withoutDisplay())
        return dismissing->showNativeYesNoCancelBox (icon, title, message, owner);

    // With no callback given, the answer is the return value.
    return juce::NativeMessageBox::showYesNoCancelBox (icon, title, message, owner, nullptr);
}

void JuceUserInteraction::showMessageBoxAsync (juce::MessageBoxIconType icon, const juce::String& title,
                                               const juce::String& message, const juce::String& buttonText,
                                               juce::Component* owner)
{
    if (auto* dismissing = withoutDisplay())
        return dismissing->showMessageBoxAsync (icon, title, message, buttonText, owner);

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
    // The fifth argument false means file packages are not browsed as directories.
    return std::make_unique<juce::FileChooser> (request.title, request.initialFileOrDirectory, request.filePatterns,
                                                request.useNativeDialog, false, request.parent);
}
}

std::unique_ptr<FileChooserHandle> JuceUserInteraction::launchFileChooser (const FileChooserRequest& request,
                                                                           std::function<void (const juce::Array<juce::URL>&)> onClosed)
{
    auto handle = std::make_unique<JuceFileChooserHandle> (makeChooser (request));

    // onClosed is moved into the lambda and receives the chooser's URL results.
    handle->chooser->launchAsync (request.flags, [onClosed = std::move (onClosed)] (const juce::FileChooser& chooser)
    {
        if (onClosed)
            onClosed (chooser.getURLResults());
    });

    // The dialog needs the handle: deleting the handle deletes the chooser and, with it, the
    // pending callback.
    return handle;
}

juce::Array<juce::File> JuceUserInteraction::runFileChooser (const FileChooserRequest& request)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    auto chooser = makeChooser (request);

    // showDialog blocks; a false result (cancelled) falls through to an empty array.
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

//==============================================================================
int JuceUserInteraction::showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    // showMenu is not const, so a local copy is shown; the caller's menu is left as it is.
    auto copy = menu;
    return copy.showMenu (options);
   #else
    juce::ignoreUnused (menu, options);
    return 0;
   #endif
}

void JuceUserInteraction::showPopupMenuAsync (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                              std::function<void (int)> onChosen)
{
    auto copy = menu;
    copy.showMenuAsync (options, [onChosen = std::move (onChosen)] (int result)
    {
        if (onChosen)
            onChosen (result);
    });
}

namespace
{
// Holds a modal window's content; deletes itself when the window ends.
class ModalWindowHolder : public juce::Component
{
public:
    // The holder takes its size from the content's current size, so the content must be sized
    // before it is handed over.
    explicit ModalWindowHolder (std::unique_ptr<UserInteraction::ModalWindowContent> c) : content (std::move (c))
    {
        setOpaque (false);
        setSize (content->getComponent().getWidth(), content->getComponent().getHeight());
        addAndMakeVisible (content->getComponent());
    }

    void resized() override { content->getComponent().setBounds (getLocalBounds()); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::AlertWindow::backgroundColourId));
    }

    std::unique_ptr<UserInteraction::ModalWindowContent> content;
};
}

void JuceUserInteraction::showModalWindow (ModalWindowRequest request, std::function<void (int)> onClosed)
{
    // Without content there is nothing to show, and onClosed is never called.
    if (request.content == nullptr)
        return;

    // The holder is allocated raw: the last argument true of enterModalState deletes it when the
    // modal state ends.
    auto* holder = new ModalWindowHolder (std::move (request.content));
    holder->setName (request.title);
    holder->setAlwaysOnTop (request.alwaysOnTop);

    juce::Component::SafePointer<juce::Component> safeHolder (holder);
    // The content closes its window through closer. The safe pointer makes a call that comes after
    // the holder is gone do nothing.
    holder->content->closer = [safeHolder] (int result)
    {
        if (auto* h = safeHolder.getComponent())
            h->exitModalState (result);
    };

    // centreOn only changes where the holder is centred; the holder is still added to the owner.
    auto* centre = request.centreOn != nullptr ? request.centreOn : request.owner;

    if (request.owner != nullptr)
    {
        request.owner->addAndMakeVisible (holder);
        auto area = centre->getLocalBounds();
        // Example: centreOn, a child at (20, 30) sized 200 x 100, maps to that area in the owner's
        // space, so a 100 x 50 holder lands at (70, 55).
        if (centre != request.owner)
            area = request.owner->getLocalArea (centre, area);
        holder->setBounds (area.withSizeKeepingCentre (holder->getWidth(), holder->getHeight()));
    }
    else
    {
        // With no owner, the holder becomes its own desktop window with a title bar and a shadow,
        // centred on screen.
        holder->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasDropShadow);
        holder->centreWithSize (holder->getWidth(), holder->getHeight());
        holder->setVisible (true);
    }

    holder->toFront (true);
    // The exit code passed to closer becomes the result here, which is forwarded to onClosed.
    holder->enterModalState (true, juce::ModalCallbackFunction::create ([onClosed = std::move (onClosed)] (int result)
    {
        if (onClosed)
            onClosed (result);
    }), true);
}

bool JuceUserInteraction::openUrl (const juce::URL& url)
{
   #if JUCE_LINUX
    // The framework hands the address to a shell ("sh -c xdg-open \"...\""), where "$(...)"
    // or a quote in it would run. Here it is one argument of xdg-open, with no shell.
    JUCE_ASSERT_MESSAGE_THREAD
    static juce::OwnedArray<juce::ChildProcess> openers;

    // Finished children are dropped before each new one starts, so the list holds only openers
    // that were still running at the last call, plus the new one.
    for (int i = openers.size(); --i >= 0;)
        if (! openers.getUnchecked (i)->isRunning())   // reaps it
            openers.remove (i);

    auto opener = std::make_unique<juce::ChildProcess>();

    // The address is a single argv entry. Stream flags 0 mean the child's output is not read. A
    // failed start returns false and keeps nothing.
    if (! opener->start (juce::StringArray { "xdg-open", url.toString (true) }, 0))
        return false;

    // The opener is kept in the static list until a later call finds it finished.
    openers.add (opener.release());
    return true;
   #else
    return url.launchInDefaultBrowser();
   #endif
}

namespace
{
// The framework's progress window, launched without a modal loop of its own.
class ProgressWindowTask : public juce::ThreadWithProgressWindow,
                           public UserInteraction::ProgressReporter
{
public:
    // The arguments are: a progress bar, a cancel button as requested, 10000 ms to wait for the
    // thread when cancelling, the default cancel text, and the owner to centre on.
    ProgressWindowTask (UserInteraction::ProgressTaskRequest r, std::shared_ptr<bool> aliveFlag)
        : juce::ThreadWithProgressWindow (r.title, true, r.canCancel, 10000, {}, r.owner),
          request (std::move (r)), alive (std::move (aliveFlag))
    {
    }

    // Runs on the task's thread. It does the work first, then waits up to minimumVisibleMs more in
    // 20 ms steps, so even instant work keeps the window up about 400 ms. A cancel or exit request
    // ends the wait at the next step.
    void run() override
    {
        if (request.work)
            request.work (*this);

        // The window stays up a moment after quick work, so that it does not just flash.
        for (int waited = 0; waited < minimumVisibleMs && ! threadShouldExit(); waited += 20)
            juce::Thread::sleep (20);
    }

    // Called from the window's timer: the result goes out from the message loop, so the
    // callback may delete this task.
    void threadComplete (bool userPressedCancel) override
    {
        // What lay under the window is drawn again now: without a window manager the
        // exposed area would otherwise keep the window's last picture.
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* window = juce::Desktop::getInstance().getComponent (i))
                window->repaint();

        // The posted call holds the flag only weakly. If the handle and the task are gone by the
        // time it runs, onFinished is skipped.
        std::weak_ptr<bool> weak = alive;
        juce::MessageManager::callAsync ([weak, cb = request.onFinished, userPressedCancel]
        {
            if (weak.lock() != nullptr && cb)
                cb (userPressedCancel);
        });
    }

    // These ProgressReporter calls forward to the framework's progress window, so the work can
    // report without knowing about it.
    bool shouldExit() const override { return threadShouldExit(); }
    void setProgress (double p) override { juce::ThreadWithProgressWindow::setProgress (p); }
    void setStatusMessage (const juce::String& t) override { juce::ThreadWithProgressWindow::setStatusMessage (t); }

private:
    static constexpr int minimumVisibleMs = 400;
    UserInteraction::ProgressTaskRequest request;
    std::shared_ptr<bool> alive;
};

class ProgressWindowHandle : public UserInteraction::TaskHandle
{
public:
    ~ProgressWindowHandle() override
    {
        // After both resets no owner of the flag is left, so a completion already posted to the
        // message loop finds it expired.
        alive.reset();
        task.reset();    // stops the thread and waits for it
    }

    // The handle and the task each hold a share of this flag; the posted completion holds only a
    // weak pointer to it.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::unique_ptr<ProgressWindowTask> task;
};
}

std::unique_ptr<UserInteraction::TaskHandle> JuceUserInteraction::runTaskWithProgress (ProgressTaskRequest request)
{
    auto handle = std::make_unique<ProgressWindowHandle>();
    // The task gets a share of alive. launchThread starts run on its thread and brings up the
    // window.
    handle->task = std::make_unique<ProgressWindowTask> (std::move (request), handle->alive);
    handle->task->launchThread();
    // The caller must keep the handle while the task runs; dropping it stops the thread and waits
    // for it.
    return handle;
}

bool JuceUserInteraction::performExternalDragDropOfFiles (const juce::StringArray& files, bool canMoveFiles,
                                                          juce::Component* source)
{
    return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, canMoveFiles, source);
}

void JuceUserInteraction::startInternalDrag (juce::DragAndDropContainer& container, const juce::var& description,
                                             juce::Component* source)
{
    // With an empty ScaledImage the container makes its own drag image. false keeps the drag
    // inside this window.
    container.startDragging (description, source, juce::ScaledImage(), false);
}

std::optional<juce::Rectangle<int>> JuceUserInteraction::getUsableDisplayArea (juce::Point<int> near)
{
    // No display holds the point: no area is returned.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (near))
        return display->userArea;

    return std::nullopt;
}

juce::Point<int> JuceUserInteraction::getMousePosition()
{
    return juce::Desktop::getMousePosition();
}

juce::Component* JuceUserInteraction::getDefaultDialogParent()
{
    auto& desktop = juce::Desktop::getInstance();
    // The first component in the desktop's order; null when the desktop has none.
    return desktop.getNumComponents() > 0 ? desktop.getComponent (0) : nullptr;
}
