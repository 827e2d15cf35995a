#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// A folder that a command fills anew with its output. Nothing is deleted unless, compared
// by device and inode after links (SameFile), it is a folder or nothing at all, neither the
// working folder nor one above it, apart from every folder the command reads, and holds
// nothing but items the command itself writes.
// The new contents are made in a hidden folder beside it (".<name>.tonalyx-XXXXXX") and put
// in its place by one rename at the end, so a run that fails or is stopped at any point
// before leaves the folder as it was. A hidden folder that a killed run left is removed by
// the next run.
class OutputFolder
{
public:
    OutputFolder() = default;

    // New contents not put in place are removed.
    ~OutputFolder();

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

    // checkReplaceable, then the hidden folder for the new contents made beside folder (and
    // the folders above it that are missing). Returns the refusal or the error, empty on success.
    juce::String replace (const juce::File& folder, const juce::Array<juce::File>& inputs, const IsOwnItem& isOwnItem);

    // Where the new contents are written, once replace() succeeded.
    const juce::File& contents() const { return building; }

    // The final place of a file written below contents().
    juce::File finalPlaceOf (const juce::File& file) const;

    // The new contents put in place of the folder, which is checked again first; its earlier
    // contents are removed. Returns the refusal or the error, empty on success.
    juce::String finish();

private:
    // ".<name>.tonalyx-": what the hidden folders of this place start with.
    juce::String hiddenPrefix() const;
    // Made, registered for a stop and held (flock) while the run lives.
    juce::String makeHiddenFolder (juce::File& made, int& slot, int& lock) const;
    static bool removeHiddenFolder (juce::File& folder, int& slot, int& lock);
    // Hidden folders of this place that no live run holds: left by a run that was killed.
    void removeStaleHiddenFolders() const;

    juce::File place, building;
    juce::Array<juce::File> inputs;
    IsOwnItem isOwnItem;
    int cleanupSlot = -1;
    int buildingLock = -1;

    JUCE_DECLARE_NON_COPYABLE (OutputFolder)
};
