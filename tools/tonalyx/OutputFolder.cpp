#include "OutputFolder.h"

#include <sys/stat.h>

#include "ToolArguments.h"
#include "tools/RunInputs.h"
#include "tools/SameFile.h"

namespace
{
// The first item below folder that the command would not write, links and anything
// that is neither a file nor a folder included, or a file that it reads under another
// name; empty when there is none.
juce::String foreignItem (const juce::File& folder, const OutputFolder::IsOwnItem& isOwnItem,
                          const std::vector<RunInputs::Input>& inputs)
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

        const auto identity = S_ISREG (info.st_mode) ? SameFile::of (file) : SameFile::Identity();

        for (const auto& input : inputs)
            if (auto why = RunInputs::fileOverlap (identity, input); why.isNotEmpty())
                return file.getFullPathName() + " " + why;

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

    std::vector<RunInputs::Input> read;

    for (const auto& input : inputs)
        read.emplace_back (input, (input.isDirectory() ? "the folder " : "the file ") + input.getFullPathName() + ", which this command reads",
                           input.isDirectory());

    for (const auto& input : read)
        if (auto why = RunInputs::overlap (target, true, input); why.isNotEmpty())
            return "it " + why;

    return target.isDirectory() ? foreignItem (target, isOwnItem, read) : juce::String();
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
