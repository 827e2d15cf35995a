/*
 * Turns the host's command-line arguments into HostOptions, checks each value and how the options
 * combine, and builds the transport settings for a run. parseHostOptions reads the arguments in
 * order and fills the options through small checking helpers. It stops at the first error text,
 * then checks combinations that need every option seen, and records each input and output file in
 * options.files. refusalOfLength needs the MIDI file's signature and event positions, so it checks
 * lengths against maxPlayedQuarters separately. transportSettingsOf copies the options and the
 * input's signature into TransportSettings, working out the loop, the end and the tail on the way.
 */
#include "HostOptions.h"

#include "MidiSchedule.h"
#include "tools/OutputFile.h"
#include "tools/WorkingFolder.h"

#include <map>

#include <cmath>
#include <sys/utsname.h>

namespace
{

// Whole numbers without a fraction, others with two decimals.
juce::String numberText (double value)
{
    // Whole values print through an int64, so 4.0 gives "4". Others keep two decimals, so 2.25
    // gives "2.25" and 1/3 gives "0.33".
    return value == std::floor (value) ? juce::String ((juce::int64) value) : juce::String (value, 2);
}

// Where a VST3 bundle's loader finds the binary on this machine:
// Contents/<machine>-linux/<bundle name>.so.
juce::File loadedBinaryOf (const juce::File& bundle)
{
    // uname fills machine.machine with the processor name, such as "x86_64", which gives
    // Contents/x86_64-linux/Name.so for Name.vst3.
    struct utsname machine {};

    // An empty bundle, or a uname call that fails, gives an empty File instead of a made-up path.
    if (bundle == juce::File() || ::uname (&machine) != 0)
        return {};

    return bundle.getChildFile ("Contents").getChildFile (juce::String (machine.machine) + "-linux")
        .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

// The longest preroll, in samples: over a second at the highest rates.
constexpr int maxPreroll = 65536;
// These are the upper bounds for --zero-length-calls N and --new-thread-every N, and they are
// quoted back in the error texts.
constexpr int maxZeroCallEvery = 65536;
constexpr int maxNewThreadEvery = 65536;

// The text must be digits with at most one dot, and not a lone dot. "2.25", "4", ".5" and "3."
// pass, while "-1", "1e3", "1.2.3" and "" fail. With no sign allowed, a minimum of 0 already holds
// by form.
bool isNumber (const juce::String& text)
{
    // Both indexes are -1 when there is no dot and equal when there is exactly one, so a second
    // dot fails here.
    return text.isNotEmpty()
        && text.containsOnly ("0123456789.")
        && text.indexOfChar ('.') == text.lastIndexOfChar ('.')
        && text != ".";
}

// --stop-play AT:MS, --relocate AT:TO or --jump AT:TO, added to changes; an error text when malformed.
juce::String transportChange (const juce::String& name, const juce::String& value, std::vector<TransportChange>& changes)
{
    // This is the longest stop, 600000 ms, which is ten minutes.
    constexpr double longestStopMs = 600000.0;
    // --relocate and --jump both take AT:TO, so only --stop-play reads its second half as
    // milliseconds.
    const bool relocate = name != "--stop-play";
    // The halves are cut before the colon is checked. The colon < 0 test comes first in the
    // condition below, so a value without a colon is refused before either half is read.
    const auto colon = value.indexOfChar (':');
    const auto at = value.substring (0, colon);
    const auto second = value.substring (colon + 1);
    // The range is inclusive at both ends and is checked only after the text has the form of a
    // plain decimal number.
    const auto within = [] (const juce::String& text, double minimum, double maximum)
    {
        return isNumber (text) && text.getDoubleValue() >= minimum && text.getDoubleValue() <= maximum;
    };

    const auto last = numberText (maxPlayedQuarters);
    // For example, "--stop-play 8:500" passes with AT 8 and 500 ms, "8:0" is refused because the
    // time must be at least 1, and "8:2:3" is refused because "2:3" is not a number.
    if (colon < 0 || ! within (at, 0.0, maxPlayedQuarters)
        || ! (relocate ? within (second, 0.0, maxPlayedQuarters) : within (second, 1.0, longestStopMs)))
        return "bad value for " + name + ": '" + value + "' (expected "
               + (relocate ? "AT:TO, two positions in quarter notes from 0 to " + last + ", such as 8:2"
                           : "AT:MS, a position in quarter notes from 0 to " + last + " and a time in milliseconds from 1 to "
                                 + numberText (longestStopMs) + ", such as 8:500")
               + ")";

    TransportChange change;
    // The option's own text is kept so that later messages can name the change as it was given.
    change.given = name + " " + value;
    change.at = at.getDoubleValue();
    // A relocate and a jump set to, and jump tells them apart. A stop sets only stopMs, so its to
    // and jump keep TransportChange's defaults.
    if (relocate)
    {
        change.to = second.getDoubleValue();
        change.jump = name == "--jump";
    }
    else
        change.stopMs = second.getDoubleValue();

    // Changes are appended in the order given, so repeated options add up instead of replacing
    // each other.
    changes.push_back (change);
    // An empty text means success, and the caller stops the parse on any text that is not empty.
    return {};
}

// --loop FROM:TO into the options; an error text when malformed or empty.
juce::String loopPoints (const juce::String& value, HostOptions& options)
{
    // FROM and TO are split at the first colon, as for the transport changes, and a value without
    // a colon is refused below.
    const auto colon = value.indexOfChar (':');
    const auto from = value.substring (0, colon);
    const auto to = value.substring (colon + 1);
    // No minimum is needed because isNumber admits no sign, so both points lie from 0 to
    // maxPlayedQuarters.
    const auto within = [] (const juce::String& text)
    {
        return isNumber (text) && text.getDoubleValue() <= maxPlayedQuarters;
    };

    if (colon < 0 || ! within (from) || ! within (to))
        return "bad value for --loop: '" + value + "' (expected FROM:TO, two positions in quarter notes from 0 to "
               + numberText (maxPlayedQuarters) + ", such as 2.25:4.25)";

    // "4:4" and "4:2" are refused here because the loop must move forward. "2.25:4.25" passes with
    // loopFrom 2.25 and loopTo 4.25.
    if (to.getDoubleValue() <= from.getDoubleValue())
        return "bad value for --loop: '" + value + "' (its end " + to + " does not lie after its start " + from
               + ": the loop would play nothing)";

    // Since TO lies after FROM and FROM is at least 0, loopTo ends up above 0. Later code tests
    // loopTo > 0.0 to tell that --loop was given.
    options.loopFrom = from.getDoubleValue();
    options.loopTo = to.getDoubleValue();
    // The option's text is kept for messages about the loop, as it is for the transport changes.
    options.loopGiven = "--loop " + value;
    return {};
}
}

// This is the help text for the three ways to run the host and for each option's meaning, range
// and interplay. It is only returned, not printed here.
juce::String hostUsage()
{
    return "usage: tonalyx-host --plugin BUNDLE.vst3 --midi IN.mid --out-midi OUT.mid --out-wav OUT.wav\n"
           "           [--rate 44100] [--block 512] [--bpm N] [--loop-bars N] [--bars N]\n"
           "           [--loop FROM:TO] [--loop-run-past N] [--loop-uncut]\n"
           "           [--tail-ms MS] [--bits 16|24] [--stopped] [--round-ppq N] [--out-ppq N] [--preroll N]\n"
           "           [--start-at Q] [--stop-play AT:MS]... [--relocate AT:TO]... [--jump AT:TO]...\n"
           "           [--zero-length-calls start|N] [--stop-at-block-end] [--new-thread-every N]\n"
           "           [--state-in FILE] [--state-xml FILE] [--state-out FILE] [--print-state] [--info]\n"
           "           [--open-editor-ms MS]\n"
           "       tonalyx-host --plugin BUNDLE.vst3 --out-wav OUT.wav --bars N [--out-midi OUT.mid] [options as above]\n"
           "                       no input: what the plug-in plays of its own; the host stops for the tail\n"
           "       tonalyx-host --plugin BUNDLE.vst3 [--state-in FILE] [--info] [--print-state] [--state-out FILE]\n"
           "           [--open-editor-ms MS]\n"
           "       tonalyx-host --help\n"
           "\n"
           "  --bpm N              the tempo; without it the MIDI file's first tempo, or 120 when it\n"
           "                       gives none\n"
           "  --loop-bars N        the transport loops its first N bars (of the MIDI file's time\n"
           "                       signature): the position goes back to 0 every N bars and the\n"
           "                       input within them is sent again in each pass, until the file or\n"
           "                       --bars ends; the call that reaches the loop's end ends there and\n"
           "                       the next call starts at the loop's start (see --preroll and\n"
           "                       --loop-run-past for a wrap's call that runs past the end,\n"
           "                       --loop-uncut for calls not cut there)\n"
           "  --loop FROM:TO       the transport loops from position FROM to TO instead (quarter notes,\n"
           "                       decimal numbers, TO after FROM, such as 2.25:4.25; not with\n"
           "                       --loop-bars): the position goes back to FROM where it reaches TO, the\n"
           "                       input before FROM is sent once, the first time through, the input\n"
           "                       within the loop again in each pass, until the file or --bars ends,\n"
           "                       the calls cut as with --loop-bars; a roll from before FROM plays into\n"
           "                       the loop, one from TO or past it rolls on past it (see --start-at);\n"
           "                       the loop must last a sample at least\n"
           "  --loop-run-past N    with a loop, each wrap's call runs N samples (0 to 65536) past the\n"
           "                       loop's end (the position past it, still looping) and the next pass\n"
           "                       resumes N samples after the loop's start, the input of those N\n"
           "                       samples sent where the next pass plays it; without it N is\n"
           "                       --preroll's, so 0 cuts the call at the loop's end even with a\n"
           "                       preroll; the loop must last longer than N samples\n"
           "  --loop-uncut         with a loop, no call is cut where the position wraps: a call that\n"
           "                       crosses the loop's end gives the position of its first sample and\n"
           "                       runs on past the end, with a wrap in it for every pass that starts\n"
           "                       there (more than one when the loop is shorter than the call), for\n"
           "                       the plug-in to find from the loop points; the next call starts at the\n"
           "                       looped position. Positions are exact: a pass starts, and an event or\n"
           "                       a position given is played, at the first sample at or past its\n"
           "                       quarter note, so that the position read on from a call's start\n"
           "                       reaches the loop's end at the sample where the next pass starts\n"
           "                       and its input is sent; a preroll still comes before every start,\n"
           "                       but no call runs past the loop's end: not with --loop-run-past\n"
           "  --open-editor-ms MS  open the plug-in's editor in a window on the display, run for MS\n"
           "                       milliseconds and close it again (before playing, if --midi is given)\n"
           "  --round-ppq N        give the musical position rounded to the nearest 1/N of a quarter\n"
           "                       note, as a host that counts N ticks per quarter does (the sample\n"
           "                       position stays exact), in every call: prerolls, jumps, calls of 0\n"
           "                       samples too\n"
           "  --out-ppq N          the output MIDI's ticks per quarter note, 1 to 32767 (96 without it):\n"
           "                       a finer division shows where within a tick the plug-in sent each\n"
           "                       event\n"
           "  --preroll N          start the transport N samples (0 to 65536) before where it rolls\n"
           "                       from, as a host that compensates latency does: calls of their own\n"
           "                       for those N samples, at their musical position before the start, in\n"
           "                       blocks from the preroll's start, the last cut where the roll starts\n"
           "                       (one call of N when N is fewer than a block, more from a block on),\n"
           "                       then the rest of that block from the start and whole blocks from\n"
           "                       there (Ardour 7 rolls so), at every start; with a loop each wrap\n"
           "                       runs N samples past the loop's end (the position past it, still\n"
           "                       looping) and the next pass resumes N samples after the loop's start,\n"
           "                       the input of those N samples sent where the next pass plays it\n"
           "                       (--loop-run-past gives another number, --loop-uncut none)\n"
           "  --start-at Q         the transport rolls from position Q (quarter notes, a decimal number;\n"
           "                       4 is bar 2 of 4/4) instead of 0: from the sample nearest Q, whose\n"
           "                       exact position it gives (a hair off Q where a quarter is no whole\n"
           "                       number of samples, as a host gives it); a preroll ends there; the\n"
           "                       input before Q is not sent; with a loop, a Q at or past the\n"
           "                       loop's end rolls on past it, as a host that starts after its loop:\n"
           "                       the loop is given (looping, its points) but never wraps, the file's\n"
           "                       input from Q is sent, and the changes' positions lie past it too\n"
           "  --stop-play AT:MS    where the rolling transport reaches position AT (quarter notes) it\n"
           "                       stops: stopped calls of whole blocks at AT for MS milliseconds (rounded\n"
           "                       up to whole blocks), then it rolls again from AT, with a preroll; the\n"
           "                       notes held there get their note-off at the stop, the input goes on\n"
           "                       from AT\n"
           "  --relocate AT:TO     where the rolling transport reaches AT it moves to TO: one stopped\n"
           "                       call of a block at AT, then a new roll from TO, with a preroll; the\n"
           "                       notes held get their note-off at AT, the input goes on from TO\n"
           "  --jump AT:TO         where the rolling transport reaches AT it jumps to TO and rolls on:\n"
           "                       the call that reaches AT ends there and the next call starts at TO,\n"
           "                       playing, in the same blocks, with no stopped call and no preroll; the\n"
           "                       notes held get their note-off in that call, the input goes on from TO;\n"
           "                       a jump to the sample it leaves would not move and is refused\n"
           "                       (--stop-play, --relocate and --jump may be given more than once; each\n"
           "                       acts once, where the rolling transport first reaches its AT, in a\n"
           "                       later pass of a loop when it starts past it; an AT before the loop's\n"
           "                       start is reached in the first time through only)\n"
           "  --state-in FILE      before playing, restore a plug-in state that --state-out wrote\n"
           "  --state-out FILE     write the plug-in's state after the run (after playing, when it plays)\n"
           "  --stopped            the transport stays stopped for the whole run, its position at 0: the\n"
           "                       input is sent at its times, as a player plays into a stopped host\n"
           "  --stop-at-block-end  without --midi: the transport stops at the end of the block in which\n"
           "                       the bars end, as a host that changes its transport between blocks\n"
           "                       does (without it, the block is cut where the bars end)\n"
           "  --zero-length-calls start|N\n"
           "                       also call the plug-in with 0 samples, at the position and in the\n"
           "                       play state of the call that follows, as a host whose call carries\n"
           "                       only its transport or parameters: 'start' before the first call of\n"
           "                       every start (the first roll's or its preroll's, and each after a stop\n"
           "                       or relocate), N before the run's first call and every Nth call after\n"
           "                       it (1: before every call); they take no time on the time line\n"
           "  --new-thread-every N every Nth call of the plug-in (1 to 65536; counting every call, those\n"
           "                       of 0 samples too) runs on a thread made for it, joined before the\n"
           "                       next call, as a host that calls from a pool of threads does (1: each\n"
           "                       call on a new thread); the others run on the run's own thread\n"
           "\n"
           "  The WAV and the output MIDI run along the host's time line: sample 0 is where the first\n"
           "  roll starts (what the plug-in sends in the first preroll goes out at 0), a stop takes its\n"
           "  time, a relocate its stopped block, every later preroll its N samples, a jump none. A\n"
           "  note that the plug-in still holds where the run ends gets its note-off at the output\n"
           "  MIDI's end, the run's last position. The outputs are all written before any of them\n"
           "  takes its place: a run that fails (a full disk, a device that takes nothing) leaves\n"
           "  each as it was.";
}

// Fills options from the arguments and returns an empty text on success or the first error. Flags
// take no value, and every other option takes the next argument. A repeated option overwrites the
// earlier one, except that the transport changes accumulate. Fields that no option names keep the
// values they held on entry.
juce::String parseHostOptions (const juce::StringArray& args, HostOptions& options)
{
    // Each valued option's raw text is kept, the last one winning. It is used for messages and is
    // handed to files.output. Reading an absent name through operator[] gives an empty text.
    std::map<juce::String, juce::String> typed;     // the last path given with each option

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& name = args[i];

        if (name == "--stopped")     { options.stopped = true;    continue; }
        if (name == "--stop-at-block-end") { options.stopAtBlockEnd = true; continue; }
        if (name == "--loop-uncut")  { options.loopUncut = true;  continue; }
        if (name == "--info")        { options.info = true;       continue; }
        if (name == "--print-state") { options.printState = true; continue; }
        // --help returns at once, before the required-option checks, so it works without --plugin.
        if (name == "--help" || name == "-h") { options.help = true; return {}; }

        // A valued option given as the last argument has nothing to read.
        if (i + 1 >= args.size())
            return "missing value after " + name;

        // The ++i consumes the value, so the loop does not read it as a name. A value such as
        // "--out-wav" after --midi is taken as a path.
        const auto value = args[++i];
        typed[name] = value;

        auto number = [&] (double minimum, double maximum, double& out) -> juce::String
        {
            // The range is inclusive, so --rate 44100 passes and 7999 is refused. The out value is
            // written only when the check succeeds.
            if (! isNumber (value) || value.getDoubleValue() < minimum || value.getDoubleValue() > maximum)
                return "bad value for " + name + ": '" + value + "' (expected " + juce::String (minimum)
                       + " to " + juce::String (maximum) + ")";
            out = value.getDoubleValue();
            return {};
        };

        auto integer = [&] (int minimum, int maximum, int& out) -> juce::String
        {
            // The value is compared as a 64-bit number, so "99999999999" is refused instead of
            // wrapping, and only then is it read as an int. A sign, a dot or an empty value fails
            // the digit test, so "512.0" is refused.
            if (! value.containsOnly ("0123456789") || value.isEmpty()
                || value.getLargeIntValue() < minimum || value.getLargeIntValue() > maximum)
                return "bad value for " + name + ": '" + value + "' (expected a whole number from "
                       + juce::String (minimum) + " to " + juce::String (maximum) + ")";
            out = value.getIntValue();
            return {};
        };

        // An empty path would name the working folder.
        auto path = [&] (juce::File& out) -> juce::String
        {
            // Inputs are made absolute through WorkingFolder::absolutePath. Any text it returns is
            // a reason for failure and is prefixed with the path as typed.
            if (value.isEmpty())
                return "empty path after " + name + " (an empty path names no file)";

            juce::String absolute;
            if (const auto why = WorkingFolder::absolutePath (value, absolute); why.isNotEmpty())
                return value + ": " + why;

            out = juce::File (absolute);
            return {};
        };

        // An output's path as the system's open reads it: "x.mid/" is refused, "link/../x.mid"
        // resolved by the file system.
        auto outputPath = [&] (juce::File& out) -> juce::String
        {
            // Outputs go through OutputFile::fileOfPath instead. A reason it gives is reported as
            // a file that cannot be written.
            if (value.isEmpty())
                return "empty path after " + name + " (an empty path names no file)";

            if (const auto why = OutputFile::fileOfPath (value, out); why.isNotEmpty())
                return "cannot write " + value + ": " + why;

            return {};
        };

        juce::String error;

        // Each option here fills one field through a helper. The first helper error is returned
        // after the chain, at the error check below.
        if      (name == "--plugin")    error = path (options.plugin);
        else if (name == "--midi")      error = path (options.midi);
        else if (name == "--out-midi")  error = outputPath (options.outMidi);
        else if (name == "--out-wav")   error = outputPath (options.outWav);
        else if (name == "--state-in")  error = path (options.stateIn);
        else if (name == "--state-out") error = outputPath (options.stateOut);
        else if (name == "--state-xml") error = path (options.stateXml);
        else if (name == "--rate")      error = number (8000.0, 384000.0, options.sampleRate);
        else if (name == "--block")     error = integer (16, 8192, options.blockSize);
        else if (name == "--bpm")
        {
            // bpmGiven records that the tempo came from the command line. Without it, the usage
            // text gives the MIDI file's first tempo, or 120.
            error = number (minimumBpm, maximumBpm, options.bpm);
            options.bpmGiven = true;
        }
        else if (name == "--loop-bars" || name == "--bars")
        {
            // The length in bars depends on the signature; the whole run is bounded later.
            auto& bars = name == "--bars" ? options.bars : options.loopBars;
            // The helper's own message is replaced by one that names the bar limit. The exact
            // bound, which depends on the time signature, is applied in refusalOfLength.
            if (integer (1, (int) maxPlayedQuarters * 64, bars).isNotEmpty())
                error = "bad value for " + name + ": '" + value + "' (expected a whole number of bars from 1; a run plays"
                        " at most " + juce::String (maxPlayedBars) + " bars of 4/4, its tail included)";
        }
        else if (name == "--loop")      error = loopPoints (value, options);
        else if (name == "--loop-run-past") error = integer (0, maxPreroll, options.loopRunPast);
        else if (name == "--tail-ms")   error = number (0.0, 600000.0, options.tailMs);
        else if (name == "--open-editor-ms") error = integer (0, 3600000, options.openEditorMs);
        else if (name == "--round-ppq") error = integer (1, 1000000, options.roundPpq);
        else if (name == "--out-ppq")   error = integer (1, 32767, options.outPpq);
        else if (name == "--preroll")   error = integer (0, maxPreroll, options.preroll);
        else if (name == "--start-at")
            error = number (0.0, maxPlayedQuarters, options.startAt).isEmpty() ? juce::String()
                    : "bad value for --start-at: '" + value + "' (expected a position in quarter notes from 0 to "
                          + numberText (maxPlayedQuarters) + ")";
        else if (name == "--stop-play" || name == "--relocate" || name == "--jump")
            error = transportChange (name, value, options.changes);
        else if (name == "--zero-length-calls")
        {
            // "start" sets zeroCallAtStarts and leaves zeroCallEvery at 0, while a number clears
            // zeroCallAtStarts. The two never hold together, and the last one given wins.
            options.zeroCallAtStarts = value == "start";
            options.zeroCallEvery = 0;
            if (! options.zeroCallAtStarts && integer (1, maxZeroCallEvery, options.zeroCallEvery).isNotEmpty())
                error = "bad value for --zero-length-calls: '" + value + "' (expected start, or a whole number of calls from 1 to "
                        + juce::String (maxZeroCallEvery) + ")";
        }
        else if (name == "--new-thread-every") error = integer (1, maxNewThreadEvery, options.newThreadEvery);
        else if (name == "--bits")
        {
            // Only the exact texts "16" and "24" pass, so "024" is refused.
            if (value != "16" && value != "24")
                error = "bad value for --bits: '" + value + "' (expected 16 or 24)";
            else
                options.bitsPerSample = value.getIntValue();
        }
        else
            return "unknown option " + name;

        // The first error ends the parse, and the arguments after it are not read.
        if (error.isNotEmpty())
            return error;
    }

