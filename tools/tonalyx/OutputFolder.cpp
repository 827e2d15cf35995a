#include "OutputFolder.h"

#include <sys/stat.h>

#include "ToolArguments.h"
#include "tools/SameFile.h"

namespace
{
juce::String overlap (const juce::File& folder, const juce::File& other, const juce::String& what)
{
    if (SameFile::same (folder, other))
        return "it is " + what;

    if (SameFile::isInside (other, folder))
        return "it holds " + what;

    if (SameFile::isInside (folder, other))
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

    const auto target = SameFile::resolved (folder);
    const auto working = juce::File::getCurrentWorkingDirectory();

    if (SameFile::same (target, working))
        return "it is the working folder";

    if (SameFile::isInside (working, target))
        return "it holds the working folder";

    for (const auto& input : inputs)
        if (auto why = overlap (target, input, (input.isDirectory() ? "the folder " : "the file ") + input.getFullPathName()
                                                   + ", which this command reads");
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
