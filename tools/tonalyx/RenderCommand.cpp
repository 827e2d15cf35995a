#include "RenderCommand.h"

#include <iostream>

#include "ChordProgressionSession.h"
#include "ChordsLoadCommand.h"
#include "ToolArguments.h"
#include "generator/BuiltInPages.h"
#include "generator/GeneratorModel.h"
#include "generator/RenderExecutor.h"
#include "tools/ClosestWords.h"
#include "tools/FileBytes.h"
#include "tools/LeadingNumbers.h"
#include "tools/MadeOutputFolder.h"
#include "tools/MessageDispatch.h"
#include "tools/MidiTools.h"
#include "tools/OutputFile.h"
#include "tools/RunFiles.h"
#include "tools/TextInput.h"

namespace
{
// A script file's text; empty when it cannot be read (not a regular file, or too large).
juce::String textOf (const juce::File& file)
{
    juce::String text;
    TextInput::readFile (file, text);
    return text;
}

juce::File fromWorkingDirectory (const juce::String& path)
{
    return ToolArguments::fileArgument (path);
}

// C, A minor, F and G, one 4/4 bar each, in C major: the progression a new instance
// starts with.
juce::String defaultProgression()
{
    const int chords[4][4] = { { 36, 48, 52, 55 }, { 45, 57, 60, 52 }, { 41, 53, 57, 60 }, { 43, 55, 59, 62 } };
    juce::String data = "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:0;data:";

    for (int c = 0; c < 4; ++c)
    {
        for (int note : chords[c])
            data << "N" << note << ",100:" << c * 384 << "|";

        for (int note : chords[c])
            data << "n" << note << ":" << (c + 1) * 384 << "|";
    }

    data << ";";
    return data + "^" + data;
}

juce::String loadProgression (ChordProgressionSession& session, const juce::File& file)
{
    auto& model = session.model();

    if (file == juce::File())
        return model.loadChordProgressionFromDataString (defaultProgression(), false) ? juce::String()
                                                                                      : "the default progression did not load";

    if (file.hasFileExtension ("mid;midi"))
    {
        if (! FileBytes::isRegularFile (file))
            return "cannot read " + file.getFullPathName() + ": " + FileBytes::whyNotRead (file);

        model.loadChordProgressionFromMidiFile (file.getFullPathName());
        return model.chordProgressionAvailable ? juce::String() : "no chord progression in " + file.getFullPathName()
                                                                      + " (" + session.lastBoxMessage() + ")";
    }

    juce::String error;
    const auto text = ChordsLoadCommand::readProgressionText (file, error);

    if (error.isEmpty())
        error = session.loadText (text, file);

    return error;
}

PatchModel& addPreset (GeneratorModel& generator, const juce::String& name, const juce::String& script)
{
    auto* patch = generator.patchModels.add (new PatchModel (generator.renderModel, &generator));
    patch->setName (name);          // the name unless the script's "Name:" gives one
    patch->setModelFromScript (script);

    patch->isCurrentlyAvailable = true;
    patch->isShowing = true;
    patch->isDataGenerated = false;
    return *patch;
}

// Empties the library the instance loaded, so that only the presets added next count,
// in the export's folder decisions too.
void emptyLibrary (GeneratorModel& generator)
{
    generator.patchModels.clear();
    generator.resetNameCounts();
    generator.renderCountsByName.clear();
}

// The tags of every --tags value ("A,B"), trimmed, without empty ones.
juce::StringArray tagsFrom (const juce::StringArray& values)
{
    juce::StringArray result;

    for (const auto& value : values)
        result.addTokens (value, ",", "");

    result.trim();
    result.removeEmptyStrings();
    return result;
}

// "name | package | tag, tag": the package as the preset carries it, the tags in its order.
juce::String listingLine (const PatchModel& patch)
{
    return (patch.name + " | " + patch.getParentPackage() + " | " + patch.tags.joinIntoString (", ")).trimEnd();
}

// The filter of the generator's tag-search panel: the search text, then each tag selected.
void applyFilter (GeneratorModel& generator, const juce::String& searchText, const juce::StringArray& tags)
{
    generator.setSearchString (searchText);

    for (const auto& tag : tags)
        generator.selectTag (tag, true);

    generator.filterPatches();
}

// Why a selection from the library is refused, empty when it is not: a tag that no preset
// carries, named with the tags closest to it (tags match as written, as in the generator's
// tag search); for an export also a search that passes no preset.
juce::String refusalOfSelection (const GeneratorModel& generator, const juce::String& searchText,
                                 const juce::StringArray& tags, bool forExport)
{
    juce::StringArray carried;

    for (auto* patch : generator.patchModels)
        carried.mergeArray (patch->tags);

    carried.sortNatural();

    for (const auto& tag : tags)
    {
        if (carried.contains (tag))
            continue;

        const auto closest = ClosestWords::of (tag, carried);
        return "no preset carries the tag \"" + tag + "\" (tags match as written); "
               + (closest.isEmpty() ? "the tags are: " + carried.joinIntoString (", ")
                                    : "the closest: " + closest.joinIntoString (", "));
    }

    if (! forExport || ! generator.getAvailablePatchModels().isEmpty())
        return {};

    juce::StringArray given;

    if (searchText.isNotEmpty())
        given.add ("--filter \"" + searchText + "\"");

    if (! tags.isEmpty())
        given.add ("--tags " + tags.joinIntoString (","));

    return "no preset of the library passes " + given.joinIntoString (" and ")
           + ", so there is nothing to render (render --list shows what passes)";
}

// Every note of every track: "tick note velocity length channel".
void printNotes (const juce::MidiFile& file, bool dump)
{
    juce::MidiMessageSequence all;

    for (int t = 0; t < file.getNumTracks(); ++t)
        all.addSequence (*file.getTrack (t), 0.0);

    all.sort();
    all = MidiTools::withMatchedPairs (std::move (all));

    for (int i = 0; i < all.getNumEvents(); ++i)
    {
        const auto& m = all.getEventPointer (i)->message;

        if (! m.isNoteOn())
            continue;

        const auto tick = (juce::int64) m.getTimeStamp();
        const auto off = all.getEventPointer (i)->noteOffObject;
        const auto length = off != nullptr ? (juce::int64) off->message.getTimeStamp() - tick : (juce::int64) -1;
        std::cout << tick << " " << m.getNoteNumber() << " " << (int) m.getVelocity() << " " << length << " "
                  << m.getChannel() << "\n";
    }

    if (dump)
        for (int i = 0; i < all.getNumEvents(); ++i)
        {
            const auto& m = all.getEventPointer (i)->message;
            std::cout << "event " << (juce::int64) m.getTimeStamp() << " " << m.getDescription() << "\n";
        }

    std::cout << std::flush;
}
}

