#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <ostream>

// Loads the VST3 plug-in in a bundle, on the message thread. Returns null and
// sets error when the bundle holds no plug-in or the plug-in does not load.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormatManager& formats,
                                                       const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error);

// What the plug-in declares, one fact per line: name, buses, MIDI, one "program:" line
// per program of its program lists, parameters. The VST3 wrapper's hidden MIDI CC
// parameters are left out.
void printPluginInfo (juce::AudioPluginInstance& plugin, std::ostream& out);

// Sets no audio input and one stereo output; further output buses are disabled.
juce::String useStereoOutputOnly (juce::AudioPluginInstance& plugin);

// A plug-in's own state XML from a file, read through PlainXml; null and error set
// when the file is missing or not plain XML.
std::unique_ptr<juce::XmlElement> readPluginXmlFile (const juce::File& file, juce::String& error);
