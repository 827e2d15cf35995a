/*
 * Serves HTTP on a loopback port from one background thread: run() accepts connections and serve()
 * handles each in turn, reading the request head, recording its path, asking the handler for a
 * Response, then stalling or sending it with an optional pause and trickle. Every wait polls in
 * steps of at most 50 ms, so shouldStop() ends it promptly.
 */
#include "support/LoopbackHttpServer.h"

#include <cerrno>
#include <sys/socket.h>

namespace testenv
{
LoopbackHttpServer::LoopbackHttpServer (Handler h, int lifetimeMs)
    : juce::Thread ("LoopbackHttpServer"), handler (std::move (h)),
      deadline (juce::Time::getMillisecondCounter() + (juce::uint32) lifetimeMs)
{
    // Port 0 lets the system choose a free port, read back by getPort(); when listening fails the
    // thread never starts and nothing is answered.
    if (listener.createListener (0, "127.0.0.1"))
        startThread();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The exit flag is set first so each 50 ms poll sees it; stopThread then waits up to 10 s.
    signalThreadShouldExit();
    listener.close();
    stopThread (10000);
}

juce::StringArray LoopbackHttpServer::getRequestedPaths() const
{
    const juce::ScopedLock sl (pathLock);
    return paths;
}

void LoopbackHttpServer::run()
{
    while (! shouldStop())
    {
        if (listener.waitUntilReady (true, 50) != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        if (connection != nullptr)
            serve (*connection);
    }
}

void LoopbackHttpServer::serve (juce::StreamingSocket& connection)
{
    juce::String request;
    char buffer[4096];
    const auto readUntil = juce::Time::getMillisecondCounter() + 30000;   // a client that sends nothing

    // Only the head up to its blank line is read; a request body stays unread.
    while (! request.contains ("\r\n\r\n") && ! shouldStop() && juce::Time::getMillisecondCounter() < readUntil)
    {
        if (connection.waitUntilReady (true, 50) != 1)
            continue;

        const int n = connection.read (buffer, (int) sizeof (buffer), false);

        // The client closed or failed before its head ended: nothing is recorded or answered.
        if (n <= 0)
            return;

        request += juce::String::fromUTF8 (buffer, n);
    }

    // The request line's middle word: "GET /a?q=1 HTTP/1.1" yields "/a?q=1".
    const auto path = request.upToFirstOccurrenceOf ("\r\n", false, false).fromFirstOccurrenceOf (" ", false, false)
                             .upToFirstOccurrenceOf (" ", false, false);
    {
        const juce::ScopedLock sl (pathLock);
        paths.add (path);
    }
    // Counted and recorded before the handler runs, so stalled requests count too.
    ++requests;
    const auto response = handler (path, getPort());

    if (response.stall)
    {
        // Hold the connection until the client gives up or the server stops.
        while (! shouldStop())
        {
            const int ready = connection.waitUntilReady (true, 50);

            // A read of zero or less on a readable socket means the client hung up; data it sends
            // meanwhile is read and dropped.
            if (ready < 0 || (ready == 1 && connection.read (buffer, (int) sizeof (buffer), false) <= 0))
            {
                ++stallsEndedByClient;
                break;
            }
        }
        return;
    }

    // Failures caused by the server stopping are not counted as the client's doing.
    if (! sendAnswer (connection, response) && ! shouldStop())
        ++answersEndedByClient;

    connection.close();
}

bool LoopbackHttpServer::sendAnswer (juce::StreamingSocket& connection, const Response& response)
{
    if (response.pauseMs > 0 && ! waitWhileClientStays (connection, response.pauseMs))
        return false;

    juce::MemoryBlock head (response.head);

    if (head.isEmpty())
    {
        juce::String text;
        // Status 404 with a 5-byte body gives "HTTP/1.1 404 Error", Content-Length: 5, Connection:
        // close, the extra headers, then the blank line.
        text << "HTTP/1.1 " << response.status << " " << (response.status < 400 ? "OK" : "Error") << "\r\n"
             << "Content-Length: " << (int) response.body.getSize() << "\r\n"
             << "Connection: close\r\n"
             << response.extraHeaders << "\r\n";
        head.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    if (! sendAll (connection, head.getData(), head.getSize()))
        return false;

    if (response.trickleIntervalMs <= 0)
        return sendAll (connection, response.body.getData(), response.body.getSize());

    // Byte i is due at a fixed time from the start, so late wake-ups do not slow the pace.
    const auto start = juce::Time::getMillisecondCounter();

    for (size_t i = 0; i < response.body.getSize(); ++i)
    {
        // At 100 ms per byte, byte 0 is due at 100 ms and byte 2 at 300 ms after start.
        const auto due = start + (juce::uint32) ((i + 1) * (size_t) response.trickleIntervalMs);
        const auto now = juce::Time::getMillisecondCounter();

        if (! waitWhileClientStays (connection, due > now ? (int) (due - now) : 0)
            || ! sendAll (connection, static_cast<const char*> (response.body.getData()) + i, 1))
            return false;

        ++bytesTrickled;
    }

    return true;
}

bool LoopbackHttpServer::waitWhileClientStays (juce::StreamingSocket& connection, int ms) const
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    char buffer[1024];

    while (! shouldStop() && juce::Time::getMillisecondCounter() < until)
    {
        const auto left = (int) (until - juce::Time::getMillisecondCounter());
        // Each poll lasts 1 to 50 ms and never longer than the time left, so a stop is noticed
        // within one step.
        const int ready = connection.waitUntilReady (true, juce::jlimit (1, 50, left));

        // Readable: more of the request (ignored) or the client's end.
        if (ready < 0 || (ready == 1 && connection.read (buffer, (int) sizeof (buffer), false) <= 0))
            return false;
    }

    // A wait of zero ms skips the loop and only reports whether the server is still running.
    return ! shouldStop();
}

// MSG_NOSIGNAL: a client that hangs up early must not kill the test process.
bool LoopbackHttpServer::sendAll (juce::StreamingSocket& connection, const void* data, size_t size) const
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0 && ! shouldStop())
    {
        const auto sent = ::send (connection.getRawSocketHandle(), bytes, size, MSG_NOSIGNAL);

        // A full send buffer or an interrupt is not a failure: wait up to 50 ms for room and try
        // again.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
            connection.waitUntilReady (false, 50);
            continue;
        }

        if (sent <= 0)
            return false;

        bytes += sent;
        size -= (size_t) sent;
    }

    // False when the server stopped with bytes still unsent.
    return size == 0;
}
}

