// Draws the pictures of the factory content (theme backgrounds, package covers) and the
// pictures built into the plug-in from their descriptions in images.txt files, so that
// only readable text is kept in the tree.
//
// Usage: tonalyx-factory-images DESCRIPTION_FILE OUTPUT_FOLDER
// Each picture is written below OUTPUT_FOLDER at the path its line names, as JPEG when
// that path ends in ".jpg" or ".jpeg", otherwise as PNG.
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>

namespace
{
// One parsed description line: the output path, the pixel size, the two gradient colours, the
// texture name and colour, and an optional caption.
struct Picture
{
    juce::String path;
    int width = 0, height = 0;
    juce::Colour top, bottom, textureColour;
    juce::String texture;
    juce::String caption;
};

// Accepts exactly eight hex digits after trimming, read as AARRGGBB. Six-digit RGB is refused, so
// the alpha byte must always be written; on failure colour is left as it was.
bool parseColour (const juce::String& text, juce::Colour& colour)
{
    const auto t = text.trim();

    if (t.length() != 8 || ! t.containsOnly ("0123456789abcdefABCDEF"))
        return false;

    colour = juce::Colour ((juce::uint32) t.getHexValue64());
    return true;
}

bool parseLine (const juce::String& line, Picture& picture, juce::String& error)
{
    // Fields are split on | with no quote characters, so a caption cannot contain a |. Trimming
    // allows spaces around each field.
    auto fields = juce::StringArray::fromTokens (line, "|", "");
    fields.trim();

    // Field order: path | WIDTHxHEIGHT | top colour | bottom colour | texture | texture colour |
    // optional caption.
    if (fields.size() < 6 || fields.size() > 7)
    {
        error = "expected 6 or 7 fields separated by |";
        return false;
    }

    picture.path = fields[0];
    // "640x360" gives 640 before the first x and 360 after it. A missing x or non-numeric text
    // yields 0, which the size check below rejects.
    picture.width = fields[1].upToFirstOccurrenceOf ("x", false, false).getIntValue();
    picture.height = fields[1].fromFirstOccurrenceOf ("x", false, false).getIntValue();
    picture.texture = fields[4];
    // With six fields this index is past the end, and StringArray returns an empty string, so the
    // picture has no caption.
    picture.caption = fields[6];

    // Only the first failing check sets error, so this order decides which message is reported.
    // Refusing ".." anywhere and refusing absolute paths keeps every target below the output
    // folder.
    if (picture.path.isEmpty() || picture.path.contains ("..") || juce::File::isAbsolutePath (picture.path))
        error = "the path must be relative and stay inside the output folder";
    else if (picture.width < 1 || picture.height < 1 || picture.width > 4096 || picture.height > 4096)
        error = "size must be WIDTHxHEIGHT, each 1 to 4096";
    else if (! parseColour (fields[2], picture.top) || ! parseColour (fields[3], picture.bottom)
             || ! parseColour (fields[5], picture.textureColour))
        error = "colours must be eight hex digits AARRGGBB";

    // Success means error stayed empty, so the caller must pass a fresh, empty string.
    return error.isEmpty();
}

// Paints the named texture over the gradient. A name that matches no branch, "wordmark" included,
// adds nothing here.
void drawTexture (juce::Graphics& g, const Picture& p, juce::Random& random)
{
    const auto w = (float) p.width, h = (float) p.height;
    g.setColour (p.textureColour);

    if (p.texture == "stars")
    {
        // One star per 900 pixels: 1920x1080 gives 2304 stars.
        const int count = p.width * p.height / 900;

        for (int i = 0; i < count; ++i)
        {
            const float x = random.nextFloat() * w, y = random.nextFloat() * h;
            // The product of two uniform draws leans toward small values, so radii cluster near
            // the low end of 0.4 to 1.8.
            const float r = 0.4f + 1.4f * random.nextFloat() * random.nextFloat();
            g.setColour (p.textureColour.withMultipliedAlpha (0.3f + 0.7f * random.nextFloat()));
            g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
        }
    }
    else if (p.texture == "stripes")
    {
        // Starting at -h lets stripes that begin left of the picture still reach its lower left
        // corner. Stripes repeat every 18 pixels.
        for (float x = -h; x < w; x += 18.0f)
        {
            juce::Path stripe;
            // Each stripe is 6 pixels wide and leans right by one pixel per pixel of height, from
            // (x, bottom) to (x + h, top).
            stripe.addQuadrilateral (x, h, x + 6.0f, h, x + 6.0f + h, 0.0f, x + h, 0.0f);
            g.fillPath (stripe);
        }
    }
    else if (p.texture == "grid")
    {
        // One-pixel lines every 30 pixels, in both directions.
        for (float x = 0.5f; x < w; x += 30.0f)
            g.fillRect (x, 0.0f, 1.0f, h);
        for (float y = 0.5f; y < h; y += 30.0f)
            g.fillRect (0.0f, y, w, 1.0f);
    }
    else if (p.texture == "tiles")
    {
        const float tile = 46.0f, gap = 4.0f;

        for (float y = 0.0f; y < h; y += tile + gap)
            for (float x = 0.0f; x < w; x += tile + gap)
            {
                // Each cell fills the gap strips to the right of and below its tile, so the
                // 46-pixel tile shows the gradient.
                g.fillRect (x + tile, y, gap, tile + gap);
                g.fillRect (x, y + tile, tile, gap);
                // A faint white highlight runs across the top of each tile. The colour is then
                // reset because the next cell's gap strips use textureColour.
                g.setColour (juce::Colours::white.withAlpha (0.06f));
                g.fillRect (x + 2.0f, y + 2.0f, tile - 4.0f, 3.0f);
                g.setColour (p.textureColour);
            }
    }
    else if (p.texture == "waves")
    {
        for (int line = 0; line < 9; ++line)
        {
            juce::Path wave;
            // Nine lines run from 15% to 87% of the height (0.15 + 0.09 * 8). Each is a sine of
            // 14-pixel amplitude, with its phase shifted by 0.7 per line.
            const float base = h * (0.15f + 0.09f * (float) line);
            wave.startNewSubPath (0.0f, base);

            for (float x = 0.0f; x <= w; x += 6.0f)
                wave.lineTo (x, base + 14.0f * std::sin (x / 70.0f + (float) line * 0.7f));

            g.strokePath (wave, juce::PathStrokeType (2.0f));
        }
    }
    else if (p.texture == "weave")
    {
        const float cell = 8.0f;

        // Cells alternate like a checkerboard between a horizontal and a vertical bar, each half a
        // cell thick.
        for (float y = 0.0f; y < h; y += cell)
            for (float x = 0.0f; x < w; x += cell)
                if (((int) (x / cell) + (int) (y / cell)) % 2 == 0)
                    g.fillRect (x, y + cell * 0.25f, cell, cell * 0.5f);
                else
                    g.fillRect (x + cell * 0.25f, y, cell * 0.5f, cell);
    }
    else if (p.texture == "rings")
    {
        // Circles are centred at 80% of the width and half the height, with radii 20, 46, 72 and
        // so on up to the width, so the outer ones are clipped.
        const float cx = w * 0.8f, cy = h * 0.5f;

        for (float r = 20.0f; r < w; r += 26.0f)
            g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 2.0f);
    }
    else if (p.texture == "rows")
    {
        // Panels behind the four rows of the chord-row view (69 pixels apart from y 31)
        // and its bottom controls (y 338 to 384), with a lit top edge and a shadow below.
        juce::Array<juce::Rectangle<float>> panels;

        for (int row = 0; row < 4; ++row)
            panels.add ({ 18.0f, 23.0f + 69.0f * (float) row, w - 36.0f, 62.0f });

        // The fifth panel sits behind the bottom controls.
        panels.add ({ 18.0f, 330.0f, w - 36.0f, 62.0f });

        for (const auto& panel : panels)
        {
            g.setColour (juce::Colours::black.withAlpha (0.16f));
            // The shadow is the panel in translucent black, 2 pixels lower. It is drawn first, so
            // the panel covers all of it except the lower edge.
            g.fillRoundedRectangle (panel.translated (0.0f, 2.0f), 6.0f);
            g.setColour (p.textureColour);
            g.fillRoundedRectangle (panel, 6.0f);
            // Doubling the alpha makes the outline and the one-pixel top edge stronger than the
            // fill.
            g.setColour (p.textureColour.withMultipliedAlpha (2.0f));
            g.drawRoundedRectangle (panel.reduced (0.5f), 6.0f, 1.0f);
            g.fillRect (panel.getX() + 6.0f, panel.getY(), panel.getWidth() - 12.0f, 1.0f);
        }
    }
}

