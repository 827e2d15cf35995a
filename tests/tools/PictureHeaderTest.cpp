/*
 * Checks PictureHeader::read against hand-built PNG, JPEG and GIF bytes, and against pictures that
 * the framework writes and decodes. Small helpers join, truncate and splice MemoryBlocks, so each
 * case is built from the pngHeader, gif and bytesOf builders plus the JPEG segments defined here.
 * The first test runs a table of cases. Each case states whether a header is found and, if so, its
 * format and size. The second test compares the size read with what
 * juce::ImageFileFormat::loadFrom decodes.
 */
#include "tools/PictureHeader.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testpictures;

namespace
{
// Appends the parts in the order given, so a JPEG is assembled segment by segment, e.g. start,
// JFIF segment, frame, scan.
juce::MemoryBlock concat (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock all;
    for (const auto& p : parts)
        all.append (p.getData(), p.getSize());
    return all;
}

// Keeps only the first size bytes, making a truncated picture; size must not exceed the block's
// size, since that many bytes are copied from its data.
juce::MemoryBlock cut (const juce::MemoryBlock& block, size_t size) { return juce::MemoryBlock (block.getData(), size); }

// Takes the block by value so the caller's picture stays whole, then inserts the new bytes at
// offset at, shifting the rest back.
juce::MemoryBlock spliced (juce::MemoryBlock block, size_t at, const juce::MemoryBlock& insert)
{
    block.insert (insert.getData(), insert.getSize(), at);
    return block;
}

// Where testpictures::gif's image descriptor starts: after header, screen and colour table.
constexpr size_t gifImageStart = 6 + 7 + 6;

// Start-of-image marker; every JPEG case begins with it, and a non-marker byte right after it
// makes the read fail.
const auto jpegStart = bytesOf ({ 0xff, 0xd8 });
// JFIF application segment, 16 bytes long.
const auto app0 = bytesOf ({ 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0 });
// Scan segment; the size must be found before it, so a scan ahead of the frame header leaves
// nothing found.
const auto scan = bytesOf ({ 0xff, 0xda, 0, 8, 1, 1, 0, 0, 63, 0 });

// Builds a frame header with the given marker (the cases use 0xc0, 0xc1 and 0xc2). Height and
// width are stored high byte first, so 640 becomes 2, 128 and 480 becomes 1, 224.
juce::MemoryBlock frame (int marker, int width, int height)
{
    return bytesOf ({ 0xff, marker, 0, 17, 8, height >> 8, height & 0xff, width >> 8, width & 0xff, 3,
                      1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1 });
}

using F = PictureHeader::Format;
}

