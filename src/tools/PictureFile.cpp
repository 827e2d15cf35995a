/*
 * Decodes PNG and JPEG bytes into framework images, but only after PictureHeader has read a size
 * within maxSide from the header. decode picks the decoder, load adds the capped file read, and
 * loadCached adds the image cache on top. Each decoder keeps its library state in one function and
 * all setjmp work in a separate reader function. A library error jumps back to the reader, which
 * returns false, and the outer function then always destroys the library state. The rows are
 * converted into an image only after that state is gone.
 */
#include "tools/PictureFile.h"

#include <atomic>

#include "tools/FileBytes.h"
#include "tools/FileStamp.h"
#include "tools/PictureHeader.h"

#include <png.h>

#include <cstdio>   // jpeglib.h needs FILE
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace
{
// PNG and JPEG decoding with the framework's settings and pixel layout, so that pictures
// look exactly as the framework's decoders make them, but with the libraries' errors
// handled: the framework's error callbacks return to the library, which then jumps into a
// frame that has gone (PNG) or decodes on with broken tables (JPEG), so a picture with any
// error (a bad checksum, a file cut short) crashed.
struct PngBytes
{
    const std::uint8_t* data;
    size_t size;
    size_t position;
};

// libpng's read callback, fed from one in-memory buffer. position never passes size, so the
// subtraction cannot wrap. For example, with size 100, position 90 and count 16, only 10 bytes are
// left, so png_error is raised and no bytes are copied.
void readPngBytes (png_structp png, png_bytep out, png_size_t count)
{
    auto* in = static_cast<PngBytes*> (png_get_io_ptr (png));

    if (in->size - in->position < count)
        png_error (png, "truncated");

    std::memcpy (out, in->data + in->position, count);
    in->position += count;
}

// Both errors and png_error raised here longjmp to the setjmp in readPngRows. Warnings are
// dropped.
[[noreturn]] void onPngError (png_structp png, png_const_charp) { png_longjmp (png, 1); }
void onPngWarning (png_structp, png_const_charp) {}

// Expects rows of 4 bytes per pixel in RGBA order, as readPngRows leaves them. Alpha pixels are
// stored premultiplied.
juce::Image imageFromRows (bool hasAlpha, int width, int height, const std::vector<png_bytep>& rows)
{
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, hasAlpha);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    // From here on the writing follows the format the image actually has, not the one requested,
    // so the pixel type always matches pixelStride.
    hasAlpha = image.hasAlphaChannel();

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* src = rows[(size_t) y];
        auto* dest = pixels.getLinePointer (y);

        for (int x = 0; x < width; ++x, src += 4, dest += pixels.pixelStride)
        {
            if (hasAlpha)
            {
                reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (src[3], src[0], src[1], src[2]);
                reinterpret_cast<juce::PixelARGB*> (dest)->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, src[0], src[1], src[2]);
            }
        }
    }

    return image;
}

// Rows of 4 bytes a pixel (RGBA) into rows, or false on any error. Nothing with a
// destructor lives in this frame, which libpng's errors jump back into.
bool readPngRows (png_structp png, png_infop info, PngBytes& in, std::vector<std::uint8_t>& pixels,
                  std::vector<png_bytep>& rows, png_uint_32& width, png_uint_32& height, bool& hasAlpha)
{
    // Every png_error during the reads below lands here. pixels and rows belong to the caller, so
    // they outlive the jump.
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_read_fn (png, &in, readPngBytes);
    png_read_info (png, info);

    int bitDepth = 0, colourType = 0, interlaceType = 0;
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlaceType, nullptr, nullptr);

    // The size is checked before any buffer is sized from it. A header of 5000 x 10 is refused
    // here without allocating.
    if (width == 0 || height == 0 || width > (png_uint_32) PictureFile::maxSide || height > (png_uint_32) PictureFile::maxSide)
        return false;

    // These transforms bring every colour type to 8-bit RGB. The tRNS expansion and the 0xff
    // filler then give exactly 4 bytes per pixel, which the stride below assumes.
    if (bitDepth == 16)
        png_set_strip_16 (png);

    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
        png_set_expand (png);

    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    png_bytep transAlpha = nullptr;
    png_color_16p transColour = nullptr;
    int numTrans = 0;
    png_get_tRNS (png, info, &transAlpha, &numTrans, &transColour);

    if (png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_expand (png);

    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);

    // Transparency comes either from an alpha channel in the colour type or from a tRNS chunk with
    // entries.
    hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || numTrans != 0;

    // For example, a width of 100 gives a stride of 400 bytes, and row y starts at byte 400 * y of
    // pixels.
    const size_t stride = (size_t) width * 4;
    pixels.resize (stride * height);
    rows.resize (height);

    for (size_t y = 0; y < height; ++y)
        rows[y] = pixels.data() + stride * y;

    png_read_image (png, rows.data());
    // Reading the end chunks means a file cut short after the image data still fails through
    // readPngBytes.
    png_read_end (png, info);
    return true;
}

