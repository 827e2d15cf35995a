#include "ToolArguments.h"

juce::String ToolArguments::parse (const juce::StringArray& args, std::initializer_list<Option> options)
{
    given.clear();

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& name = args[i];
        const Option* option = nullptr;

        for (const auto& o : options)
            if (name == o.name)
                option = &o;

        if (option == nullptr)
            return name.startsWith ("-") ? "unknown option " + name : "unexpected argument '" + name + "'";

        if (! option->takesValue)
        {
            given.emplace_back (name, juce::String());
            continue;
        }

        if (i + 1 >= args.size())
            return "missing value after " + name;

        // Every value names something (a file, a folder, a component, a number); an
        // empty path would name the working folder.
        if (args[i + 1].isEmpty() && ! option->mayBeEmpty)
            return "empty value after " + name + " (an empty path or name names nothing)";

        given.emplace_back (name, args[++i]);
    }

    return {};
}

bool ToolArguments::has (const juce::String& name) const
{
    for (const auto& g : given)
        if (g.first == name)
            return true;

    return false;
}

juce::String ToolArguments::value (const juce::String& name) const
{
    juce::String result;

    for (const auto& g : given)
        if (g.first == name)
            result = g.second;

    return result;
}

juce::StringArray ToolArguments::values (const juce::String& name) const
{
    juce::StringArray result;

    for (const auto& g : given)
        if (g.first == name)
            result.add (g.second);

    return result;
}

std::vector<std::pair<juce::String, juce::String>> ToolArguments::inOrder (const juce::StringArray& names) const
{
    std::vector<std::pair<juce::String, juce::String>> result;

    for (const auto& g : given)
        if (names.contains (g.first))
            result.push_back (g);

    return result;
}

bool ToolArguments::readInt (const juce::String& text, int& result)
{
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

    if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
        return false;

    result = text.getIntValue();
    return true;
}

juce::String ToolArguments::checkPaths (const juce::StringArray& paths)
{
    for (const auto& path : paths)
        if (path.isEmpty())
            return "an empty path names no file";

    return {};
}

bool ToolArguments::mayBeMadeAFolder (const juce::File& folder)
{
    return ! folder.isSymbolicLink() && (folder.isDirectory() || ! folder.exists());
}

juce::File ToolArguments::fileArgument (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    if (text.startsWithChar ('/'))
        return juce::File (text);

    return juce::File (juce::File::addTrailingSeparator (juce::File::getCurrentWorkingDirectory().getFullPathName()) + text);
}
