/*
 * Draws bar sliders as a row of equal cells, one per whole number from the slider's minimum to its
 * maximum, and hands every other style to PluginLookAndFeel. The order of the fills sets what
 * stays visible: cell backgrounds first, then the centre marker, then the lit cell, then the
 * outline and cell dividers on top. Every cell and line is shifted one pixel right, and the frame
 * is drawn from fixed coordinates rather than from x and y.
 */
#include "ui/shared/RasterSliderLookAndFeel.h"

void RasterSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                float sliderPos, float minSliderPos, float maxSliderPos,
                                                juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Rotary and non-bar linear sliders keep the base drawing.
    if (! slider.isBar())
    {
        PluginLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                             style, slider);
        return;
    }

    const double minimum = slider.getMinimum();
    // Both ends are cut to whole numbers, so the row has n + 1 cells; for -4 ... 4, n is 8 and
    // there are 9 cells, each 20 wide in a bar 180 wide.
    const int n = (int) slider.getMaximum() - (int) minimum;
    const float cellWidth = (float) width / (float) (n + 1);
    const float fy = (float) y, fw = (float) width, fh = (float) height;
    const auto outline = slider.findColour (juce::ComboBox::outlineColourId);

    if (cellBackground == 1)
    {
        g.setColour (slider.findColour (juce::Slider::backgroundColourId));
        for (int i = 0; i <= n; ++i)
            g.fillRect (juce::Rectangle<float> ((float) i * cellWidth + 1.0f, fy, cellWidth, fh - 1.0f));
    }

    // A dimmed block on the lower half of the middle cell; with -4 ... 4 and width 180 it starts
    // at 90 - 10 + 1 = 81, the cell of the value 0.
    g.setColour (outline.withAlpha ((juce::uint8) 0x66));
    g.fillRect (juce::Rectangle<float> (fw / 2.0f - cellWidth / 2.0f + 1.0f, fh - fh / 2.0f, cellWidth, fh / 2.0f));

    // Cells count from the minimum, whatever range the slider has.
    const int k = (int) (slider.getValue() - minimum);
    // Value 1 in -4 ... 4 gives k = 5, so the lit cell starts at 5 * 20 + 1 = 101.
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillRect (juce::Rectangle<float> ((float) k * cellWidth + 1.0f, fy, cellWidth, fh - 1.0f));

    g.setColour (outline);
    // A one-pixel line along the top of the lit cell, one pixel wider than the cell.
    g.fillRect ((int) ((float) k * cellWidth + 1.0f), y, (int) cellWidth + 1, 1);
    // Bottom, left and right edges of the frame.
    g.fillRect (1, height, width, 1);
    g.fillRect (1, 1, 1, height);
    g.fillRect (width + 1, 1, 1, height);

    if (cellBackground == 1)
        g.fillRect (1, y, width, 1);

    // Dividers before cells 1 ... n; the frame's left edge stands in for one before cell 0.
    for (int i = 1; i <= n; ++i)
        g.fillRect ((int) ((float) i * cellWidth + 1.0f), 1, 1, height);
}
