#pragma once

class SubProjectTonalyx;

// What the chord-row sub-project's "Edit", "CFX" and "Page CFX" buttons do when clicked:
// the view layer opens the editors they need.
class RowButtonActions
{
public:
    RowButtonActions() = delete;

    static void connect (SubProjectTonalyx& subProject);
};
