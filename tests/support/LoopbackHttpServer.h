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
        juce::MemoryBlock head;      // when not empty: sent as it is in place of the status line and headers
        int pauseMs = 0;             // waited before anything is sent
        int trickleIntervalMs = 0;   // > 0: the body goes out one byte at a time, at this pace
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

    // Answers that ended because the client hung up before their last byte was sent (seen
    // at once while pausing or trickling), and the body bytes trickled so far.
    int getAnswersEndedByClient() const { return answersEndedByClient.load(); }
    int getBytesTrickled() const { return bytesTrickled.load(); }

private:
    bool shouldStop() const { return threadShouldExit() || juce::Time::getMillisecondCounter() > deadline; }
    void run() override;
    void serve (juce::StreamingSocket& connection);
    bool sendAll (juce::StreamingSocket& connection, const void* data, size_t size) const;
    // Waits ms unless the client hangs up first (false) or the server stops.
    bool waitWhileClientStays (juce::StreamingSocket& connection, int ms) const;
    bool sendAnswer (juce::StreamingSocket& connection, const Response& response);

    Handler handler;
    const juce::uint32 deadline;
    juce::StreamingSocket listener;
    std::atomic<int> requests { 0 };
    std::atomic<int> stallsEndedByClient { 0 };
    std::atomic<int> answersEndedByClient { 0 };
    std::atomic<int> bytesTrickled { 0 };
    juce::CriticalSection pathLock;
    juce::StringArray paths;
};
}
