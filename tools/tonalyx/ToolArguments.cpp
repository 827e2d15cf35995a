/*
 * Matches a subcommand's arguments against its option list and stores them as ordered name/value
 * pairs, which the query methods read. It also turns path texts into absolute files through
 * WorkingFolder. A process-wide static keeps the first path that could not be made absolute, so
 * main can report it after parse. realFileArgument also resolves symbolic links among a path's
 * existing directories.
 */
#include "ToolArguments.h"

#include "tools/OutputFile.h"
#include "tools/WorkingFolder.h"

#include <cstdlib>
#include <sys/stat.h>

namespace
{
// Holds only the first refusal; later refusals leave it unchanged.
juce::String& firstPathRefusal()
{
    static juce::String refusal;
    return refusal;
}
}

// given is cleared first, so a second parse starts from scratch. An option given twice is stored
// twice: value returns the last one and values returns them all. A flag without a value is stored
// with an empty value.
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

// The last occurrence wins; an absent option gives an empty string.
juce::String ToolArguments::value (const juce::String& name) const
{
    juce::String result;

    for (const auto& g : given)
        if (g.first == name)
            result = g.second;

    return result;
}

juce::String ToolArguments::outputFile (const juce::String& name, juce::File& file) const
{
    if (const auto why = OutputFile::fileOfPath (value (name), file); why.isNotEmpty())
        return "cannot write " + value (name) + ": " + why;

    return {};
}

juce::StringArray ToolArguments::values (const juce::String& name) const
{
    juce::StringArray result;

    for (const auto& g : given)
        if (g.first == name)
            result.add (g.second);

    return result;
}

// Keeps the command-line order across different option names, so an interleaving such as --a 1 --b
// 2 --a 3 is kept.
std::vector<std::pair<juce::String, juce::String>> ToolArguments::inOrder (const juce::StringArray& names) const
{
    std::vector<std::pair<juce::String, juce::String>> result;

    for (const auto& g : given)
        if (names.contains (g.first))
            result.push_back (g);

    return result;
}

// Accepts an optional minus sign followed by 1 to 9 digits, so the result always fits in an int:
// 999999999 is below 2147483647. "-" alone, "+5" and "1.0" are refused; "-012" reads as -12.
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

// True for an existing directory or for nothing there; false for a symbolic link or an existing
// file.
bool ToolArguments::mayBeMadeAFolder (const juce::File& folder)
{
    return ! folder.isSymbolicLink() && (folder.isDirectory() || ! folder.exists());
}

// An empty text is returned as it is, without asking WorkingFolder and without recording a
// refusal.
juce::String ToolArguments::fileArgumentText (const juce::String& text)
{
    if (text.isEmpty())
        return text;

    juce::String path;

    if (const auto why = WorkingFolder::absolutePath (text, path); why.isNotEmpty() && firstPathRefusal().isEmpty())
        firstPathRefusal() = text + ": " + why;

    return path;
}

juce::String ToolArguments::pathRefusal()
{
    return firstPathRefusal();
}

// An empty text gives the default File, which main compares against to detect a refused --home.
juce::File ToolArguments::fileArgument (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    return juce::File (fileArgumentText (text));
}

// Walks the absolute path one component at a time. Each existing link that is not the last
// component is replaced by its real path. For example, if /a/l links to /x/y, then /a/l/b gives
// /x/y/b, while /a/l itself keeps the link. Once a component is missing, the rest are appended
// without lstat.
juce::File ToolArguments::realFileArgument (const juce::String& text)
{
    const auto absolute = fileArgumentText (text);

    if (absolute.isEmpty())
        return {};

    const auto parts = juce::StringArray::fromTokens (absolute, "/", {});
    juce::String resolved;     // no trailing "/"; empty for the root
    bool existing = true;      // whether resolved is there, so that its links count

    for (int i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];

        if (part.isEmpty() || part == ".")
            continue;

        // Because every link before this point has already been resolved, dropping the last
        // component gives the real parent.
        if (part == "..")
        {
            // resolved holds no link while it exists: its parent is the real one.
            resolved = resolved.upToLastOccurrenceOf ("/", false, false);
            continue;
        }

        const auto candidate = resolved + "/" + part;
        resolved = candidate;
        struct stat info {};

        if (! existing || ::lstat (candidate.toRawUTF8(), &info) != 0)
        {
            existing = false;
            continue;
        }

        if (S_ISLNK (info.st_mode) && i < parts.size() - 1)
        {
            if (char* real = ::realpath (candidate.toRawUTF8(), nullptr))
            {
                resolved = juce::String::fromUTF8 (real);
                std::free (real);
            }
            else
            {
                existing = false;   // a link to nothing: what lies beyond cannot be there
            }
        }
    }

    // When every component was dropped, as for "/" or "/..", the result is the root.
    return juce::File (resolved.isEmpty() ? juce::String ("/") : resolved);
}
