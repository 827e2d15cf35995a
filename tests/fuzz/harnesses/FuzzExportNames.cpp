// Preset and package names turned into the export names of `render --library`: each input
// line is one preset, "name|name base|package|input mode", and the first byte says
// whether the export writes into subfolders. Every preset gets a target inside the export
// folder or none, every write lands there, and nothing outside the folder appears or
// changes, old files beside it included.
#include "fuzz/FolderSnapshot.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "generator/ExportFileNames.h"
#include "support/TestEnvironment.h"
#include "tools/SafePaths.h"

#include <map>

namespace
{
constexpr const char* harness = "exportNames";
// An export of a large library is a few hundred presets; names are short.
constexpr size_t maxInputBytes = 16 * 1024;
constexpr int maxPresets = 64;

void check (bool condition, const juce::String& what)
{
    if (! condition)
        fuzzsupport::fail (harness, what);
}

const juce::MidiFile& oneNote()
{
    static const juce::MidiFile file = []
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (0));
        track.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (95));
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (96);
        midi.addTrack (track);
        return midi;
    }();
    return file;
}

struct Preset
{
    juce::String name, nameBase, package, inputMode;
};

juce::Array<Preset> presetsOf (const juce::String& text)
{
    juce::Array<Preset> presets;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (presets.size() == maxPresets)
            break;

        const auto fields = juce::StringArray::fromTokens (line, "|", {});
        Preset preset { fields[0], fields.size() > 1 ? fields[1] : fields[0], fields[2], fields[3] };

        // The export names presets without a package after the general collection.
        if (preset.package.isEmpty())
            preset.package = "General Collection";

        presets.add (preset);
    }

    return presets;
}
}

int fuzzExportNames (const uint8_t* data, size_t size)
{
    if (size < 1 || size > maxInputBytes)
        return 0;

    const bool subfolders = (data[0] & 1) != 0;
    const auto presets = presetsOf (fuzzsupport::textOf (data + 1, size - 1));

    const auto scratch = fuzzsupport::emptyFolder (harness);
    const auto current = scratch.getChildFile ("current");
    const auto exportFolder = scratch.getChildFile ("export");
    current.createDirectory();
    exportFolder.createDirectory();

    // Files an escaped name could hit: beside the export folder and in the current folder.
    for (const auto& folder : { scratch, current })
        for (auto* victim : { "~x.mid", "~.mid", "victim.mid", "_.mid" })
            SafePaths::childOf (folder, victim).replaceWithText ("keep me");

    std::map<juce::String, int> nameBaseCounts;

    for (const auto& preset : presets)
        ++nameBaseCounts[preset.nameBase];

    const auto startFolder = juce::File::getCurrentWorkingDirectory();
    current.setAsCurrentWorkingDirectory();
    const FolderSnapshot outside (testenv::homeFolder(), exportFolder);

    ExportFileNames names (exportFolder);
    int written = 0;

    for (const auto& preset : presets)
    {
        const auto target = names.targetFor (subfolders, preset.inputMode, preset.name, preset.nameBase, preset.package,
                                             nameBaseCounts[preset.nameBase]);

        if (target != juce::File())
            check (SafePaths::isInside (exportFolder, target), "a target outside the export folder: " + target.getFullPathName()
                                                                   + " for " + preset.name.quoted());

        if (names.write (oneNote(), target))
            ++written;
    }

    const auto change = outside.firstChange();
    startFolder.setAsCurrentWorkingDirectory();
    check (change.isEmpty(), "written outside the export folder: " + change);
    check (written + names.getFailures().size() == presets.size(),
           juce::String (written) + " written and " + juce::String (names.getFailures().size()) + " failed of "
               + juce::String (presets.size()));

    // Each file written is one preset's own.
    const auto files = exportFolder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
    check (files.size() == written, juce::String (files.size()) + " files for " + juce::String (written) + " writes");

    scratch.deleteRecursively();
    return 0;
}
