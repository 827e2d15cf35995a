/*
 * Paints an editor into an image and writes an image as a PNG, but only after the target passes
 * OutputFile's inspection and its folder has been made.
 */
#include "EditorPicture.h"

#include <cmath>

#include "tools/MadeOutputFolder.h"
#include "tools/OutputFile.h"

juce::Image EditorPicture::paint (juce::Component& editor)
{
    // A transform that scales by s in both directions has a determinant of s squared, so a zoom of
    // 1.5 gives 2.25 and the square root gives back 1.5. A degenerate transform gives 0 and falls
    // back to scale 1.
    const auto scale = (float) std::sqrt (std::abs (editor.getTransform().getDeterminant()));
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale > 0.0f ? scale : 1.0f);
}

juce::String EditorPicture::writePng (const juce::Image& image, const juce::File& file)
{
    if (const auto target = OutputFile::inspect (file); target.refusal.isNotEmpty())
        return target.refusal;

    MadeOutputFolder folder;

    if (const auto why = folder.make (file.getParentDirectory()); why.isNotEmpty())
        return why;

    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, bytes))
        return "the image could not be encoded";

    return OutputFile::write (file, bytes.getData(), bytes.getDataSize(), OutputFile::Fifo::waitForReader);
}
