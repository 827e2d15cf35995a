#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// A folder that a command empties and fills again with its output. Nothing is deleted
// unless, compared by device and inode after links (SameFile), it is a folder or nothing at all,
// neither the working folder nor one above it, apart from every folder the command reads,
// and holds nothing but items the command itself writes.
class OutputFolder
{
public:
    OutputFolder() = delete;

    // Whether an item below the folder, by its path from there ("Pack/a.pge") and its
    // kind, is one the command writes.
    using IsOwnItem = std::function<bool (const juce::String& relativePath, bool isFolder)>;

    // Why folder may not be emptied, empty when it may. Refused: anything but a folder or
    // nothing at its place (a link too); the working folder or a folder above it; a folder
    // that is, holds or lies inside one of inputs (folders or files, a bind mount or a link
    // of one too); one holding a link, a device or an item that isOwnItem does not take,
    // or a file that is one of inputs or of their files by another name (a hard link).
    static juce::String checkReplaceable (const juce::File& folder, const juce::Array<juce::File>& inputs,
                                          const IsOwnItem& isOwnItem);

    // checkReplaceable, then the folder emptied, or made when it is new. Returns the
    // refusal or the error, empty on success.
    static juce::String replace (const juce::File& folder, const juce::Array<juce::File>& inputs,
                                 const IsOwnItem& isOwnItem);
};
