#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ui/generator/panels/ModificatorPanelContent.h"

class GeneratorModel;
class PluginModel;

// The frame around one side-panel content: an optional title strip, margins and the
// panel background. The owner sizes it from title and contentHeight (a titled frame
// is contentHeight + 38 high in the side bar, an untitled one contentHeight + 16) and
// passes the generator's messages on to the content. Under a title the content sits in
// a scroll area: a frame lower than its content needs (the search frame of the bottom
// bar) scrolls it, with a bar in the right margin. Message thread only.
class ModificatorPanel : public juce::Component
{
public:
    // Takes ownership of the content, which may be null (the frame then only paints).
    ModificatorPanel (PluginModel* model, const juce::String& title, int panelWidth, ModificatorPanelContent* content);
    ~ModificatorPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int titleHeight = 22;
    // Content margins: left and right, above the content under a title and without one.
    static constexpr int sideMargin = 20;
    static constexpr int topMarginTitled = 30;
    static constexpr int topMarginUntitled = 8;
    static constexpr int bottomMarginTitled = 8;
    static constexpr int scrollBarThickness = 8;
    // From the content's right edge to the scroll bar.
    static constexpr int scrollBarGap = 4;

    PluginModel* const pluginModel;
    GeneratorModel* const generatorModel;
    const juce::String title;
    const int panelWidth;
    const std::unique_ptr<ModificatorPanelContent> content;
    // The content's height at construction; later changes of the content do not reach it.
    int contentHeight = 10;
    // Marks where the title strip lies, named "titleStrip:" and the title; it takes no
    // clicks, so that they reach the frame and whoever listens to it.
    juce::Component titleStrip;
    // Holds the content under a title; its bar shows only when the content does not fit.
    juce::Viewport contentArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModificatorPanel)
};
