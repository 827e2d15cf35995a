#pragma once

#include <juce_core/juce_core.h>

// Names from outside (a state, a page, a preset, a container text, an archive) turned into
// files inside a folder. Decided on the path text alone, part by part, in time linear in
// its length; only the link check looks at the disc.
class SafePaths
{
public:
    SafePaths() = delete;

    // The parts of a relative path: "/" and "\" both separate, empty parts and "." are
    // dropped, ".." takes back the part before it. Empty when the text is not valid UTF-8,
    // is absolute ("/...", "\...", "~...", "C:..."), climbs above its start, names
    // nothing or holds a part made only of dots ("...", which folder listings skip).
    static juce::StringArray partsOfRelativePath (const juce::String& relativePath);

    // The file that relativePath names inside folder, when it lies strictly inside it;
    // else juce::File().
    static juce::File resolveInside (const juce::File& folder, const juce::String& relativePath);

    // The item named name directly in folder, built as text: juce::File::getChildFile
    // would take a name that starts with "~" (a folder "~" in a package) for the home
    // folder. juce::File() when name is empty, made only of dots, holds a separator or is
    // not valid UTF-8.
    static juce::File childOf (const juce::File& folder, const juce::String& name);

    // The item that a path of listed names ("Pack/a.pge": names as a folder listing gives
    // them, "/" between them) names below folder, each part taken as childOf takes it, so
    // "~x" is a name and not a home folder. juce::File() when any part is refused (empty,
    // made only of dots, holding "\", not valid UTF-8).
    static juce::File descendantOf (const juce::File& folder, const juce::String& listedPath);

    // The file of an absolute path ("/..."), taken as written: juce::File (path) and
    // juce::File::isAbsolutePath would take "~x/..." for a user's home folder. juce::File()
    // for any other text (relative, "~...", a Windows drive, not valid UTF-8).
    static juce::File absolute (const juce::String& path);

    // Whether target lies strictly below folder: their absolute paths, with "." and ".."
    // resolved, compared part by part under the platform's letter-case rule.
    static bool isInside (const juce::File& folder, const juce::File& target);

    // isInside, and no item below folder on the way to target (target included) is a
    // symbolic link, so the target cannot lead out of the folder.
    static bool isInsideWithoutLinks (const juce::File& folder, const juce::File& target);
};
