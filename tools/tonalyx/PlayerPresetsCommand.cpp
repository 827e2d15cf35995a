#include "PlayerPresetsCommand.h"

#include <juce_events/juce_events.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <set>
#include <unistd.h>
#include <utility>
#include <vector>

#include "OutputFolder.h"
#include "ToolArguments.h"
#include "tools/SafePaths.h"
#include "ToolBuildConfig.h"
#include "core/PluginProcessor.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProjectBase.h"
#include "tools/RecordingUserInteraction.h"
#include "tools/FileBytes.h"
#include "tools/OutputFile.h"

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "tonalyx player-presets: " << message << std::endl;
    return 1;
}

// Says what stays in a hidden folder: the run has done its work all the same.
void warn (const juce::StringArray& lines)
{
    for (const auto& line : lines)
        std::cerr << "tonalyx player-presets: warning: " << line << std::endl;
}

bool hasActivePatterns (PageModel* page)
{
    return page != nullptr && ! page->getActiveToplevelPatternIDs (false).isEmpty();
}

// The sub-project generates from its parameter timer after a load (a preset carries no
// checksum of a generation); this runs the message loop until that generation is done.
bool waitForGeneration (SubProject& subProject, int pageIndex)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        if (! subProject.isGenerating && ! subProject.isTimerRunning()
            && subProject.getLastGenerateChecksum (pageIndex) == subProject.getChecksumForParameters (pageIndex))
            return true;
    }

    return false;
}

// Why a file cannot be read: it is gone, no regular file, too large or not to be opened;
// empty when none of these holds.
juce::String whyNotReadable (const juce::File& file)
{
    if (! file.exists())
        return file.isSymbolicLink() ? "it is a link to nothing" : "no such file";

    if (! FileBytes::isRegularFile (file))
        return "it is not a regular file";

    if (file.getSize() > FileBytes::defaultMaxBytes)
        return "it is larger than " + juce::String (FileBytes::defaultMaxBytes) + " bytes";

    if (const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC); fd >= 0)
        ::close (fd);
    else
        return juce::String::fromUTF8 (std::strerror (errno));

    return {};
}

// Why a page file was not read, where the load gives no reason of its own.
juce::String whyNotRead (const juce::File& file)
{
    const auto why = whyNotReadable (file);
    return why.isNotEmpty() ? why : juce::String ("it is not an XML document");
}

// Why a package's file cannot be read whole; empty when bytes holds it.
juce::String readFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    if (FileBytes::isRegularFile (file) && FileBytes::read (file, bytes))
        return {};

    const auto why = whyNotReadable (file);
    return why.isNotEmpty() ? why : juce::String ("it could not be read whole");
}

struct Package
{
    juce::File folder;
    juce::Array<juce::File> files;
};

// The package folders of the presets folder and the files of each, sorted by name.
std::vector<Package> sourcePackages (const juce::File& presets)
{
    auto folders = presets.findChildFiles (juce::File::findDirectories, false);
    folders.sort();
    std::vector<Package> packages;

    for (const auto& folder : folders)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false);
        files.sort();
        packages.push_back ({ folder, files });
    }

    return packages;
}
}

juce::String PlayerPresetsCommand::usage()
{
    return "usage: tonalyx player-presets --from DIR --to DIR [--home DIR]\n"
           "\n"
           "Makes the page player's factory presets from the chord-row presets.\n"
           "  --from DIR   a presets folder of chord-row presets, one folder per package\n"
           "               (resources/factory/content/presets)\n"
           "  --to DIR     where the plain page presets go, in the same package folders\n"
           "               (resources/factory/player/presets); replaced whole at the end, and refused\n"
           "               when it holds anything else, is the working folder or one above it,\n"
           "               or is, holds or lies inside --from\n"
           "Every preset is loaded into the current page of a flavour \"1\" instance in a fresh\n"
           "home, as the plug-in loads a preset; the patterns its sub-project generates are\n"
           "written as a page file without the sub-project element. A package's info.txt and\n"
           "cover pictures are copied. Fails when a page ends without an active pattern.\n"
           "Prints one line per preset written.\n"
           "The factory presets of the page player (flavour \"0\") were made in the source tree with\n"
           "  build/bin/tonalyx player-presets --from resources/factory/content/presets \\\n"
           "                                   --to resources/factory/player/presets\n"
           "and are run again whenever the chord-row presets or the sub-project's generation change.";
}

juce::String PlayerPresetsCommand::parse (const juce::StringArray& args)
{
    ToolArguments arguments;
    if (auto error = arguments.parse (args, { { "--from", true }, { "--to", true } }); error.isNotEmpty())
        return error;

    if (! arguments.has ("--from") || ! arguments.has ("--to"))
        return "--from and --to are required";

    from = ToolArguments::realFileArgument (arguments.value ("--from"));
    to = ToolArguments::realFileArgument (arguments.value ("--to"));
    return {};
}

