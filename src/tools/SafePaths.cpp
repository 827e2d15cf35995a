/*
 * Turns path text from outside into files under a folder, and checks whether one path lies inside
 * another. Relative paths go through resolveParts with both slashes separating and no climbing
 * above the start. Absolute paths are split only at "/" and may climb, staying at the root.
 * isInside compares these resolved parts, resolveInside relies on it for its last check, and
 * isInsideWithoutLinks adds an lstat of each item below the folder. Text that is not valid UTF-8
 * is refused, as juce::File(), an empty array or false.
 */
#include "tools/SafePaths.h"

#include "tools/TextInput.h"

#include <sys/stat.h>

namespace
{
bool looksAbsolute (const juce::String& path)
{
    if (path.isEmpty())
        return false;

    const auto first = path[0];

    if (first == '/' || first == '\\' || first == '~')
        return true;

    // A Windows drive ("C:...").
    return path[1] == ':' && juce::CharacterFunctions::isLetter (first);
}

// Splits at the separators and resolves "." and "..". A ".." above the start fails, or,
// with stayAtStart, stays at the start (as the system has it at the root).
bool resolveParts (const juce::String& path, bool backslashSeparates, bool stayAtStart, juce::StringArray& parts)
{
    auto p = path.getCharPointer();

    while (! p.isEmpty())
    {
        auto start = p;

        while (! p.isEmpty() && ! (*p == '/' || (backslashSeparates && *p == '\\')))
            ++p;

        const juce::String part (start, p);

        if (! p.isEmpty())
            ++p;

        // Example: "a/./b/../c" adds a, skips ".", adds b, drops b at "..", then adds c, giving
        // [a, c]. An empty part, from "a//b" or a trailing "/", is skipped like ".".
        if (part.isEmpty() || part == ".")
            continue;

        if (part == "..")
        {
            // Only a relative path is refused here. With stayAtStart, a ".." on an empty list
            // removes nothing, since removeRange clamps its range, and the walk goes on.
            if (parts.isEmpty() && ! stayAtStart)
                return false;

            parts.removeRange (parts.size() - 1, 1);
            continue;
        }

        parts.add (part);
    }

    return true;
}

// The parts of an absolute path.
bool absoluteParts (const juce::File& file, juce::StringArray& parts)
{
    const auto& path = file.getFullPathName();

    // A backslash is no separator here, so "/a\b" is the single part "a\b". With stayAtStart,
    // "/../x" gives [x].
    if (! path.startsWithChar ('/') || ! TextInput::isValidUtf8 (path))
        return false;

    return resolveParts (path, false, true, parts);
}

// One name of a folder listing: not empty, not only dots, no separator.
bool isPlainName (const juce::String& name)
{
    return name.isNotEmpty() && ! name.containsOnly (".") && ! name.containsAnyOf ("/\\");
}

bool isLink (const std::string& path, bool& exists)
{
    struct stat info;

    // Any lstat failure, not only a missing item, reports exists as false. lstat does not follow a
    // link at the last name, so the link itself is what gets seen.
    if (::lstat (path.c_str(), &info) != 0)
    {
        exists = false;
        return false;
    }

    exists = true;
    return S_ISLNK (info.st_mode);
}
}

juce::StringArray SafePaths::partsOfRelativePath (const juce::String& relativePath)
{
    if (! TextInput::isValidUtf8 (relativePath) || looksAbsolute (relativePath))
        return {};

    juce::StringArray parts;

    // Example: "a\b/../c" gives [a, c]. "a/.." gives an empty list, which is refused as naming
    // nothing. "../a" fails inside resolveParts.
    if (! resolveParts (relativePath, true, false, parts))
        return {};

    // The framework's folder listing skips names made only of dots ("..."), so such an
    // item could be neither found nor deleted again.
    for (const auto& part : parts)
        if (part.containsOnly ("."))
            return {};

    return parts;
}

juce::File SafePaths::resolveInside (const juce::File& folder, const juce::String& relativePath)
{
    const auto parts = partsOfRelativePath (relativePath);

    // The parts hold no "." or "..", so the joined text names something below folder. isInside
    // still refuses a folder that is not an absolute, valid UTF-8 path, because it resolves both
    // sides.
    if (parts.isEmpty() || folder.getFullPathName().isEmpty())
        return {};

    const juce::File target (juce::File::addTrailingSeparator (folder.getFullPathName())
                             + parts.joinIntoString (juce::File::getSeparatorString()));

    return isInside (folder, target) ? target : juce::File();
}

juce::File SafePaths::childOf (const juce::File& folder, const juce::String& name)
{
    if (! isPlainName (name) || ! TextInput::isValidUtf8 (name) || folder.getFullPathName().isEmpty())
        return {};

    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
}

juce::File SafePaths::descendantOf (const juce::File& folder, const juce::String& listedPath)
{
    if (listedPath.isEmpty() || folder.getFullPathName().isEmpty() || ! TextInput::isValidUtf8 (listedPath))
        return {};

    // Checked part by part and built as one text, in time linear in the path's length.
    for (auto p = listedPath.getCharPointer();;)
    {
        auto start = p;

        // Only "/" splits here, so a "\" stays inside its part and isPlainName refuses it. "a//b"
        // and a trailing "/" each yield an empty part, which is refused too.
        while (! p.isEmpty() && *p != '/')
            ++p;

        if (! isPlainName (juce::String (start, p)))
            return {};

        if (p.isEmpty())
            break;

        ++p;
    }

    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + listedPath);
}

juce::File SafePaths::absolute (const juce::String& path)
{
    if (! path.startsWithChar ('/') || ! TextInput::isValidUtf8 (path))
        return {};

    return juce::File (path);
}

bool SafePaths::isInside (const juce::File& folder, const juce::File& target)
{
    juce::StringArray folderParts, targetParts;

    if (! absoluteParts (folder, folderParts) || ! absoluteParts (target, targetParts))
        return false;

    // A target equal to folder has as many parts and is refused, so only strict descendants pass.
    // Example: folder "/a/b" gives [a, b], and target "/a/b/../b/c" gives [a, b, c], which matches
    // on the first two.
    if (targetParts.size() <= folderParts.size())
        return false;

    const bool caseSensitive = juce::File::areFileNamesCaseSensitive();

    for (int i = 0; i < folderParts.size(); ++i)
    {
        const bool same = caseSensitive ? folderParts[i] == targetParts[i]
                                        : folderParts[i].equalsIgnoreCase (targetParts[i]);
        if (! same)
            return false;
    }

    return true;
}

bool SafePaths::isInsideWithoutLinks (const juce::File& folder, const juce::File& target)
{
    if (! isInside (folder, target))
        return false;

    juce::StringArray folderParts, targetParts;
    // Both calls already succeeded inside isInside, so their results are not checked again.
    absoluteParts (folder, folderParts);
    absoluteParts (target, targetParts);

    std::string path;

    // The folder's own parts are never tested for links; only the items from below folder down to
    // target are.
    for (const auto& part : folderParts)
        path += "/" + part.toStdString();

    // Once an item is missing, nothing below it exists, links included.
    for (int i = folderParts.size(); i < targetParts.size(); ++i)
    {
        path += "/" + targetParts[i].toStdString();
        bool exists = true;

        if (isLink (path, exists))
            return false;

        if (! exists)
            break;
    }

    return true;
}
