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

// Runs fn under a testenv::HangWatchdog: a document that makes a reader loop for ever
// ends the process with a message instead of stopping the suite. What fn returns and
// leaves behind is for the test to check; how long it took is not.
void endsWithoutHanging (const char* what, const std::function<void()>& fn);
}