juce::String PlayerPresetsCommand::convert (PluginModel& model, const juce::File& preset, const juce::File& target,
                                            const juce::File& shownAs) const
{
    if (! model.loadPageFromFilename (preset.getFullPathName()))
        return "cannot load " + preset.getFullPathName() + ": "
               + (model.loadSave->errorText.isNotEmpty() ? model.loadSave->errorText : whyNotRead (preset));

    auto* page = model.getCurrentPage();

    if (! waitForGeneration (*model.subProject, model.currentPageNumber.load()))
        return preset.getFullPathName() + " was not generated";

    if (! hasActivePatterns (page))
        return preset.getFullPathName() + " generated no active pattern";

    auto xml = model.loadSave->getXmlForPageModel (page, -1, false);

    // The player has no sub-project: the page stands on its patterns alone.
    while (auto* subProject = xml->getChildByName ("subProject"))
        xml->removeChildElement (subProject, true);

    xml->setAttribute ("subProjectGeneratedDataBefore", 0);

    juce::MemoryOutputStream text;
    xml->writeTo (text);

    if (! target.getParentDirectory().createDirectory().wasOk())
        return "cannot write " + shownAs.getFullPathName();

    if (const auto error = OutputFile::write (target, text.getData(), text.getDataSize(), OutputFile::Fifo::waitForReader);
        error.isNotEmpty())
        return "cannot write " + shownAs.getFullPathName() + ": " + error;

    return {};
}

int PlayerPresetsCommand::run()
{
    ::unsetenv ("DISPLAY");

    if (! from.isDirectory())
        return fail ("no folder " + from.getFullPathName());

    const auto packages = sourcePackages (from);

    // What a run writes: a folder per package, in it a file per file of the package. The
    // target is replaced only when it holds nothing else, so a run again over its own output
    // works and any other folder is left whole.
    std::set<std::pair<juce::String, bool>> written;

    for (const auto& package : packages)
    {
        written.insert ({ package.folder.getFileName(), true });

        for (const auto& file : package.files)
            written.insert ({ package.folder.getFileName() + "/" + file.getFileName(), false });
    }

    const auto isOwnItem = [&written] (const juce::String& relativePath, bool isFolder)
    {
        return written.count ({ relativePath, isFolder }) > 0;
    };

    // A file that could never be copied (a FIFO would wait for a writer) is refused before
    // the target is touched.
    for (const auto& package : packages)
        for (const auto& file : package.files)
            if (! file.hasFileExtension ("pge") && ! FileBytes::isRegularFile (file))
                return fail ("cannot copy " + file.getFullPathName() + ": not a regular file");


    // Every folder and file read, as its links lead: a package folder may be a link into the target.
    juce::Array<juce::File> read { from };

    for (const auto& package : packages)
    {
        read.add (package.folder);
        read.addArray (package.files);
    }

    // The new presets are written beside the target and take its place once whole.
    OutputFolder output;
    const auto replaced = output.replace (to, read, isOwnItem);
    warn (output.takeLeftOver());

    if (replaced.isNotEmpty())
        return fail ("cannot empty " + to.getFullPathName() + ": " + replaced);

    RecordingUserInteraction interaction;
    useToolFlavour ("1");
    ArdentixAudioProcessor processor (toolBuildConfig());
    auto& model = processor.pluginModel;

    if (model.subProject == nullptr)
        return fail ("the flavour \"1\" instance has no sub-project");

    for (const auto& package : packages)
    {
        // Listed names are named as text: a package "~x" is a folder in the target.
        const auto targetPackage = SafePaths::childOf (output.contents(), package.folder.getFileName());

        if (targetPackage == juce::File() || ! targetPackage.createDirectory().wasOk())
            return fail ("cannot make " + output.finalPlaceOf (targetPackage).getFullPathName());

        for (const auto& file : package.files)
        {
            const auto target = SafePaths::childOf (targetPackage, file.getFileName());

            if (target == juce::File())
                return fail ("cannot name " + file.getFullPathName() + " in " + output.finalPlaceOf (targetPackage).getFullPathName());

            if (file.hasFileExtension ("pge"))
            {
                if (const auto error = convert (model, file, target, output.finalPlaceOf (target)); error.isNotEmpty())
                    return fail (error);

                std::cout << package.folder.getFileName() << "/" << file.getFileName() << "\n";
            }
            else
            {
                juce::MemoryBlock bytes;

                if (const auto why = readFile (file, bytes); why.isNotEmpty())
                    return fail ("cannot copy " + file.getFullPathName() + ": " + why);

                if (const auto why = OutputFile::write (target, bytes, OutputFile::Fifo::waitForReader); why.isNotEmpty())
                    return fail ("cannot write " + output.finalPlaceOf (target).getFullPathName() + ": " + why);
            }
        }
    }

    if (const auto why = output.finish(); why.isNotEmpty())
        return fail ("cannot empty " + to.getFullPathName() + ": " + why);

    warn (output.takeLeftOver());
    return 0;
}
