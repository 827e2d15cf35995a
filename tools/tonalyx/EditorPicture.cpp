#include "EditorPicture.h"

#include <cmath>

juce::Image EditorPicture::paint (juce::Component& editor)
{
    const auto scale = (float) std::sqrt (std::abs (editor.getTransform().getDeterminant()));
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale > 0.0f ? scale : 1.0f);
}

juce::String EditorPicture::writePng (const juce::Image& image, const juce::File& file)
{
    if (const auto result = file.getParentDirectory().createDirectory(); result.failed())
        return result.getErrorMessage();

    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return out.getStatus().getErrorMessage();

        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, out))
            return "the image could not be encoded";

        out.flush();
        if (out.getStatus().failed())
            return out.getStatus().getErrorMessage();
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return "the file could not be replaced";

    return {};
}
