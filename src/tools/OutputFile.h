#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <sys/stat.h>

// The one way an output that a user names is written (a file from a dialog, a tool's
// output option). What is at the path decides how:
// - nothing, or a regular file the user may write: the whole output goes to a new file
//   beside it, which is then renamed over the path, so a reader never sees half of it.
//   A new file gets the mode the shell's "> file" gives (0666 less the umask); one that
//   replaces a file keeps its mode, owner and group. Where that cannot be (a file with
//   more than one name, another user's file, a folder the user may not write), the file
//   is rewritten in place once the whole output is ready, as a shell's "> file" does;
// - a descriptor of this process ("/dev/stdout", "/dev/stderr", "/dev/fd/N",
//   "/proc/self/fd/N"): written through that descriptor as the shell set it up (">>"
//   appends, ">" writes at its offset), whatever it leads to;
// - a character device or a FIFO ("/dev/null", a named pipe): written through, as any
//   Unix tool writes there;
// - anything else (a folder, a socket, a block device, a link to nothing, an empty path,
//   a file the user may not write, a file the run reads, as RunInputs keeps them): refused.
// A link is followed to what it names. Nothing but a regular file is ever renamed over
// or deleted. The temporary file is registered with CleanupOnSignal while it lives. Any thread that may do file work; never the audio thread.
class OutputFile
{
public:
    // How a FIFO or a device is met. A tool waits for its reader, as a shell's "> fifo"
    // does, however slowly it reads. The plug-in must not hang its host: it refuses a FIFO
    // that no program reads, and gives up on one (or a device) that has not taken the
    // whole output within secondsForADevice.
    enum class Fifo { waitForReader, needsReader };

    static constexpr int secondsForADevice = 3;

    enum class Kind { newFile, regularFile, throughDevice, refused };

    explicit OutputFile (const juce::File& target, Fifo fifo = Fifo::needsReader);
    ~OutputFile();

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    // Empty while nothing failed; else why the output cannot be written.
    const juce::String& getError() const { return error; }

    // Refuses the output for this reason rather than its own: the caller that was to make
    // its folder knows better why there is none.
    void refuseBecause (const juce::String& why);

    // A stream for the whole output (a writer that seeks, such as a WAV writer, may own
    // it); null when refused. Delete it before commit().
    std::unique_ptr<juce::FileOutputStream> createStream();

    // Sends out what the stream still buffers and checks that all it was given reached the
    // disk: a write cut short (a full disk, a size limit) leaves no error in the stream.
    // Returns the error, empty on success. Before the stream is deleted.
    static juce::String finishStream (juce::FileOutputStream& stream);

    // The bytes as the whole output, to be put in place by commit(); what goes through a
    // device or a FIFO waits in memory until then. Returns the error, empty on success.
    juce::String stage (const void* data, size_t size);

    // Whether commit() would find things as they were made: the temporary file still under
    // its name and the target still a file or free. Moves nothing; refuses the output
    // (as commit() would) when not. Returns the error, empty when all is as made.
    juce::String checkBeforeCommit();

    // Puts what the stream wrote, or what was staged, in place. Returns the error, empty on
    // success.
    juce::String commit();

    // After a commit() that put a new file where there was none: takes that file away
    // again, while its name is still it (another output of the run failed).
    void takeBackNewFile();

    // Whether the output goes through a device, a FIFO or a descriptor of this process.
    bool goesThrough() const { return target.kind == Kind::throughDevice; }

    // Whether the target was a file when the output was made (else it is new, or a device).
    bool replacesAFile() const { return target.kind == Kind::regularFile; }

    // Whether commit() will write into the file where it is rather than rename a new one
    // over it (see above), a step that may still fail for want of room.
    bool rewritesInPlace() const;

    // For an output that rewritesInPlace(): takes room in the file for the whole output
    // now, before any output of the run is put in place, so that commit() then only writes.
    // Given back, the file as it was, when this goes without a commit. Returns the error,
    // empty on success (and for any other output).
    juce::String reserveInPlace();

    // The bytes as the whole output. Returns the error, empty on success.
    static juce::String write (const juce::File& target, const void* data, size_t size,
                               Fifo fifo = Fifo::needsReader);
    static juce::String write (const juce::File& target, const juce::MemoryBlock& bytes,
                               Fifo fifo = Fifo::needsReader);

    // The text as UTF-8 without a byte-order mark, its line ends made lineEndings (kept
    // as they are when null), as juce::File::replaceWithText writes it.
    static juce::String writeText (const juce::File& target, const juce::String& text,
                                   const char* lineEndings, Fifo fifo = Fifo::needsReader);

    // The file a path typed by a user names, as the system's open finds it: relative paths
    // start at the working folder, and the file system resolves "." and ".." (after a link
    // or a non-folder, reading them as text names another file). Returns the refusal, empty
    // when file was set: an empty path, one ending in "/" (it names a folder), a part
    // before ".." that is no folder, a relative path once the working folder is gone.
    static juce::String fileOfPath (const juce::String& text, juce::File& file);

    // What is at the path and where the output would go (a link's end); the reason when
    // it is refused.
    struct Target
    {
        Kind kind = Kind::refused;
        juce::String path;
        juce::String refusal;
        int descriptor = -1;    // the process's own descriptor the path names, if any
    };

    static Target inspect (const juce::File& target);

private:
    juce::String fail (const juce::String& why);
    int createTemporaryFile();
    int createTemporaryIn (const juce::String& folder, int nameLength);
    bool temporaryStillNamed() const;
    juce::String giveTargetsOwnerAndMode (bool replaces);
    juce::String renameOverTarget (bool replaces);
    void forgetNewFile();
    void closeTemporaryFile();
    juce::String writeThrough (const void* data, size_t size);
    juce::String copyThrough();
    juce::String replaceInPlace();
    juce::String takeRoomInTarget();
    void releaseRoomInTarget();
    void removeTemporaryFile();

    Target target;
    Fifo fifo;
    juce::String error;
    juce::String temporaryPath;     // its full name, for messages; empty when none was made
    juce::String temporaryName;     // its name in the folder open at folderFd
    int temporaryFd = -1;           // the temporary file, open while it lives
    int folderFd = -1;              // the folder it was made in
    int cleanupSlot = -1;           // its CleanupOnSignal slot
    juce::MemoryBlock staged;       // what stage() keeps for a device or a FIFO
    bool isStaged = false;
    bool besideTarget = true;       // false: in the temporary folder, to be written into the target
    mode_t newFileMode = 0644;      // what the system gives a new file here
    int inPlaceFd = -1;             // the target, room taken in it, while it waits to be written
    struct stat inPlaceBefore {};   // the target as it was before
    int newFileFolderFd = -1;       // after a commit that made a new file: the folder it is in
    struct stat newFile {};         // that file
};
