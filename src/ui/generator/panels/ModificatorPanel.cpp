/*
 * Frames a side-panel content and paints the title bar and background from the plugin's colour
 * variables. Without a title the owned content sits directly inside the frame below an 8 px
 * margin. With a title it sits in a viewport with a vertical scroll bar. The content's width is
 * fixed at construction to the panel width less both side margins, and its height is asked for
 * once and kept in contentHeight. At the end of construction the content is filled from the models
 * with an empty message.
 */
#include "ui/generator/panels/ModificatorPanel.h"

#include "core/PluginModel.h"
#include "ui/shared/Palette.h"

ModificatorPanel::ModificatorPanel (PluginModel* model, const juce::String& titleText, int width,
                                    ModificatorPanelContent* ownedContent)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      title (titleText),
      panelWidth (width),
      content (ownedContent)
{
    if (title.isNotEmpty())
    {
        // The strip only marks the title area by name; paint draws the title itself.
        titleStrip.setName ("titleStrip:" + title);
        titleStrip.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (titleStrip);
    }

    if (content != nullptr)
    {
        content->setWidthForCalculation (width - 2 * sideMargin);
        contentHeight = content->getHeightCalculated();

        if (title.isNotEmpty())
        {
            // Only a vertical bar is allowed, and it appears when the content is taller than the
            // visible area.
            contentArea.setScrollBarsShown (true, false);
            contentArea.setScrollBarThickness (scrollBarThickness);
            // false: the viewport must not delete the content, which the unique_ptr owns.
            contentArea.setViewedComponent (content.get(), false);
            addAndMakeVisible (contentArea);
        }
        else
        {
            addAndMakeVisible (*content);
        }
    }

    setWantsKeyboardFocus (true);

    if (content != nullptr)
        content->setDisplayFromModel ({});
}

ModificatorPanel::~ModificatorPanel()
{
    // Detaches the content from the viewport before the members are destroyed.
    contentArea.setViewedComponent (nullptr, false);
}

void ModificatorPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (title.isNotEmpty())
    {
        // A 22 px title bar with a 1 px line along its bottom, then the panel colour below it.
        g.setColour (pluginModel->getColourVariable ("cModificatorPanelTitleBar"));
        g.fillRect (0, 0, w, titleHeight);
        g.setColour (Palette::GeneratorPanels::titleText);
        g.setFont (juce::Font (14.0f));
        g.drawText (title, 0, 0, w, titleHeight, juce::Justification::centred, true);
        g.setColour (pluginModel->getColourVariable ("cModificatorPanelTitleBarLine"));
        g.fillRect (0, titleHeight - 1, w, 1);
        g.setColour (pluginModel->getColourVariable ("cModificatorPanel"));
        g.fillRect (0, titleHeight, w, h - titleHeight);
    }
    else
    {
        g.setColour (pluginModel->getColourVariable ("cModificatorPanel"));
        g.fillRect (0, 0, w, h);
    }
}

void ModificatorPanel::resized()
{
    titleStrip.setBounds (0, 0, getWidth(), titleHeight);

    if (content == nullptr)
        return;

    const int w = getWidth() - 2 * sideMargin;

    if (title.isNotEmpty())
    {
        // The whole content when the frame has room for it (as the side bar sizes it),
        // else what fits above the bottom margin.
        const int visible = juce::jmax (0, juce::jmin (contentHeight, getHeight() - topMarginTitled - bottomMarginTitled));
        // Example: a titled frame 300 wide and 200 high with contentHeight 250 gives a content 260
        // wide. The visible height is min(250, 162) = 162. The viewport is 272 wide, which puts
        // the bar in the right margin.
        content->setBounds (0, 0, w, contentHeight);
        contentArea.setBounds (sideMargin, topMarginTitled, w + scrollBarGap + scrollBarThickness, visible);
    }
    else
        content->setBounds (sideMargin, topMarginUntitled, w,
                            getHeight() >= 17 ? getHeight() - 2 * topMarginUntitled : contentHeight);
}
