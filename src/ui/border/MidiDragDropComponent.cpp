/*
 * Lets the user drag a finished recording out of the plugin as a MIDI file. A press copies the
 * recorder's finished MidiFile under recorderLock, writes the copy outside the lock to a newly
 * created file in folder, and names that file from nextNumber. It publishes the file back to the
 * recorder only if the same recording is still the current unwritten one. The path the recorder
 * then holds becomes dragFilePath, which both the drag start and
 * shouldDropFilesWhenDraggedExternally hand out. Recorder messages clear that path when a new
 * recording begins and trigger repaints, and paint reads the recorder's flags and per-note
 * counters directly.
 */
#include "ui/border/MidiDragDropComponent.h"

#include "core/MidiFileRecorder.h"
#include "tools/TemporaryFolder.h"
#include "tools/UserInteraction.h"
#include "ui/shared/EmbeddedIcons.h"
#include "ui/shared/Palette.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int fileBufferSize = 16384;
// Caps the names drawn before createUniqueFile gives up, so a folder full of clashes cannot make
// it loop forever.
constexpr int maxNameAttempts = 64;
// Width of the centred drag handle that holds the icon and the right-aligned "MIDI" text.
constexpr float handleWidth = 46.0f;
constexpr int iconSize = 11;
}

MidiDragDropComponent::MidiDragDropComponent (MidiFileRecorder& r, const juce::CriticalSection& lock, bool noteBars)
    : folder (TemporaryFolder::get()),
      nextNumber ([] { return (juce::uint32) juce::Random::getSystemRandom().nextInt(); }),
      recorder (r),
      recorderLock (lock),
      showNoteBars (noteBars),
      dragIcon (EmbeddedIcons::create (EmbeddedIcons::drag))
{
    // Paired with the removal in the destructor, so the registration lasts exactly as long as the
    // component.
    recorder.addActionListener (this);
    repaint();
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

MidiDragDropComponent::~MidiDragDropComponent()
{
    recorder.removeActionListener (this);
}

juce::String MidiDragDropComponent::fileNameFor (juce::uint32 number)
{
    // For example, 255 gives "midi-ff.mid". Equal numbers give equal names, so clashes are settled
    // by drawing again in createUniqueFile.
    return "midi-" + juce::String::toHexString (number) + ".mid";
}

//==============================================================================
void MidiDragDropComponent::mouseDown (const juce::MouseEvent&)
{
    // Writes the file first if needed, so the drag below carries a file that already exists on
    // disk.
    prepareDragFile();

    // Nothing is dragged while idle, while recording, or when writing failed.
    if (dragFilePath.isEmpty())
        return;

    auto& ui = UserInteraction::get();
    ui.startInternalDrag (*this, "File export", this);
    // The file is offered with moving disallowed (false), so the recorder's temporary file stays
    // in place.
    ui.performExternalDragDropOfFiles ({ dragFilePath }, false, this);
}

void MidiDragDropComponent::prepareDragFile()
{
    // This unlocked check only avoids needless work; writeFinishedRecording repeats it under the
    // lock.
    if (recorder.isFinalized && ! recorder.isWritten)
        writeFinishedRecording();

    {
        // The path is the current recording's only once written: a new run leaves the last
        // one's path to the message thread to clear.
        const juce::ScopedLock sl (recorderLock);
        dragFilePath = recorder.isWritten ? recorder.filePath : juce::String();
    }

    repaint();
}

juce::File MidiDragDropComponent::createUniqueFile() const
{
    // A drawn name that exists belongs to someone else: it is left alone and another drawn.
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
    {
        const auto file = folder.getChildFile (fileNameFor (nextNumber()));

        // Made only if nobody has the name yet, in one step: the folder is shared.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

        // The file now exists, empty, under a name nobody else had; the descriptor is closed
        // because the output stream reopens it by name.
        if (fd >= 0)
        {
            ::close (fd);
            return file;
        }

        // A failure other than a name clash, such as a missing folder or no permission, is not
        // cured by another name, so the search stops at once.
        if (errno != EEXIST)
            return {};
    }

    // All maxNameAttempts drawn names were taken.
    return {};
}

void MidiDragDropComponent::writeFinishedRecording()
{
    // The copy is made under the lock; the disk is used outside it.
    juce::MidiFile recording;
    juce::uint32 number = 0;
    {
        const juce::ScopedLock sl (recorderLock);

        // Checked again under the lock, because another press may have written the recording or a
        // new recording may have begun since the caller's unlocked check.
        if (! recorder.isFinalized || recorder.isWritten)
            return;

        recording = recorder.midiFile;
        // The number records which recording the copy belongs to, so the result can be matched
        // against the recorder after the unlocked write.
        number = recorder.recordingNumber;
    }

    const auto file = createUniqueFile();

    // No file could be made, so nothing is published and the press drags nothing.
    if (file == juce::File())
        return;

    bool written = false;
    {
        juce::FileOutputStream out (file, fileBufferSize);

        // Each step must succeed in order; writeTo with 1 writes a type-1 MIDI file, and the
        // status read after the flush catches a write error the earlier calls did not report.
        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && recording.writeTo (out, 1))
        {
            out.flush();
            written = out.getStatus().wasOk();
        }
    }

    if (written)
    {
        const juce::ScopedLock sl (recorderLock);

        // Unless another recording began meanwhile (and may have ended too): the file
        // holds the one copied above.
        if (recorder.recordingNumber == number && recorder.isFinalized && ! recorder.isWritten)
        {
            // The file is listed among the recorder's temporary files, and filePath and isWritten
            // are what prepareDragFile reads right after.
            recorder.temporaryFiles.add (file);
            recorder.filePath = file.getFullPathName();
            recorder.isWritten = true;
            return;
        }
    }

    // The file is ours and unused: remove it, or leave it to the recorder to remove.
    if (! file.deleteFile())
    {
        const juce::ScopedLock sl (recorderLock);
        // addIfNotAlreadyThere keeps the file from being listed twice.
        recorder.temporaryFiles.addIfNotAlreadyThere (file);
    }
}

