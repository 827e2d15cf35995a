#include "DumpCommand.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "OutputFolder.h"
#include "ToolArguments.h"
#include "ToolBuildConfig.h"
#include "core/PluginProcessor.h"
#include "storage/LoadSave.h"
#include "storage/VersionManager.h"
#include "tools/CleanupOnSignal.h"
#include "tools/FolderListing.h"
#include "tools/MadeOutputFolder.h"
#include "tools/OutputFile.h"
#include "tools/RecordingUserInteraction.h"

namespace
{
const juce::StringArray allFlavours { "0", "1", "2", "3" };

// Pages that get a preset of their own before the second state is written.
constexpr int pagesWithPresets = 3;

// How the run of every flavour hands each flavour's run the place for its folder's earlier
// contents: in the environment, never on a user's command line, and taken only where it is
// the hidden folder that a live run of every flavour holds (OutputFolder::checkHandOver).
const char* const handOverVariable = "TONALYX_DUMP_EARLIER_INTO";

int fail (const juce::String& message)
{
    std::cerr << "tonalyx dump: " << message << std::endl;
    return 1;
}

// Says what stays in a hidden folder: the run has done its work all the same.
void warn (const juce::StringArray& lines)
{
    for (const auto& line : lines)
        std::cerr << "tonalyx dump: warning: " << line << std::endl;
}

// Written as the page save command writes a page file. Returns why not, empty when written.
juce::String writeDocument (const juce::File& file, const juce::String& text)
{
    if (const auto made = file.getParentDirectory().createDirectory(); made.failed())
        return made.getErrorMessage();

    return OutputFile::writeText (file, text, "\r\n", OutputFile::Fifo::waitForReader);
}

juce::String writeState (ArdentixAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return OutputFile::write (file, state, OutputFile::Fifo::waitForReader);
}

// "cannot write FILE: REASON", the file named where it goes once the dump is in place.
int cannotWrite (const OutputFolder& output, const juce::File& file, const juce::String& why)
{
    return fail ("cannot write " + output.finalPlaceOf (file).getFullPathName() + ": " + why);
}

// This program's own file, as the system ran it: never looked for in the working folder or
// in PATH, where argv[0] would lead. Empty when the system does not tell.
juce::String ownProgram()
{
    char path[PATH_MAX + 1];
    const auto length = ::readlink ("/proc/self/exe", path, PATH_MAX);
    return length > 0 ? juce::String::fromUTF8 (path, (int) length) : juce::String();
}

// Runs this program again with args, its output read into output; its errors go to this
// program's standard error as they come. The file the system runs it from is the one this
// process runs, even where the path has been replaced since. Its environment is this
// program's with handOver as the hand-over.
// Returns its wait status, -1 when it did not start. A stop meanwhile passes its signal on
// to the child and waits for it.
int runChild (const juce::StringArray& command, const juce::String& handOver, std::string& output)
{
    int pipe[2];

    if (::pipe2 (pipe, O_CLOEXEC) != 0)
        return -1;

    std::vector<std::string> words;
    std::vector<char*> argv;

    for (const auto& word : command)
        words.push_back (word.toStdString());

    for (auto& word : words)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    const auto setting = std::string (handOverVariable) + "=";
    std::vector<std::string> settings { setting + handOver.toStdString() };
    std::vector<char*> envp;

    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string (*variable).rfind (setting, 0) != 0)
            envp.push_back (*variable);

