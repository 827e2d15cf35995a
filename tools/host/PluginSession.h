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

// The host keeps a plug-in's state as JUCE's VST3 host writes it: a binary XML
// container holding the component's and the controller's state blocks, each its size, a
// dot and its bytes in the framework's base64. Returns why a state is not one, or empty.
juce::String checkHostState (const juce::MemoryBlock& state);

// True when the component's block of a checked state holds no bytes: the framework's VST3
// wrapper never hands such a state to the plug-in, so the host says its refusal.
bool holdsEmptyPluginState (const juce::MemoryBlock& state);

// A plug-in's own state XML from a file, read through PlainXml; null and error set
// when the file is missing or not plain XML.
std::unique_ptr<juce::XmlElement> readPluginXmlFile (const juce::File& file, juce::String& error);

// Wraps a plug-in's own state XML into the container this host saves and restores.
juce::MemoryBlock hostStateFromPluginXml (const juce::XmlElement& pluginState);

// The plug-in's own state XML from a host state: the component's block, read as
// JUCE binary XML.
std::unique_ptr<juce::XmlElement> pluginStateXml (const juce::MemoryBlock& state, juce::String& error);
