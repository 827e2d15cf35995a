#pragma once

#include <juce_core/juce_core.h>

#include "TransportPlan.h"
#include "tools/RunFiles.h"

struct InputMidi;

// Command line of tonalyx-host.
struct HostOptions
{
    juce::File plugin;
    juce::File midi;
    juce::File outMidi;
    juce::File outWav;
    juce::File stateIn;
    juce::File stateXml;    // a plug-in state as XML text, wrapped by the host before restoring
    juce::File stateOut;

    double sampleRate = 44100.0;
    int blockSize = 512;
    double bpm = 120.0;     // without --bpm, the MIDI file's first tempo, or 120
    bool bpmGiven = false;
    int loopBars = 0;       // 0: no loop
    double loopFrom = 0.0;  // --loop FROM:TO, in quarter notes
    double loopTo = 0.0;    // 0: no --loop
    juce::String loopGiven; // --loop as typed, for messages
    int loopRunPast = -1;   // samples a wrap's call runs past the loop's end; below 0: --preroll's
    bool loopUncut = false; // no call is cut where the loop wraps
    int bars = 0;           // 0: play up to the MIDI file's last event
    double tailMs = -1.0;   // below 0: one bar
    int bitsPerSample = 24;
    int roundPpq = 0;       // above 0: the musical position is given rounded to 1/roundPpq quarter
    int outPpq = 96;        // the output MIDI's ticks per quarter note
    int preroll = 0;        // samples the transport rolls before each start, in calls of their own
    double startAt = 0.0;   // the position in quarter notes where the transport starts rolling
    std::vector<TransportChange> changes; // --stop-play, --relocate and --jump, in the order given
    bool zeroCallAtStarts = false; // --zero-length-calls start
    int zeroCallEvery = 0;  // --zero-length-calls N; 0: none
    int newThreadEvery = 0; // every Nth process call on a new thread; 0: all on the run's thread
    bool stopped = false;
    bool stopAtBlockEnd = false; // a --bars run stops at the end of its last block, not within it
    bool info = false;
    bool printState = false;
    int openEditorMs = -1;  // below 0: the editor is not opened
    bool help = false;

    // The files above as the run reads and writes them, with the paths as typed, to be
    // checked before anything is written.
    RunFiles files;

    // With --midi, or without input for --bars bars into --out-wav (what the plug-in plays of its own).
    bool plays() const { return midi != juce::File() || (outWav != juce::File() && bars > 0); }
    bool opensEditor() const { return openEditorMs >= 0; }
    bool loops() const { return loopBars > 0 || loopTo > 0.0; }
    // The transport starts elsewhere than 0 or changes while it rolls.
    bool movesTransport() const { return startAt > 0.0 || ! changes.empty(); }
};

// Fills options from the arguments (without the program name). Returns an error
// text, empty when the command line is usable.
juce::String parseHostOptions (const juce::StringArray& args, HostOptions& options);

juce::String hostUsage();

// Empty when --bars, --loop-bars (in bars of numerator/denominator) and --tail-ms (at the
// options' tempo) each last at most maxPlayedQuarters, and a run that plays lasts no longer
// in all: the file up to its last event (at lastEventQuarters) or --bars, and the tail;
// otherwise the first part that is longer, or the parts of the whole, with their lengths.
// When the transport moves (options.movesTransport()), playedQuarters is how long the file or
// --bars lasts on the host's time line as it plays them (from --start-at, with the stops
// relocates and jumps), and the whole counts that instead.
juce::String refusalOfLength (const HostOptions& options, int numerator, int denominator, double lastEventQuarters,
                              double playedQuarters = -1.0);

// The host's time line for the options and the input: where the transport rolls and stands.
TransportSettings transportSettingsOf (const HostOptions& options, const InputMidi& input);
