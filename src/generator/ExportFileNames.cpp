#include "generator/ExportFileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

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

const std::set<juce::String>& ExportFileNames::linksIn (const juce::File& inFolder)
{
    const auto path = inFolder.getFullPathName();

    if (const auto known = links.find (path); known != links.end())
        return known->second;

    auto& names = links[path];

    if (auto* dir = ::opendir (path.toRawUTF8()))
    {
        while (const auto* entry = ::readdir (dir))
        {
            bool isLink = entry->d_type == DT_LNK;

            if (entry->d_type == DT_UNKNOWN)
            {
                struct stat info;
                isLink = ::fstatat (::dirfd (dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (info.st_mode);
            }

            if (isLink)
                names.insert (juce::String::fromUTF8 (entry->d_name));
        }

        ::closedir (dir);
    }

    return names;
}

// Each subfolder is checked and made once per export. It lies directly in the export
// folder (childOf takes one safe component only), so it is inside it unless it is a link.
juce::File ExportFileNames::subfolder (const juce::String& component)
{
    if (const auto known = subfolders.find (component); known != subfolders.end())
        return known->second;

    auto& result = subfolders[component];
    const auto candidate = SafePaths::childOf (folder, component);

    if (candidate == juce::File() || linksIn (folder).count (candidate.getFileName()) > 0)
        return result;

    if (candidate.isDirectory() || candidate.createDirectory().wasOk())
        result = candidate;

    return result;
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
        // named in it lies inside the export folder unless it is a link.
        auto candidate = SafePaths::childOf (inFolder, name);

        // A link at the name in the export folder is the target still, so that the failure
        // names it; writeFile never writes through it.
        if (candidate == juce::File() || (inFolder != folder && linksIn (inFolder).count (candidate.getFileName()) > 0))
        {
            if (inFolder == folder)
                return {};

            return unused (folder, stem);
        }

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
