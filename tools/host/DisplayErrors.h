#pragma once

#include <juce_core/juce_core.h>

// Reports the X errors of the process while it exists. A program that is not a JUCE
// application gets no error handler from the framework, and Xlib's own one ends the
// process at the first error; this one prints each error on stderr, as Xlib does, and
// counts it instead. A read-only query about a window of another connection that went
// away meanwhile is a race between the host's and the plug-in's threads, not a fault:
// it is printed as a note and not counted.
//
// It also creates the window-manager atoms that the framework looks up only if they
// exist and then uses unconditionally (WM_PROTOCOLS on every new window, WM_STATE when
// asking whether a window is minimised). Every window manager creates them; on a display
// without one the framework's own requests would fail.
//
// Message thread; the handler itself may run on any thread that talks to the display
// (the plug-in has a connection of its own).
class DisplayErrors
{
public:
    DisplayErrors();
    ~DisplayErrors();

    // False when there is no display to talk to.
    bool hasDisplay() const { return display != nullptr; }
    int count() const;

private:
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (DisplayErrors)
};