// Progressive JPEGs run over the whole picture once per scan; ours have a dozen at most.
constexpr int maxJpegScans = 100;

struct JpegErrors
{
    // manager comes first, so the pointer the library keeps in err, which points at manager, is
    // also the address of the whole JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void onJpegError (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

// Library messages and warnings are discarded. Only error_exit stops the decode.
void onJpegMessage (j_common_ptr, int) {}
void onJpegOutput (j_common_ptr) {}

// The library calls this during decoding. Once the scan count passes maxJpegScans, it is treated
// like any library error and jumps out.
void onJpegProgress (j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr> (info)->input_scan_number > maxJpegScans)
        onJpegError (info);
}

// The picture as RGB rows into pixels, or false on any error. Nothing with a destructor
// lives in this frame, which the library's errors jump back into.
bool readJpegRows (jpeg_decompress_struct& jpeg, JpegErrors& errors, const void* data, size_t numBytes,
                   std::vector<std::uint8_t>& pixels, int& width, int& height)
{
    // This overrides the jump target set in decodeJpeg, so errors from here on return false from
    // this frame.
    if (setjmp (errors.jump) != 0)
        return false;

    jpeg_mem_src (&jpeg, static_cast<const unsigned char*> (data), (unsigned long) numBytes);
    jpeg_read_header (&jpeg, TRUE);
    // This gives the output size before any decompression starts, so the maxSide check happens
    // before allocation.
    jpeg_calc_output_dimensions (&jpeg);

    width = (int) jpeg.output_width;
    height = (int) jpeg.output_height;

    if (width <= 0 || height <= 0 || width > PictureFile::maxSide || height > PictureFile::maxSide)
        return false;

    jpeg.out_color_space = JCS_RGB;
    jpeg_start_decompress (&jpeg);

    // After asking for RGB, anything other than 3 components or a changed size is refused. The
    // 3-byte stride below depends on this.
    if (jpeg.output_components != 3 || (int) jpeg.output_width != width || (int) jpeg.output_height != height)
        return false;

    const size_t stride = (size_t) width * 3;
    pixels.resize (stride * (size_t) height);

    while (jpeg.output_scanline < jpeg.output_height)
    {
        // Each row is written straight into its own place in pixels, one scanline per call.
        JSAMPROW row = pixels.data() + stride * jpeg.output_scanline;
        jpeg_read_scanlines (&jpeg, &row, 1);
    }

    jpeg_finish_decompress (&jpeg);
    return true;
}

