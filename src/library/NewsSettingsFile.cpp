/*
 * Reads and writes the news settings as tagged text lines. parse starts from the defaults in
 * Values and overwrites only the fields whose opening tag appears in the text. format always
 * writes all five tags in a fixed order. read and write wrap these two with file input and output.
 */
#include "library/NewsSettingsFile.h"

#include "library/NewsMessageFile.h"
#include "tools/StringTools.h"
#include "tools/TextInput.h"

namespace
{
// The news settings are a few short lines.
constexpr juce::int64 maxSettingsFileBytes = 1024 * 1024;

const char* const globalTag = "workWithGlobalInformation";
const char* const productTag = "workWithProductInformation";
const char* const nextCheckTag = "whenShouldWeCheckTheServerForInformationNextTime";
const char* const globalFileTag = "showThisFileGlobal";
const char* const productFileTag = "showThisFileProduct";

// For example, line (globalTag, "1") gives "<workWithGlobalInformation> 1
// </workWithGlobalInformation>\r\n", with one space on each side of the value.
juce::String line (const char* tag, const juce::String& value)
{
    return "<" + juce::String (tag) + "> " + value + " </" + tag + ">\r\n";
}
}

NewsSettingsFile::Values NewsSettingsFile::parse (const juce::String& text)
{
    Values values;
    const auto has = [&text] (const char* tag) { return text.contains ("<" + juce::String (tag) + ">"); };
    const auto value = [&text] (const char* tag) { return StringTools::getContentBetweenTags (text, tag); };

    // Any value but "1", such as "0", "yes" or an empty one, reads as false; only a missing tag
    // keeps the default of true.
    if (has (globalTag))
        values.workWithGlobalInformation = value (globalTag) == "1";
    if (has (productTag))
        values.workWithProductInformation = value (productTag) == "1";
    if (has (nextCheckTag))
        values.whenShouldWeCheckTheServerForInformationNextTime = value (nextCheckTag);
    if (has (globalFileTag))
        values.showThisFileGlobal = NewsMessageFile::validNameOrEmpty (value (globalFileTag));
    if (has (productFileTag))
        values.showThisFileProduct = NewsMessageFile::validNameOrEmpty (value (productFileTag));

    return values;
}

NewsSettingsFile::Values NewsSettingsFile::read (const juce::File& file)
{
    juce::String text;
    // When readFile fails, which includes the size limit passed to it, the result is the defaults
    // and never a partly parsed text.
    return TextInput::readFile (file, text, maxSettingsFileBytes) ? parse (text) : Values();
}

juce::String NewsSettingsFile::format (const Values& values)
{
    return line (globalTag, values.workWithGlobalInformation ? "1" : "0")
         + line (productTag, values.workWithProductInformation ? "1" : "0")
         + line (nextCheckTag, values.whenShouldWeCheckTheServerForInformationNextTime)
         + line (globalFileTag, values.showThisFileGlobal)
         + line (productFileTag, values.showThisFileProduct);
}

bool NewsSettingsFile::write (const juce::File& file, const Values& values)
{
    // Neither Unicode nor header bytes are written, and the null line-ending argument keeps the
    // "\r\n" that format wrote.
    return file.replaceWithText (format (values), false, false, nullptr);
}
