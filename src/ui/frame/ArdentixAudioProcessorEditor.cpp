#include "ui/frame/ArdentixAudioProcessorEditor.h"
#include "ui/shared/WindowBackground.h"

#include "core/PluginProcessor.h"
#include "generator/GeneratorModel.h"

ArdentixAudioProcessorEditor::ArdentixAudioProcessorEditor (ArdentixAudioProcessor& p)
    : juce::AudioProcessorEditor (p), pluginProcessor (&p), fullScreen (&p.pluginModel)
{
    auto& model = p.pluginModel;
    auto& desktop = juce::Desktop::getInstance();

    model.editorHooks.lookAndFeel = &lookAndFeel;
    model.editorHooks.editor = this;

    // Only the converter's window follows the host's size.
    if (model.isFlavour ("3"))
    {
        setResizable (true, true);
        setResizeLimits (550, 400, 1000000, 1000000);
    }

    model.variables.setDouble ("originalGlobalScaleFactor", desktop.getGlobalScaleFactor());

    fullScreen.setLookAndFeel (&lookAndFeel);
    fullScreen.setVisible (true);
    addAndMakeVisible (fullScreen);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    tooltipWindow.setDelay (250);

    const auto size = model.getEditorBaseSize();
    setSize (size.getWidth(), size.getHeight());

    // One factor for the whole module: every instance's editor shares it.
    desktop.setGlobalScaleFactor ((float) model.getDoubleVariable ("uiScaleFactor", 1.0));

    model.editorHooks.mainContentComponent = &fullScreen;
}

ArdentixAudioProcessorEditor::~ArdentixAudioProcessorEditor()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // Nothing may reach this window through the model once it has gone.
    auto& model = pluginProcessor->pluginModel;

    // The tile preview's listeners are views of this window.
    if (model.isFlavour ("2") && model.generatorModel != nullptr && model.generatorModel->generatorMidiPlayer != nullptr)
        model.generatorModel->generatorMidiPlayer->stop();

    if (model.editorHooks.editor == this)
    {
        model.editorHooks.editor = nullptr;
        model.editorHooks.lookAndFeel = nullptr;
        model.editorHooks.mainContentComponent = nullptr;
    }
}

void ArdentixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (windowBackgroundOf (*this));
}

void ArdentixAudioProcessorEditor::resized()
{
    // Under a UI scale the frame keeps its unscaled size and the transform fills the window.
    const auto area = getLocalBounds().toFloat().transformedBy (fullScreen.getTransform().inverted());
    fullScreen.setBounds (area.getSmallestIntegerContainer());
}