    // The plug-in is required in every form of the run, including --info.
    if (options.plugin == juce::File())
        return "--plugin is required";

    // A stopped transport never rolls, so the options that move a rolling one are refused with it.
    if (options.stopped && options.movesTransport())
        return "--start-at, --stop-play, --relocate and --jump move a rolling transport: not with --stopped";

    // With the transport stopped there is no start before which a zero-length call could go, so
    // only a call count is accepted.
    if (options.stopped && options.zeroCallAtStarts)
        return "bad value for --zero-length-calls: 'start' (with --stopped the transport never starts; give a number of calls)";

    // loopTo > 0 only after a valid --loop, so this catches both loop forms given together.
    if (options.loopBars > 0 && options.loopTo > 0.0)
        return "bad value for --loop: '" + typed["--loop"] + "' (--loop-bars gives a loop too: give one of them)";

    // A loopRunPast of 0 or more is treated as given, and it needs a loop to run past.
    if (options.loopRunPast >= 0 && ! options.loops())
        return "bad value for --loop-run-past: '" + typed["--loop-run-past"] + "' (there is no loop to run past: give --loop or"
               " --loop-bars)";

    // --loop-uncut cuts no call at the loop's end, so a run-past count has no place to apply.
    if (options.loopRunPast >= 0 && options.loopUncut)
        return "bad value for --loop-run-past: '" + typed["--loop-run-past"] + "' (with --loop-uncut no call is cut at the"
               " loop's end, so none runs a number of samples past it)";

