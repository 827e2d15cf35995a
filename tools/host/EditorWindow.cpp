#include "EditorWindow.h"

namespace
{
// A plain window around the editor; closing it from the title bar ends the loop early.
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (const juce::String& title)
        : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton, false)
    {
        setUsingNativeTitleBar (true);
    }

    void closeButtonPressed() override
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            mm->stopDispatchLoop();
    }
};
}

juce::String showEditorFor (juce::AudioPluginInstance& plugin, int milliseconds)
{
    if (! plugin.hasEditor())
        return "the plug-in has no editor";

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return "the plug-in made no editor";

    {
        HostWindow window (plugin.getName());
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (20, 20);
        window.addToDesktop();
        window.setVisible (true);

        if (window.getPeer() == nullptr)
            return "the window could not be put on the display";

        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);

        window.setVisible (false);
        window.clearContentComponent();
    }

    editor.reset();
    // What the closing left queued (the plug-in's own clean-up, the display's replies) is
    // handled while the instance still exists.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    return {};
}
