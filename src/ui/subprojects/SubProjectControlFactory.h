#pragma once

class SubProject;

// Gives every parameter of a sub-project the control that shows it (slider, combo box,
// toggle, action button) and its caption, by the parameter's kind and style. Hidden and
// unknown styles get none. Call it before the sub-project adds its controls to its view.
// Message thread only.
class SubProjectControlFactory
{
public:
    SubProjectControlFactory() = delete;

    static void createControls (SubProject& subProject);
};