    if (options.loopUncut && ! options.loops())
        return "--loop-uncut is for a loop: give --loop or --loop-bars";

    // The bundle is recorded as an input folder, and the binary that uname points to inside it is
    // recorded as an input too.
    options.files.inputFolder (options.plugin, "the plug-in given with --plugin");
    // The binary that is loaded, wherever a link in the bundle leads.
    options.files.input (loadedBinaryOf (options.plugin), "the binary of the plug-in given with --plugin");
    options.files.input (options.midi, "the input given with --midi");
    options.files.input (options.stateIn, "the input given with --state-in");
    options.files.input (options.stateXml, "the input given with --state-xml");

    // Outputs are recorded with their raw typed text alongside the resolved file. For an option
    // not given, that text is empty.
    options.files.output (options.outMidi, typed["--out-midi"], "the output given with --out-midi");
    options.files.output (options.outWav, typed["--out-wav"], "the output given with --out-wav");
    options.files.output (options.stateOut, typed["--state-out"], "the output given with --state-out");

    // A run with MIDI input writes both outputs, so both are required.
    if (options.midi != juce::File())
    {
        if (options.outMidi == juce::File() || options.outWav == juce::File())
            return "--out-midi and --out-wav are required with --midi";
        // With input, the run plays to the file's end, so there is no bar end for a block to stop
        // at.
        if (options.stopAtBlockEnd)
            return "--stop-at-block-end is for a run without --midi: with --midi the transport plays to the end";
    }
    else if (! options.plays() && ! options.info && ! options.printState && options.stateOut == juce::File()
             && ! options.opensEditor())
    {
        return "--midi is required (or --out-wav with --bars, or one of --info, --print-state, --state-out, --open-editor-ms)";
    }

