#include "DisplayErrors.h"

#include <X11/Xlib.h>
#include <atomic>
#include <cstdio>

namespace
{
std::atomic<int> errorCount { 0 };
XErrorHandler previousHandler = nullptr;

int reportError (Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));

    char request[64] = {};
    const auto code = std::to_string ((int) event->request_code);
    XGetErrorDatabaseText (display, "XRequest", code.c_str(), code.c_str(), request, (int) sizeof (request));

    std::fprintf (stderr, "X Error of failed request: %s (request %s, minor %d, resource 0x%lx)\n",
                  text, request, (int) event->minor_code, (unsigned long) event->resourceid);
    std::fflush (stderr);
    ++errorCount;
    return 0;
}
}

DisplayErrors::DisplayErrors()
{
    previousHandler = XSetErrorHandler (reportError);

    auto* connection = XOpenDisplay (nullptr);
    display = connection;
    if (connection == nullptr)
        return;

    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE" })
        XInternAtom (connection, name, False);

    XSync (connection, False);
}

DisplayErrors::~DisplayErrors()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));

    XSetErrorHandler (previousHandler);
}

int DisplayErrors::count() const
{
    return errorCount.load();
}
