#pragma once

#include <juce_core/juce_core.h>

#include "HeldFolder.h"

// The folder an output of a run goes into, made with its missing parents (the outermost
// held from the moment it is made, the others made through it: HeldFolder). While this
// lives, a program stopped by a signal removes the outermost folder it made, with all that
// was put into it; a folder that was there before stays, with the files the run finished
// in it (each written whole by OutputFile). Once it goes, what it made stays, unless
// discard() took it back first.
class MadeOutputFolder
{
public:
    MadeOutputFolder() = default;
    ~MadeOutputFolder();

    // An error text ("it is a file", the system's reason); empty when the folder is there.
    juce::String make (const juce::File& folder);

    // The path by which the run reaches file (the folder made, or one below it) while the
    // outermost folder it made is held: through that folder's descriptor (/proc/self/fd),
    // so that its name swapped meanwhile for a link leads the run nowhere else. file itself
    // when it lies below no folder this holds (the run made none: the user's path is
    // followed as given).
    juce::File through (const juce::File& file) const;

    // The outputs are complete: a stop from now on leaves the folder.
    void keep();

    // The run failed: the outermost folder it made goes with what it holds, as with a stop.
    void discard();

private:
    HeldFolder outermost;    // the outermost folder made, held from the moment it was made

    JUCE_DECLARE_NON_COPYABLE (MadeOutputFolder)
};
