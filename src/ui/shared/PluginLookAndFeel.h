#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include "core/ThemedLook.h"
#include "ui/shared/ThemeManager.h"

class PluginModel;

// The drawing style of every view: the framework's dark style with one accent colour,
// small corner radii, thin outlines, square scroll-bar thumbs and tooltips and flat bar
// sliders. There is no shared instance: each view that wants the style owns one. Every
// instance reads the stored theme when it is built (a scan of the themes folder and a
// read of theme.xml), so owners build it once, with the view.
//
// Message thread only.
class PluginLookAndFeel : public juce::LookAndFeel_V4,
                          public ThemedLook
{
public:
    PluginLookAndFeel();
    ~PluginLookAndFeel() override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Parsed on the first call and kept; null (and tried again next time) when it does not parse.
    const juce::Drawable* getDefaultFolderImage() override;
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // The tooltip text, bold, 13 high, left-aligned and word-wrapped at most 390 wide.
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

    // The built-in typeface for the default sans-serif font, plain or bold.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    ThemeManager themeManager;

    void readThemeFromSettings() override { themeManager.setThemeFromSettings(); }

    // The look and feel an open editor registered with the model (whose theme counts);
    // null while no editor is open.
    static PluginLookAndFeel* registeredWith (const PluginModel& model);

protected:
    // A button colour as the button's state shows it: the disabled colour when disabled,
    // saturation raised with keyboard focus, half alpha when disabled, contrasted while
    // down or under the mouse.
    static juce::Colour buttonColourForState (juce::Button&, juce::Colour colour,
                                              bool isHighlighted, bool isDown);

    // The button's shape in the fill set on g, then its outline; corners are square on
    // the sides joined to a neighbour.
    static void fillAndOutlineButtonShape (juce::Graphics&, juce::Button&);

private:
    std::unique_ptr<juce::Drawable> folderImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookAndFeel)
};
