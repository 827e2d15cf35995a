#include "generator/ExportFileNames.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/OutputFile.h"
#include "tools/SafePaths.h"

namespace
{
// Creates file (it must not exist: a link put in its place is not followed) and writes
// bytes to it in one go. No flush to the disk: an export writes many files and the
// system writes them out in its own time.
bool writeNewFile (const juce::File& file, const void* bytes, size_t size)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (fd < 0)
        return false;

    auto* next = static_cast<const char*> (bytes);
    bool ok = true;

    while (ok && size > 0)
    {
        const auto done = ::write (fd, next, size);

        if (done < 0 && errno == EINTR)
            continue;

        ok = done > 0;

        if (ok)
        {
            next += done;
            size -= (size_t) done;
        }
    }

    return ::close (fd) == 0 && ok;
}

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

        if (candidate == juce::File() || linksIn (inFolder).count (candidate.getFileName()) > 0)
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
    const bool written = writeFile (file, target);

    if (! written)
        addFailure (target);

    return written;
}

bool ExportFileNames::writeFile (const juce::MidiFile& file, const juce::File& target) const
{
    if (target == juce::File() || ! SafePaths::isInsideWithoutLinks (folder, target))
        return false;

    // An earlier export's file of that name goes; a device, FIFO or folder there stays.
    const auto there = OutputFile::inspect (target).kind;

    if ((there != OutputFile::Kind::newFile && there != OutputFile::Kind::regularFile) || ! target.deleteFile())
        return false;

    juce::MemoryOutputStream bytes;
    return file.writeTo (bytes) && writeNewFile (target, bytes.getData(), bytes.getDataSize());
}

void ExportFileNames::addFailure (const juce::File& target)
{
    failures.add (target == juce::File() ? juce::String ("?") : target.getRelativePathFrom (folder));
}
