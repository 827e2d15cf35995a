#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "ui/generator/alverine/AlverineSideBarComponent.h"
#include "ui/generator/alverine/AlverineTopBarComponent.h"

class GeneratorModel;
class GeneratorViewWrapperComponent;
class PluginModel;

// The other identity's editor frame: the top bar across the window, the side bar below
// it at the left and the generator view in the rest. With a settings folder that cannot
// be written it holds nothing and listens to nothing. It paints nothing of its own.
// Message thread only.
class AlverineMainComponentHolder : public juce::Component,
                                    public juce::ActionListener
{
public:
    static constexpr int topBarHeight = 41;
    static constexpr int sideBarWidth = 225;

    explicit AlverineMainComponentHolder (PluginModel* pluginModel);
    ~AlverineMainComponentHolder() override;

    void resized() override;
    // "calledByFullscreenPaint": the editor has been laid out and shows.
    void actionListenerCallback (const juce::String& message) override;

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    std::unique_ptr<GeneratorViewWrapperComponent> generatorView;   // null: settings folder not writable
    AlverineSideBarComponent sideBarComponent;
    AlverineTopBarComponent topBarComponent;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlverineMainComponentHolder)
};
