#include <gtest/gtest.h>

#include "tools/Tools.h"

TEST (ToolsXmlSaveText, EscapesEachSpecialCharacterByItsWord)
{
    const juce::String path ("C:\\Users\\me/<a> & b");

    EXPECT_EQ (Tools::makeStringXmlSave (path),
               juce::String ("C:__BACKSLASH__Users__BACKSLASH__me__SLASH____LT__a__GT__ __AND__ b"));
    EXPECT_EQ (Tools::getStringFromSaveXml (Tools::makeStringXmlSave (path)), path);
}

TEST (ToolsXmlSaveText, PlainTextIsUnchanged)
{
    const juce::String plain ("My Folder 1 (new)");
    EXPECT_EQ (Tools::makeStringXmlSave (plain), plain);
    EXPECT_EQ (Tools::getStringFromSaveXml (plain), plain);
    EXPECT_EQ (Tools::makeStringXmlSave ({}), juce::String());
}

TEST (ToolsXmlSaveText, AnEscapeWordInTheTextIsNotProtected)
{
    // The words themselves are not escaped, so a text holding one reads back with the
    // character in its place.
    EXPECT_EQ (Tools::makeStringXmlSave ("a__SLASH__b"), juce::String ("a__SLASH__b"));
    EXPECT_EQ (Tools::getStringFromSaveXml ("a__SLASH__b"), juce::String ("a/b"));
}

TEST (ToolsXmlSaveText, ReadingRunsTheStepsInTheSameOrder)
{
    // "__BACKSLASH__" is replaced first, so the text "\LT__" that it leaves behind in
    // "__BACKSLASH__LT__" is not taken for "__LT__".
    EXPECT_EQ (Tools::getStringFromSaveXml ("__BACKSLASH__LT__"), juce::String ("\\LT__"));
    // "__LT__" is replaced before "__AND__", so it wins where the two overlap.
    EXPECT_EQ (Tools::getStringFromSaveXml ("__AND__LT__"), juce::String ("__AND<"));
    // and "__SLASH__" inside "__BACKSLASH__" is never seen as a slash
    EXPECT_EQ (Tools::getStringFromSaveXml ("x__BACKSLASH__y"), juce::String ("x\\y"));
}
