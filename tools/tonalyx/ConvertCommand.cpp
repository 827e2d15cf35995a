/*
 * Implements `convert`. parse splits the arguments into options and the single MIDI file, checks
 * them through ToolArguments and stores the switches. run loads the file into a
 * MidiConverterModel, applies the step length, places the window, sets the sustain, normalize and
 * grouping switches, and prints the window and group 0's pattern. placeWindow replays marker
 * placement in the order the model needs and returns notes on whatever it could not take. run
 * prints those notes to stderr after the pattern, with a warning when group 0 holds no note.
 */
#include "ConvertCommand.h"

#include <iostream>

#include "ToolArguments.h"
#include "converter/MidiConverterModel.h"
#include "tools/FileBytes.h"
#include "tools/MidiFileInput.h"

namespace
{
// The longest step a pattern takes.
constexpr int maxTicksPerStep = 9999;

// These options consume the next argument, so a value such as "-96" after --start is paired with
// its option instead of being taken as a switch.
const char* const valueOptions[] = { "--ticks-per-step", "--start", "--end" };

bool takesValue (const juce::String& arg)
{
    for (const auto* name : valueOptions)
        if (arg == name)
            return true;

    return false;
}

// "a window holds at most 512 steps (12288 ticks at 24 ticks per step)"
juce::String longestWindow (const MidiConverterModel& model)
{
    return "a window holds at most " + juce::String (model.maxSteps) + " steps ("
           + juce::String ((juce::int64) model.maxSteps * model.ticksPerStep) + " ticks at "
           + juce::String (model.ticksPerStep) + " ticks per step)";
}
}

juce::String ConvertCommand::usage()
{
    return "usage: tonalyx convert FILE.mid [--ticks-per-step N] [--start TICKS] [--end TICKS]\n"
           "                      [--sustain] [--normalize] [--group-all] [--triggers-from-notes] [--home DIR]\n"
           "\n"
           "Loads a MIDI file as the converter does and prints the conversion of note group 0.\n"
           "Ticks count 96 to the quarter note.\n"
           "  --ticks-per-step N      the length of one step, 1 to 9999 (default 24, a sixteenth note)\n"
           "  --start TICKS           the window's start, snapped as the start marker snaps it\n"
           "  --end TICKS             the window's end, snapped as the end marker snaps it (the\n"
           "                          nearest step plus two); default: the end of the material\n"

           "  --sustain               sustain pedal events lengthen notes (\"Consider sustain CCs\")\n"
           "  --normalize             velocities against the loudest note (\"Normalize velocity\")\n"
           "  --group-all             every note into group 0\n"
           "  --triggers-from-notes   grouped notes from 60 up play note value note - 60\n"
           "A window holds 4 to 512 steps (12288 ticks at 24 ticks per step) and ends with the\n"
           "material unless that is shorter than 4 steps; a --start or --end it cannot take, or\n"
           "material past its 512 steps, is said on stderr with where the window lies.\n"
           "Prints \"start S end E ticksPerStep N\" and the pattern string of group 0 on the next\n"
           "line. The notes of a file are in no group until --group-all puts them into group 0: without\n"
           "a note in it the pattern plays none, which stderr says too. A file that cannot be loaded\n"
           "prints the converter's reason and fails.";
}

juce::String ConvertCommand::parse (const juce::StringArray& args)
{
    juce::StringArray options;
    juce::StringArray files;

    for (int i = 0; i < args.size(); ++i)
    {
        // A value option given as the last argument has nothing to pair with, so it falls through
        // and is added alone, leaving the complaint to ToolArguments::parse.
        if (takesValue (args[i]) && i + 1 < args.size())
        {
            options.add (args[i]);
            options.add (args[++i]);
        }
        else if (args[i].startsWith ("-"))
        {
            options.add (args[i]);
        }
        else
        {
            files.add (args[i]);
        }
    }

    if (files.size() != 1)
        return files.isEmpty() ? "a MIDI file is required" : "only one MIDI file at a time";

    if (auto error = ToolArguments::checkPaths (files); error.isNotEmpty())
        return error;

    ToolArguments arguments;
    if (auto error = arguments.parse (options, { { "--ticks-per-step", true }, { "--start", true }, { "--end", true },
                                                 { "--sustain", false }, { "--normalize", false },
                                                 { "--group-all", false }, { "--triggers-from-notes", false } });
        error.isNotEmpty())
        return error;

    // A value that readInt rejects and a value out of range get the same message, so both "x" and
    // 10000 are refused with the 1 to 9999 range.
    if (arguments.has ("--ticks-per-step")
        && (! ToolArguments::readInt (arguments.value ("--ticks-per-step"), ticksPerStep) || ticksPerStep < 1 || ticksPerStep > maxTicksPerStep))
        return "bad value for --ticks-per-step: '" + arguments.value ("--ticks-per-step") + "' (expected 1 to "
               + juce::String (maxTicksPerStep) + ")";

    hasStart = arguments.has ("--start");
    // --start and --end only need to be integers here; the model snaps or limits them, and
    // placeWindow reports the result.
    if (hasStart && ! ToolArguments::readInt (arguments.value ("--start"), start))
        return "bad value for --start: '" + arguments.value ("--start") + "' (expected ticks)";

    hasEnd = arguments.has ("--end");
    if (hasEnd && ! ToolArguments::readInt (arguments.value ("--end"), end))
        return "bad value for --end: '" + arguments.value ("--end") + "' (expected ticks)";

    sustain = arguments.has ("--sustain");
    normalize = arguments.has ("--normalize");
    groupAll = arguments.has ("--group-all");
    triggersFromNotes = arguments.has ("--triggers-from-notes");
    file = ToolArguments::fileArgument (files[0]);
    return {};
}

