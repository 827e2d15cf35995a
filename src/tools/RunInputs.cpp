/*
 * Keeps one process-wide list of remembered inputs, guarded by a mutex and tagged with the address
 * of their owner, and makes the comparisons between written paths and inputs. Building an Input
 * records the identity of its file once; for a folder that exists as a directory it also records
 * every regular file below it, with its relative path. overlap compares an output with one input.
 * fileOverlap compares a regular file's identity with an input, and refusalOf checks a path
 * against every remembered input.
 */
#include "RunInputs.h"

#include <algorithm>
#include <mutex>
#include <sys/stat.h>

namespace
{
struct Remembered
{
    std::mutex lock;
    std::vector<std::pair<const void*, RunInputs::Input>> inputs;   // by owner
};

Remembered& remembered()
{
    // A function-local static is created on first use, and that creation is thread-safe, so any
    // thread may call in first.
    static Remembered r;
    return r;
}

// Every regular file below folder by its path from there; links to folders stay unwalked.
void addFilesBelow (const juce::File& folder, std::vector<std::pair<SameFile::Identity, juce::String>>& files)
{
    // Walks recursively and lists files only, without following links; entries of unknown identity
    // or that are not regular files are skipped.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        if (const auto identity = SameFile::of (entry.getFile()); identity.known && identity.type == S_IFREG)
            files.emplace_back (identity, entry.getFile().getRelativePathFrom (folder));
}
}

RunInputs::Input::Input (const juce::File& inputFile, const juce::String& inputWhat, bool inputIsFolder)
    : file (inputFile), what (inputWhat), isFolder (inputIsFolder), identity (SameFile::of (inputFile))
{
    // A folder input that is missing, or that is not a directory, keeps an empty file list.
    if (isFolder && identity.known && identity.type == S_IFDIR)
        addFilesBelow (file, files);
}

juce::String RunInputs::fileOverlap (const SameFile::Identity& file, const Input& input)
{
    // A device, a FIFO, a folder or an unknown file never overlaps anything, so writing through
    // such a path is never refused here.
    if (! file.known || file.type != S_IFREG)
        return {};

    if (file == input.identity)
        return "is " + input.what;

    for (const auto& [identity, path] : input.files)
        if (identity == file)
            return "is " + path + " in " + input.what;

    return {};
}

juce::String RunInputs::overlap (const juce::File& output, bool outputIsFolder, const Input& input)
{
    const auto identity = SameFile::of (output);

    if (identity == input.identity)
        return "is " + input.what;

    if (input.isFolder)
    {
        // The path test catches outputs inside the folder; the identity test then catches a file
        // of the folder reached under another name.
        if (SameFile::isInside (output, input.file))
            return "lies inside " + input.what;

        if (auto why = fileOverlap (identity, input); why.isNotEmpty())
            return why;
    }

    // An output folder that contains an input refuses it, even when no file has been written there
    // yet.
    if (outputIsFolder && SameFile::isInside (input.file, output))
        return "holds " + input.what;

    return {};
}

void RunInputs::remember (const void* owner, const std::vector<Input>& inputs)
{
    auto& r = remembered();
    const std::lock_guard<std::mutex> hold (r.lock);

    for (const auto& input : inputs)
        r.inputs.emplace_back (owner, input);
}

void RunInputs::forget (const void* owner)
{
    auto& r = remembered();
    const std::lock_guard<std::mutex> hold (r.lock);
    // Removes every entry of this owner; an owner that has no entries leaves the list unchanged.
    r.inputs.erase (std::remove_if (r.inputs.begin(), r.inputs.end(), [owner] (const auto& kept) { return kept.first == owner; }),
                    r.inputs.end());
}

juce::String RunInputs::refusalOf (const juce::String& path)
{
    auto& r = remembered();

    // The lock lasts only for this check, so the identity lookup below runs without holding it;
    // the list is then locked again and read afresh.
    if (const std::lock_guard<std::mutex> hold (r.lock); r.inputs.empty())
        return {};

    const auto identity = SameFile::of (juce::File (path));
    const std::lock_guard<std::mutex> hold (r.lock);

    for (const auto& [owner, input] : r.inputs)
        if (auto why = fileOverlap (identity, input); why.isNotEmpty())
            return "it " + why;

    return {};
}
