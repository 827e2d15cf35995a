#include "ui/frame/InstallViews.h"

#include "core/PluginProcessor.h"
#include "ui/frame/ArdentixAudioProcessorEditor.h"
#include "ui/shared/JuceUserInteraction.h"

namespace
{
juce::AudioProcessorEditor* createEditor (ArdentixAudioProcessor& processor)
{
    return new ArdentixAudioProcessorEditor (processor);
}
}

void installTonalyxViews()
{
    static JuceUserInteraction framework;
    UserInteraction::setDefault (&framework);
    ArdentixAudioProcessor::setEditorFactory (createEditor);
}
