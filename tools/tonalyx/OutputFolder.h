#pragma once

#include <juce_core/juce_core.h>
#include <functional>

#include "tools/HeldFolder.h"
#include "tools/MadeOutputFolder.h"

// A folder that a command fills anew with its output. Nothing is deleted unless, compared
// by device and inode after links (SameFile), it is a folder or nothing at all, neither the
// working folder nor one above it, apart from every folder the command reads, and holds
// nothing but items the command itself writes.
// The new contents are made in a hidden staging folder beside it
// (".<name>.tonalyx-XXXXXX/contents") and put in its place by one rename at the end, so a
// run that fails or is stopped at any point before leaves the folder as it was, and the
// folders above it that the run made go too. A staging folder is held (flock) from before
// it is marked as one (its file "target" holds the folder's full name) until it is gone: a
// later run removes only a marked one of its own target that nobody holds, the leftover
// of a run that was killed, never a folder that merely has such a name. A hidden folder
// that cannot be removed (earlier contents that the user made read-only) stays marked, and
// is named in takeLeftOver() for the run to say where it is.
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

    // The folder that holds the folder to replace or keep aside, as the run holds it open at
    // fd (this keeps a copy): from then on the staging folder is made, and what is replaced is
    // checked, through it, never through the path, which only names things in messages.
    // Before replace() or keepAside(). Returns the error, empty on success.
    juce::String workIn (int fd);

    // checkReplaceable, then the staging folder for the new contents made beside folder (and
    // the folders above it that are missing, unless workIn() or holdHandOver() gave the
    // folder that holds it). Returns the refusal or the error, empty on success.
    juce::String replace (const juce::File& folder, const juce::Array<juce::File>& inputs, const IsOwnItem& isOwnItem);

    // Where the new contents are written, once replace() succeeded: a path through the
    // descriptor of the staging folder (/proc/self/fd), valid while it is held; for a
    // folder kept aside, also in the programs this one starts.
    const juce::File& contents() const { return building; }

    // The final place of a file written below contents().
    juce::File finalPlaceOf (const juce::File& file) const;

    // The new contents put in place of the folder, which is checked again first; its earlier
    // contents are removed. Returns the refusal or the error, empty once the new contents
    // are in place: earlier contents that cannot be removed are named in takeLeftOver() then.
    // With earlierInto (a path that does not exist yet, on the folder's file system) the
    // staging folder goes there instead, in the same step: it then holds the earlier
    // contents, when there were any, so that takeBack can undo the finish later. It goes
    // into the folder holdHandOver() holds for it, else into the one it opens now.
    juce::String finish (const juce::File& earlierInto = {});

    // Undoes a finish (earlierInto) of the folder named folderName in the folder open at
    // folderParentFd, whose earlierInto was contents().getChildFile (keptName) of this one,
    // which keeps aside (keepAside): the earlier contents kept there go back in place, or,
    // where the folder was not there before, the new contents leave it for there. Done
    // through the descriptors the run holds, right after the hidden folder's name is checked
    // to still be the folder made. What keptName then holds goes with the hidden folder.
    // Nothing is done when keptName is not there (no finish put new contents in place).
    // Returns the refusal or the error, empty on success.
    juce::String takeBack (int folderParentFd, const juce::String& folderName, const juce::String& keptName);

    // Only the staging folder, for what a run keeps until it ends (the earlier contents of
    // the folders it replaces): made beside folder, which is never touched, and removed,
    // with what it holds, when this goes or the run is stopped. contents() names it.
    juce::String keepAside (const juce::File& folder);

    // Why into may not take the staging folder of another run's finish (earlierInto): it
    // must be a name not yet taken directly in the contents() of the folder that a live run
    // keeps aside for keeper (keepAside), held by that run. Empty when it may.
    static juce::String checkHandOver (const juce::File& into, const juce::File& keeper);

    // checkHandOver, through the folders it opens once, here, and keeps for finish(): the
    // folder kept aside (its path is one through the keeping run's descriptor) and its
    // contents, never through a link. The folder that holds the kept one is the one this
    // run works in from then on (workIn). Before replace(). Returns the refusal, empty when
    // it holds.
    juce::String holdHandOver (const juce::File& into, const juce::File& keeper);

    // checkHandOver again, through what holdHandOver() holds; empty when it still may.
    juce::String checkHeldHandOver (const juce::File& keeper) const;

    // The hidden folder (the staging folder) while there is one.
    const juce::File& hiddenFolder() const { return staging; }

    // Empty while the hidden folder's name still is the folder this run made; else why not.
    juce::String checkHiddenFolder() const { return held.checkName(); }

    // Removes the hidden folder now, with what it holds, as much as can go; false when some
    // of it stays (marked, for a later run to remove).
    bool removeHiddenFolder();

    // Lets the hidden folder stay, with what it holds, for the caller to name.
    void leaveHiddenFolder();

    // What could not be removed, each line naming the hidden folder it stays in, since the
    // last call; the run says it.
    juce::StringArray takeLeftOver();

    // "the earlier contents of FOLDER could not be removed; they are left in HIDDEN"
    static juce::String earlierContentsLeftIn (const juce::File& folder, const juce::File& hidden);

private:
    // ".<name>.tonalyx-": what the staging folders of this place start with.
    juce::String hiddenPrefix() const;
    static juce::String hiddenPrefixOf (const juce::File& folder);
    // Made, registered for a stop, held (flock) while the run lives, then marked.
    juce::String makeStagingFolder();
    bool removeStagingFolder();
    // The staging folder, with the earlier contents the rename left there, renamed to
    // earlierInto; else the rename put back.
    juce::String moveStagingFolder (const juce::File& earlierInto, bool exchanged, bool setAside);
    // checkHandOver's parts: the folder open at fd (named path) and the name into in it.
    static juce::String refusalOfKeptFolder (int fd, const juce::String& path, const juce::File& keeper);
    static juce::String refusalOfNewName (int contentsFd, const juce::File& into);
    // The folder that holds place, made with the missing ones above it; a folder made is
    // worked in through the descriptor the run holds (workIn). Returns the error, empty on success.
    juce::String makeParent();
    // Opens the folder kept aside that into is in and its contents once; 0 or the errno.
    int openHandOver (const juce::File& into);
    // The folder that holds place, for what is done to it: through the descriptor workIn()
    // gave, else its path.
    juce::File folderToActIn() const;
    juce::File placeToActOn() const;
    // Staging folders of this place that no live run holds: left by a run that was killed.
    void removeStaleStagingFolders();

    juce::File place, staging, building;
    juce::Array<juce::File> inputs;
    IsOwnItem isOwnItem;
    MadeOutputFolder parentMade;
    HeldFolder held;     // the staging folder, open from the moment it was made
    int folderFd = -1;   // the folder that holds place, when the run gave it (workIn)
    int keptFd = -1;     // the hand-over's folder kept aside, and its contents (holdHandOver)
    int keptContentsFd = -1;
    juce::File handOver;
    juce::StringArray leftOver;

    JUCE_DECLARE_NON_COPYABLE (OutputFolder)
};
