#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// The host keeps a plug-in's state as JUCE's VST3 host writes it: a binary XML
// container holding the component's and the controller's state blocks, each its size, a
// dot and its bytes in the framework's base64. Returns why a state is not one, or empty.
juce::String checkHostState (const juce::MemoryBlock& state);

// True when the component's block of a checked state holds no bytes: the framework's VST3
// wrapper never hands such a state to the plug-in, so the host says its refusal.
bool holdsEmptyPluginState (const juce::MemoryBlock& state);

// Wraps a plug-in's own state XML into the container this host saves and restores.
juce::MemoryBlock hostStateFromPluginXml (const juce::XmlElement& pluginState);

// The plug-in's own state XML from a host state: the component's block, read as
// JUCE binary XML.
std::unique_ptr<juce::XmlElement> pluginStateXml (const juce::MemoryBlock& state, juce::String& error);