juce::Image draw (const Picture& p)
{
    // A cleared ARGB image, so transparency in the colours survives into PNG output.
    juce::Image image (juce::Image::ARGB, p.width, p.height, true);
    juce::Graphics g (image);

    // A vertical gradient from the top colour at y 0 to the bottom colour at the full height.
    g.setGradientFill (juce::ColourGradient (p.top, 0.0f, 0.0f, p.bottom, 0.0f, (float) p.height, false));
    g.fillAll();

    // The same picture comes out of every build.
    juce::Random random ((juce::int64) p.path.hashCode64());
    // random is seeded from the path's hash, so a picture's stars change only when its path
    // changes.
    drawTexture (g, p, random);

    // A name on its own (a logo): the caption large, centred, in the texture colour, no shadow.
    if (p.texture == "wordmark")
    {
        // The font height is 60% of the picture height, and the caption must fit on one line
        // without being squeezed narrower.
        g.setFont (juce::Font ((float) p.height * 0.6f, juce::Font::bold));
        g.setColour (p.textureColour);
        g.drawFittedText (p.caption, 0, 0, p.width, p.height, juce::Justification::centred, 1, 1.0f);
        return image;
    }

    if (p.caption.isNotEmpty())
    {
        // For 800x450, the box is inset 50 pixels left and right and 56 top and bottom, and the
        // font is 75 pixels high. Up to two lines are set at the bottom left.
        const auto area = juce::Rectangle<int> (0, 0, p.width, p.height).reduced (p.width / 16, p.height / 8);
        g.setFont (juce::Font ((float) p.height / 6.0f, juce::Font::bold));
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // The shadow is drawn 2 pixels down and right before the white text, so it shows as an
        // offset outline.
        g.drawFittedText (p.caption, area.translated (2, 2), juce::Justification::bottomLeft, 2);
        g.setColour (juce::Colours::white);
        g.drawFittedText (p.caption, area, juce::Justification::bottomLeft, 2);
    }

    return image;
}
}