// The size comes from where the framework's decoder takes it, whatever surrounds it.
TEST (PictureHeaderTest, ReadsTheSizeTheDecoderWouldMake)
{
    // Offset 12 is the first letter of the first chunk's type, after the 8-byte signature and
    // 4-byte length, so IHDR turns into iHDR and the chunk no longer counts.
    auto otherFirstChunk = pngHeader (10, 10);
    static_cast<char*> (otherFirstChunk.getData())[12] = 'i';
    auto badSignature = pngHeader (10, 10);
    static_cast<char*> (badSignature.getData())[0] = 'x';

    // An application segment whose data looks like a huge frame header: skipped by length.
    const auto fakeFrame = frame (0xc0, 60000, 60000);
    // A JPEG segment length counts its own two bytes: the 19-byte fake frame gives a length of 21,
    // which a reader honouring lengths skips whole.
    auto app1 = bytesOf ({ 0xff, 0xe1, 0, (int) fakeFrame.getSize() + 2 });
    appendBytes (app1, fakeFrame);

    // A graphic control extension whose first sub-block is empty: the decoder reads on,
    // so the next 44 bytes (',' is 44) are a data block and the descriptor inside is skipped.
    auto swallowed = bytesOf ({ 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, '!', 0xf9, 0, ',' });
    // Ten bytes of a 2 x 3 descriptor start the 44-byte data block; they are only data, never read
    // as an image.
    appendBytes (swallowed, bytesOf ({ ',', 0, 0, 0, 0, 2, 0, 3, 0, 0 }));
    // Zero bytes pad the block from 10 to the 44 bytes its length byte promised.
    swallowed.setSize (swallowed.getSize() + 34, true);
    // The 0 ends the extension's sub-blocks, so the following ',' starts the descriptor the size
    // must come from.
    appendBytes (swallowed, bytesOf ({ 0, ',', 0, 0, 0, 0, 0x40, 0x9c, 0x40, 0x9c, 0 }));   // 40000 x 40000

    // One expectation: format, width and height are compared only when found is true.
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool found;
        F format;
        std::uint32_t width, height;
    };

    const std::vector<Case> cases = {
        { "PNG", pngHeader (900, 410), true, F::png, 900, 410 },
        { "PNG claiming 30000 x 30000", pngHeader (30000, 30000), true, F::png, 30000, 30000 },
        { "PNG sizes above 2^31", pngHeader (0x80000001u, 7), true, F::png, 0x80000001u, 7 },
        { "PNG cut in IHDR", cut (pngHeader (900, 410), 22), false, F::png, 0, 0 },
        { "PNG whose first chunk is not IHDR", otherFirstChunk, false, F::png, 0, 0 },
        { "PNG with a wrong signature", badSignature, false, F::png, 0, 0 },
        { "PNG of width 0", pngHeader (0, 10), false, F::png, 0, 0 },
        { "JPEG", concat ({ jpegStart, app0, frame (0xc0, 640, 480), scan }), true, F::jpeg, 640, 480 },
        { "progressive JPEG", concat ({ jpegStart, app0, frame (0xc2, 30000, 20000), scan }), true, F::jpeg, 30000, 20000 },
        { "JPEG with junk and fill bytes before markers",
          concat ({ jpegStart, app0, bytesOf ({ 1, 2, 0xff, 0 }), bytesOf ({ 7, 0xff, 0xff }), frame (0xc1, 300, 200), scan }),
          true, F::jpeg, 300, 200 },
        { "JPEG with a frame header inside a segment", concat ({ jpegStart, app1, frame (0xc0, 8, 8), scan }), true, F::jpeg, 8, 8 },
        { "JPEG with a scan before the frame", concat ({ jpegStart, app0, scan, frame (0xc0, 8, 8) }), false, F::jpeg, 0, 0 },
        { "JPEG ending before the frame", concat ({ jpegStart, app0, bytesOf ({ 0xff, 0xd9 }), frame (0xc0, 8, 8) }), false, F::jpeg, 0, 0 },
        { "JPEG cut in the frame header", cut (concat ({ jpegStart, app0, frame (0xc0, 640, 480) }), 2 + 18 + 8), false, F::jpeg, 0, 0 },
        { "JPEG of height 0 (size given later)", concat ({ jpegStart, app0, frame (0xc0, 640, 0), scan }), false, F::jpeg, 0, 0 },
        { "JPEG too short for the decoder to take", concat ({ jpegStart, frame (0xc0, 8, 8) }), false, F::jpeg, 0, 0 },
        { "JPEG not followed by a marker at once", concat ({ jpegStart, bytesOf ({ 1 }), app0, frame (0xc0, 8, 8), scan }), false, F::jpeg, 0, 0 },
        { "GIF: the image's size, not the screen's", gif (4097, 3), true, F::gif, 4097, 3 },
        { "GIF with an extension before the image",
          spliced (gif (5, 6), gifImageStart, bytesOf ({ '!', 0xfe, 3, 'a', ',', 'c', 0 })),
          true, F::gif, 5, 6 },
        { "GIF whose control extension swallows a descriptor", swallowed, true, F::gif, 40000, 40000 },
        { "GIF ending before its image", spliced (gif (5, 6), gifImageStart, bytesOf ({ ';' })), false, F::gif, 0, 0 },
        { "GIF cut in the image descriptor", cut (gif (5, 6), 24), false, F::gif, 0, 0 },
        { "GIF of another version", [] { auto g = gif (5, 6); static_cast<char*> (g.getData())[4] = '8'; return g; }(), false, F::gif, 0, 0 },
        { "no picture", bytesOf ({ 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), false, F::png, 0, 0 },
        { "nothing", juce::MemoryBlock(), false, F::png, 0, 0 },
    };

    // ASSERT_EQ stops the test at the first case found wrongly, and c.what names it in the
    // failure.
    for (const auto& c : cases)
    {
        const auto info = PictureHeader::read (c.bytes.getData(), c.bytes.getSize());
        ASSERT_EQ (info.has_value(), c.found) << c.what;

        if (info.has_value())
        {
            EXPECT_EQ (info->format, c.format) << c.what;
            EXPECT_EQ (info->width, c.width) << c.what;
            EXPECT_EQ (info->height, c.height) << c.what;
        }
    }
}

// What the framework's writers make reads as the size its decoder makes of it.
TEST (PictureHeaderTest, AgreesWithTheDecoderOnRealPictures)
{
    // Includes a 1 x 1 picture and odd sizes, each passed to written as png and as jpg.
    const std::pair<int, int> sizes[] = { { 1, 1 }, { 900, 410 }, { 17, 300 }, { 376, 190 } };

    for (const char* format : { "png", "jpg" })
        for (const auto& [w, h] : sizes)
        {
            const auto bytes = written (format, w, h, juce::Colours::teal);
            const auto info = PictureHeader::read (bytes.getData(), bytes.getSize());
            const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
            ASSERT_TRUE (info.has_value()) << format << " " << w << "x" << h;
            EXPECT_EQ ((int) info->width, image.getWidth()) << format;
            EXPECT_EQ ((int) info->height, image.getHeight()) << format;
        }

    // The GIF comes from the test's own builder. Its decoded bounds and white top-left pixel show
    // the decoder takes it, and the header read must also succeed.
    const auto small = gif (3, 2);
    const auto info = PictureHeader::read (small.getData(), small.getSize());
    const auto image = juce::ImageFileFormat::loadFrom (small.getData(), small.getSize());
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (3, 2));
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white);
}
