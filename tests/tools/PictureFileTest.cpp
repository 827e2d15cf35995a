/*
 * Tests for PictureFile, which turns picture bytes or files into images. Decoding is checked
 * against the size limit maxSide, and GIFs are expected to be refused. PNG and JPEG results must
 * match the framework's own decoders pixel for pixel, and damaged PNGs must yield no image.
 * Loading accepts only regular files no larger than maxFileBytes. loadCached must hand back one
 * shared decoded image until the file's modification time changes.
 */
#include "tools/PictureFile.h"

#include "support/HangWatchdog.h"
#include "support/TestEnvironment.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace testpictures;

namespace
{
// Each test that owns one gets an empty folder under the test home folder; the destructor removes
// it with everything written into it.
struct TempFolder
{
    // getNonexistentChildFile picks a name based on "pictures" that is not yet taken, so a
    // leftover folder from an earlier run is not reused.
    juce::File folder = testenv::homeFolder().getNonexistentChildFile ("pictures", "", false);
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};
}

// PNG and JPEG pictures within what the editor shows decode as before; larger ones are
// refused before anything is decoded, and GIFs (whose decoder hostile data can drive past
// its buffers) always.
TEST (PictureFileTest, DecodesOnlyPicturesTheEditorCanShow)
{
    const auto side = PictureFile::maxSide;

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        int width, height;   // 0: refused
    };

    // The sizes straddle maxSide: exactly side passes, and side + 1 in either dimension is
    // refused. The 30000 x 30000 header carries no pixel data, so its refusal can only come from
    // the declared size.
    const Case cases[] = {
        { "theme-sized PNG", written ("png", 900, 410, juce::Colours::teal), 900, 410 },
        { "cover-sized JPEG", written ("jpg", 534, 192, juce::Colours::teal), 534, 192 },
        { "GIF", gif (3, 2), 0, 0 },
        { "PNG as wide as allowed", written ("png", side, 1, juce::Colours::teal), side, 1 },
        { "PNG one wider", written ("png", side + 1, 2, juce::Colours::teal), 0, 0 },
        { "PNG one higher", written ("png", 2, side + 1, juce::Colours::teal), 0, 0 },
        { "JPEG one wider", written ("jpg", side + 1, 8, juce::Colours::teal), 0, 0 },
        { "GIF one wider", gif (side + 1, 1), 0, 0 },
        { "PNG header claiming 30000 x 30000", pngHeader (30000, 30000), 0, 0 },
        { "no picture", bytesOf ({ 'n', 'o', 'n', 'e', '!', '!' }), 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto image = PictureFile::decode (c.bytes.getData(), c.bytes.getSize());
        // A refused decode yields a null image, whose width and height are 0, which is what the
        // zeros in the refused cases are compared against.
        EXPECT_EQ (image.isValid(), c.width > 0) << c.what;
        EXPECT_EQ (image.getWidth(), c.width) << c.what;
        EXPECT_EQ (image.getHeight(), c.height) << c.what;

        // The written pictures are teal (the JPEG within its loss).
        if (c.width > 0)
        {
            const auto expected = juce::Colours::teal;
            const auto pixel = image.getPixelAt (0, 0);
            // The sum of the three channel differences may be at most 12 to allow for JPEG loss;
            // for example, being off by 4 in every channel still passes.
            EXPECT_LE (std::abs (pixel.getRed() - expected.getRed()) + std::abs (pixel.getGreen() - expected.getGreen())
                       + std::abs (pixel.getBlue() - expected.getBlue()), 12) << c.what;
        }
    }
}

// PNGs of every colour type and depth, and JPEGs, come out exactly as the framework's
// decoders make them (format, alpha and every pixel), so themes and covers look as they
// always did.
TEST (PictureFileTest, PicturesLookAsTheFrameworkDecodesThem)
{
    const auto folder = testenv::dataFolder().getChildFile ("pictures");
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.png");
    // Requiring at least seven PNGs keeps a missing or empty data folder from passing with nothing
    // compared.
    ASSERT_GE (files.size(), 7);
    files.addArray (folder.findChildFiles (juce::File::findFiles, false, "*.jpg"));

    juce::Array<juce::MemoryBlock> pictures;
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        pictures.add (bytes);
    }
    pictures.add (written ("png", 900, 410, juce::Colours::teal));

    // A gradient through the framework's own JPEG writer.
    juce::Image gradient (juce::Image::RGB, 67, 45, true);
    for (int y = 0; y < gradient.getHeight(); ++y)
        for (int x = 0; x < gradient.getWidth(); ++x)
            gradient.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 3), (juce::uint8) (y * 5), (juce::uint8) (x * y)));
    juce::MemoryOutputStream jpeg;
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (gradient, jpeg));
    pictures.add (jpeg.getMemoryBlock());

    for (int i = 0; i < pictures.size(); ++i)
    {
        const auto& bytes = pictures.getReference (i);
        // Pictures added after the files have no name and are labelled by their place after them;
        // with 9 files, index 10 becomes "written 1".
        const auto what = i < files.size() ? files[i].getFileName() : "written " + juce::String (i - files.size());
        const auto ours = PictureFile::decode (bytes.getData(), bytes.getSize());
        const auto framework = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());

        ASSERT_TRUE (framework.isValid()) << what;
        // This must hold before the pixel loop, which reads framework's pixels at ours'
        // coordinates.
        ASSERT_EQ (ours.getBounds(), framework.getBounds()) << what;
        EXPECT_EQ (ours.getFormat(), framework.getFormat()) << what;

        // Every pixel is counted rather than stopping at the first, so a failure reports how many
        // differ.
        int differing = 0;
        for (int y = 0; y < ours.getHeight(); ++y)
            for (int x = 0; x < ours.getWidth(); ++x)
                differing += ours.getPixelAt (x, y) != framework.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << what;
    }
}

