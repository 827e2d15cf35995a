/*
 * Lays one full-screen child over the whole editor. The child paints the settings-folder error
 * when the model reports one, and it reports each resize to the model as an action message.
 */
#include "ui/PluginEditor.h"
#include "core/PluginModel.h"

FullScreenComponent::FullScreenComponent (PluginModel* model) : pluginModel (model)
{
    // Without a model no listener is added, so resize messages reach no one and paint draws only
    // the background.
    if (pluginModel != nullptr)
        addActionListener (pluginModel);
}

void FullScreenComponent::resized()
{
    sendActionMessage ("calledByFullscreenPaint");
}

void FullScreenComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));

    if (pluginModel != nullptr && pluginModel->settingsFolderNotWritable)
    {
        g.setColour (juce::Colours::white);
        g.drawFittedText (pluginModel->settingsFolderErrorText, getLocalBounds().reduced (20),
                          juce::Justification::centred, 12);
    }
}

ArdentixAudioProcessorEditor::ArdentixAudioProcessorEditor (juce::AudioProcessor& p, PluginModel& model)
    : juce::AudioProcessorEditor (p), fullScreenComponent (&model), pluginModel (model)
{
}

ArdentixAudioProcessorEditor::~ArdentixAudioProcessorEditor()
{
    // Clears the model's pointers into this editor, and drops the default look and feel when it is
    // this editor's own member.
    pluginModel.editor = nullptr;
    pluginModel.lookAndFeel = nullptr;
    pluginModel.mainContentComponent = nullptr;

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void ArdentixAudioProcessorEditor::resized()
{
    fullScreenComponent.setBounds (getLocalBounds());
}
