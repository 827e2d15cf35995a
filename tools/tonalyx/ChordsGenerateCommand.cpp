/*
 * Runs one chord-progression algorithm and prints its chords and data string. parse validates the
 * options into fields, with -1 and an empty string marking a key or scale that was not given. run
 * loads the algorithm from a file or from the shipped set, builds a scale from the options and
 * generates into a MIDI file at 96 ticks per quarter note. It prints only when the generator
 * reports this algorithm and wrote exactly one track. chordLines groups note-ons with equal time
 * stamps into one line per chord.
 */
#include "ChordsGenerateCommand.h"

#include <iostream>

#include "ShippedChordAlgorithms.h"
#include "ToolArguments.h"
#include "chords/ChordProgressionGenerator.h"
#include "harmony/ScaleModel.h"
#include "storage/MidiDataModel.h"

namespace
{
// "start-end bass [notes]" per chord: the note-ons of one time, the first being the bass;
// end is the tick after the chord's note-offs.
juce::StringArray chordLines (const juce::MidiMessageSequence& sequence)
{
    juce::StringArray lines;
    juce::Array<int> notes;
    // start begins at -1, so the first note-on, at any time from 0 on, opens a new chord; end
    // holds the latest note-off of the chord gathered so far.
    double start = -1.0, end = 0.0;

    // Writes the chord being gathered, if there is one, and clears it for the next chord.
    const auto flush = [&]
    {
        if (notes.isEmpty())
            return;
        juce::String line;
        // Times are printed without decimals, and end as one tick past the latest note-off. For
        // example, note-ons at 0 with note-offs at 383 give "0-384". The first note gathered is
        // printed as the bass.
        line << juce::String (start, 0) << "-" << juce::String (end + 1.0, 0) << " " << notes[0] << " [";
        for (int i = 1; i < notes.size(); ++i)
            line << (i > 1 ? " " : "") << notes[i];
        lines.add (line + "]");
        notes.clearQuick();
    };

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto& message = sequence.getEventPointer (i)->message;
        // Note-offs are skipped here and reached through their matching note-on instead.
        if (! message.isNoteOn())
            continue;

        // A new time stamp closes the previous chord; the match must be exact, so notes one tick
        // apart make two chords.
        if (message.getTimeStamp() != start)
        {
            flush();
            start = message.getTimeStamp();
            end = start;
        }
        notes.add (message.getNoteNumber());
        // A note-on without a note-off yields 0 here, which jmax ignores because end already
        // starts at the chord's start.
        end = juce::jmax (end, sequence.getTimeOfMatchingKeyUp (i));
    }

    flush();
    return lines;
}
}

juce::String ChordsGenerateCommand::usage()
{
    return "usage: tonalyx chords generate (--algo FILE | --name NAME) [--seed N] [--key K] [--scale S]\n"
           "    one line \"start-end bass [notes]\" per chord (ticks, 96 per quarter note), then the data\n"
           "    string. Without --key and --scale the algorithm picks its key and scale from its own\n"
           "    \"key:\" and \"scale:\" rules, at random (the same for the same --seed); --key and --scale\n"
           "    lock it to that key and scale (the scale Major with --key alone, the key C with --scale alone)";
}

