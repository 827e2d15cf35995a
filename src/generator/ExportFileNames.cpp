#include "generator/ExportFileNames.h"

#include "tools/SafePaths.h"

namespace
{
juce::String withSeparatorsReplaced (const juce::String& text, const juce::String& replacement)
{
    return text.replace ("\\", replacement).replace ("/", replacement);
}

bool isDroppedAtEnds (juce::juce_wchar c)
{
    return c == '.' || juce::CharacterFunctions::isWhitespace (c);
}
}

ExportFileNames::ExportFileNames (const juce::File& exportFolder) : folder (exportFolder)
{
}

juce::String ExportFileNames::safeComponent (const juce::String& text, const juce::String& separatorReplacement)
{
    const auto replaced = withSeparatorsReplaced (text, separatorReplacement);
    juce::String cleaned;

    for (auto p = replaced.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        cleaned += (c < 0x20 || c == 0x7f) ? juce::juce_wchar (' ') : c;
    }

    // Leading dots hide a file, trailing dots and blanks are dropped by some systems, and
    // a name made only of dots would climb out of the folder.
    int start = 0, end = cleaned.length();

    while (start < end && isDroppedAtEnds (cleaned[start]))
        ++start;

    while (end > start && isDroppedAtEnds (cleaned[end - 1]))
        --end;

    const auto result = cleaned.substring (start, end);
    return result.isEmpty() ? juce::String ("_") : result;
}

juce::File ExportFileNames::subfolder (const juce::String& component)
{
    const auto candidate = SafePaths::childOf (folder, component);

    if (candidate == juce::File() || ! SafePaths::isInsideWithoutLinks (folder, candidate))
        return {};

    if (candidate.isDirectory() || candidate.createDirectory().wasOk())
        return candidate;

    return {};
}

juce::File ExportFileNames::unused (const juce::File& inFolder, const juce::String& stem)
{
    for (int n = 1;; ++n)
    {
        const auto name = stem + (n == 1 ? juce::String() : " (" + juce::String (n) + ")") + ".mid";
        auto candidate = SafePaths::childOf (inFolder, name);

        if (candidate == juce::File() || ! SafePaths::isInsideWithoutLinks (folder, candidate))
        {
            if (inFolder == folder)
                return {};

            return unused (folder, stem);
        }

        // Compared ignoring case: on some systems "Pad" and "pad" are one file.
        if (! used.contains (candidate.getFullPathName(), true))
        {
            used.add (candidate.getFullPathName());
            return candidate;
        }
    }
}

juce::File ExportFileNames::targetFor (bool exportToSubfolders, const juce::String& inputMode, const juce::String& name,
                                       const juce::String& nameBase, const juce::String& package, int nameBaseCount)
{
    if (exportToSubfolders && inputMode.isNotEmpty())
    {
        const auto fileStem = withSeparatorsReplaced (name, " - ");

        if (const auto packageFolder = subfolder (safeComponent (package, " ")); packageFolder != juce::File())
            return unused (packageFolder, safeComponent (fileStem.replace (package + " - ", {}), " - "));

        return unused (folder, safeComponent (fileStem, " - "));
    }

    if (exportToSubfolders && nameBaseCount >= 2)
    {
        if (const auto baseFolder = subfolder (safeComponent (nameBase, " ")); baseFolder != juce::File())
            return unused (baseFolder, safeComponent (name, " "));

        return unused (folder, safeComponent (name, " "));
    }

    return unused (folder, safeComponent (name, inputMode.isNotEmpty() ? " - " : " "));
}

bool ExportFileNames::write (const juce::MidiFile& file, const juce::File& target)
{
    bool written = false;

    if (target != juce::File() && SafePaths::isInsideWithoutLinks (folder, target) && target.deleteFile())
    {
        juce::FileOutputStream out (target);
        written = out.openedOk() && file.writeTo (out) && (out.flush(), out.getStatus().wasOk());
    }

    if (! written)
        failures.add (target == juce::File() ? juce::String ("?") : target.getRelativePathFrom (folder));

    return written;
}
