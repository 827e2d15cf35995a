/*
 * A LookAndFeel_V4 subclass that holds the app's theme manager and a lazily built folder icon. It
 * also maps the Palette colours onto framework colour ids and restyles scroll bars, buttons, combo
 * boxes, labels, bar and rotary sliders, tooltips, popup separators, property rows and the file
 * browser layout. The drawing methods read colours back through findColour, so a component's own
 * setColour still takes precedence over the defaults set here. The combo-box methods share one
 * width threshold, so arrow, font and label bounds stay consistent. Tooltip sizing and drawing
 * share one text layout, and fonts that use the default sans-serif upright face are swapped for an
 * embedded typeface.
 */
#include "ui/shared/PluginLookAndFeel.h"
#include "core/PluginModel.h"

#include "BinaryData.h"
#include "storage/LoadSave.h"
#include "ui/shared/GraphicTools.h"
#include "ui/shared/EmbeddedTypeface.h"
#include "ui/shared/Palette.h"

namespace
{
// Shared by button shapes and by combo boxes that are not inside a ChoicePropertyComponent.
constexpr float cornerRadius = 3.5f;

// Narrower combo boxes leave out the arrow and give the text the whole width.
constexpr int comboBoxArrowMinimumWidth = 46;
}

PluginLookAndFeel::PluginLookAndFeel()
    : themeManager (LoadSave::baseDirectory().getChildFile ("themes"), LoadSave::settingsDirectory())
{
    // The theme manager is built from the "themes" child of the base directory and from the
    // settings directory, and its theme list and stored theme are read once, here at construction.
    themeManager.readThemeListAndStoredTheme();

    using namespace juce;

    // Each id appears once, so the order of the table does not matter; ids missing from it keep
    // the LookAndFeel_V4 defaults.
    const std::pair<int, Colour> colours[] = {
        { ResizableWindow::backgroundColourId, Palette::windowBackground },
        { AlertWindow::backgroundColourId, Palette::windowBackground },
        { TooltipWindow::backgroundColourId, Palette::windowBackground },
        { BubbleComponent::backgroundColourId, Palette::windowBackground },
        { PropertyComponent::backgroundColourId, Palette::windowBackground },
        { ProgressBar::backgroundColourId, Palette::boxBackground },
        { ProgressBar::foregroundColourId, Palette::accent },
        { Slider::thumbColourId, Palette::accent },
        { Slider::backgroundColourId, Palette::control },
        { Slider::trackColourId, Palette::accent },
        { Slider::textBoxBackgroundColourId, Palette::control },
        { ScrollBar::thumbColourId, Palette::accent },
        { PopupMenu::backgroundColourId, Palette::windowBackground },
        { PopupMenu::highlightedBackgroundColourId, Palette::control },
        { TextButton::buttonColourId, Palette::control },
        { TextButton::buttonOnColourId, Palette::accent },
        { ComboBox::backgroundColourId, Palette::control },
        { ListBox::backgroundColourId, Palette::boxBackground },
        { TextEditor::backgroundColourId, Palette::boxBackground },
        { FileBrowserComponent::currentPathBoxBackgroundColourId, Palette::boxBackground },
        { FileBrowserComponent::filenameBoxBackgroundColourId, Palette::boxBackground },
        { ComboBox::outlineColourId, Palette::outline },
        { Slider::textBoxOutlineColourId, Palette::outline },
        { ListBox::outlineColourId, Palette::outline },
        { TextEditor::outlineColourId, Palette::outline },
        { TextEditor::focusedOutlineColourId, Palette::outline },
        { Slider::rotarySliderOutlineColourId, Palette::outline },
        { TooltipWindow::outlineColourId, Palette::tooltipOutline },
    };

    for (const auto& [id, colour] : colours)
        setColour (id, colour);
}

PluginLookAndFeel::~PluginLookAndFeel() = default;

