#include "support/HostileXml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace hostilexml
{
namespace
{
juce::String startTag (const juce::String& root, const juce::String& attributes)
{
    return "<" + root + (attributes.isEmpty() ? juce::String() : " " + attributes) + ">";
}
}

juce::String processingInstructionThenText (const juce::String& root, const juce::String& attributes)
{
    return startTag (root, attributes) + "<?x?>b</" + root + ">";
}

juce::String deeplyNested (const juce::String& root, int levels, const juce::String& attributes)
{
    juce::MemoryOutputStream text;
    text << startTag (root, attributes);

    for (int i = 0; i < levels; ++i)
        text << "<a>";

    for (int i = 0; i < levels; ++i)
        text << "</a>";

    text << "</" << root << ">";
    return text.toString();
}

std::vector<Document> documents (const juce::String& root, const juce::String& attributes)
{
    const auto start = startTag (root, attributes);

    return {
        { "processing instruction then text", processingInstructionThenText (root, attributes) },
        { "deep nesting", deeplyNested (root, 200000, attributes) },
        { "cut-off character reference", start.dropLastCharacters (1) + " b=\"&#x" },
        { "entity from a document type", "<!DOCTYPE " + root + " [<!ENTITY e \"<a/>\">]>" + start + "&e;</" + root + ">" },
    };
}

juce::MemoryBlock stateBlock (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return block;
}

void finishesWithin (double seconds, const char* what, const std::function<void()>& fn)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    const auto limit = std::chrono::duration<double> (seconds);

    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! finished.wait_for (lock, limit, [&] { return done; }))
        {
            std::fprintf (stderr, "Failure: \"%s\" did not finish within %g seconds\n", what, seconds);
            std::fflush (stderr);
            std::_Exit (1);
        }
    });

    const auto start = std::chrono::steady_clock::now();
    fn();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }

    finished.notify_one();
    watchdog.join();

    EXPECT_LT (std::chrono::duration<double> (elapsed).count(), seconds) << what;
}
}
