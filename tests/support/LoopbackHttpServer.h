#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>

namespace testenv
{
// A small HTTP/1.1 server on 127.0.0.1 for one test. It answers one connection at a time,
// closes every connection after its answer and stops by itself after lifetimeMs.
class LoopbackHttpServer : private juce::Thread
{
public:
    struct Response
    {
        int status = 200;
        juce::String extraHeaders;   // each line ended by "\r\n"
        juce::MemoryBlock body;
        bool stall = false;          // read the request, then answer nothing
    };

    using Handler = std::function<Response (const juce::String& path, int port)>;

    explicit LoopbackHttpServer (Handler h, int lifetimeMs = 60000);
    ~LoopbackHttpServer() override;

    int getPort() const { return listener.getBoundPort(); }
    juce::String url (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (getPort()) + path; }
    int getRequestCount() const { return requests.load(); }

    // The paths (with their queries) asked for so far, in order.
    juce::StringArray getRequestedPaths() const;

    // Stalled answers that ended because the client hung up while the server still held
    // the connection (it holds one until it stops): the client gave up by itself.
    int getStallsEndedByClient() const { return stallsEndedByClient.load(); }

private:
    bool shouldStop() const { return threadShouldExit() || juce::Time::getMillisecondCounter() > deadline; }
    void run() override;
    void serve (juce::StreamingSocket& connection);
    bool sendAll (juce::StreamingSocket& connection, const void* data, size_t size) const;

    Handler handler;
    const juce::uint32 deadline;
    juce::StreamingSocket listener;
    std::atomic<int> requests { 0 };
    std::atomic<int> stallsEndedByClient { 0 };
    juce::CriticalSection pathLock;
    juce::StringArray paths;
};
}