//==============================================================================
void PluginLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                                       int height, bool isScrollbarVertical, int thumbStartPosition,
                                       int thumbSize, bool isMouseOver, bool)
{
    // The whole graphics area gets the track colour first. The thumb runs along the scroll axis
    // from thumbStartPosition and spans the full width across it. For example, a vertical bar 10
    // wide with start 40 and size 60 fills (x, 40, 10, 60).
    g.fillAll (scrollbar.findColour (juce::ScrollBar::backgroundColourId));

    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);
    const auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId);
    // Hovering brightens the thumb by 0.25 rather than switching to another colour id.
    g.setColour (isMouseOver ? colour.brighter (0.25f) : colour);
    g.fillRect (thumb);
}

//==============================================================================
juce::Colour PluginLookAndFeel::buttonColourForState (juce::Button& button, juce::Colour colour,
                                                      bool isHighlighted, bool isDown)
{
    const bool enabled = button.isEnabled();

    // A disabled button ignores its own colour and uses Palette::disabledButton at half alpha.
    // Keyboard focus, including focus on a child, raises saturation by 1.3; otherwise it is damped
    // to 0.9.
    auto c = (enabled ? colour : Palette::disabledButton)
                 .withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                 .withMultipliedAlpha (enabled ? 1.0f : 0.5f);

    // Pressed takes precedence over hover: 0.2 contrast when down, 0.05 when only highlighted.
    if (isDown || isHighlighted)
        c = c.contrasting (isDown ? 0.2f : 0.05f);

    return c;
}

void PluginLookAndFeel::fillAndOutlineButtonShape (juce::Graphics& g, juce::Button& button)
{
    // The half-pixel inset puts the outline stroke on pixel centres, and jmax keeps a zero-sized
    // button from producing negative sizes. For example, a 40x20 button gives (0.5, 0.5, 39, 19).
    const juce::Rectangle<float> bounds (0.5f, 0.5f, (float) juce::jmax (0, button.getWidth() - 1),
                                         (float) juce::jmax (0, button.getHeight() - 1));
    const bool joinedLeft = button.isConnectedOnLeft();
    const bool joinedRight = button.isConnectedOnRight();
    const auto outline = button.findColour (juce::ComboBox::outlineColourId);

    // A stand-alone button gets a fully rounded fill and a 1.4-pixel outline. Both use the colour
    // already set on g, which drawButtonBackground chooses.
    if (! joinedLeft && ! joinedRight)
    {
        g.fillRoundedRectangle (bounds, cornerRadius);
        g.setColour (outline);
        g.drawRoundedRectangle (bounds, cornerRadius, 1.4f);
        return;
    }

    juce::Path path;
    // The corner flags run top-left, top-right, bottom-left, bottom-right, so the corners on a
    // joined side stay square where they meet the neighbour.
    path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                              cornerRadius, cornerRadius,
                              ! joinedLeft, ! joinedRight, ! joinedLeft, ! joinedRight);
    g.fillPath (path);
    g.setColour (outline);
    // Joined shapes get a thinner stroke with mitered joins and butt caps, so the square corners
    // stay sharp at the seam.
    g.strokePath (path, juce::PathStrokeType (0.98f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void PluginLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The colour must be set before fillAndOutlineButtonShape, which fills with the current colour
    // and only then switches to the outline colour.
    g.setColour (buttonColourForState (button, backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
    fillAndOutlineButtonShape (g, button);
}

void PluginLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const int w = button.getWidth();
    const int h = button.getHeight();
    const bool joinedLeft = button.isConnectedOnLeft();
    const bool joinedRight = button.isConnectedOnRight();
    const bool on = button.getToggleState();

    // Small joined buttons (segmented bars) get a larger font and dark text.
    const float factor = (h < 20 && (joinedLeft || joinedRight)) ? 1.45f : 1.0f;
    // The factor enlarges only the height hint passed to getTextButtonFont. For example, an
    // 18-pixel joined button asks for (int) (18 * 1.45) = 26.
    const auto font = getTextButtonFont (button, (int) ((float) h * factor));

    auto colour = button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                      .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    // The vertical indent is 30% of the height, capped at 4: h = 10 gives 3 and h = 20 gives 4.
    // Segmented buttons drop it to 0 and override the colour ids with fixed dark text.
    int yIndent = juce::jmin (4, juce::roundToInt ((float) h * 0.3f));

    if (factor > 1.0f)
    {
        colour = on ? Palette::joinedButtonTextOn : Palette::joinedButtonTextOff;
        yIndent = 0;
    }

    // A joined side has square corners, so it takes half the indent of a rounded side. For
    // example, w = 80 and h = 24 give corner 12: a rounded side gets at most 2 + 6 = 8, a joined
    // side at most 2 + 3 = 5. Both are capped by 60% of the font height.
    const int corner = juce::jmin (w, h) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + corner / (joinedLeft ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + corner / (joinedRight ? 4 : 2));
    const int textWidth = w - leftIndent - rightIndent;

    // Buttons too narrow for both indents draw no text at all.
    if (textWidth <= 0)
        return;

    g.setFont (font);
    g.setColour (colour);
    // The text may wrap onto at most two lines, and drawFittedText squashes it if it still doesn't
    // fit.
    g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, h - 2 * yIndent,
                      juce::Justification::centred, 2);
}

//==============================================================================
const juce::Drawable* PluginLookAndFeel::getDefaultFolderImage()
{
    // The SVG is parsed on the first call only and kept in folderImage. The returned pointer stays
    // owned by this object. If creation yields null, the next call tries again.
    if (folderImage == nullptr)
        folderImage = GraphicTools::createDrawableFromSVG (BinaryData::folderOpen_svg);

    return folderImage.get();
}

void PluginLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                    juce::DirectoryContentsDisplayComponent* fileList,
                                                    juce::FilePreviewComponent* preview,
                                                    juce::ComboBox* currentPathBox,
                                                    juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    // The top row is 22 high: the path box takes all but 50 pixels, then comes a 6-pixel gap and a
    // 44-pixel up button. With a 500-wide browser the area is 460, so the path box gets 410.
    auto area = browser.getLocalBounds().reduced (20, 5);

    auto top = area.removeFromTop (22);
    if (currentPathBox != nullptr)
        currentPathBox->setBounds (top.removeFromLeft (juce::jmax (0, top.getWidth() - 50)));
    top.removeFromLeft (6);
    if (goUpButton != nullptr)
        goUpButton->setBounds (top.removeFromLeft (44));

    auto bottom = area.removeFromBottom (22);
    // The filename box fills the bottom 22-pixel row, starting 31 pixels in.
    bottom.removeFromLeft (31);
    if (filenameBox != nullptr)
        filenameBox->setBounds (bottom);

    // The preview, if any, takes the right third of what is left, and the list gets the rest minus
    // 10 pixels above and below.
    if (preview != nullptr)
        preview->setBounds (area.removeFromRight (area.getWidth() / 3));

    // DirectoryContentsDisplayComponent is not itself a Component, so the list is reached through
    // dynamic_cast. A null list, or one that is not a Component, is left unpositioned.
    if (auto* list = dynamic_cast<juce::Component*> (fileList))
        list->setBounds (area.reduced (0, 10));
}