juce::String ChordsGenerateCommand::parse (const juce::StringArray& args)
{
    ToolArguments arguments;
    if (auto error = arguments.parse (args, { { "--algo", true }, { "--name", true }, { "--seed", true },
                                              { "--key", true }, { "--scale", true } });
        error.isNotEmpty())
        return error;

    // True when both options are given or neither is.
    if (arguments.has ("--algo") == arguments.has ("--name"))
        return "give either --algo or --name";

    if (arguments.has ("--algo"))
    {
        algorithmFile = ToolArguments::fileArgument (arguments.value ("--algo"));
        if (! algorithmFile.existsAsFile())
            return "no such file: " + arguments.value ("--algo");
    }
    // With --algo this name is empty; run replaces it with the name the generator lists the file
    // under.
    algorithmName = arguments.value ("--name");

    if (arguments.has ("--seed"))
    {
        const auto text = arguments.value ("--seed");
        // One leading minus is allowed. The limit of 18 digits keeps any value within a 64-bit
        // integer.
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
        if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 18)
            return "bad value for --seed: '" + text + "' (expected a whole number)";
        seeded = true;
        seed = text.getLargeIntValue();
    }

    if (arguments.has ("--key"))
    {
        // Matched against the root names ignoring case; the index found becomes the root note.
        root = ScaleModel::getRootNames().indexOf (arguments.value ("--key"), true);
        if (root < 0)
            return "unknown key: '" + arguments.value ("--key") + "' (C, C#, D, ... B)";
    }

    scaleName = arguments.value ("--scale");
    // An empty value after --scale is an error, whereas leaving out --scale keeps scaleName empty
    // to mean not given.
    if (arguments.has ("--scale") && scaleName.isEmpty())
        return "--scale needs a scale name";

    return {};
}

int ChordsGenerateCommand::run()
{
    ChordProgressionGenerator generator;
    auto name = algorithmName;

    // A default-constructed File means --algo was not given.
    if (algorithmFile != juce::File())
    {
        juce::StringArray lines;
        algorithmFile.readLines (lines);

        if (! generator.addAlgorithm (algorithmFile.getFileNameWithoutExtension(), lines, true))
        {
            std::cerr << "tonalyx chords generate: " << algorithmFile.getFullPathName() << " holds no rule" << std::endl;
            return 1;
        }

        // the name it was listed under: its "Name" line's, else the file's
        name = generator.algorithmNames.strings.getLast();
    }
    else
    {
        // The shipped algorithms are registered only on this path, so an algorithm from a file is
        // the only one in its generator.
        ShippedChordAlgorithms::registerAll (generator);
        if (! generator.algorithms.contains (name))
        {
            std::cerr << "tonalyx chords generate: no shipped algorithm is named '" << name << "'; there are:\n  "
                      << ShippedChordAlgorithms::listedNames (generator).joinIntoString ("\n  ") << std::endl;
            return 1;
        }
    }

    // Either option locks the key and scale; the one not given falls back to key C or scale Major
    // below.
    const bool locked = root >= 0 || scaleName.isNotEmpty();
    ScaleModel scale;

    if (scaleName.isNotEmpty() && ! scale.scaleNames.contains (scaleName))
    {
        std::cerr << "tonalyx chords generate: unknown scale '" << scaleName << "'; there are:\n  "
                  << scale.scaleNames.joinIntoString ("\n  ") << std::endl;
        // An unknown scale exits with 2, unlike the other failures in run, which exit with 1.
        return 2;
    }

    // jmax turns the -1 of an absent key into root 0.
    scale.setRootNote (juce::jmax (0, root));
    scale.setScaleNameFromString (scaleName.isNotEmpty() ? scaleName : juce::String ("Major"));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    juce::MidiMessageSequence sequence;

    // Only the seeded call is given a seed, which makes its result the same for the same --seed.
    if (seeded)
        generator.generateChordProgression (name, &file, &sequence, &scale, locked, seed);
    else
        generator.generateChordProgression (name, &file, &sequence, &scale, locked);

    // A run counts only if the generator reports this algorithm as the last one it ran and left
    // exactly one track; otherwise nothing is printed.
    if (generator.lastAlgorithmName != name || file.getNumTracks() != 1)
    {
        std::cerr << "tonalyx chords generate: '" << name << "' made no progression (its bass line and chords"
                  << " do not match its chord count)" << std::endl;
        return 1;
    }

    for (const auto& line : chordLines (*file.getTrack (0)))
        std::cout << line << "\n";

    // The data string uses a fixed 120 bpm, the same 96 ticks per quarter note, the generated
    // track and the scale built above.
    MidiDataModel data;
    data.bpm = 120.0;
    data.ticksPerQuarterNote = 96;
    data.sequence = *file.getTrack (0);
    data.scale = scale;
    std::cout << data.getString() << std::endl;
    return 0;
}
