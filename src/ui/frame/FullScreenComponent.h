#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ui/converter/MidiConverterComponent.h"
#include "ui/mainscreen/MainScreenComponent.h"
#include "ui/news/TvlUpdatesAndMessagesComponent.h"
#include "ui/patterneditor/PatternPageComponent.h"

class PluginModel;

// The editor's whole content: every view that can cover the window, stacked in the order
// they are added, from the main screen at the bottom to the MIDI import dialog on top.
// Which of them shows follows from the build flavour, the product identity and the
// model. Views that are still to come stand here as plain components whose component ID
// names them, so that they can be swapped in one at a time.
//
// Message thread only.
class FullScreenComponent : public juce::Component,
                            public juce::ActionListener
{
public:
    static constexpr const char* mainScreenId = "mainScreen";
    static constexpr const char* patternPageId = "patternPage";
    static constexpr const char* generatorViewId = "generatorView";
    static constexpr const char* alverineHolderId = "alverineHolder";
    static constexpr const char* newsBannerId = "newsBanner";
    static constexpr const char* midiConverterId = "midiConverter";

    explicit FullScreenComponent (PluginModel* model);
    ~FullScreenComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    // Shows the news banner when the news service has information for it.
    void actionListenerCallback (const juce::String& message) override;

    // The generator view (flavour "2") and the Alverine identity's frame around it
    // (AlverineMainComponentHolder); a slot that neither fills holds an empty component.
    std::unique_ptr<juce::Component> generatorSlot;
    std::unique_ptr<juce::Component> alverineSlot;
    PluginModel* model = nullptr;
    MainScreenComponent mainScreen;
    PatternPageComponent patternPage;
    TvlUpdatesAndMessagesComponent newsBanner;
    // The MIDI import dialog: the main view in flavour "3" (mode 0), else hidden until the
    // pattern editor's import opens it for a pattern (mode 1).
    std::unique_ptr<MidiConverterComponent> midiConverter;
    // The step-effects editor (PatternExtraDataComponent) is added last, above everything
    // else, and deleted with the frame.

    // Escape closes the innermost open panel: the step-effects editor (as its Cancel), else
    // the MIDI import dialog opened for a pattern, else the pattern page editor (each as its
    // Cancel). False when none is open.
    bool handleEscapeKey();

    // Hears the keys of the whole window: it listens to the top-level component, which
    // gets every key that no focused component took (also when nothing has the focus).
    struct EscapeKeyListener : juce::KeyListener
    {
        explicit EscapeKeyListener (FullScreenComponent& f) : frame (f) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
        FullScreenComponent& frame;
    };
    EscapeKeyListener escapeKeyListener { *this };

private:
    void showMidiConverter();
    void showNewsBanner();
    void listenToTheWindowsKeys (juce::Component* topLevel);
    juce::Component::SafePointer<juce::Component> keysSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FullScreenComponent)
};
