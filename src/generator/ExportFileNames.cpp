#include "generator/ExportFileNames.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/OutputFile.h"
#include "tools/SafePaths.h"

namespace
{
juce::String withSeparatorsReplaced (const juce::String& text, const juce::String& replacement)
{
    return text.replace ("\\", replacement).replace ("/", replacement);
}

bool isDroppedAtEnds (juce::juce_wchar c)
{
    return c == '.' || juce::CharacterFunctions::isWhitespace (c);
}

// The most bytes a file or folder name may have here.
constexpr size_t maxNameBytes = 255;

// The longest start of text that takes at most maxBytes bytes of UTF-8, cut between two
// characters; dots and blanks that the cut leaves at the end go, as safeComponent drops them.
juce::String fitted (const juce::String& text, size_t maxBytes)
{
    if (text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    const auto start = text.getCharPointer();
    auto end = start;
    size_t bytes = 0;

    for (auto p = start; ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (c);

        if (bytes > maxBytes)
            break;

        if (! isDroppedAtEnds (c))
            end = p;
    }

    return juce::String (start, end);
}
}

ExportFileNames::ExportFileNames (const juce::File& exportFolder) : folder (exportFolder)
{
}

juce::String ExportFileNames::safeComponent (const juce::String& text, const juce::String& separatorReplacement)
{
    const auto replaced = withSeparatorsReplaced (text, separatorReplacement);
    juce::String cleaned;

    for (auto p = replaced.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        cleaned += (c < 0x20 || c == 0x7f) ? juce::juce_wchar (' ') : c;
    }

    // Leading dots hide a file, trailing dots and blanks are dropped by some systems, and
    // a name made only of dots would climb out of the folder.
    int start = 0, end = cleaned.length();

    while (start < end && isDroppedAtEnds (cleaned[start]))
        ++start;

    while (end > start && isDroppedAtEnds (cleaned[end - 1]))
        --end;

    const auto result = fitted (cleaned.substring (start, end), maxNameBytes);
    return result.isEmpty() ? juce::String ("_") : result;
}

namespace
{
// Makes folder, or takes one that is there already (another export into the same folder
// may make it at any moment): only a folder of its own, not a link, that this user may
// write into. Why it cannot be used, empty when it can.
juce::String madeOrFound (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    if (::mkdir (path.toRawUTF8(), 0777) == 0)
        return {};

    if (errno != EEXIST)
        return "cannot be made: " + juce::String::fromUTF8 (std::strerror (errno));

    struct stat info {};

    if (::lstat (path.toRawUTF8(), &info) != 0)
        return "cannot be made: " + juce::String::fromUTF8 (std::strerror (errno));

    if (S_ISLNK (info.st_mode))
        return "is a link, not a folder";

    if (! S_ISDIR (info.st_mode))
        return "is not a folder";

    if (::access (path.toRawUTF8(), W_OK | X_OK) != 0)
        return "cannot be written into: " + juce::String::fromUTF8 (std::strerror (errno));

    return {};
}
}

// Each subfolder is made once per export: created at once, so that one that appears
// meanwhile is met as one that was there. It lies directly in the export folder (childOf
// takes one safe component only). One that cannot be used keeps its files' names, and each
// of them fails with the reason: none goes into the export folder itself instead.
juce::File ExportFileNames::subfolder (const juce::String& component)
{
    if (const auto known = subfolders.find (component); known != subfolders.end())
        return known->second;

    auto& result = subfolders[component];
    result = SafePaths::childOf (folder, component);

    if (result == juce::File())
        return result;

    if (const auto why = madeOrFound (result); why.isNotEmpty())
    {
        const std::lock_guard<std::mutex> lock (refusalsLock);
        refusedFolders[result.getFullPathName()] = "its folder \"" + result.getFileName() + "\" " + why;
    }

    return result;
}

juce::String ExportFileNames::folderRefusal (const juce::File& inFolder) const
{
    const std::lock_guard<std::mutex> lock (refusalsLock);
    const auto refused = refusedFolders.find (inFolder.getFullPathName());
    return refused == refusedFolders.end() ? juce::String() : refused->second;
}

juce::File ExportFileNames::unused (const juce::File& inFolder, const juce::String& stem)
{
    for (int n = 1;; ++n)
    {
        // A long stem is shortened to leave room for the suffix; the numbering then keeps
        // stems that differ only after the cut apart.
        const auto suffix = (n == 1 ? juce::String() : " (" + juce::String (n) + ")") + ".mid";
        const auto name = fitted (stem, maxNameBytes - suffix.getNumBytesAsUTF8()) + suffix;
        // inFolder is the export folder or one of its subfolders, checked already: a file
        // named in it lies inside the export folder unless it is a link. A link at the name
        // is the target still, so that the failure names it: writeFile never writes
        // through it, and nothing goes elsewhere in its place.
        auto candidate = SafePaths::childOf (inFolder, name);

        if (candidate == juce::File())
            return {};

        // Compared ignoring case: on some systems "Pad" and "pad" are one file.
        if (used.insert (candidate.getFullPathName().toUpperCase()).second)
            return candidate;
    }
}

juce::File ExportFileNames::targetFor (bool exportToSubfolders, const juce::String& inputMode, const juce::String& name,
                                       const juce::String& nameBase, const juce::String& package, int nameBaseCount)
{
    if (exportToSubfolders && inputMode.isNotEmpty())
    {
        const auto fileStem = withSeparatorsReplaced (name, " - ");

        if (const auto packageFolder = subfolder (safeComponent (package, " ")); packageFolder != juce::File())
            return unused (packageFolder, safeComponent (fileStem.replace (package + " - ", {}), " - "));

        return unused (folder, safeComponent (fileStem, " - "));
    }

    if (exportToSubfolders && nameBaseCount >= 2)
    {
        if (const auto baseFolder = subfolder (safeComponent (nameBase, " ")); baseFolder != juce::File())
            return unused (baseFolder, safeComponent (name, " "));

        return unused (folder, safeComponent (name, " "));
    }

    return unused (folder, safeComponent (name, inputMode.isNotEmpty() ? " - " : " "));
}

bool ExportFileNames::write (const juce::MidiFile& file, const juce::File& target)
{
    const auto error = writeFile (file, target);

    if (error.isNotEmpty())
        addFailure (target, error);

    return error.isEmpty();
}

juce::String ExportFileNames::writeFile (const juce::MidiFile& file, const juce::File& target) const
{
    if (target != juce::File())
        if (const auto why = folderRefusal (target.getParentDirectory()); why.isNotEmpty())
            return why;

    struct stat info {};

    if (target != juce::File() && ::lstat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode))
        return "it is a link, not a file";

    if (target == juce::File() || ! SafePaths::isInsideWithoutLinks (folder, target))
        return "it is not a file inside the export folder";

    // An earlier export's file of that name is replaced, and stays until the new one is
    // whole; a device, FIFO or folder there stays too.
    const auto there = OutputFile::inspect (target);

    if (there.kind != OutputFile::Kind::newFile && there.kind != OutputFile::Kind::regularFile)
        return there.refusal.isNotEmpty() ? there.refusal : juce::String ("it is not a file");

    juce::MemoryOutputStream bytes;

    if (! file.writeTo (bytes))
        return "its MIDI data could not be made";

    return OutputFile::write (target, bytes.getData(), bytes.getDataSize());
}

void ExportFileNames::addFailure (const juce::File& target, const juce::String& reason)
{
    const auto path = target == juce::File() ? juce::String ("?") : target.getRelativePathFrom (folder);
    failures.add (path);
    failureLines.add (path + ": " + reason);
}