juce::String RenderCommand::usage()
{
    return "usage: tonalyx render [--chords FILE.cps|FILE.mid] (--preset NAME | --script FILE.txt) [--out FILE.mid] [--dump]\n"
           "       tonalyx render --library FOLDER [--chords FILE] --out DIR [--threads N]\n"
           "       tonalyx render --library-all [--filter TEXT] [--tags A,B] [--chords FILE] --out DIR [--threads N]\n"
           "       tonalyx render --list [--filter TEXT] [--tags A,B]\n"
           "    renders one preset over the chord progression (the default one without --chords) and prints\n"
           "    its notes, one \"tick note velocity length channel\" per line (96 ticks per quarter note);\n"
           "    --preset names a built-in page (\"Chords\", \"chordsWithoutBass\"); a preset of the library is\n"
           "    rendered with --library-all --filter NAME --out DIR; --dump adds every event.\n"
           "    With --library every \"*.txt\" patch script of the folder is rendered and exported into DIR\n"
           "    as the generator's export does, on N render threads (1 to 4); --library-all does the same\n"
           "    with the shipped preset library.\n"
           "    --list prints the shipped library in its order, one \"name | package | tag, tag\" line per\n"
           "    preset, and then \"N of M presets\". --filter sets the generator's search text (free text,\n"
           "    \"pkg(PACKAGE)\", \"pf(FAMILY)\") and --tags selects tags; a preset is listed (or, with\n"
           "    --library-all, rendered) when it passes both, as in the generator's tag search (tags\n"
           "    match as written). A tag no preset carries is refused with the tags closest to it, and\n"
           "    so is an export that would render no preset, before anything is made.";
}

