#pragma once

// Documents that the framework's XML reader cannot take, and a guard that turns a hang
// into a failure.
#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace hostilexml
{
struct Document
{
    const char* name;
    juce::String text;
};

// The reader loops for ever on a processing instruction followed by text inside an
// element, overflows the stack on deep nesting and reads past the end of the text on a
// cut-off character reference. Each document has the given root element, whose start
// tag carries the given attributes.
std::vector<Document> documents (const juce::String& root, const juce::String& attributes = {});

// The first document: the one the reader never finishes.
juce::String processingInstructionThenText (const juce::String& root, const juce::String& attributes = {});

// Elements nested this deep overflow the reader's stack.
juce::String deeplyNested (const juce::String& root, int levels = 200000, const juce::String& attributes = {});

// The bytes juce::AudioProcessor::copyXmlToBinary writes for a document of this text.
juce::MemoryBlock stateBlock (const juce::String& text);

// Runs fn and fails the test when it takes longer than seconds. A call that hangs
// cannot be stopped, so the process ends with a message when the time is up: the hang
// shows as a failed test instead of stopping the suite.
void finishesWithin (double seconds, const char* what, const std::function<void()>& fn);
}