    return {};
}

// Returns a text naming the first length past maxPlayedQuarters, or empty when none is. Each given
// length is checked on its own first: --bars and --loop-bars in the file's signature, and
// --tail-ms at the tempo. When the run plays, the played part plus its tail is checked as a whole.
juce::String refusalOfLength (const HostOptions& options, int numerator, int denominator, double lastEventQuarters,
                              double playedQuarters)
{
    // Only the signature is set on this Timeline, and it is used just for barQuarters.
    Timeline timeline;
    timeline.numerator = numerator;
    timeline.denominator = denominator;

    const auto signature = juce::String (numerator) + "/" + juce::String (denominator);
    const auto quarterNotes = [] (double quarters) { return numberText (quarters) + " quarter notes"; };
    const auto pastTheLimit = "past " + juce::String (maxPlayedBars) + " bars of 4/4 (" + quarterNotes (maxPlayedQuarters)
                              + "), the longest the host plays";

    const std::pair<juce::String, double> bars { "--bars " + juce::String (options.bars) + " in " + signature,
                                                 options.bars * timeline.barQuarters() };
    // Milliseconds become quarter notes at the tempo. For example, 2000 ms at 120 bpm gives 2000 ×
    // 120 / 60000 = 4 quarters. A negative tailMs means no --tail-ms, and it gives a negative
    // length that never exceeds the limit.
    const std::pair<juce::String, double> tailMs { "--tail-ms " + numberText (options.tailMs) + " at " + numberText (options.bpm) + " bpm",
                                                   options.tailMs * options.bpm / 60000.0 };

    const std::pair<juce::String, double> lengths[] = {
        bars,
        { "--loop-bars " + juce::String (options.loopBars) + " in " + signature, options.loopBars * timeline.barQuarters() },
        tailMs,
    };

    for (const auto& [what, quarters] : lengths)
        if (quarters > maxPlayedQuarters)
            return what + ": " + quarterNotes (quarters) + ", " + pastTheLimit;

    // A run that does not play has no played length, so only the lengths given directly are
    // bounded.
    if (! options.plays())
        return {};

    // The tail follows the file or --bars (the loop plays within them): the whole run is bounded too.
    auto played = options.bars > 0 ? bars : std::pair<juce::String, double> { "the MIDI file up to its last event", lastEventQuarters };
    // With moves of the transport, the length as played, when the caller gives one (0 or more),
    // replaces the plain length. A negative playedQuarters keeps the plain length. The name keeps
    // --bars when it was given.
    if (options.movesTransport() && playedQuarters >= 0.0)
    {
        played.first = (options.bars > 0 ? "--bars " + juce::String (options.bars) : played.first)
                       + " as the transport plays it (with --start-at, --stop-play, --relocate and --jump)";
        played.second = playedQuarters;
    }
    // Without --tail-ms, the tail is one bar in the file's signature, as transportSettingsOf plays
    // it.
    const auto tail = options.tailMs >= 0.0 ? tailMs : std::pair<juce::String, double> { "a tail of one bar of " + signature,
                                                                                        timeline.barQuarters() };
    // For example, a file whose last event lies at 30 quarters, with a 2000 ms tail at 120 bpm,
    // gives 30 + 4 = 34 quarters, which is compared with the limit.
    const auto whole = played.second + tail.second;

    if (whole > maxPlayedQuarters)
        return played.first + " (" + quarterNotes (played.second) + ") and " + tail.first + " (" + quarterNotes (tail.second)
               + "): " + quarterNotes (whole) + " in all, " + pastTheLimit;

    return {};
}