    envp.push_back (settings.front().data());
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipe[1], STDOUT_FILENO);

    // The child takes the signals as this program found them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    const auto mask = CleanupOnSignal::startMask();
    posix_spawnattr_setsigmask (&attributes, &mask);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    int slot = -1;

    {
        CleanupOnSignal::Guard guard;

        if (::posix_spawn (&pid, "/proc/self/exe", &actions, &attributes, argv.data(), envp.data()) == 0)
            slot = CleanupOnSignal::addChild (pid);
        else
            pid = -1;
    }

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipe[1]);

    if (pid < 0)
    {
        ::close (pipe[0]);
        return -1;
    }

    char buffer[4096];

    for (;;)
    {
        const auto got = ::read (pipe[0], buffer, sizeof (buffer));

        if (got > 0)
            output.append (buffer, (size_t) got);
        else if (got == 0 || errno != EINTR)
            break;
    }

    ::close (pipe[0]);

    // Reaped only once it is no longer registered: a stop never signals another process
    // that took its number.
    siginfo_t info {};
    while (::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}

    CleanupOnSignal::Guard guard;
    CleanupOnSignal::forget (slot);
    int status = 0;

    while (::waitpid (pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;

    return status;
}

struct Preset
{
    juce::String name;
    juce::File file;
};

// Every preset file below the presets folder, by name.
std::vector<Preset> factoryPresets()
{
    const auto& folder = LoadSave::presetsDirectory();
    std::vector<Preset> presets;

    for (const auto& file : FolderListing::findChildFiles (folder, juce::File::findFiles, true, "*.pge"))
        presets.push_back ({ LoadSave::getPresetName (file, folder), file });

    std::sort (presets.begin(), presets.end(), [] (const Preset& a, const Preset& b) { return a.name < b.name; });
    return presets;
}

// What a dump writes into a flavour's folder: the two states, and for each preset its page
// document or refusal below "pages" and "restored", in folders where its name has them.
OutputFolder::IsOwnItem dumpItems (const std::vector<Preset>& presets)
{
    std::set<juce::String> files, folders { "pages", "restored" };

    for (const auto& preset : presets)
    {
        for (const juce::String place : { "pages/", "restored/" })
        {
            files.insert (place + preset.name + ".xml");
            files.insert (place + preset.name + ".refused");

            for (auto folder = (place + preset.name).upToLastOccurrenceOf ("/", false, false); folder.contains ("/");
                 folder = folder.upToLastOccurrenceOf ("/", false, false))
                folders.insert (folder);
        }
    }

    return [files, folders] (const juce::String& relativePath, bool isFolder)
    {
        if (relativePath == "state-fresh.bin" || relativePath == "state-presets.bin")
            return ! isFolder;

        return isFolder ? folders.count (relativePath) > 0 : files.count (relativePath) > 0;
    };
}
}

juce::String DumpCommand::usage()
{
    return "usage: tonalyx dump --out DIR [--flavour 0|1|2|3] [--home DIR]\n"
           "\n"
           "Writes what a change that keeps behaviour must leave byte-identical, for each flavour\n"
           "(or the one given) in a home of its own:\n"
           "  DIR/<flavour>/pages/<preset>.xml  each factory preset loaded into a page as the preset\n"
           "                                    browser loads it, written as the page save writes it\n"
           "                                    (<preset>.refused holds the reason when it is refused)\n"
           "  DIR/<flavour>/restored/<preset>.xml  the same file read whole (settings and sub-project)\n"
           "                                    as a state restore reads a page, written with its name\n"
           "  DIR/<flavour>/state-fresh.bin     the plug-in state of a fresh instance\n"
           "  DIR/<flavour>/state-presets.bin   the state after a few presets were loaded onto pages\n"
           "DIR/<flavour> is replaced whole once its new contents are written, and refused when it\n"
           "holds anything else or is the working folder or one above it. Earlier contents that\n"
           "cannot be removed (a folder made read-only) stay in a hidden folder that the run names.\n"
           "Without --flavour a flavour that fails takes back what the run wrote: the earlier\n"
           "folders stay as they were.\n"
           "Without --home each flavour works in a fresh temporary home; with it, in its child\n"
           "\"flavour-<flavour>\".";
}

juce::String DumpCommand::parse (const juce::StringArray& args)
{
    ToolArguments arguments;
    if (auto error = arguments.parse (args, { { "--out", true }, { "--flavour", true } }); error.isNotEmpty())
        return error;

    if (! arguments.has ("--out") || arguments.value ("--out").isEmpty())
        return "--out is required";
    out = ToolArguments::realFileArgument (arguments.value ("--out"));

    if (arguments.has ("--flavour"))
    {
        flavour = arguments.value ("--flavour");
        if (! allFlavours.contains (flavour))
            return "bad value for --flavour: '" + flavour + "' (expected 0, 1, 2 or 3)";
    }

    return {};
}

int DumpCommand::run()
{
    // Meant for this run alone: nothing it starts sees it.
    if (const auto* handOver = std::getenv (handOverVariable))
    {
        if (flavour.isNotEmpty() && *handOver != 0)
            earlierInto = juce::File (juce::String::fromUTF8 (handOver));

        ::unsetenv (handOverVariable);
    }

    if (out.existsAsFile())
        return fail ("cannot write into " + out.getFullPathName() + ": it is a file, not a folder");

    return flavour.isEmpty() ? runAllFlavours() : runFlavour();
}