//==============================================================================
void PluginLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Only separators are drawn here, as a 1-pixel line inset 12 pixels on each side. Every other
    // item keeps the V4 drawing.
    if (! isSeparator)
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                           text, shortcutKeyText, icon, textColour);
        return;
    }

    // roundToInt sends halves to the even neighbour: a 20-pixel item puts the line at 10.
    const int height = juce::jmax (0, area.getHeight());
    // By the same rule, a 10-pixel item gives 4.5, which rounds to 4. jmin keeps the line inside
    // the item.
    const int offset = juce::jmin (height, juce::roundToInt ((float) height * 0.5f - 0.5f));

    g.setColour (Palette::popupMenuSeparator);
    g.fillRect (area.getX() + 12, area.getY() + offset, juce::jmax (0, area.getWidth() - 24), 1);
}

void PluginLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                   int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (! isSeparator)
    {
        LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
        return;
    }

    idealWidth = 50;
    // Separators are half the standard item height: 24 gives 12. A non-positive standard height
    // falls back to 10.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
}

//==============================================================================
void PluginLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    // Inside a property row the combo box gets square corners, so it sits flush with the row.
    const float radius = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f
                                                                                                     : cornerRadius;
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height), radius);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The outline is inset by 0.7, half the 1.4 stroke, so the stroke stays inside the box.
    g.drawRoundedRectangle ({ 0.7f, 0.7f, juce::jmax (0.0f, (float) width - 1.4f), juce::jmax (0.0f, (float) height - 1.4f) },
                            radius, 1.4f);

    if (width < comboBoxArrowMinimumWidth)
        return;

    const float right = (float) width;
    // Integer division sets the middle, so a 25-high box uses 12. The arrow is a V from right - 19
    // to right - 9, with its tip 3 pixels below the middle.
    const float middle = (float) (height / 2);
    juce::Path arrow;
    arrow.startNewSubPath (right - 19.0f, middle - 2.0f);
    arrow.lineTo (right - 14.0f, middle + 3.0f);
    arrow.lineTo (right - 9.0f, middle - 2.0f);

    // The arrow colour keeps its RGB but gets a fixed alpha: 0xe6 when enabled, 0x33 when
    // disabled.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha ((juce::uint8) (box.isEnabled() ? 0xe6 : 0x33)));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::Font PluginLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    const float h = (float) box.getHeight();

    // Boxes wide enough for the arrow use 85% of the height, capped at 16: h = 24 gives 16 and h =
    // 14 gives 11.9. Narrow boxes use 80%, clamped to 9...16, so h = 10 gives 9.
    if (box.getWidth() >= comboBoxArrowMinimumWidth)
        return juce::Font (juce::jmin (16.0f, 0.85f * h));

    return juce::Font (juce::jmin (16.0f, juce::jmax (9.0f, 0.8f * h)));
}

void PluginLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int w = box.getWidth();
    // The label keeps a 1-pixel inset. It leaves 30 pixels for the arrow only when drawComboBox
    // actually draws one; otherwise it takes all but one pixel of the width.
    label.setBounds (1, 1, w < comboBoxArrowMinimumWidth ? w - 1 : w - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options PluginLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Popup items are at least 22 high, and taller when the box's label is taller.
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withStandardItemHeight (juce::jmax (22, label.getHeight()));
}

//==============================================================================
void PluginLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto background = label.findColour (juce::Label::backgroundColourId);

    // A transparent background colour skips the fill entirely.
    if (! background.isTransparent())
    {
        g.setColour (background);
        g.fillRect (label.getLocalBounds());
    }

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;

    // While the label is being edited, its editor shows the text, so only the outline is drawn
    // here, at full alpha.
    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        // The line limit is how many font heights fit in the text area, at least 1. For example, a
        // 40-pixel area with a 13-pixel font allows 3 lines.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

//==============================================================================
void PluginLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only bar-style sliders are custom. Every other style keeps the V4 drawing.
    if (! slider.isBar())
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    g.setColour (slider.findColour (juce::Slider::textBoxBackgroundColourId));
    // Bar sliders fill their background from the text-box background id, not
    // Slider::backgroundColourId.
    g.fillRect (juce::Rectangle<float> (0.5f, 0.5f, fw + 1.0f, fh + 1.0f));

    // A range such as -4 ... 4 fills from its middle towards the value.
    const bool symmetric = slider.getMinimum() < 0.0 && slider.getMinimum() == -slider.getMaximum();
    const float middle = fy + fh / 2.0f;
    const auto track = slider.findColour (juce::Slider::trackColourId);
    juce::Rectangle<float> bar;

    // Horizontal bars always fill from the left edge to sliderPos, whether or not the range is
    // symmetric. Vertical symmetric bars fill between the middle and sliderPos. For example, a
    // linear range of -4...4 on a 100-high bar at y = 0 puts value 2 at 25 (filling 25...50) and
    // value -2 at 75 (filling 50...75).
    if (slider.isHorizontal())
        bar = { fx, fy + 0.5f, sliderPos - fx, fh - 1.0f };
    else if (! symmetric)
        bar = { fx + 0.5f, sliderPos, fw - 1.0f, fy + fh - sliderPos };
    else if (slider.getValue() < 0.0)
        bar = { fx + 0.5f, middle, fw - 1.0f, sliderPos - middle };
    else
        bar = { fx + 0.5f, sliderPos, fw - 1.0f, middle - sliderPos };

    g.setColour (track);
    g.fillRect (bar);

    // A brighter 2-pixel marker sits at the value. When minSliderPos is below sliderPos + 2, the
    // marker is shifted to end at sliderPos; otherwise it starts there. Horizontally it is also
    // kept from starting before x.
    const float d = minSliderPos < sliderPos + 2.0f ? 2.0f : 0.0f;
    g.setColour (track.withMultipliedBrightness (1.25f));
    g.fillRect (slider.isHorizontal() ? juce::Rectangle<float> (juce::jmax (sliderPos - d, fx), fy + 0.5f, 2.0f, fh - 1.0f)
                                      : juce::Rectangle<float> (fx + 0.5f, sliderPos - d, fw - 1.0f, 2.0f));

    g.setColour (slider.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.95f, 0.95f, juce::jmax (0.0f, fw + 0.1f), juce::jmax (0.0f, fh + 0.1f)), 0.9f);
}

void PluginLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle,
                                          float rotaryEndAngle, juce::Slider& slider)
{
    // The radius is half the smaller side, by integer division, minus 4. For example, 60x50 gives
    // 21.
    const float radius = (float) (juce::jmin (width / 2, height / 2) - 4);
    const float centreX = (float) x + (float) width * 0.5f;
    const float centreY = (float) y + (float) height * 0.5f;
    const juce::Rectangle<float> circle (centreX - radius, centreY - radius, radius * 2.0f, radius * 2.0f);

    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    g.fillEllipse (circle);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.drawEllipse (circle, 1.0f);

    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    juce::Path pointer;
    // The pointer is a 2-pixel-wide bar from the rim inwards, 53% of the radius long, pointing up
    // at angle 0. It is rotated by the interpolated angle and then moved to the centre.
    pointer.addRectangle (-1.0f, -radius, 2.0f, 0.53f * radius);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillPath (pointer);
}

//==============================================================================
juce::TextLayout PluginLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::left);
    string.setWordWrap (juce::AttributedString::byWord);
    string.append (text, juce::Font (13.0f, juce::Font::bold), colour);

    juce::TextLayout layout;
    // Tooltip text is 13-point bold, word-wrapped, with balanced lines at most 390 wide. Both
    // getTooltipBounds and drawTooltip use it, so the box matches the drawn text.
    layout.createLayoutWithBalancedLineLengths (string, 390.0f);
    return layout;
}

juce::Rectangle<int> PluginLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // The colour does not affect the size, so black is passed. For example, a 200x32 layout gives
    // a box 214 wide and 43 high.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 6.0f) + 5;

    // Open away from the nearest corner of the parent area.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;

    // constrainedWithin moves the box back inside the parent area rather than clipping it.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void PluginLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float w = (float) width, h = (float) height;

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRect (juce::Rectangle<float> (w, h));

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, w - 1.0f, h - 1.0f), 1.0f);

    // The text starts 5 pixels in from the top-left, inside the 1-pixel outline.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, { 5.0f, 5.0f, w - 10.0f, h - 5.0f });
}

//==============================================================================
juce::Rectangle<int> PluginLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& component)
{
    // The name column is 22 pixels, or half the width if that is smaller. For example, a 300-wide
    // row gives 22, leaving 278 for the content, which is one pixel shorter than the row.
    const int nameWidth = juce::jmin (22, component.getWidth() / 2);
    return { nameWidth, 0, component.getWidth() - nameWidth, component.getHeight() - 1 };
}

PluginLookAndFeel* PluginLookAndFeel::registeredWith (const PluginModel& model)
{
    // Returns null when the model's registered look and feel is absent or is not a
    // PluginLookAndFeel.
    return dynamic_cast<PluginLookAndFeel*> (model.editorHooks.lookAndFeel);
}

juce::Typeface::Ptr PluginLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only upright fonts in the default sans-serif face are replaced, with the bold flag choosing
    // the embedded variant. Italic fonts, named faces, and cases where EmbeddedTypeface::get gives
    // nothing fall back to LookAndFeel_V4.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName() && ! font.isItalic())
        if (auto typeface = EmbeddedTypeface::get (font.isBold()))
            return typeface;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}