juce::String RenderCommand::parse (const juce::StringArray& args)
{
    ToolArguments arguments;

    if (auto error = arguments.parse (args, { { "--chords", true }, { "--preset", true }, { "--script", true },
                                              { "--library", true }, { "--library-all", false }, { "--list", false },
                                              { "--filter", true, true }, { "--tags", true, true }, { "--out", true },
                                              { "--threads", true }, { "--dump", false } });
        error.isNotEmpty())
        return error;

    if (arguments.has ("--chords"))
        chords = fromWorkingDirectory (arguments.value ("--chords"));

    if (arguments.has ("--out"))
        out = fromWorkingDirectory (arguments.value ("--out"));

    outGiven = arguments.value ("--out");

    dump = arguments.has ("--dump");
    list = arguments.has ("--list");
    libraryAll = arguments.has ("--library-all");
    const bool filtered = arguments.has ("--filter") || arguments.has ("--tags");
    searchText = arguments.value ("--filter");
    tags = tagsFrom (arguments.values ("--tags"));

    const bool onePreset = arguments.has ("--preset") || arguments.has ("--script");

    if (filtered && ! list && ! libraryAll)
    {
        if (onePreset || arguments.has ("--library"))
            return "--filter and --tags go with --list or --library-all";

        list = true;    // a filter alone lists what passes it
    }

    if (list)
    {
        if (libraryAll || onePreset || arguments.has ("--library") || arguments.has ("--chords")
            || arguments.has ("--out") || arguments.has ("--threads") || dump)
            return "--list goes without --library-all, --preset, --script, --library, --chords, --out, --threads and --dump";

        return {};
    }

    auto readThreads = [&]() -> juce::String
    {
        if (out == juce::File())
            return (libraryAll ? "--library-all" : "--library") + juce::String (" needs --out DIR");

        threads = arguments.has ("--threads") ? LeadingNumbers::readInt (arguments.value ("--threads")) : RenderExecutor::defaultNumThreads();

        if (threads < 1 || threads > RenderExecutor::maxThreads)
            return "--threads takes 1 to " + juce::String (RenderExecutor::maxThreads);

        return {};
    };

    if (libraryAll)
    {
        if (onePreset || arguments.has ("--library") || dump)
            return "--library-all goes without --preset, --script, --library and --dump";

        return readThreads();
    }

    if (arguments.has ("--library"))
    {
        if (onePreset || dump)
            return "--library goes without --preset, --script and --dump";

        library = fromWorkingDirectory (arguments.value ("--library"));

        if (! library.isDirectory())
            return library.exists() ? arguments.value ("--library") + ": it is a file, not a folder"
                                    : "no such folder: " + arguments.value ("--library");

        return readThreads();
    }

    if (arguments.has ("--threads"))
        return "--threads goes with --library or --library-all";

    if (arguments.has ("--preset") == arguments.has ("--script"))
        return "give either --preset or --script";

    // One preset's --out is a file: its path is read as the system's open reads it.
    if (arguments.has ("--out"))
        if (const auto error = arguments.outputFile ("--out", out); error.isNotEmpty())
            return error;

    presetName = arguments.value ("--preset");

    if (arguments.has ("--preset") && presetName != "Chords" && presetName != "chordsWithoutBass")
        return "unknown preset \"" + presetName + "\": --preset names a built-in page (Chords, chordsWithoutBass); "
               "a preset of the library is rendered with --library-all --filter \"" + presetName + "\" --out DIR";

    if (arguments.has ("--script"))
    {
        script = fromWorkingDirectory (arguments.value ("--script"));

        if (! script.exists())
            return "no such file: " + arguments.value ("--script");
    }

    return {};
}

namespace
{
int fail (const juce::String& reason)
{
    std::cerr << "tonalyx render: " << reason << std::endl;
    return 1;
}

// Renders every available preset on the render threads and exports it into out, as the
// generator's export does; prints the files below out, then the summary. Failures: a
// preset that was not rendered, a file that could not be written.
// A stop meanwhile removes the folder when the run made it; in one that was there, the
// files finished so far stay whole.
int renderAndExport (GeneratorModel& generator, ChordProgressionSession& session, const juce::File& out, int threads)
{
    MadeOutputFolder outFolder;

    if (const auto why = outFolder.make (out); why.isNotEmpty())
        return fail ("could not make the folder " + out.getFullPathName() + ": " + why);

    // What loading the progression sent arrives before the run, not in the middle of it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    const auto presets = generator.getAvailablePatchModels();

    for (auto* patch : presets)
        patch->isDataGenerated = false;

    auto& executor = *generator.renderExecutor;
    executor.setNumThreads (threads);
    // The workers' render contexts are set-up, as loading the library is: made before the
    // clock starts, they are kept for every later run.
    executor.prepareRenderContexts();

    const auto boxesBefore = session.numBoxes();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Into the folder the run made, through what it holds, whatever its name leads to by then.
    executor.startRun (true, outFolder.through (out).getFullPathName(), false);
    MessageDispatch::runUntil ([&] { return ! executor.isRunning(); });
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    outFolder.keep();
    juce::StringArray notRendered;

    for (auto* patch : presets)
        if (! patch->isDataGenerated)
            notRendered.add (patch->name);

    // The export's box lists the files that could not be written, one a line after its first,
    // each by its path below the export folder ("?" for one it could not name).
    juce::StringArray notWritten;
    const auto box = session.numBoxes() > boxesBefore ? session.lastBoxMessage() : juce::String();

    if (box.isNotEmpty())
    {
        notWritten.addLines (box.fromFirstOccurrenceOf ("\n", false, false));
        notWritten.removeEmptyStrings();
    }

    auto written = out.findChildFiles (juce::File::findFiles, true, "*.mid");
    written.sort();

    for (const auto& file : written)
        std::cout << file.getRelativePathFrom (out).replace ("\\", "/") << "\n";

    const int rendered = presets.size() - notRendered.size();
    std::cout << "rendered " << rendered << " of " << presets.size() << " presets on " << threads << (threads == 1 ? " thread in " : " threads in ")
              << juce::String (elapsed, 1) << " ms (" << juce::roundToInt (rendered * 1000.0 / juce::jmax (elapsed, 0.001))
              << " presets/s)\n"
              << "files written: " << juce::jmax (0, rendered - notWritten.size()) << "\n"
              << "failures: " << notRendered.size() + notWritten.size() << std::endl;

    for (const auto& name : notRendered)
        std::cerr << "tonalyx render: not rendered: " << name << "\n";

    for (const auto& file : notWritten)
        std::cerr << "tonalyx render: not written: "
                  << (file.startsWith ("?: ") ? juce::String() : juce::File::addTrailingSeparator (out.getFullPathName())) << file << "\n";

    if (box.isNotEmpty() && notWritten.isEmpty())
        std::cerr << "tonalyx render: " << box << "\n";

    std::cerr << std::flush;
    return notRendered.isEmpty() && box.isEmpty() ? 0 : 1;
}
}