int DumpCommand::runAllFlavours() const
{
    const auto tool = ownProgram();

    if (tool.isEmpty())
        return fail ("cannot find this program's own file in /proc/self/exe");

    const juce::File home (juce::String::fromUTF8 (std::getenv ("HOME")));

    // The folder of the flavours, when this run makes it, goes with a stop or a failure,
    // with the flavours finished in it; it stays once all of them are.
    MadeOutputFolder outFolder;

    if (const auto why = outFolder.make (out); why.isNotEmpty())
        return fail ("cannot make the folder " + out.getFullPathName() + ": " + why);

    // Held from now on: a failure puts the earlier contents back into this folder, whatever
    // its name leads to by then. Reached through the folder the run made, when it made one.
    const int outFd = ::open (outFolder.through (out).getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (outFd < 0)
    {
        fail ("cannot open the folder " + out.getFullPathName() + ": " + juce::String::fromUTF8 (std::strerror (errno)));
        outFolder.discard();
        return 1;
    }

    const juce::ScopeGuard closeOut { [outFd] { ::close (outFd); } };

    // The earlier contents of the flavours' folders that the finished flavours replaced,
    // kept until every flavour is done: a failure puts them back and takes away the folders
    // the run made, so that it leaves the folder as it was. (A stop leaves a finished
    // flavour's new dump whole.)
    OutputFolder earlier;
    juce::StringArray started;

    const auto failed = [&] (const juce::String& why)
    {
        const int status = fail (why);
        const auto hidden = earlier.hiddenFolder();
        bool keptBack = false;
        for (int i = started.size(); --i >= 0;)
        {
            const auto folder = out.getChildFile (started[i]);
            const auto error = earlier.takeBack (outFd, started[i], started[i]);

            if (error.isNotEmpty())
            {
                fail ("cannot put back the earlier contents of " + folder.getFullPathName() + ": " + error + "; they are left in "
                      + hidden.getFullPathName());
                keptBack = true;
            }
        }

        // Earlier contents that could not go back stay where the run said they are.
        if (keptBack)
            earlier.leaveHiddenFolder();
        else if (hidden != juce::File() && ! earlier.removeHiddenFolder())
            warn ({ "a hidden folder of this run could not be removed: " + hidden.getFullPathName() });

        outFolder.discard();
        return status;
    };

    // The flavours' runs work in the folder that holds the one kept aside: this one.
    const auto keeper = out.getChildFile ("flavours");
    auto kept = earlier.workIn (outFd);

    if (kept.isEmpty())
        kept = earlier.keepAside (keeper);

    warn (earlier.takeLeftOver());

    if (kept.isNotEmpty())
        return failed ("cannot make a folder in " + out.getFullPathName() + ": " + kept);

    for (const auto& f : allFlavours)
    {
        const juce::StringArray command { tool, "dump", "--out", out.getFullPathName(), "--flavour", f,
                                          "--home", home.getChildFile ("flavour-" + f).getFullPathName() };
        std::string output;
        started.add (f);
        const int status = runChild (command, earlier.contents().getChildFile (f).getFullPathName(), output);

        if (status < 0)
            return failed ("cannot run " + tool);

        std::cout << output << std::flush;

        if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return failed ("flavour " + f + " failed");
    }

    outFolder.keep();

    // Every flavour's new dump is in place; the earlier ones go now, and those that cannot
    // are named where they stay, as a run of one flavour names them.
    const auto hidden = earlier.hiddenFolder();

    if (! earlier.removeHiddenFolder())
    {
        // Only looked at, to be named: what stays is no longer held.
        juce::StringArray left;

        for (const auto& f : allFlavours)
            if (hidden.getChildFile ("contents").getChildFile (f).exists())
                left.add (OutputFolder::earlierContentsLeftIn (out.getChildFile (f), hidden));

        warn (left.isEmpty() ? juce::StringArray ("a hidden folder of this run could not be removed: " + hidden.getFullPathName())
                             : left);
    }

    return 0;
}

int DumpCommand::runFlavour() const
{
    // The hand-over is checked before anything is written, and again where it is used,
    // through the folders opened for it the first time: the folder the run of every flavour
    // keeps aside, and the one that holds it, which this run works in.
    OutputFolder output;

    const auto handOverRefusal = [this, &output] (bool first)
    {
        const auto keeper = out.getChildFile ("flavours");
        const auto why = earlierInto == juce::File() ? juce::String()
                       : first                        ? output.holdHandOver (earlierInto, keeper)
                                                      : output.checkHeldHandOver (keeper);
        return why.isEmpty() ? why : "cannot keep the earlier contents of " + out.getChildFile (flavour).getFullPathName()
                                     + " for the run of every flavour: " + why;
    };

    if (const auto why = handOverRefusal (true); why.isNotEmpty())
        return fail (why);

    // Whatever the instance asks of the user is answered and kept, never shown.
    RecordingUserInteraction interaction;

    useToolFlavour (flavour);
    ArdentixAudioProcessor processor (toolBuildConfig());
    auto& model = processor.pluginModel;

    // The host hears of changes only once the instance is some seconds old: a clock that
    // stands past that makes the change counter in the state count every change, however
    // fast or slow the machine.
    model.clock = [standing = model.constructionTimeMs + 60000.0] { return standing; };

    juce::MemoryBlock freshState;
    processor.getStateInformation (freshState);

    // Flavour "0" leaves the factory content to its editor's first opening. A dump without
    // it would lack the presets: the run fails before the output is touched.
    if (model.versionManager->shouldWork (false))
    {
        model.versionManager->copyFiles (nullptr);

        if (const auto& why = model.versionManager->getWriteError(); why.isNotEmpty())
            return fail ("cannot install the factory content: " + why);

        model.factoryContentWasInstalled();
    }

    const auto presets = factoryPresets();

    // Replaced only when it holds nothing but the files of an earlier dump of these presets;
    // the new dump is written beside it and takes its place once whole.
    const auto folder = out.getChildFile (flavour);
    const auto replaced = output.replace (folder, { LoadSave::presetsDirectory() }, dumpItems (presets));
    warn (output.takeLeftOver());

    if (replaced.isNotEmpty())
        return fail ("cannot make the folder " + folder.getFullPathName() + ": " + replaced);

    const auto& contents = output.contents();

    const auto freshFile = contents.getChildFile ("state-fresh.bin");

    if (const auto why = OutputFile::write (freshFile, freshState, OutputFile::Fifo::waitForReader); why.isNotEmpty())
        return cannotWrite (output, freshFile, why);

    auto* page = model.pages[0];

    for (const auto& preset : presets)
    {
        const bool loaded = model.loadPageFromFilename (page, preset.file.getFullPathName());
        const auto file = contents.getChildFile ("pages/" + preset.name + (loaded ? ".xml" : ".refused"));
        const auto xml = loaded ? model.loadSave->getXmlForPageModel (page, 0, false) : nullptr;

        if (loaded && xml == nullptr)
            return fail ("cannot make the page of " + preset.name);

        if (const auto why = writeDocument (file, loaded ? xml->toString() : model.loadSave->errorText); why.isNotEmpty())
            return cannotWrite (output, file, why);
    }

    // The same files read whole, settings and sub-project included, as a state restore
    // reads a page.
    for (const auto& preset : presets)
    {
        const auto xml = juce::parseXML (preset.file);
        const bool restored = xml != nullptr && model.stateXml.restorePage (0, *xml);
        const auto file = contents.getChildFile ("restored/" + preset.name + (restored ? ".xml" : ".refused"));
        const auto written = restored ? model.loadSave->getXmlForPageModel (page, 0, true) : nullptr;

        if (restored && written == nullptr)
            return fail ("cannot make the restored page of " + preset.name);

        const auto text = restored ? written->toString() : xml == nullptr ? juce::String ("no XML") : model.loadSave->errorText;

        if (const auto why = writeDocument (file, text); why.isNotEmpty())
            return cannotWrite (output, file, why);
    }

    // Presets from the start, middle and end of the list.
    for (int i = 0; i < pagesWithPresets && ! presets.empty(); ++i)
        model.loadPageFromFilename (model.pages[i + 1], presets[(size_t) i * presets.size() / pagesWithPresets].file.getFullPathName());

    const auto presetsFile = contents.getChildFile ("state-presets.bin");

    if (const auto why = writeState (processor, presetsFile); why.isNotEmpty())
        return cannotWrite (output, presetsFile, why);

    if (const auto why = handOverRefusal (false); why.isNotEmpty())
        return fail (why);

    if (const auto why = output.finish (earlierInto); why.isNotEmpty())
        return fail ("cannot make the folder " + folder.getFullPathName() + ": " + why);

    warn (output.takeLeftOver());

    std::cout << "flavour " << flavour << ": " << (int) presets.size() << " presets, "
              << interaction.lines.size() << " questions to the user" << std::endl;
    return 0;
}
