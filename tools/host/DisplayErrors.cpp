#include "DisplayErrors.h"

#include <X11/Xlibint.h>
#include <X11/Xproto.h>
#include <atomic>
#include <cstdio>

namespace
{
std::atomic<int> errorCount { 0 };
XErrorHandler previousHandler = nullptr;

// Whether an error only says that a window of another connection went away while this
// connection asked about it. The host and the plug-in talk to the display over
// connections of their own, on threads of their own, so a read-only query about the
// other's window can cross that window's destruction. Nothing is wrong then; every
// other error, and any about a connection's own windows, counts.
bool isQueryAboutAVanishedWindowOfAnother (Display* display, const XErrorEvent& event)
{
    if (event.error_code != BadWindow && event.error_code != BadDrawable)
        return false;

    switch (event.request_code)
    {
        case X_GetWindowAttributes:
        case X_GetGeometry:
        case X_QueryTree:
        case X_GetProperty:
        case X_QueryPointer:
        case X_TranslateCoords:
            break;
        default:
            return false;
    }

    const auto base = display->resource_base;
    const auto mask = display->resource_mask;
    return (event.resourceid & ~mask) != base && (event.resourceid & ~mask) != 0;
}

int reportError (Display* display, XErrorEvent* event)
{
    char request[64] = {};
    const auto code = std::to_string ((int) event->request_code);
    XGetErrorDatabaseText (display, "XRequest", code.c_str(), code.c_str(), request, (int) sizeof (request));

    if (isQueryAboutAVanishedWindowOfAnother (display, *event))
    {
        std::fprintf (stderr, "tonalyx-host: a window of another connection went away during a query "
                              "(request %s, resource 0x%lx); not counted\n",
                      request, (unsigned long) event->resourceid);
        std::fflush (stderr);
        return 0;
    }

    char text[256] = {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));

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
