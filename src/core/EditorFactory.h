#pragma once

#include <memory>

namespace juce { class AudioProcessorEditor; }
class ArdentixAudioProcessor;

// What the engine asks of the views: the only way it makes one. Defined by the views
// (EditorFactory.cpp), whose object file is linked straight into every program and
// plug-in that links the views.

// The processor's editor; the caller owns it.
juce::AudioProcessorEditor* createTonalyxEditor (ArdentixAudioProcessor& processor);
