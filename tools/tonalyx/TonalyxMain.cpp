// tonalyx: the command-line tool. `tonalyx <subcommand> [options]`.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <csignal>
#include <iostream>
#include <memory>

#include "Subcommand.h"
#include "ToolArguments.h"
#include "ToolBuildConfig.h"
#include "ToolHome.h"
#include "ChordsCommand.h"
#include "ConvertCommand.h"
#include "DumpCommand.h"
#include "LibraryCommand.h"
#include "NewsCommand.h"
#include "PlayerPresetsCommand.h"
#include "RenderCommand.h"
#include "ScriptCommand.h"
#include "UiCommand.h"
#include "tools/CleanupOnSignal.h"
#include "tools/StandardStreams.h"
#include "ui/frame/InstallViews.h"

namespace
{
// A single function-local static shared by tonalyxBuildConfig and toolBuildConfig. Changes made by
// useToolFlavour and useToolIdentity are therefore seen by every later reader, including a model
// built afterwards.
BuildConfig& runConfig()
{
    static BuildConfig config { "Tonalyx", "1" };
    return config;
}

struct Entry
{
    const char* name;
    const char* summary;
    std::function<juce::String()> usage;
    std::function<std::unique_ptr<Subcommand>()> make;
};

// The order here is the order of the usage listing. Names are matched exactly, and if two entries
// shared a name the later one would win, because the lookup keeps the last match.
const Entry subcommands[] = {
    { "ui", "opens a flavour's editor without a window and writes it as a PNG",
      [] { return UiCommand::usage(); }, [] { return std::make_unique<UiCommand>(); } },
    { "news", "makes one pass of the news service against a given server",
      [] { return NewsCommand::usage(); }, [] { return std::make_unique<NewsCommand>(); } },
    { "convert", "prints the pattern string the converter makes of a MIDI file",
      [] { return ConvertCommand::usage(); }, [] { return std::make_unique<ConvertCommand>(); } },
    { "player-presets", "makes the page player's presets from the chord-row presets",
      [] { return PlayerPresetsCommand::usage(); }, [] { return std::make_unique<PlayerPresetsCommand>(); } },
    { "chords", "generates, converts, tidies and loads chord progressions",
      [] { return ChordsCommand::usage(); }, [] { return std::make_unique<ChordsCommand>(); } },
    { "script", "runs one page script on a page file as a preset's render would",
      [] { return ScriptCommand::usage(); }, [] { return std::make_unique<ScriptCommand>(); } },
    { "render", "renders presets over a chord progression; prints their notes or exports them",
      [] { return RenderCommand::usage(); }, [] { return std::make_unique<RenderCommand>(); } },
    { "library", "makes the generator's embedded preset library from its sources",
      [] { return LibraryCommand::usage(); }, [] { return std::make_unique<LibraryCommand>(); } },
    { "dump", "writes every factory preset's page XML and the plug-in states of each flavour",
      [] { return DumpCommand::usage(); }, [] { return std::make_unique<DumpCommand>(); } },
};

// Names are padded to 9 characters so the summaries line up.
juce::String toolUsage()
{
    juce::String text = "usage: tonalyx <subcommand> [options] [--home DIR]\n"
                        "       tonalyx <subcommand> --help\n\nsubcommands:\n";
    for (const auto& entry : subcommands)
        text << "  " << juce::String (entry.name).paddedRight (' ', 9) << " " << entry.summary << "\n";
    return text.trimEnd();
}
}

const BuildConfig& tonalyxBuildConfig() { return runConfig(); }
const BuildConfig& toolBuildConfig() { return runConfig(); }
void useToolFlavour (const juce::String& flavour) { runConfig().buildFlavour = flavour; }
void useToolIdentity (const juce::String& identity) { runConfig().productIdentity = identity; }

int main (int argc, char* argv[])
{
    // Claimed before anything can print, so every exit path can report through finish.
    StandardStreams::claim();

    // A write past the file-size limit (ulimit -f) then fails with EFBIG and its reason,
    // and is cleaned up, instead of ending the program half-way through.
    std::signal (SIGXFSZ, SIG_IGN);
    CleanupOnSignal::install();

    installTonalyxViews();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Only the first argument is checked here. With no arguments the usage goes to stderr and the
    // tool exits with 2; an explicit --help or -h sends it to stdout and exits with 0.
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h")
    {
        (args.isEmpty() ? std::cerr : std::cout) << toolUsage() << std::endl;
        return StandardStreams::finish ("tonalyx: ", args.isEmpty() ? 2 : 0);
    }

    const Entry* entry = nullptr;
    for (const auto& e : subcommands)
        if (args[0] == e.name)
            entry = &e;

    if (entry == nullptr)
    {
        std::cerr << "tonalyx: unknown subcommand '" << args[0] << "'\n" << toolUsage() << std::endl;
        return 2;
    }

    args.remove (0);
    const auto prefix = juce::String ("tonalyx ") + entry->name + ": ";

    // --help anywhere after the subcommand name wins over every other option, even when it stands
    // where an option's value would be.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << entry->usage() << std::endl;
        return StandardStreams::finish (prefix, 0);
    }

    // --home belongs to every subcommand.
    juce::String homeFolder;
    // Only the first --home is taken out; any later one is left in args for the subcommand's parse
    // to judge.
    if (const auto index = args.indexOf ("--home"); index >= 0)
    {
        if (index + 1 >= args.size())
        {
            std::cerr << prefix << "missing value after --home\n" << entry->usage() << std::endl;
            return 2;
        }
        homeFolder = args[index + 1];
        args.removeRange (index, 2);

        // Without --home the home is a fresh temporary folder; an empty one names nothing.
        if (homeFolder.isEmpty())
        {
            std::cerr << prefix << "empty value after --home (an empty path names no folder)\n" << entry->usage() << std::endl;
            return 2;
        }

        // Read as the subcommand's paths are: refused the same way once the working folder is gone.
        if (ToolArguments::fileArgument (homeFolder) == juce::File())
        {
            std::cerr << prefix << "cannot use --home " << ToolArguments::pathRefusal() << "\n" << entry->usage() << std::endl;
            return 2;
        }
    }

    auto subcommand = entry->make();
    // Both parse and --home can call fileArgument. pathRefusal holds the first path that could not
    // be made absolute from either of them, and it replaces parse's own error.
    auto error = subcommand->parse (args);

    // A relative path met once the working folder was gone named nothing: that is the fault.
    if (const auto refused = ToolArguments::pathRefusal(); refused.isNotEmpty())
        error = refused;

    if (error.isNotEmpty())
    {
        std::cerr << prefix << error << "\n" << entry->usage() << std::endl;
        return 2;
    }

    // The home outlives the framework and everything that writes into it.
    ToolHome home;
    if (const auto error = home.use (homeFolder); error.isNotEmpty())
    {
        std::cerr << prefix << error << std::endl;
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // The subcommand runs on this thread once the framework is up, and finish reports with the
    // subcommand's prefix.
    return StandardStreams::finish (prefix, subcommand->run());
}
