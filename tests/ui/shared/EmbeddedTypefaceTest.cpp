#include <gtest/gtest.h>

#include "support/ViewHarness.h"
#include "ui/shared/EmbeddedTypeface.h"
#include "ui/shared/PluginLookAndFeel.h"

namespace
{
// The installed DejaVu Sans, as the framework reads it from the system's font files.
juce::Typeface::Ptr installed (bool bold)
{
    return juce::Font::getDefaultTypefaceForFont (juce::Font ("DejaVu Sans", bold ? "Bold" : "Book", 10.0f));
}

juce::Image textImage (const juce::Font& font, const juce::String& text)
{
    return viewharness::paintWith (400, 30, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, 3, 0, 394, 30, juce::Justification::centredLeft, false);
    });
}

const char* const texts[] = { "Arpeggio", "Half notes", "AVAToWay. Yo, 'quoted' - f/j", "Ãñçéø ŁŚŽ €99 – “dash”",
                              "1/16 T", "Whole notes", "Show fav." };
}

// The typeface built into the views is the installed DejaVu Sans glyph for glyph: the same
// widths and the same pixels for the views' text, plain and bold.
TEST (EmbeddedTypeface, MeasuresAndDrawsAsTheInstalledFont)
{
    for (const bool bold : { false, true })
    {
        const auto embedded = EmbeddedTypeface::get (bold);
        const auto system = installed (bold);
        ASSERT_NE (embedded, nullptr);
        ASSERT_NE (system, nullptr);
        ASSERT_EQ (system->getName(), "DejaVu Sans") << "the machine lacks fonts-dejavu-core";
        EXPECT_EQ (embedded->getName(), "DejaVu Sans");
        EXPECT_FLOAT_EQ (embedded->getAscent(), system->getAscent());

        for (const auto* text : texts)
        {
            SCOPED_TRACE (juce::String (bold ? "bold " : "plain ") + juce::String::fromUTF8 (text));
            const auto t = juce::String::fromUTF8 (text);
            EXPECT_EQ (embedded->getStringWidth (t), system->getStringWidth (t));

            const auto own = textImage (juce::Font (embedded).withHeight (14.0f), t);
            const auto other = textImage (juce::Font (system).withHeight (14.0f), t);
            EXPECT_TRUE (viewharness::sameImage (own, other));
        }
    }
}

// Characters outside the built-in set come from the installed font on first use.
TEST (EmbeddedTypeface, OtherCharactersLoadFromTheInstalledFont)
{
    const auto embedded = EmbeddedTypeface::get (false);
    ASSERT_NE (embedded, nullptr);

    for (const auto* text : { "Жук", "Ωμέγα", "♯♭" })
    {
        const auto t = juce::String::fromUTF8 (text);
        SCOPED_TRACE (t);
        EXPECT_GT (embedded->getStringWidth (t), 0.5f);
        EXPECT_EQ (embedded->getStringWidth (t), installed (false)->getStringWidth (t));
    }
}

// The look and feel hands out the built-in typeface for the default font, plain and bold;
// a named font stays the framework's.
TEST (EmbeddedTypeface, TheLookAndFeelUsesItForTheDefaultFont)
{
    PluginLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f)), EmbeddedTypeface::get (false));
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (13.0f, juce::Font::bold)), EmbeddedTypeface::get (true));
    EXPECT_NE (lookAndFeel.getTypefaceForFont (juce::Font ("DejaVu Serif", 14.0f, juce::Font::plain)), EmbeddedTypeface::get (false));
}
