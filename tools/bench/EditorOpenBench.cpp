#include "EditorOpenBench.h"
#include "BenchProcessor.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "core/PluginProcessor.h"
#include "tools/RecordingUserInteraction.h"

namespace editoropenbench
{
namespace
{
constexpr int opens = 300;

void paintOnce (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
}
}

void run (const ReportTable& table)
{
    // No display here: whatever the editor asks of the user is only recorded.
    RecordingUserInteraction noDisplay;
    auto processor = benchprocessor::create();

    BlockTimer first (1, false);
    first.begin();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    paintOnce (*editor);
    const int width = editor->getWidth(), height = editor->getHeight();
    editor.reset();
    first.end();

    BlockTimer later (opens, true);
    for (int i = 0; i < opens; ++i)
    {
        later.begin();
        editor.reset (processor->createEditor());
        paintOnce (*editor);
        editor.reset();
        later.end();
    }

    BlockTimer floor (opens, true);
    for (int i = 0; i < opens; ++i)
    {
        floor.begin();
        auto plain = std::make_unique<juce::Component>();
        plain->setSize (width, height);
        paintOnce (*plain);
        plain.reset();
        floor.end();
    }

    const auto laterFigures = later.figures();
    const auto floorFigures = floor.figures();
    table.printRow ("5. editor opened, painted, closed (later opens)", laterFigures);
    table.printRatio ("   ratio to a plain component of its size", laterFigures, floorFigures);
    table.printWallRow ("   the same opens, wall clock", laterFigures);
    table.printRow ("   floor: plain component built, painted, deleted", floorFigures);
    table.printWallRow ("   first open in the instance, wall clock", first.figures());
    table.printNote ("   %d opens of a %dx%d editor on the message thread; \"of RT\" does not apply to these rows",
                     opens, width, height);
}
}