//==============================================================================
void MidiDragDropComponent::actionListenerCallback (const juce::String& message)
{
    if (message == MidiFileRecorder::noteChangeMessage)
    {
        // Note changes only affect the bars, so they repaint only when bars are shown.
        if (showNoteBars)
            repaint();

        return;
    }

    if (message.isEmpty())
        return;

    // A new recording never offers the file of the one before.
    if (! recorder.isFinalized)
        dragFilePath.clear();

    repaint();
}

bool MidiDragDropComponent::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                                                  juce::StringArray& files, bool&)
{
    if (dragFilePath.isEmpty())
        return false;

    files.add (dragFilePath);
    return true;
}

//==============================================================================
void MidiDragDropComponent::paint (juce::Graphics& g)
{
    const bool finished = recorder.isFinalized;
    const bool recording = recorder.isRecording;

    if (! finished && ! recording)
        return;

    const int w = getWidth(), h = getHeight();
    // The box is inset by half the 1.4 outline width, so the stroke drawn below stays inside the
    // component; a component under 1.4 pixels wide or high gives an empty box.
    const juce::Rectangle<float> box (0.7f, 0.7f, juce::jmax (w - 1.4f, 0.0f), juce::jmax (h - 1.4f, 0.0f));

    g.setColour (finished ? Palette::midiDragReadyBox : Palette::midiDragRecordingBox);
    g.fillRoundedRectangle (box, 3.5f);

    if (! finished && showNoteBars)
    {
        // All 128 counters are copied first, so the bars come from one pass over them.
        std::array<int, 128> counts;
        for (size_t n = 0; n < counts.size(); ++n)
            counts[n] = recorder.noteCounters[n].load (std::memory_order_relaxed);

        // Bars take 90% of the height, centred. For h = 20, barY is 1 and barHeight is 18. Each
        // bar is at least 2 pixels wide and note n starts at n * w / 128, so w = 256 puts bar n at
        // x = 2n.
        const int barY = (int) ((h - 0.9 * h) / 2.0);
        const int barWidth = (int) juce::jmax (w / 128.0, 2.0);
        const int barHeight = (int) (0.9 * h);

        g.setColour (Palette::midiDragReadyBox);

        for (int n = 0; n < 128; ++n)
            if (counts[(size_t) n] > 0)
                g.fillRect (n * w / 128, barY, barWidth, barHeight);
    }

    g.setColour (Palette::midiDragOutline);
    g.drawRoundedRectangle (box, 3.5f, 1.4f);

    g.setColour (Palette::midiDragText);
    g.setFont (14.0f);

    if (! finished)
    {
        g.drawText ("[Recording]", 0, 0, w, h, juce::Justification::centred);
        return;
    }

    // The handle is centred horizontally and spans the full height; the icon fills an
    // iconSize-wide column at its left edge and is only scaled down, and the text is right-aligned
    // inside it.
    const juce::Rectangle<float> handle ((w - handleWidth) / 2.0f, 0.0f, handleWidth, (float) h);

    if (dragIcon != nullptr)
        dragIcon->drawWithin (g, { (float) (int) handle.getX(), 0.0f, (float) iconSize, (float) h },
                              juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.drawText ("MIDI", handle, juce::Justification::centredRight);
}
