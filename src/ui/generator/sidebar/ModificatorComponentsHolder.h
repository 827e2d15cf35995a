#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/generator/panels/ModificatorPanel.h"
#include "ui/generator/panels/PlaybackDisplayComponent.h"
#include "ui/generator/panels/SearchPanelHolder.h"
#include "ui/shared/TwoColourButtonLookAndFeel.h"

class PluginModel;
class GeneratorModel;

// The generator side bar at the left of the preset page: the optional side panels on a
// band at the top, the playback bar under them, the active package's picture with its
// label, and the row "Export", "Change chords", "Edit chords", settings and gain. In the
// other identity it is built all the same, with its row hidden. Message thread only.
//
// Nothing here waits for a render: the buttons that must not act while one runs ask the
// generator to call them back once it is idle.
class ModificatorComponentsHolder : public juce::Component,
                                    public juce::ActionListener,
                                    public SearchPanelHolder
{
public:
    static constexpr const char* cogIcon = "cog_svg";   // 512 x 512, #ddd
    static constexpr int rowOffsetFromBottom = 40;
    static constexpr int rowHeight = 30;
    static constexpr int panelGap = 4;
    static constexpr int titledPanelExtra = 38;
    static constexpr int untitledPanelExtra = 16;
    static constexpr int packageLabelWidth = 112;
    static constexpr int packageLabelHeight = 18;
    static constexpr int scratchPageIndex = 424242;

    explicit ModificatorComponentsHolder (PluginModel* model);
    ~ModificatorComponentsHolder() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;
    juce::String getLastShownPackageName() const override { return lastShownPackageName; }

    // Brings every child in line with the models; message: what caused it.
    void setDisplayFromModel (const juce::String& message);
    // "Export" (also the other identity's side bar): every preset as MIDI files, or the
    // developer menu in developer mode; once no render runs.
    void exportMidiFilesButtonClicked();
    // "Edit chords" (also the other identity's side bar): keeps the chords as the edit
    // reference and shows the chord editor, once no render runs.
    void editChordProgressionButtonClicked();
    // "Change chords": shows the chord chooser, once no render runs.
    void changeChordsButtonClicked();
    // The settings menu with its "Sound source" submenu, once no render runs.
    void settingsButtonClicked();
    // The package picture: focuses the active package and shows the package browser.
    void packageButtonClicked();
    // The developer menu's paste: stops and joins any render, lets the active preset go,
    // empties the tile list, imports the clipboard's packages and reloads the library.
    void pastePackagesFromClipboard();

    bool showExportButton = true;
    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;

    juce::TextButton exportButton { "Export" };
    juce::Slider gainSlider;
    juce::Label gainLabel { {}, "Gain" };
    juce::TextButton editChordsButton { "Edit chords" };
    TwoColourButtonLookAndFeel editChordsLookAndFeel;
    juce::TextButton changeChordsButton { "Change chords" };
    TwoColourButtonLookAndFeel changeChordsLookAndFeel;
    PlaybackDisplayComponent playbackDisplay;
    juce::DrawableButton settingsButton { "settingsButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton packageButton { "packageButton", juce::DrawableButton::ImageStretched };
    juce::ImageComponent packageUnderlay;
    juce::Label packageInfoLabel;
    juce::String lastShownPackageName;
    juce::OwnedArray<ModificatorPanel> panels;
    int bandTop = 0;
    int panelsBottom = -panelGap;

private:
    void addPanels();
    void setUpPackageField();
    void showPackagePicture (const juce::String& packageName);
    void showDeveloperExportMenu();
    // The product's "data" folder, where the underlay and overlay pictures lie.
    juce::File dataFolder() const;

    std::unique_ptr<juce::Drawable> cogImage;
    std::unique_ptr<juce::DrawableImage> packageImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModificatorComponentsHolder)
};