juce::String RenderCommand::defaultProgressionText()
{
    return defaultProgression();
}

int RenderCommand::run()
{
    RunFiles runFiles;
    runFiles.input (chords, "the input given with --chords");
    runFiles.input (script, "the input given with --script");
    runFiles.inputFolder (library, "the folder given with --library");

    if (library != juce::File() || libraryAll)
        runFiles.outputFolder (out, outGiven, "the output given with --out");
    else
        runFiles.output (out, outGiven, "the output given with --out");

    if (const auto why = runFiles.check(); why.isNotEmpty())
        return fail (why);

    // One preset's file goes into a folder that is made first, as the other programs make
    // theirs: a folder that cannot be made fails the run before anything is rendered.
    MadeOutputFolder outFolder;

    if (out != juce::File() && library == juce::File() && ! libraryAll)
    {
        if (const auto why = outFolder.make (out.getParentDirectory()); why.isNotEmpty())
            return fail ("could not write " + out.getFullPathName() + ": " + why);

        // A folder or a socket there is refused before the notes are rendered and printed.
        if (const auto target = OutputFile::inspect (out); target.refusal.isNotEmpty())
            return fail ("cannot write " + out.getFullPathName() + ": " + target.refusal);
    }

    // A script that cannot be read or says nothing would render nothing without a word.
    juce::String scriptText;

    if (script != juce::File())
    {
        if (! TextInput::readFile (script, scriptText))
            return fail ("cannot read the script " + script.getFullPathName() + ": "
                         + FileBytes::whyNotRead (script, TextInput::defaultMaxFileBytes));

        if (scriptText.trim().isEmpty())
            return fail ("the script " + script.getFullPathName() + " holds no command");
    }

    ChordProgressionSession session;
    auto& generator = session.generator();

    // The library the instance loaded is listed, filtered and rendered as it is.
    if (list || libraryAll)
    {
        const auto total = generator.patchModels.size();
        applyFilter (generator, searchText, tags);

        // Refused before the export's folder is made.
        if (const auto why = refusalOfSelection (generator, searchText, tags, libraryAll); why.isNotEmpty())
            return fail (why);

        if (list)
        {
            const auto presets = generator.getAvailablePatchModels();

            for (auto* patch : presets)
                std::cout << listingLine (*patch) << "\n";

            std::cout << presets.size() << " of " << total << " presets" << std::endl;
            return 0;
        }
    }
    else
    {
        emptyLibrary (generator);
    }

    if (const auto error = loadProgression (session, chords); error.isNotEmpty())
        return fail (error);

    if (libraryAll)
        return renderAndExport (generator, session, out, threads);

    if (library == juce::File())
    {
        auto& patch = script != juce::File()
                          ? addPreset (generator, script.getFileNameWithoutExtension(), scriptText)
                          : addPreset (generator, presetName, "simple: " + BuiltInPages::forSource (presetName));

        generator.generatePatchesOutputTask (true, nullptr, {}, {});

        if (! patch.isDataGenerated)
            return fail ("the preset \"" + patch.name + "\" was not rendered");

        printNotes (patch.midiFile, dump);

        if (out != juce::File())
            if (const auto error = patch.writeMidiFileToFile (outFolder.through (out), true); error.isNotEmpty())
                return fail ("could not write " + out.getFullPathName() + ": " + error);

        return 0;
    }

    auto files = library.findChildFiles (juce::File::findFiles, false, "*.txt");
    files.sort();

    for (const auto& file : files)
        addPreset (generator, file.getFileNameWithoutExtension(), textOf (file));

    return renderAndExport (generator, session, out, threads);
}