// Exit status is 2 for wrong arguments and 1 for an empty description, a bad line or a failed
// write. It is 0 only when every line was drawn.
int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: tonalyx-factory-images DESCRIPTION_FILE OUTPUT_FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    // Relative arguments are resolved against the working directory.
    const juce::File description (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    juce::StringArray lines;
    description.readLines (lines);

    if (lines.isEmpty())
    {
        std::cerr << description.getFullPathName() << ": nothing to draw\n";
        return 1;
    }

    // Every line is counted, blank and comment lines included, so reported numbers match the file.
    int lineNumber = 0;

    for (const auto& raw : lines)
    {
        ++lineNumber;
        const auto line = raw.trim();

        // Blank lines and lines starting with # are skipped.
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        Picture picture;
        juce::String error;

        if (! parseLine (line, picture, error))
        {
            std::cerr << description.getFullPathName() << ":" << lineNumber << ": " << error << "\n";
            // The first bad line stops the run; pictures from earlier lines are already written.
            return 1;
        }

        const auto target = output.getChildFile (picture.path);
        target.getParentDirectory().createDirectory();
        // FileOutputStream appends to an existing file, so the old picture is deleted first to
        // avoid keeping stale bytes after the new image.
        target.deleteFile();

        juce::FileOutputStream stream (target);
        juce::PNGImageFormat png;
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.9f);
        const bool isJpeg = target.hasFileExtension ("jpg;jpeg");
        // Both formats are built on every line, and the reference picks the one that matches the
        // extension.
        juce::ImageFileFormat& format = isJpeg ? static_cast<juce::ImageFileFormat&> (jpeg) : png;

        // JPEG has no alpha: the picture is flattened onto black first.
        auto image = draw (picture);

        if (isJpeg)
            image = image.convertedToFormat (juce::Image::RGB);

        // A stream that failed to open is reported the same way as a failed encode.
        if (stream.failedToOpen() || ! format.writeImageToStream (image, stream))
        {
            std::cerr << target.getFullPathName() << ": cannot write\n";
            return 1;
        }
    }

    return 0;
}
