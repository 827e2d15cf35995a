#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/generator/choosepage/ChordProgressionChooseComponent.h"
#include "ui/generator/editpage/ChordProgressionEditComponent.h"
#include "ui/generator/packages/GeneralPackageBrowserComponent.h"
#include "ui/generator/presetpage/GeneratorMainWrapperComponent.h"

class GeneratorModel;
class PluginModel;

// The generator's editor view: a viewport that shows the one page the generator's page
// index names (0 chooser, 1 chord editor, 2 presets, 3 and any other value the package
// browser), turns the generator's messages into page switches, relayouts and scrolls of
// the preset page, and paints a per-page background behind the pages.
//
// Message thread only.
class GeneratorViewWrapperComponent : public juce::Viewport,
                                      public juce::ActionListener
{
public:
    static constexpr const char* chooserPageId = "generatorChooserPage";
    static constexpr const char* editorPageId = "generatorEditorPage";
    static constexpr int scrollBarThickness = 9;
    // The tile viewport scrolls the active preset's tile to this far below its top.
    static constexpr int scrollToPatchMargin = 37;

    explicit GeneratorViewWrapperComponent (PluginModel* pluginModel);
    ~GeneratorViewWrapperComponent() override;

    // Shows the current page; the argument is not used.
    void setDisplayFromModel (int unused = 0);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    // The name of the background picture of a page: "bg" + product + a page suffix.
    static juce::String backgroundResourceName (const juce::String& productIdentity, int pageIndex);

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    bool suppressSidebarScrollOnce = false;
    ChordProgressionChooseComponent chooserPage;
    ChordProgressionEditComponent editorPage;
    GeneratorMainWrapperComponent presetPage;
    GeneralPackageBrowserComponent packageBrowser;   // its covers taken when first shown

private:
    void showPresetPage();
    void relayoutAfterSearch();
    void scrollToCurrentPatch();
    void show (juce::Component& page);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneratorViewWrapperComponent)
};
