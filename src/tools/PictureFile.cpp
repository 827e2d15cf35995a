#include "tools/PictureFile.h"

#include "tools/FileBytes.h"
#include "tools/PictureHeader.h"

bool PictureFile::isAcceptable (const void* data, size_t numBytes)
{
    const auto info = PictureHeader::read (data, numBytes);
    return info.has_value() && info->format != PictureHeader::Format::gif
        && info->width <= (std::uint32_t) maxSide && info->height <= (std::uint32_t) maxSide;
}

juce::Image PictureFile::decode (const void* data, size_t numBytes)
{
    if (! isAcceptable (data, numBytes))
        return {};

    auto image = juce::ImageFileFormat::loadFrom (data, numBytes);

    // The header promised this; a decoder that made something else is not trusted.
    if (image.getWidth() > maxSide || image.getHeight() > maxSide)
        return {};

    return image;
}

juce::Image PictureFile::load (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! FileBytes::read (file, bytes, maxFileBytes))
        return {};

    return decode (bytes.getData(), bytes.getSize());
}

juce::Image PictureFile::loadCached (const juce::File& file)
{
    if (! FileBytes::isRegularFile (file))
        return {};

    const auto key = file.hashCode64()
                   ^ (file.getLastModificationTime().toMilliseconds() * 31)
                   ^ (file.getSize() << 20);
    auto image = juce::ImageCache::getFromHashCode (key);

    if (image.isNull())
    {
        image = load (file);

        if (image.isValid())
            juce::ImageCache::addImageToCache (image, key);
    }

    return image;
}
