/*
 * Lays out a combo box between two arrow buttons and moves its selection one item per click. The
 * constructor loads each arrow's SVG, wires both clicks to goUpOrDown and adds the three children.
 * resized puts the arrows at the two edges and the box between them. goUpOrDown takes the current
 * index from the selection, or else from the shown text, and selects the neighbouring item by its
 * ID.
 */
#include "ui/shared/ComboBoxWithArrows.h"

#include "ui/shared/GraphicTools.h"

namespace
{
// Angle brackets in a 256 x 512 box; the button scales them to its size.
const char* const angleLeftSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 256 512\">"
    "<path fill=\"#ddd\" d=\"M200 96 L232 128 L104 256 L232 384 L200 416 L40 256 Z\"/></svg>";

const char* const angleRightSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 256 512\">"
    "<path fill=\"#ddd\" d=\"M56 96 L24 128 L152 256 L24 384 L56 416 L216 256 Z\"/></svg>";

void setArrowImage (juce::DrawableButton& button, const char* svg)
{
    // The button keeps its own copy of the drawable.
    if (auto image = GraphicTools::createDrawableFromSVG (svg))
        button.setImages (image.get());
}

// The index (separators not counted) of the last item with exactly this text, or -1.
int lastIndexOfItemText (const juce::ComboBox& box, const juce::String& text)
{
    // Searching from the end makes the last match win when texts repeat; an empty box skips the
    // loop and gives -1.
    for (int i = box.getNumItems(); --i >= 0;)
        if (box.getItemText (i) == text)
            return i;

    return -1;
}
}

ComboBoxWithArrows::ComboBoxWithArrows()
    : comboBox (std::make_unique<juce::ComboBox>())
{
    addAndMakeVisible (*comboBox);

    setArrowImage (previousButton, angleLeftSvg);
    setArrowImage (nextButton, angleRightSvg);
    previousButton.onClick = [this] { goUpOrDown (-1); };
    nextButton.onClick = [this] { goUpOrDown (1); };
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
}

ComboBoxWithArrows::~ComboBoxWithArrows() = default;

void ComboBoxWithArrows::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto margin = arrowWidth + arrowGap;

    // Example: with a width of 100, arrowWidth 13 and arrowGap 2, the margin is 15, so the box
    // spans x 15 to 85 and the arrows span 0 to 13 and 87 to 100.
    comboBox->setBounds (margin, 0, w - 2 * margin, h);
    nextButton.setBounds (w - arrowWidth, 0, arrowWidth, h);
    previousButton.setBounds (0, 0, arrowWidth, h);
}

void ComboBoxWithArrows::goUpOrDown (int direction)
{
    auto index = comboBox->getSelectedItemIndex();

    // Text that was typed or set without selecting an item gives -1 here, so the shown text is
    // looked up instead.
    if (index < 0)
        index = lastIndexOfItemText (*comboBox, comboBox->getText().trimEnd());

    if (index < 0)
        return;

    const auto target = index + direction;

    // Example: index 0 with direction -1 gives a target of -1, which is rejected, so the first
    // item stays selected; index 2 with -1 selects item 1.
    if (! juce::isPositiveAndBelow (target, comboBox->getNumItems()))
        return;

    comboBox->setSelectedId (comboBox->getItemId (target), juce::sendNotificationAsync);
}
