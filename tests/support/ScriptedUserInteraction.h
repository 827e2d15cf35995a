#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <deque>
#include <memory>

#include "tools/Tools.h"
#include "tools/UserInteraction.h"

namespace testenv
{
// Answers boxes and file dialogs from queues and records what was shown; installed for
// its lifetime. Blocking boxes and dialogs are answered at once; non-blocking ones get
// their answer through the message loop (pump it).
class ScriptedUserInteraction : public UserInteraction
{
public:
    struct Box
    {
        juce::String kind;                  // "question", "native", "message"
        juce::String title, message;
        juce::StringArray buttons;
        juce::Component* owner = nullptr;   // the owner that still existed when it was shown
        bool modal = false;
        juce::String answer;                // the button pressed ("" when closed)
    };

    struct Chooser
    {
        FileChooserRequest request;
        bool modal = false;
    };

    // Presses the button with this text in the next box; closeBox() closes it instead.
    void answerBox (const juce::String& buttonText) { boxAnswers.push_back (buttonText); }
    void closeBox() { boxAnswers.push_back ({}); }

    // The next file dialog returns these files; cancelChooser() cancels it.
    void chooseFiles (juce::Array<juce::File> files) { chooserAnswers.push_back (std::move (files)); }
    void chooseFile (const juce::File& file) { chooseFiles ({ file }); }
    void cancelChooser() { chooserAnswers.push_back ({}); }

    ScriptedUserInteraction() { UserInteraction::install (this); }
    ~ScriptedUserInteraction() override { UserInteraction::install (nullptr); }

    //==============================================================================
    bool usesNativeAlertWindows() override { return nativeAlertWindows; }

    void showAlertWindow (AlertWindowInfo& info) override
    {
        juce::StringArray buttons { info.firstButtonText, info.secondButtonText };
        if (info.buttonCount == 3)
            buttons.add (info.thirdButtonText);

        auto& box = record ("question", info.titleText, info.messageText, buttons, info.owner.getComponent(), info.runModally);

        // The framework's alert window: button 1 gives 1; with two buttons the second gives
        // 0; with three the second gives 2 and the third 0; closing picks the last button.
        const int pressed = box.answer.isEmpty() ? buttons.size() : buttons.indexOf (box.answer) + 1;
        const int result = pressed == 1 ? 1 : (info.buttonCount == 3 && pressed == 2 ? 2 : 0);

        if (info.runModally)
        {
            info.result = result;
            return;
        }

        std::unique_ptr<juce::ModalComponentManager::Callback> callback (info.resultCallback);
        info.resultCallback = nullptr;

        juce::MessageManager::callAsync ([result, c = std::shared_ptr<juce::ModalComponentManager::Callback> (std::move (callback))]
        {
            if (c != nullptr)
                c->modalStateFinished (result);
        });
    }

    bool showNativeOkCancelBox (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                                juce::Component* owner, juce::ModalComponentManager::Callback* callback) override
    {
        auto& box = record ("native", title, message, { "OK", "Cancel" }, owner, callback == nullptr);
        const int result = box.answer == "OK" ? 1 : 0;

        if (callback == nullptr)
            return result == 1;

        juce::MessageManager::callAsync ([result, c = std::shared_ptr<juce::ModalComponentManager::Callback> (callback)]
        {
            c->modalStateFinished (result);
        });
        return false;
    }

    int showNativeYesNoCancelBox (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                                  juce::Component* owner) override
    {
        auto& box = record ("native", title, message, { "Yes", "No", "Cancel" }, owner, true);
        return box.answer == "Yes" ? 1 : (box.answer == "No" ? 2 : 0);
    }

    void showMessageBoxAsync (juce::MessageBoxIconType, const juce::String& title, const juce::String& message,
                              const juce::String& buttonText, juce::Component* owner) override
    {
        Box box { "message", title, message, { buttonText }, owner, false, buttonText };
        boxes.add (box);
    }

    //==============================================================================
    std::unique_ptr<FileChooserHandle> launchFileChooser (const FileChooserRequest& request,
                                                          std::function<void (const juce::Array<juce::URL>&)> onClosed) override
    {
        choosers.add ({ request, false });

        auto handle = std::make_unique<Handle>();
        std::weak_ptr<bool> alive = handle->alive;
        const auto results = nextChooserAnswer();

        juce::MessageManager::callAsync ([alive, results, onClosed]
        {
            if (alive.lock() != nullptr && onClosed)
                onClosed (results);
        });

        return handle;
    }

    juce::Array<juce::File> runFileChooser (const FileChooserRequest& request) override
    {
        choosers.add ({ request, true });
        juce::Array<juce::File> files;

        for (const auto& url : nextChooserAnswer())
            files.add (url.getLocalFile());

        return files;
    }

    void copyTextToClipboard (const juce::String& text) override { clipboard = text; }
    juce::String getTextFromClipboard() override { return clipboard; }

    //==============================================================================
    juce::StringArray titles() const
    {
        juce::StringArray t;
        for (const auto& b : boxes)
            t.add (b.title);
        return t;
    }

    const Box* lastBox() const { return boxes.isEmpty() ? nullptr : &boxes.getReference (boxes.size() - 1); }

    bool nativeAlertWindows = false;
    juce::String clipboard;
    juce::Array<Box> boxes;
    juce::Array<Chooser> choosers;
    int unansweredBoxes = 0;        // blocking boxes shown with no answer queued
    int unansweredChoosers = 0;

private:
    struct Handle : FileChooserHandle
    {
        std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    };

    Box& record (const juce::String& kind, const juce::String& title, const juce::String& message,
                 const juce::StringArray& buttons, juce::Component* owner, bool modal)
    {
        juce::String answer;

        if (boxAnswers.empty())
            ++unansweredBoxes;
        else
        {
            answer = boxAnswers.front();
            boxAnswers.pop_front();
        }

        boxes.add ({ kind, title, message, buttons, owner, modal, answer });
        return boxes.getReference (boxes.size() - 1);
    }

    juce::Array<juce::URL> nextChooserAnswer()
    {
        juce::Array<juce::URL> urls;

        if (chooserAnswers.empty())
        {
            ++unansweredChoosers;
            return urls;
        }

        for (const auto& f : chooserAnswers.front())
            urls.add (juce::URL (f));

        chooserAnswers.pop_front();
        return urls;
    }

    std::deque<juce::String> boxAnswers;
    std::deque<juce::Array<juce::File>> chooserAnswers;
};
}