juce::Image decodeJpeg (const void* data, size_t numBytes)
{
    jpeg_decompress_struct jpeg {};
    JpegErrors errors {};
    // The error handlers are set before jpeg_create_decompress because that call can already raise
    // an error.
    jpeg.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = onJpegError;
    errors.manager.emit_message = onJpegMessage;
    errors.manager.output_message = onJpegOutput;

    jpeg_progress_mgr progress {};
    progress.progress_monitor = onJpegProgress;

    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
    // This is volatile because it is assigned after a setjmp whose longjmp may come back to this
    // frame.
    volatile bool read = false;

    if (setjmp (errors.jump) == 0)
    {
        jpeg_create_decompress (&jpeg);
        jpeg.progress = &progress;
        read = readJpegRows (jpeg, errors, data, numBytes, pixels, width, height);
    }

    // This runs on success and on every error path alike.
    jpeg_destroy_decompress (&jpeg);

    if (! read)
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    // The image is opaque, so an alpha channel, if the platform gives one, is filled with 0xff.
    image.getProperties()->set ("originalImageHadAlpha", false);
    const bool hasAlpha = image.hasAlphaChannel();
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* src = pixels.data() + (size_t) y * (size_t) width * 3;
        auto* dest = out.getLinePointer (y);

        for (int x = 0; x < width; ++x, src += 3, dest += out.pixelStride)
        {
            if (hasAlpha)
            {
                reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
                reinterpret_cast<juce::PixelARGB*> (dest)->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
            }
        }
    }

    return image;
}

juce::Image decodePng (const void* data, size_t numBytes)
{
    // A null struct or info means the bytes are refused, and nothing is left allocated.
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);

    if (png == nullptr)
        return {};

    auto* info = png_create_info_struct (png);

    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return {};
    }

    PngBytes in { static_cast<const std::uint8_t*> (data), numBytes, 0 };
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;

    const bool read = readPngRows (png, info, in, pixels, rows, width, height, hasAlpha);
    // The library state is destroyed before the image is built. rows still point into pixels,
    // which lives on in this frame.
    png_destroy_read_struct (&png, &info, nullptr);

    return read ? imageFromRows (hasAlpha, (int) width, (int) height, rows) : juce::Image();
}
}

// PictureHeader already refuses a width or height of 0, so passing means 1 to maxSide on both
// sides, in PNG or JPEG only.
bool PictureFile::isAcceptable (const void* data, size_t numBytes)
{
    const auto info = PictureHeader::read (data, numBytes);
    return info.has_value() && info->format != PictureHeader::Format::gif
        && info->width <= (std::uint32_t) maxSide && info->height <= (std::uint32_t) maxSide;
}

namespace
{
// Counts every call to decode, refused bytes included.
std::atomic<int> decodes { 0 };
}

int PictureFile::decodeCount()
{
    return decodes.load();
}

juce::Image PictureFile::decode (const void* data, size_t numBytes)
{
    // The count goes up before the checks, so refused and failing bytes count as well.
    ++decodes;

    if (! isAcceptable (data, numBytes))
        return {};

    // After isAcceptable, the header is known to be present and to be PNG or JPEG, so anything
    // that is not PNG goes to JPEG.
    auto image = PictureHeader::read (data, numBytes)->format == PictureHeader::Format::png
                     ? decodePng (data, numBytes)
                     : decodeJpeg (data, numBytes);

    // The header promised this; a decoder that made something else is not trusted.
    if (image.getWidth() > maxSide || image.getHeight() > maxSide)
        return {};

    // An image that failed to decode has size 0 and comes back invalid.
    return image;
}

juce::Image PictureFile::load (const juce::File& file)
{
    juce::MemoryBlock bytes;

    // Unreadable or oversized files give an invalid image before any decoding.
    if (! FileBytes::read (file, bytes, maxFileBytes))
        return {};

    return decode (bytes.getData(), bytes.getSize());
}

juce::Image PictureFile::loadCached (const juce::File& file)
{
    const auto stamp = FileStamp::of (file);

    if (! stamp.has_value() || ! FileBytes::isRegularFile (file))
        return {};

    // The path hash times 31 plus the stamp hash is done in unsigned arithmetic, so overflow
    // wraps, and the result is then cast back to the signed key.
    const auto key = (juce::int64) ((juce::uint64) file.hashCode64() * 31u + (juce::uint64) stamp->hash());
    auto image = juce::ImageCache::getFromHashCode (key);

    if (image.isNull())
    {
        image = load (file);

        // Only valid images go into the cache, so a file that fails is read and decoded again on
        // each call.
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, key);
    }

    return image;
}
