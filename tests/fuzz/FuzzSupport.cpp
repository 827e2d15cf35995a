#include "fuzz/FuzzSupport.h"

#include <juce_events/juce_events.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "core/PluginProcessor.h"
#include "fuzz/FolderSnapshot.h"
#include "model/PageModel.h"
#include "model/StepData.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProject.h"
#include "support/ScriptedUserInteraction.h"
#include "support/TestEnvironment.h"
#include "tools/MidiTools.h"
#include "tools/TextInput.h"

namespace fuzzsupport
{
namespace
{
// Not a unique_ptr: a libFuzzer program ends with exit() and must not tear the instance
// down while the framework is half gone; the replay ends it with releaseSharedObjects.
ArdentixAudioProcessor*& sharedProcessor()
{
    static ArdentixAudioProcessor* p = nullptr;
    return p;
}

ArdentixAudioProcessor*& sharedGeneratorProcessor()
{
    static ArdentixAudioProcessor* p = nullptr;
    return p;
}

PageModel*& sharedScratchPage()
{
    static PageModel* page = nullptr;
    return page;
}
}

juce::String textOf (const uint8_t* data, size_t size)
{
    return TextInput::fromUtf8 (data, size);
}

Split splitAtFirstLineEnd (const uint8_t* data, size_t size)
{
    const auto* end = size > 0 ? static_cast<const uint8_t*> (std::memchr (data, '\n', size)) : nullptr;

    if (end == nullptr)
        return { data, size, data + size, 0 };

    const auto headSize = (size_t) (end - data);
    return { data, headSize, end + 1, size - headSize - 1 };
}

juce::String withEffectsSorted (const juce::String& text)
{
    juce::String result;
    int from = 0;

    for (;;)
    {
        const int open = text.indexOfChar (from, '{');
        const int close = open < 0 ? -1 : text.indexOfChar (open, '}');

        if (close < 0)
            return result + text.substring (from);

        juce::StringArray entries;
        entries.addTokens (text.substring (open + 1, close), ")", "");
        entries.removeEmptyStrings (false);
        entries.sort (false);

        result << text.substring (from, open + 1) << entries.joinIntoString (")") << (entries.isEmpty() ? "" : ")") << "}";
        from = close + 1;
    }
}

juce::String stepDifference (const StepData& a, const StepData& b)
{
    // Empty steps and stops keep the note fields of what the step was before.
    const auto fields = [] (const StepData& s)
    {
        auto text = juce::String (s.stepType) + "/" + withEffectsSorted (s.getExtraDataString());

        if (s.isNote)
            text << "/" << s.noteValue << "/" << s.octaveShift << "/" << s.strum << "/" << s.marker;

        return text;
    };

    if (fields (a) != fields (b))
        return "\"" + a.getString() + "\" and \"" + b.getString() + "\"";

    if (a.isNote && std::abs (a.velocity - b.velocity) > 0.01 + 1.0e-9)
        return "velocities " + juce::String (a.velocity) + " and " + juce::String (b.velocity);

    return {};
}

namespace
{
ArdentixAudioProcessor& madeOnFirstUse (ArdentixAudioProcessor*& p, const char* flavour)
{
    if (p == nullptr)
    {
        p = new ArdentixAudioProcessor (BuildConfig { "Tonalyx", flavour });
        deliverMessages();
    }

    return *p;
}
}

ArdentixAudioProcessor& processor()
{
    return madeOnFirstUse (sharedProcessor(), "1");
}

ArdentixAudioProcessor& generatorProcessor()
{
    return madeOnFirstUse (sharedGeneratorProcessor(), "2");
}

PageModel& scratchPage()
{
    auto& page = sharedScratchPage();

    if (page == nullptr)
        page = new PageModel (&processor().pluginModel, 1234);

    return *page;
}

void runMidiTools (const juce::MidiMessageSequence& sequence, int amount)
{
    MidiTools::moveBassAndRestCloseToEachOther (sequence);
    MidiTools::moveEverythingBySemitones (sequence, amount);

    int chords = 0, wideChords = 0, meanLowest = 0;
    MidiTools::getChordProgressionStatistics (sequence, chords, wideChords, meanLowest);
    MidiTools::getChordProgressionStatistic (sequence, "getOctaveRangeFromFirstBassNoteToMaxNoteInProgression");
    MidiTools::getNumberOfChords (sequence);

    juce::Array<double> positions;
    const auto found = MidiTools::getChords (sequence, 0.0, 1.0, &positions);
    MidiTools::getChords (sequence, (double) amount / 100.0, 0.5);

    for (int i = 0; i + 1 < found.size() && i < 16; ++i)
        MidiTools::getWeightedHarmonicModNotes (found.getReference (i), found.getReference (i + 1), { amount });

    MidiTools::getNoteNameForNote (amount, "Major");
}

juce::File emptyFolder (const juce::String& name)
{
    auto folder = testenv::homeFolder().getChildFile ("fuzz").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

void runPresetImport (const char* harness, const std::function<void (testenv::ScriptedUserInteraction&)>& import)
{
    const auto& presets = LoadSave::presetsDirectory();
    const FolderSnapshot outside (testenv::homeFolder(), presets);
    const FolderSnapshot presetsBefore (presets);

    {
        testenv::ScriptedUserInteraction ui;
        ui.answerBox ("Yes");                    // save the files of a container
        ui.answerBox ("Ask me for each file");   // existing files: the dialog is cancelled
        import (ui);
        deliverMessages();
    }

    if (const auto change = outside.firstChange(); change.isNotEmpty())
        fail (harness, "written outside the presets folder: " + change);

    presetsBefore.removeAdditions();
}

namespace
{
void deliverPostedMessages()
{
    // Messages are delivered in the order they were posted: when the marker arrives,
    // everything before it has been delivered.
    auto arrived = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([arrived] { *arrived = true; });

    // Gives up after a time that a small, busy machine never needs.
    const auto end = juce::Time::getMillisecondCounter() + 30000;

    while (! *arrived && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}
}

void deliverMessages()
{
    deliverPostedMessages();

    auto* p = sharedProcessor();
    auto* subProject = p != nullptr ? p->pluginModel.subProject.get() : nullptr;

    // A generation can change parameters and start the timer again; a few rounds settle it.
    for (int round = 0; subProject != nullptr && subProject->isTimerRunning() && round < 4; ++round)
    {
        subProject->timerCallback();
        deliverPostedMessages();
    }
}

void fail (const char* harness, const juce::String& what)
{
    std::fprintf (stderr, "\n==fuzz harness %s: %s\n", harness, what.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

void releaseSharedObjects()
{
    delete std::exchange (sharedScratchPage(), nullptr);
    delete std::exchange (sharedProcessor(), nullptr);
    delete std::exchange (sharedGeneratorProcessor(), nullptr);
    deliverMessages();
}

namespace
{
// libFuzzer's flags whose values name files or folders.
const char* const pathFlags[] = { "-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-seed_inputs=",
                                  "-merge_control_file=", "-features_dir=", "-mutation_graph_file=",
                                  "-data_flow_trace=", "-collect_data_flow=" };

std::string absoluteIn (const juce::File& folder, const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;

    return folder.getFullPathName().toStdString() + "/" + path;
}

// The argument with the paths in it made absolute against folder. A value is kept as
// text, not parsed as a file: an artifact prefix need not end in a separator.
std::string withAbsolutePaths (const std::string& arg, const juce::File& folder)
{
    if (arg.empty() || arg[0] != '-')
        return absoluteIn (folder, arg);

    for (const auto* flag : pathFlags)
    {
        const std::string name (flag);

        if (arg.compare (0, name.size(), name) != 0)
            continue;

        auto value = arg.substr (name.size());

        if (name == "-seed_inputs=")
        {
            // A comma-separated list of files, or "@" and a file that lists them.
            if (! value.empty() && value[0] == '@')
                return name + "@" + absoluteIn (folder, value.substr (1));

            std::string list;

            for (size_t from = 0; from <= value.size();)
            {
                const auto comma = std::min (value.find (',', from), value.size());
                list += (from > 0 ? "," : "") + absoluteIn (folder, value.substr (from, comma - from));
                from = comma + 1;
            }

            return name + list;
        }

        return name + absoluteIn (folder, value);
    }

    return arg;
}
}

void startFuzzProgram (int argc, char** argv, const char* name, const char* workRoot)
{
    const auto startFolder = juce::File::getCurrentWorkingDirectory();
    const auto folder = juce::File (workRoot).getChildFile (name);
    const auto artifacts = folder.getChildFile ("artifacts");
    artifacts.createDirectory();

    // The program itself keeps its name unless that is a path from the start folder.
    const std::string program (argv[0]);
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    std::vector<std::string> args { program.find ('/') == std::string::npos || program[0] == '/' ? program : executable };
    bool artifactsPlaced = false, merging = false;
    int firstInput = -1;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg (argv[i]);
        artifactsPlaced = artifactsPlaced || arg.rfind ("-artifact_prefix=", 0) == 0 || arg.rfind ("-exact_artifact_path=", 0) == 0;
        merging = merging || arg.rfind ("-merge=1", 0) == 0;

        if (firstInput < 0 && ! arg.empty() && arg[0] != '-')
            firstInput = (int) args.size();

        args.push_back (withAbsolutePaths (arg, startFolder));
    }

    if (! artifactsPlaced)
        args.push_back ("-artifact_prefix=" + artifacts.getFullPathName().toStdString() + "/");

    // libFuzzer adds the inputs it finds to the first corpus folder it is given: when that
    // is a folder outside the work folder (the kept corpus in tests/fuzz), one of the
    // program's own comes first. A merge names its output folder itself.
    if (firstInput > 0 && ! merging)
    {
        const juce::File first { juce::String (args[(size_t) firstInput]) };

        if (first.isDirectory() && ! first.isAChildOf (juce::File (workRoot)))
        {
            const auto found = folder.getChildFile ("corpus");
            found.createDirectory();
            args.insert (args.begin() + firstInput, found.getFullPathName().toStdString());
        }
    }

    // libFuzzer takes no changed program name from here, so the program starts again in
    // its folder with these arguments (once: the variable says it did). Its jobs and forks
    // then run from there too, where the logs of -jobs workers (fuzz-N.log) land.
    const bool settled = startFolder == folder && std::equal (args.begin(), args.end(), argv, argv + argc);
    constexpr const char* restarted = "TONALYX_FUZZ_PROGRAM_IN_ITS_FOLDER";

    if (! settled && std::getenv (restarted) == nullptr)
    {
        std::vector<char*> pointers;

        for (auto& arg : args)
            pointers.push_back (arg.data());

        pointers.push_back (nullptr);
        ::setenv (restarted, "1", 1);
        folder.setAsCurrentWorkingDirectory();
        ::execv (executable.c_str(), pointers.data());

        std::fprintf (stderr, "fuzz program: cannot start again in %s; running here\n", folder.getFullPathName().toRawUTF8());
        startFolder.setAsCurrentWorkingDirectory();
    }

    if (std::getenv ("TONALYX_TEST_HOME") == nullptr)
        ::setenv ("TONALYX_TEST_HOME", folder.getChildFile ("home").getFullPathName().toRawUTF8(), 1);

    testenv::useFreshHomeFolder();

    // Lives as long as the program: libFuzzer ends it with exit().
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);

    std::atexit ([] { testenv::homeFolder().deleteRecursively(); });
}
}
