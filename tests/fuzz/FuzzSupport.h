#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <cstddef>
#include <cstdint>
#include <functional>

class ArdentixAudioProcessor;
class PageModel;
class StepData;
class RecordingUserInteraction;
namespace testenv { using ScriptedUserInteraction = RecordingUserInteraction; }

// What the fuzz harnesses share: the input as text, one plug-in instance and folders of
// the process, the message loop, and the verdict when a harness finds a fault that no
// sanitizer sees. The harnesses run on the message thread, in the libFuzzer programs as
// in the corpus replay of tonalyx_view_tests.
namespace fuzzsupport
{
// The input as text, the way the system turns outside bytes into text.
juce::String textOf (const uint8_t* data, size_t size);

// The bytes up to the first line end, and the bytes after it (none without a line end).
struct Split
{
    const uint8_t* head;
    size_t headSize;
    const uint8_t* rest;
    size_t restSize;
};
Split splitAtFirstLineEnd (const uint8_t* data, size_t size);

// The text with the entries of each step-effects block "{...}" in sorted order. Keys that
// share a slot of the effects map are written newest first, so a text read back and
// written again has them the other way round; the effects are the same.
juce::String withEffectsSorted (const juce::String& text);

// What differs between two steps, "" when nothing: kind, note value, octave shift,
// strum, marker and effects must be the same; the velocities may differ by the part of
// a percent that the step token's writer truncates (a velocity from the "V1" to "V9"
// table, 14/127, is written "V(11)").
juce::String stepDifference (const StepData& a, const StepData& b);

// The instance of flavour "1" that the harnesses of a process share, made on first use
// in the home folder of the process.
ArdentixAudioProcessor& processor();

// The instance of flavour "2" (the preset generator) that the harnesses of a process
// share, made on first use like processor().
ArdentixAudioProcessor& generatorProcessor();

// A silent scratch page (index 1234) of processor()'s model, made once with it: every
// page registers thirty patterns that only the model's end takes away.
PageModel& scratchPage();

// A folder of its own for a harness below the home folder, empty.
juce::File emptyFolder (const juce::String& name);

// Runs every MidiTools function that takes a sequence on it; amount is their
// semitones, offsets and bounds.
void runMidiTools (const juce::MidiMessageSequence& sequence, int amount);

// Runs an import that may save preset files (import gets the scripted user and starts
// it) and delivers its messages. Its questions are answered: save the files, and ask for
// each existing file, whose dialog is then cancelled. Fails when the import changed
// anything below the home folder outside the presets folder; takes back what it added
// inside.
void runPresetImport (const char* harness, const std::function<void (testenv::ScriptedUserInteraction&)>& import);

// Delivers every message posted so far (gives up after half a minute), and runs the page
// generation that the shared instance's sub-project has pending at once instead of when
// its timer fires, so that no page changes behind a harness's back.
void deliverMessages();

// Reports what a harness found and ends the process, as a sanitizer would.
[[noreturn]] void fail (const char* harness, const juce::String& what);

// Ends what processor() and generatorProcessor() made (before the framework goes); the next call makes it anew.
void releaseSharedObjects();

// For the libFuzzer program of the named harness, from LLVMFuzzerInitialize, once: the
// framework and a home folder of its own, and whatever libFuzzer writes kept in the
// program's folder workRoot/name (scripts/fuzz uses the same one), wherever the program
// was started: it runs there (starting itself again when it was started elsewhere), its
// findings go to "artifacts/" in it unless the command line says where, the inputs it adds
// to a corpus go to "corpus/" in it, not into a corpus folder outside, and paths on the
// command line that are relative to where it was started still find their files.
void startFuzzProgram (int argc, char** argv, const char* name, const char* workRoot);
}
