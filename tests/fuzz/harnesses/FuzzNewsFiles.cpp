// The news folder's files: NewsSettingsFile ("settings.dat") and NewsMessageFile (a
// message's tagged text, and the message names both carry).
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "library/NewsMessageFile.h"
#include "library/NewsSettingsFile.h"

namespace
{
// Settings and message files are a few kB.
constexpr size_t maxInputBytes = 64 * 1024;

// ^[A-Za-z0-9][A-Za-z0-9_-]{0,63}$, written out.
bool isPlainName (const juce::String& name)
{
    // Only ASCII letters and digits count, so any letter outside A to Z, a to z and 0 to 9 makes a
    // name non-plain.
    const auto letterOrDigit = [] (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };

    // The first character must be a letter or digit, so "-a" is refused here while "a-" passes the
    // loop below.
    if (name.isEmpty() || name.length() > 64 || ! letterOrDigit (name[0]))
        return false;

    for (int i = 1; i < name.length(); ++i)
        if (! letterOrDigit (name[i]) && name[i] != '_' && name[i] != '-')
            return false;

    return true;
}

// The name rules of NewsMessageFile must agree exactly with isPlainName: validNameOrEmpty returns
// the name unchanged or empty, and the file lookups stay directly inside folder.
void checkName (const juce::String& name, const juce::File& folder)
{
    const bool plain = isPlainName (name);

    if (NewsMessageFile::isValidName (name) != plain)
        fuzzsupport::fail ("newsFiles", "name " + name.quoted() + (plain ? " refused" : " accepted"));

    if (NewsMessageFile::validNameOrEmpty (name) != (plain ? name : juce::String()))
        fuzzsupport::fail ("newsFiles", "name " + name.quoted() + " passed on otherwise");

    // A default juce::File is accepted for any name; any other result needs a plain name and
    // folder as its direct parent.
    for (const auto& file : { NewsMessageFile::messageFile (folder, name), NewsMessageFile::readMarker (folder, name) })
        if (file != juce::File() && (! plain || file.getParentDirectory() != folder))
            fuzzsupport::fail ("newsFiles", "name " + name.quoted() + " gives " + file.getFullPathName());
}

// Returns the first differing field's name, checked in this order, or empty when all five match;
// callers read empty as equal.
juce::String differenceOf (const NewsSettingsFile::Values& a, const NewsSettingsFile::Values& b)
{
    if (a.workWithGlobalInformation != b.workWithGlobalInformation)
        return "workWithGlobalInformation";
    if (a.workWithProductInformation != b.workWithProductInformation)
        return "workWithProductInformation";
    if (a.whenShouldWeCheckTheServerForInformationNextTime != b.whenShouldWeCheckTheServerForInformationNextTime)
        return "whenShouldWeCheckTheServerForInformationNextTime";
    if (a.showThisFileGlobal != b.showThisFileGlobal)
        return "showThisFileGlobal";
    if (a.showThisFileProduct != b.showThisFileProduct)
        return "showThisFileProduct";
    return {};
}
}

int fuzzNewsFiles (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    // Static, so the folder is made once and reused for every input.
    static const auto folder = fuzzsupport::emptyFolder ("newsFiles");
    const auto text = fuzzsupport::textOf (data, size);

    // The settings file: plain names only, and what is written reads back the same.
    const auto values = NewsSettingsFile::parse (text);

    // parse may drop a name but must never keep one that is not plain.
    for (const auto& name : { values.showThisFileGlobal, values.showThisFileProduct })
        if (name.isNotEmpty() && ! isPlainName (name))
            fuzzsupport::fail ("newsFiles", "settings name " + name.quoted() + " accepted");

    const auto settings = folder.getChildFile ("settings.dat");

    if (! NewsSettingsFile::write (settings, values))
        fuzzsupport::fail ("newsFiles", "cannot write " + settings.getFullPathName());

    // Whatever parse produced must survive a write and a read; the failure message adds the
    // formatted text for comparison.
    if (const auto difference = differenceOf (values, NewsSettingsFile::read (settings)); difference.isNotEmpty())
        fuzzsupport::fail ("newsFiles", "written settings read back otherwise: " + difference + "\n" + NewsSettingsFile::format (values));

    // A message file: every key gets a value; the text's lines and values as names.
    const auto messageValues = NewsMessageFile::valuesOf (text);

    // Every known tag has a key, even when the text never mentions it.
    for (const auto& tag : NewsMessageFile::tags())
        if (! messageValues.containsKey (tag.key))
            fuzzsupport::fail ("newsFiles", "no value for " + juce::String (tag.key));

    // The result is ignored; the call only has to run on any input.
    NewsMessageFile::hasHeadline (text);

    for (const auto& value : messageValues.getAllValues())
        checkName (value, folder);

    // Raw lines also go to the validators, so inputs that valuesOf discards still reach them.
    for (const auto& line : juce::StringArray::fromLines (text))
        checkName (line, folder);

    // Deleted so the next input's write does not start from this run's file.
    settings.deleteFile();
    return 0;
}
