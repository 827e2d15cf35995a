// The views' side of EditorFactory.h: the one file outside the views that names them.
#include "core/EditorFactory.h"

#include "core/PluginProcessor.h"
#include "ui/frame/ArdentixAudioProcessorEditor.h"

juce::AudioProcessorEditor* createTonalyxEditor (ArdentixAudioProcessor& processor)
{
    return new ArdentixAudioProcessorEditor (processor);
}
