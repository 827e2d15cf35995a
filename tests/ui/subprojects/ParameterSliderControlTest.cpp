// The sliders of the number parameters: range, look, what they show and what they set.
#include "ui/subprojects/ParameterControlTestSupport.h"

#include "ui/shared/Palette.h"
#include "ui/shared/PluginLookAndFeel.h"

using namespace controltest;
using namespace viewharness;

namespace
{
struct SliderCase
{
    const char* name;
    bool whole;                 // an int parameter, else a double one
    double minValue, maxValue, defaultValue;
    const char* suffix;
    double step;
    double userValue;           // what the user sets
    double storedOutOfRange;    // a value a page file may hold
    double shownForOutOfRange;  // what the slider shows for it
};

const SliderCase sliderCases[] = {
    { "velocity", false, 0.0, 1.0, 0.25, " %", 0.01, 0.4, 1.7, 1.0 },
    { "thinOut", false, 0.0, 0.5, 0.0, "", 0.01, 0.33, -0.2, 0.0 },
    { "maxLength", true, 3, 16, 12, "", 1.0, 7, 20, 16 },
    { "duration", true, 1, 16, 2, " steps", 1.0, 9, -4, 1 } };

std::unique_ptr<SubProjectParameter> makeNumberParameter (SubProject& sub, const SliderCase& c)
{
    if (c.whole)
        return std::make_unique<SubProjectParameterInt> (&sub, c.name, c.name, 200, 25, 0, 0, (int) c.minValue,
                                                         (int) c.maxValue, (int) c.defaultValue, c.suffix);

    return std::make_unique<SubProjectParameterDouble> (&sub, c.name, c.name, 200, 25, 0, 0, c.minValue, c.maxValue,
                                                        c.defaultValue, c.suffix);
}

double storedValue (SubProjectParameter& p)
{
    if (auto* whole = dynamic_cast<SubProjectParameterInt*> (&p))
        return whole->getValue (-1);

    return dynamic_cast<SubProjectParameterDouble&> (p).getValue (-1);
}

void storeWithNotification (SubProjectParameter& p, double value)
{
    if (auto* whole = dynamic_cast<SubProjectParameterInt*> (&p))
        whole->setValue ((int) value, -1, true);
    else
        dynamic_cast<SubProjectParameterDouble&> (p).setValue (value, -1, true);
}
}

TEST_F (ParameterControls, SlidersTakeRangeStepAndLookFromTheParameter)
{
    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (c.name);
        auto parameter = makeNumberParameter (sub, c);
        auto* slider = createControlsAndFind<juce::Slider> (*parameter);
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearBar);
        EXPECT_EQ (slider->getMinimum(), c.minValue);
        EXPECT_EQ (slider->getMaximum(), c.maxValue);
        EXPECT_EQ (slider->getInterval(), c.step);
        EXPECT_EQ (slider->findColour (juce::Slider::trackColourId), Palette::parameterSliderTrack);
        EXPECT_EQ (slider->findColour (juce::Slider::textBoxTextColourId), Palette::parameterSliderText);
        EXPECT_EQ (slider->getValue(), c.defaultValue);

        // Doubles have no text box; ints a read-only one of no size on the right.
        if (c.whole)
        {
            EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::TextBoxRight);
            EXPECT_FALSE (slider->isTextBoxEditable());
            EXPECT_EQ (slider->getTextBoxWidth(), 0);
            EXPECT_EQ (slider->getTextBoxHeight(), 0);
        }
        else
        {
            EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        }

        EXPECT_EQ (slider->getTextValueSuffix(), juce::String (c.suffix));
        EXPECT_TRUE (slider->getTextFromValue (c.userValue).endsWith (c.suffix));
    }
}

// A value out of range is shown at the nearest end without being written back: only the
// user's move changes what the page stores.
TEST_F (ParameterControls, SlidersShowTheValueWithoutSettingIt)
{
    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (c.name);
        auto parameter = makeNumberParameter (sub, c);
        auto* slider = createControlsAndFind<juce::Slider> (*parameter);
        ASSERT_NE (slider, nullptr);

        MessageRecorder messages (*parameter);
        storeWithNotification (*parameter, c.storedOutOfRange);
        deliver();
        EXPECT_EQ (slider->getValue(), c.shownForOutOfRange);
        EXPECT_EQ (storedValue (*parameter), c.storedOutOfRange);
        EXPECT_EQ (messages.count (SubProjectParameter::valueChangeMessage), 1);
    }
}

TEST_F (ParameterControls, MovingASliderSetsTheCurrentPage)
{
    for (const auto& c : sliderCases)
    {
        SCOPED_TRACE (c.name);
        auto parameter = makeNumberParameter (sub, c);
        parameter->currentPage = 3;
        auto* slider = createControlsAndFind<juce::Slider> (*parameter);
        ASSERT_NE (slider, nullptr);

        MessageRecorder messages (*parameter);
        slider->setValue (c.userValue, juce::sendNotificationSync);
        deliver();
        EXPECT_NEAR (storedValue (*parameter), c.userValue, 1e-9);
        EXPECT_EQ (messages.count (SubProjectParameter::valueChangeMessage), 1);
        EXPECT_NEAR (slider->getValue(), c.userValue, 1e-9);

        // Only page 3 changed.
        parameter->currentPage = 0;
        EXPECT_EQ (storedValue (*parameter), c.defaultValue);
    }
}

// A press on the bar sets the value under the pointer, snapped to the step.
TEST_F (ParameterControls, PressingTheBarSetsTheValueUnderThePointer)
{
    SubProjectParameterInt length (&sub, "maxLength", "Length", 200, 25, 0, 0, 0, 20, 12);
    auto& slider = *createControlsAndFind<juce::Slider> (length);
    slider.setBounds (0, 0, 200, 25);

    click (slider, { 50.0f, 12.0f });
    deliver();
    EXPECT_NEAR (length.getValue (-1), 5, 1);
    EXPECT_EQ (slider.getValue(), (double) length.getValue (-1));
}

// The bar fills with the track colour up to the value; an int writes its value on the bar
// in the text colour, a double writes nothing.
TEST_F (ParameterControls, BarsFillUpToTheValueAndIntsWriteIt)
{
    PluginLookAndFeel lookAndFeel;
    SubProjectParameterDouble velocity (&sub, "velocity", "Velocity", 200, 25, 0, 0, 0.0, 1.0, 0.5);
    SubProjectParameterInt length (&sub, "maxLength", "Length", 200, 25, 0, 0, 0, 16, 8);
    createControls();

    const auto isText = [] (juce::Colour c) { return c.getAlpha() > 200 && sameColour (c, Palette::parameterSliderText, 12); };

    for (auto* parameter : { (SubProjectParameter*) &velocity, (SubProjectParameter*) &length })
    {
        SCOPED_TRACE (parameter->key);
        auto& slider = *componentOf<juce::Slider> (*parameter);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setBounds (0, 0, 200, 25);

        const auto image = paintComponent (slider);
        EXPECT_TRUE (sameColour (image.getPixelAt (40, 12), Palette::parameterSliderTrack));
        EXPECT_FALSE (sameColour (image.getPixelAt (160, 12), Palette::parameterSliderTrack, 40));

        const auto text = inkOf (image, { 3, 3, 194, 19 }, isText);
        EXPECT_EQ (text.pixels > 0, parameter == &length) << text.pixels;

        slider.setLookAndFeel (nullptr);
    }
}
