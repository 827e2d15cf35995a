#pragma once

#include <juce_core/juce_core.h>

class ReportTable;

// Opening the plug-in's window on the message thread: the editor built, laid out, painted
// once into an image and deleted, again and again in one instance, against a plain
// component of the same size that goes through the same steps.
namespace editoropenbench
{
void run (const ReportTable& table);

// The first and the second opening of each flavour's window in a process of its own (as
// `tonalyx ui --time` times them): this program run again with "--first-open FLAVOUR".
void runFirstOpens (const ReportTable& table);

// tonalyx-bench's side: runs tonalyx-editor-bench (beside this program; it links the
// views) and prints its rows, or a note when it cannot.
void runProgram (const ReportTable& table);

// The child's side: opens the flavour's window twice in a fresh home and prints the two
// times in milliseconds on one line. Returns the exit code.
int firstOpenChild (const juce::String& flavour);
}
