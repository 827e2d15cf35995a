#pragma once

#include <juce_core/juce_core.h>
#include <functional>

// The folder of the MIDI files that views drag out into the host: one of the user's own
// (mode 0700) under the temporary folder, so nobody else can put a file or a link where
// a drag file is written or read. Each file is made anew under a drawn name, in one step
// that fails when the name is taken. Any thread; the files are the caller's to delete (a
// program stopped by a signal removes those it made and did not delete).
class MidiDragFileFolder
{
public:
    MidiDragFileFolder() = delete;

    // Files of an earlier run older than this are removed when a process first uses the
    // folder. Younger ones may belong to an instance that is still running (another host)
    // and stay.
    static constexpr juce::int64 staleAfterMs = 24 * 60 * 60 * 1000;

    // "tonalyx-midi-" + the user id: the folder's name under the temporary folder.
    static juce::String folderName();

    // root / folderName(), made with mode 0700 when it is missing. An existing one must be a
    // folder (not a link) owned by this user; one open to others is closed to them first.
    // juce::File() when it cannot be made or is refused. The first call of a process for a
    // folder clears its stale files.
    static juce::File prepare (const juce::File& root);

    // "midi-" + lower-case hex of the number (no leading zeros) + ".mid".
    static juce::String fileNameFor (juce::uint32 number);

    // A new file in folder holding bytes, under a name drawn from nextNumber: a name that
    // is taken is left alone and another drawn. juce::File() when nothing could be written
    // (then no file of ours is left behind).
    static juce::File writeNewFile (const juce::File& folder, const juce::MemoryBlock& bytes,
                                    const std::function<juce::uint32()>& nextNumber);

    // Removes a file that writeNewFile made.
    static void removeFile (const juce::File& file);

    // Removes the drag files ("midi-*.mid", plain files) of folder last changed before
    // olderThan; returns how many went.
    static int removeFilesOlderThan (const juce::File& folder, juce::Time olderThan);
};
