#pragma once

#include <juce_core/juce_core.h>

#include "tools/HeldFolder.h"

// The user folder a run works in: set as HOME before anything looks for folders. Without
// a folder of the user's a fresh temporary one is made and removed again when this object
// goes, which must be after everything that writes into it, or when a signal stops the run.
class ToolHome
{
public:
    ToolHome() = default;
    ~ToolHome();

    // folder empty: a fresh temporary folder. Returns an error text, empty on success.
    juce::String use (const juce::String& folder);

    juce::File folder;

private:
    HeldFolder temporary;   // the fresh temporary folder, held from the moment it was made

    JUCE_DECLARE_NON_COPYABLE (ToolHome)
};
