#include "LibraryText.h"

#include "storage/LoadSave.h"
#include "tools/FileBytes.h"
#include "tools/TextInput.h"
#include "tools/StringTools.h"
#include "tools/XmlInput.h"

namespace
{
// Words that the collection reader or the page-script interpreter look for anywhere in
// a line; a data string that happened to contain one would change what its page does.
const char* const hazardWords[] = { "THEN", "IfEvent", "SkipPreset", "Action", "Default", "DEFINE",
                                    "simple:", "FromFile:", "//", ":" };

bool isPageName (const juce::String& name)
{
    return name.isNotEmpty() && name.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-");
}

// Whether an element below holds text. Pages hold none; and the framework's single-line
// writer breaks on an element that follows text (it writes a line end it was given none of).
bool holdsText (const juce::XmlElement& element)
{
    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (child->isTextElement() || holdsText (*child))
            return true;

    return false;
}
}

juce::StringArray LibraryText::pageReferences (const juce::String& script)
{
    juce::StringArray names;

    for (int from = script.indexOfChar ('@'); from >= 0;)
    {
        const int to = script.indexOfChar (from + 1, '@');

        if (to < 0)
            break;

        const auto name = script.substring (from + 1, to);

        if (isPageName (name))
        {
            names.addIfNotAlreadyThere (name);
            from = script.indexOfChar (to + 1, '@');
        }
        else
        {
            from = to;
        }
    }

    names.sort (false);
    return names;
}

juce::String LibraryText::pageDataString (const juce::String& pageFileText, juce::String& error)
{
    const auto xml = XmlInput::parse (pageFileText);

    if (xml == nullptr || ! xml->hasTagName ("page"))
    {
        error = "not a page file";
        return {};
    }

    bool active = false;

    for (auto* pattern : xml->getChildWithTagNameIterator ("pattern"))
        active = active || pattern->getIntAttribute ("active") == 1;

    if (! active)
    {
        error = "the page has no active pattern";
        return {};
    }

    if (holdsText (*xml))
    {
        error = "the page holds text between its tags";
        return {};
    }

    // Comments and layout are not kept: the data string carries the page only.
    const auto document = xml->toString (juce::XmlElement::TextFormat().singleLine());
    // One unbroken word: the blanks between its blocks only serve line breaking in mails.
    const auto data = LoadSave::convertStringToDatastring (document, LoadSave::getPageTypeId ("Tonalyx")).removeCharacters (" ");

    const auto back = XmlInput::parse (LoadSave::convertDatastringToString (data));

    if (data.isEmpty() || back == nullptr || ! back->isEquivalentTo (xml.get(), false))
    {
        error = "the data string does not read back";
        return {};
    }

    for (auto* word : hazardWords)
        if (data.contains (word))
        {
            error = "its data string contains \"" + juce::String (word) + "\"; change the page slightly";
            return {};
        }

    return data;
}

juce::String LibraryText::build (const juce::File& sourceFolder, juce::String& error)
{
    const auto scriptFile = sourceFolder.getChildFile (scriptFileName);

    if (! scriptFile.existsAsFile())
    {
        error = "no " + juce::String (scriptFileName) + " in " + sourceFolder.getFullPathName();
        return {};
    }

    juce::String scriptText;

    if (! TextInput::readFile (scriptFile, scriptText, maxScriptBytes))
    {
        error = "cannot read " + scriptFile.getFullPathName() + ": " + FileBytes::whyNotRead (scriptFile, maxScriptBytes);
        return {};
    }

    const auto script = StringTools::replaceAll (scriptText, "\r\n", "\n");

    // The generator reads the embedded text as Latin-1; plain ASCII reads the same either way.
    for (auto c : script)
        if (c > 127)
        {
            error = juce::String (scriptFileName) + " must be plain ASCII";
            return {};
        }

    juce::String text;
    text << "// The preset library of the generator. Made by `tonalyx library build` from\n"
         << "// resources/generator/library: edit the sources there and build it again.\n";

    for (const auto& name : pageReferences (script))
    {
        const auto pageFile = sourceFolder.getChildFile (pagesFolderName).getChildFile (name + ".pge");

        if (! pageFile.existsAsFile())
        {
            error = "the script names @" + name + "@ but there is no " + pagesFolderName + "/" + name + ".pge";
            return {};
        }

        juce::String pageText, pageError;

        if (! TextInput::readFile (pageFile, pageText, maxPageFileBytes))
        {
            error = pageFile.getFileName() + ": cannot read it: " + FileBytes::whyNotRead (pageFile, maxPageFileBytes);
            return {};
        }

        const auto data = pageDataString (pageText, pageError);

        if (data.isEmpty())
        {
            error = pageFile.getFileName() + ": " + pageError;
            return {};
        }

        text << "DEFINE @" << name << "@: " << data << "\n";
    }

    text << "---\n" << script;

    if (! text.endsWithChar ('\n'))
        text << "\n";

    return text;
}
