#include "RenderCommand.h"

#include <iostream>

#include "ChordProgressionSession.h"
#include "ChordsLoadCommand.h"
#include "ToolArguments.h"
#include "generator/BuiltInPages.h"
#include "generator/GeneratorModel.h"
#include "generator/RenderExecutor.h"

namespace
{
juce::File fromWorkingDirectory (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// C, A minor, F and G, one 4/4 bar each: the progression a new instance starts with.
juce::String defaultProgression()
{
    const int chords[4][4] = { { 36, 48, 52, 55 }, { 45, 57, 60, 52 }, { 41, 53, 57, 60 }, { 43, 55, 59, 62 } };
    juce::String data = "bpm:120;mt:4;mb:4;tpq:96;data:";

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
        model.loadChordProgressionFromMidiFile (file.getFullPathName());
        return model.chordProgressionAvailable ? juce::String() : "no chord progression in " + file.getFullPathName()
                                                                      + " (" + session.lastBoxMessage() + ")";
    }

    juce::String error;
    const auto text = ChordsLoadCommand::readProgressionText (file, error);

    if (error.isEmpty() && ! model.loadChordProgressionFromDataString (text, false))
        error = "no chord progression with notes in " + file.getFullPathName();

    return error;
}

PatchModel& addPreset (GeneratorModel& generator, const juce::String& name, const juce::String& script)
{
    auto* patch = generator.patchModels.add (new PatchModel (generator.pluginModel, &generator));
    patch->setName (name);          // the name unless the script's "Name:" gives one
    patch->setModelFromScript (script);

    patch->isCurrentlyAvailable = true;
    patch->isShowing = true;
    patch->isDataGenerated = false;
    return *patch;
}

// The presets the generator's filter leaves for the search text and the selected tags:
// "name | package | tags".
void printLibrary (GeneratorModel& generator, const juce::String& filter, const juce::StringArray& tags)
{
    for (const auto& tag : tags)
        generator.selectTag (tag, true);

    generator.setSearchString (filter);
    generator.filterPatches();

    for (auto* patch : generator.getAvailablePatchModels())
        std::cout << patch->name << " | " << patch->getParentPackage() << " | " << patch->tags.joinIntoString (", ") << "\n";

    std::cout << std::flush;
}

// Every note of every track: "tick note velocity length channel".
void printNotes (const juce::MidiFile& file, bool dump)
{
    juce::MidiMessageSequence all;

    for (int t = 0; t < file.getNumTracks(); ++t)
        all.addSequence (*file.getTrack (t), 0.0);

    all.sort();
    all.updateMatchedPairs();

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
           "       tonalyx render --library-all [--chords FILE] --out DIR [--threads N]\n"
           "       tonalyx render --list [--filter TEXT] [--tags TAG,TAG]\n"
           "    renders one preset over the chord progression (the default one without --chords) and prints\n"
           "    its notes, one \"tick note velocity length channel\" per line (96 ticks per quarter note);\n"
           "    --preset names a built-in page (\"Chords\", \"chordsWithoutBass\"); --dump adds every event.\n"
           "    With --library every \"*.txt\" patch script of the folder is rendered and exported into DIR\n"
           "    as the generator's export does, on N render threads (1 to 4); --library-all does the same\n"
           "    with the generator's shipped library.\n"
           "    --list prints the shipped library, one \"name | package | tags\" line per preset, in\n"
           "    list order; --filter is the search text (\"pkg(NAME)\" picks a package) and --tags the\n"
           "    selected tags, as the generator's filter applies them.";
}

juce::String RenderCommand::parse (const juce::StringArray& args)
{
    ToolArguments arguments;

    if (auto error = arguments.parse (args, { { "--chords", true }, { "--preset", true }, { "--script", true },
                                              { "--library", true }, { "--out", true }, { "--threads", true },
                                              { "--dump", false }, { "--library-all", false }, { "--list", false },
                                              { "--filter", true }, { "--tags", true } });
        error.isNotEmpty())
        return error;

    list = arguments.has ("--list");
    libraryAll = arguments.has ("--library-all");

    if ((arguments.has ("--filter") || arguments.has ("--tags")) && ! list)
        return "--filter and --tags go with --list";

    if (list)
    {
        if (args.size() != 1 + (arguments.has ("--filter") ? 2 : 0) + (arguments.has ("--tags") ? 2 : 0))
            return "--list goes only with --filter and --tags";

        filter = arguments.value ("--filter");
        tags = juce::StringArray::fromTokens (arguments.value ("--tags"), ",", "");
        tags.trim();
        tags.removeEmptyStrings();
        return {};
    }

    if (arguments.has ("--chords"))
        chords = fromWorkingDirectory (arguments.value ("--chords"));

    if (arguments.has ("--out"))
        out = fromWorkingDirectory (arguments.value ("--out"));

    dump = arguments.has ("--dump");

    if (arguments.has ("--library") || libraryAll)
    {
        if (arguments.has ("--library") && libraryAll)
            return "give either --library or --library-all";

        if (arguments.has ("--preset") || arguments.has ("--script") || dump)
            return "--library goes without --preset, --script and --dump";

        if (! libraryAll)
        {
            library = fromWorkingDirectory (arguments.value ("--library"));

            if (! library.isDirectory())
                return "no such folder: " + arguments.value ("--library");
        }

        if (out == juce::File())
            return "--library needs --out DIR";

        threads = arguments.has ("--threads") ? arguments.value ("--threads").getIntValue() : RenderExecutor::defaultNumThreads();

        if (threads < 1 || threads > RenderExecutor::maxThreads)
            return "--threads takes 1 to " + juce::String (RenderExecutor::maxThreads);

        return {};
    }

    if (arguments.has ("--threads"))
        return "--threads goes with --library";

    if (arguments.has ("--preset") == arguments.has ("--script"))
        return "give either --preset or --script";

    presetName = arguments.value ("--preset");

    if (arguments.has ("--preset") && presetName != "Chords" && presetName != "chordsWithoutBass")
        return "unknown preset \"" + presetName + "\" (built in: Chords, chordsWithoutBass)";

    if (arguments.has ("--script"))
    {
        script = fromWorkingDirectory (arguments.value ("--script"));

        if (! script.existsAsFile())
            return "no such file: " + arguments.value ("--script");
    }

    return {};
}

int RenderCommand::run()
{
    auto fail = [] (const juce::String& reason)
    {
        std::cerr << "tonalyx render: " << reason << std::endl;
        return 1;
    };

    ChordProgressionSession session;
    auto& generator = *session.model().generatorModel;

    if (list)
    {
        printLibrary (generator, filter, tags);
        return 0;
    }

    if (! libraryAll)
    {
        generator.patchModels.clear();
        generator.resetNameCounts();
    }

    if (const auto error = loadProgression (session, chords); error.isNotEmpty())
        return fail (error);

    if (library == juce::File() && ! libraryAll)
    {
        auto& patch = script != juce::File()
                          ? addPreset (generator, script.getFileNameWithoutExtension(), script.loadFileAsString())
                          : addPreset (generator, presetName, "simple: " + BuiltInPages::forSource (presetName));

        generator.generatePatchesOutputTask (true, nullptr, {}, {});

        if (! patch.isDataGenerated)
            return fail ("the preset \"" + patch.name + "\" was not rendered");

        printNotes (patch.midiFile, dump);

        if (out != juce::File() && ! patch.writeMidiFileToFile (out))
            return fail ("could not write " + out.getFullPathName());

        return 0;
    }

    if (libraryAll)
    {
        for (auto* patch : generator.patchModels)
        {
            patch->isCurrentlyAvailable = true;
            patch->isDataGenerated = false;
        }
    }
    else
    {
        auto files = library.findChildFiles (juce::File::findFiles, false, "*.txt");
        files.sort();

        for (const auto& file : files)
            addPreset (generator, file.getFileNameWithoutExtension(), file.loadFileAsString());
    }

    if (! out.createDirectory().wasOk())
        return fail ("could not make the folder " + out.getFullPathName());

    auto& executor = *generator.renderExecutor;
    executor.setNumThreads (threads);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    executor.startRun (true, out.getFullPathName(), false);

    while (executor.isRunning())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    int rendered = 0;

    for (auto* patch : generator.patchModels)
        rendered += patch->isDataGenerated ? 1 : 0;

    auto written = out.findChildFiles (juce::File::findFiles, true, "*.mid");
    written.sort();

    for (const auto& file : written)
        std::cout << file.getRelativePathFrom (out).replace ("\\", "/") << "\n";

    std::cout << "rendered " << rendered << " of " << generator.patchModels.size() << " presets on " << threads
              << " threads in " << juce::String (elapsed, 1) << " ms" << std::endl;

    if (const auto failures = session.lastBoxMessage(); failures.isNotEmpty())
        return fail (failures);

    return rendered == generator.patchModels.size() ? 0 : 1;
}
