#include "OutputFolder.h"

#include <cstdlib>
#include <sys/stat.h>

#include "ToolArguments.h"
#include "tools/SafePaths.h"

namespace
{
// The path with the links of the part that exists resolved; the rest as given.
juce::File real (const juce::File& file)
{
    for (auto existing = file;; existing = existing.getParentDirectory())
    {
        if (char* resolved = ::realpath (existing.getFullPathName().toRawUTF8(), nullptr))
        {
            const auto start = juce::String::fromUTF8 (resolved);
            std::free (resolved);
            // As text: a part starting with "~" is a name, not a home folder.
            return juce::File (existing == file ? start
                                                : juce::File::addTrailingSeparator (start) + file.getRelativePathFrom (existing));
        }

        // No path at all: the working folder once it was removed.
        if (existing.isRoot() || existing == juce::File())
            return file;
    }
}

juce::String overlap (const juce::File& folder, const juce::File& other, const juce::String& what)
{
    if (folder == other)
        return "it is " + what;

    if (SafePaths::isInside (folder, other))
        return "it holds " + what;

    if (SafePaths::isInside (other, folder))
        return "it lies inside " + what;

    return {};
}

// The first item below folder that the command would not write, links and anything
// that is neither a file nor a folder included; empty when there is none.
juce::String foreignItem (const juce::File& folder, const OutputFolder::IsOwnItem& isOwnItem)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        const auto relative = file.getRelativePathFrom (folder);
        struct stat info {};

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return "cannot look at \"" + relative + "\" in it";

        const bool isFolder = S_ISDIR (info.st_mode);

        if ((! isFolder && ! S_ISREG (info.st_mode)) || ! isOwnItem (relative, isFolder))
            return "it holds \"" + relative + "\", which this command does not write";
    }

    return {};
}
}

juce::String OutputFolder::checkReplaceable (const juce::File& folder, const juce::Array<juce::File>& inputs,
                                             const IsOwnItem& isOwnItem)
{
    if (folder == juce::File())
        return "an empty path names no folder";

    if (! ToolArguments::mayBeMadeAFolder (folder))
        return "something other than a folder is there";

    const auto target = real (folder);
    const auto working = real (juce::File::getCurrentWorkingDirectory());

    if (target == working || SafePaths::isInside (target, working))
        return target == working ? "it is the working folder" : "it holds the working folder";

    for (const auto& input : inputs)
        if (auto why = overlap (target, real (input), "the folder " + input.getFullPathName() + ", which this command reads");
            why.isNotEmpty())
            return why;

    return target.isDirectory() ? foreignItem (target, isOwnItem) : juce::String();
}

juce::String OutputFolder::replace (const juce::File& folder, const juce::Array<juce::File>& inputs, const IsOwnItem& isOwnItem)
{
    if (auto why = checkReplaceable (folder, inputs, isOwnItem); why.isNotEmpty())
        return why;

    if (folder.exists() && ! folder.deleteRecursively())
        return "it could not be emptied";

    if (const auto made = folder.createDirectory(); made.failed())
        return made.getErrorMessage();

    return {};
}