// A PNG with an error (a bad checksum, cut short, a broken chunk) is no picture; the
// framework's decoder jumped into a stack frame that had returned and crashed on each.
TEST (PictureFileTest, BrokenPngsAreNoPicture)
{
    const auto good = written ("png", 40, 20, juce::Colours::red);
    const auto* bytes = static_cast<const std::uint8_t*> (good.getData());

    // Each case gets its own copy with one byte changed, leaving good intact for the check at the
    // end.
    auto withByte = [&] (size_t at, std::uint8_t value)
    {
        juce::MemoryBlock b (good);
        static_cast<std::uint8_t*> (b.getData())[at] = value;
        return b;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };

    // In a PNG, the 8-byte signature is followed by IHDR's length and type, and its 13 data bytes
    // sit at offsets 16 to 28. The colour type is at 25, and 5 is not a defined type. The checksum
    // starts at 29, where XOR with 0xff changes every bit. Cutting at 33 keeps only the signature
    // and IHDR.
    const Case cases[] = {
        { "bad IHDR checksum", withByte (29, (std::uint8_t) (bytes[29] ^ 0xff)) },
        { "bad colour type", withByte (25, 5) },
        { "cut in the image data", juce::MemoryBlock (good.getData(), good.getSize() - 20) },
        { "cut after the header", juce::MemoryBlock (good.getData(), 33) },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (PictureFile::decode (c.bytes.getData(), c.bytes.getSize()).isValid()) << c.what;

    // The unaltered PNG still decodes, so each refusal above comes from the damage alone.
    EXPECT_EQ (PictureFile::decode (good.getData(), good.getSize()).getPixelAt (3, 3), juce::Colours::red);
}

TEST (PictureFileTest, ReadsOnlyRegularFilesOfAFewMegabytes)
{
    TempFolder temp;
    const auto good = temp.folder.getChildFile ("good.png");
    const auto png = written ("png", 40, 20, juce::Colours::red);
    ASSERT_TRUE (good.replaceWithData (png.getData(), png.getSize()));

    const auto fifo = temp.folder.getChildFile ("fifo.png");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // A real picture followed by more bytes than a picture may have.
    const auto padded = temp.folder.getChildFile ("padded.png");
    ASSERT_TRUE (padded.replaceWithData (png.getData(), png.getSize()));
    {
        juce::FileOutputStream out (padded);
        // Writing one byte at offset maxFileBytes makes the file one byte longer than allowed
        // while it still begins with a valid PNG, so only its size can refuse it.
        ASSERT_TRUE (out.setPosition (PictureFile::maxFileBytes));
        out.writeByte (0);
    }

    // Opening a FIFO for reading blocks until a writer appears, so a loader that opened it would
    // stop here.
    testenv::HangWatchdog watchdog ("loading a FIFO as a picture");

    EXPECT_EQ (PictureFile::load (good).getPixelAt (3, 3), juce::Colours::red);
    EXPECT_EQ (PictureFile::loadCached (good).getPixelAt (3, 3), juce::Colours::red);

    // Both entry points are checked, so the cached path cannot accept what the direct load
    // refuses.
    for (const auto& refused : { fifo, padded, temp.folder, temp.folder.getChildFile ("missing.png") })
    {
        EXPECT_FALSE (PictureFile::load (refused).isValid()) << refused.getFileName();
        EXPECT_FALSE (PictureFile::loadCached (refused).isValid()) << refused.getFileName();
    }
}

// Everyone who shows the same file shares one decoded picture, until the file is replaced.
TEST (PictureFileTest, TheCacheSharesAPictureUntilItsFileChanges)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("cover.png");
    const auto red = written ("png", 40, 20, juce::Colours::red);
    ASSERT_TRUE (file.replaceWithData (red.getData(), red.getSize()));

    const auto first = PictureFile::loadCached (file);
    const auto second = PictureFile::loadCached (file);
    // Equal pixel data means the second call returned the same decoded image rather than decoding
    // again.
    EXPECT_EQ (first.getPixelData(), second.getPixelData());

    const auto blue = written ("png", 40, 20, juce::Colours::blue);
    ASSERT_TRUE (file.replaceWithData (blue.getData(), blue.getSize()));
    // The time is moved 10 seconds ahead so that the replaced file's modification time surely
    // differs from the cached one, even if both writes fall within the same timestamp tick.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10)));

    EXPECT_EQ (PictureFile::loadCached (file).getPixelAt (3, 3), juce::Colours::blue);
}