int ConvertCommand::run()
{
    MidiConverterModel model (nullptr);

    if (! model.loadMidiFile (file, false))
    {
        // The model's text is what its box says; here the program, the file and the cause.
        juce::MemoryBlock bytes;
        // The file is read again only to tell a read failure from a parse failure. When the bytes
        // can be read, the model's own error is used; otherwise FileBytes explains why the read
        // failed.
        auto why = FileBytes::read (file, bytes, MidiFileInput::maxFileBytes)
                       ? model.lastLoadError : FileBytes::whyNotRead (file, MidiFileInput::maxFileBytes);
        // The model's generic text is replaced by one that says what is wrong with the file.
        if (why == "Couldn't load MIDI file!")
            why = "it is not a standard MIDI file";

        std::cerr << "tonalyx convert: cannot read " << file.getFullPathName() << ": " << why << std::endl;
        return 1;
    }

    if (ticksPerStep > 0)
        model.setTicksPerStep (ticksPerStep);

    // The window is placed only after the step length is set, because placement snaps to
    // model.ticksPerStep.
    const auto notes = placeWindow (model);

    model.setConsiderSustainCCs (sustain);
    model.setNormalizeVelocity (normalize);

    if (groupAll)
    {
        model.setCurrentGroupId (0);
        model.selectAllNotes();
    }

    // Runs after the grouping, so with --group-all the selection it converts is every note.
    if (triggersFromNotes)
        model.setSelectedNotesToCorrespondingTriggerNumbers();

    std::cout << "start " << model.startPositionInTicks << " end " << model.endPositionInTicks
              << " ticksPerStep " << model.ticksPerStep << "\n"
              << model.getPatternStringForGroupId (0) << std::endl;

    // Notes go to stderr after the pattern has gone to stdout, so stdout holds only the two result
    // lines.
    for (const auto& note : notes)
        std::cerr << "tonalyx convert: " << note << "\n";

    bool anyInGroup = false;

    // Checked after the switches are applied, so --group-all can make this true.
    for (const auto* note : model.notes)
        anyInGroup = anyInGroup || note->groupId == 0;

    if (! anyInGroup)
        std::cerr << "tonalyx convert: no note of " << file.getFileName() << " is in group 0, so the pattern plays"
                  << " none; --group-all puts every note into it\n";

    std::cerr << std::flush;
    return 0;
}

juce::StringArray ConvertCommand::placeWindow (MidiConverterModel& model) const
{
    // Placed as the markers are dragged, the start first, then the end (by default the end
    // of the material, at the step length now given). A start that the window's earlier end
    // held back is placed again once the end is where it was asked.
    if (hasStart)
        model.setStartPositionInTicks (start);

    // Without --end, the end is asked at the material's length, so the window follows the material
    // unless a limit cuts it short.
    const auto endAsked = hasEnd ? end : model.lengthInTicks;
    model.setEndPositionInTicks (endAsked);

    const int step = model.ticksPerStep;
    // A start counts as moved only when the model did not land it on the boundary nearest the
    // asked value. With a step of 24, a start of 30 snaps to 24, which is not a move, but 0 would
    // be.
    const auto startMoved = [&] { return hasStart && model.startPositionInTicks != MidiConverterModel::nearestStepBoundary (start, step); };

    // The end is set again after the second start, so the asked end is taken against the new
    // start.
    if (startMoved())
    {
        model.setStartPositionInTicks (start);
        model.setEndPositionInTicks (endAsked);
    }

    // What the window could not take beyond the snapping to steps (an end asked within the
    // material's last step ends with the material).
    juce::StringArray notes;
    const juce::int64 taken = model.startPositionInTicks, ends = model.endPositionInTicks, length = model.lengthInTicks;
    // The window has reached the model's maxSteps limit; for example, 512 steps of 24 ticks from a
    // start of 0 end at 12288.
    const bool longest = ends == taken + (juce::int64) model.maxSteps * step;

    // A start still moved was pushed either below an end 4 steps ahead (start > taken) or up to 0
    // (start < taken), and the comparison picks the explanation.
    if (startMoved())
        notes.add ("--start " + juce::String (start) + " is taken as " + juce::String (taken) + ": the window starts "
                   + (start > taken ? "at least 4 steps before its end (" + juce::String (ends) + ")" : juce::String ("at 0 at the earliest")));

    // The end marker snaps to the nearest boundary plus two steps. With a step of 24, --end 100
    // gives 96 + 48 = 144; any other taken end is reported.
    const auto snappedEnd = MidiConverterModel::nearestStepBoundary (end, step) + 2 * step;

    // An end that lands on the material's length is not reported when the asked end did not go
    // past it. Otherwise, a later end means the 4-step minimum, the material's length means the
    // material ended, and an earlier end means maxSteps.
    if (hasEnd && ends != snappedEnd && ! (ends == length && end <= length))
        notes.add ("--end " + juce::String (end) + " is taken as " + juce::String (ends) + ": "
                   + (ends > snappedEnd ? juce::String ("a window holds at least 4 steps")
                                        : ends == length ? juce::String ("the material ends there") : longestWindow (model)));
    else if (! hasEnd && longest && ends < length)
        notes.add ("the window ends at " + juce::String (ends) + ", before the material does at " + juce::String (length)
                   + ": " + longestWindow (model) + "; --start moves it");

    return notes;
}