// Builds the settings a run plays by, from the parsed options and the input's time signature and
// last event. It assumes the options already passed parseHostOptions and refusalOfLength.
TransportSettings transportSettingsOf (const HostOptions& options, const InputMidi& input)
{
    TransportSettings settings;
    auto& timeline = settings.timeline;
    timeline.sampleRate = options.sampleRate;
    timeline.bpm = options.bpm;
    timeline.numerator = input.numerator;
    timeline.denominator = input.denominator;
    // loopTo > 0 marks a --loop. For example, 2.25:4.25 gives a loop that starts at 2.25 and lasts
    // 2 quarters. Otherwise the loop is --loop-bars whole bars from its default start, and its
    // length is 0 when there is no loop.
    if (options.loopTo > 0.0)
    {
        timeline.loopStartQuarters = options.loopFrom;
        timeline.loopQuarters = options.loopTo - options.loopFrom;
    }
    else
    {
        timeline.loopQuarters = options.loopBars * timeline.barQuarters();
    }

    // --stopped is the only way the settings start with the transport not playing.
    settings.playing = ! options.stopped;
    settings.blockSize = options.blockSize;
    settings.preroll = options.preroll;
    settings.loopRunPast = options.loopRunPast;
    settings.loopGiven = options.loopGiven;
    settings.startQuarters = options.startAt;
    // The run ends after --bars bars when that option is given, else at the input's last event.
    // The tail comes after this end.
    settings.endQuarters = options.bars > 0 ? options.bars * timeline.barQuarters() : input.lastEventQuarters();
    // --tail-ms rounds to the nearest sample, so 500 ms at 44100 Hz gives 22050. Without it, the
    // tail is the sample that timeline.sampleAt gives for one bar's position.
    settings.tailSamples = options.tailMs >= 0.0 ? (juce::int64) std::llround (options.tailMs * options.sampleRate / 1000.0)
                                                 : timeline.sampleAt (timeline.barQuarters());
    // Without input the host plays the bars and stands still for the tail.
    settings.stopsForTail = options.midi == juce::File();
    settings.stopAtBlockEnd = options.stopAtBlockEnd;
    // The transport changes are copied in the order they were given on the command line.
    settings.changes = options.changes;
    settings.zeroCallAtStarts = options.zeroCallAtStarts;
    settings.zeroCallEvery = options.zeroCallEvery;
    // The tail's samples above are the nearest, whatever the loop.
    timeline.uncut = options.loopUncut;
    return settings;
}
