#pragma once

#include <juce_core/juce_core.h>

// Where an export writes a preset's MIDI file. Every folder and file name made from a
// preset's package and name is one safe path component inside the export folder; a name
// already used in this export gets a numbered suffix.
class ExportFileNames
{
public:
    explicit ExportFileNames (const juce::File& exportFolder);

    // exportToSubfolders, input mode, name, name base, package and the count of presets
    // sharing the name base. Creates the subfolder when needed (falls back to the export
    // folder when that fails). The result always lies inside the export folder.
    juce::File targetFor (bool exportToSubfolders, const juce::String& inputMode, const juce::String& name,
                          const juce::String& nameBase, const juce::String& package, int nameBaseCount);

    // One path component: separators, control characters and names made only of dots
    // replaced; never empty.
    static juce::String safeComponent (const juce::String& text, const juce::String& separatorReplacement);

private:
    juce::File folder;
    juce::StringArray used;   // full paths handed out in this export
};
