// The news service's answers: a loopback server answers the n-th request of a pass with the
// n-th section of the input, bytes as they are (status line, headers and body), paused or
// trickled as the section's first byte says; the service makes its pass with its real
// requests, and must end, write only message files and its settings into its folder, and
// announce only a message it has.
//
// Input: one byte of flags, then sections separated by "\n=====\n".
//   flags bit 0: developer mode; bit 1: the service is destroyed as soon as its first
//   request has reached the server (its end must ask the request to stop and join it).
//   A section's first byte: bits 0-2 a pause of that many times 20 ms before the answer;
//   bits 3-4 a trickle of that many ms per byte; bits 5-7 how many times 16 bytes go out
//   at once before the trickle starts. The rest of the section is the answer.
#include "fuzz/FolderSnapshot.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "library/NewsHttpRequests.h"
#include "library/NewsMessageFile.h"
#include "library/TvlUpdatesAndMessages.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnvironment.h"

#include <vector>

namespace
{
// News answers are small; four of them fit.
constexpr size_t maxInputBytes = 64 * 1024;

// Each request gives up this soon, so that pauses and trickles cost an input little and
// still fall on both sides of the limit.
constexpr int requestLimitMs = 150;

// Far longer than a pass of four requests can take; a pass still running then hangs.
constexpr int passBoundMs = 30000;

const juce::String separator ("\n=====\n");

using testenv::LoopbackHttpServer;

// The bytes with every byte outside printable ASCII as '?'.
juce::String asciiOf (const char* bytes, size_t n)
{
    std::string text (bytes, n);
    for (auto& c : text)
        if (c < 32 || c > 126)
            c = '?';
    return juce::String (text);
}

// A redirect leads back to the loopback server only: any line that speaks of a location
// becomes a relative one with a plain name.
juce::MemoryBlock withLocationsKeptHere (const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock out;
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t lineStart = 0;

    while (lineStart < bytes.getSize())
    {
        size_t lineEnd = lineStart;
        while (lineEnd < bytes.getSize() && data[lineEnd] != '\n')
            ++lineEnd;

        // Byte by byte: the line need not be text.
        bool speaksOfLocation = false;
        for (size_t i = lineStart; ! speaksOfLocation && i + 8 <= lineEnd; ++i)
            speaksOfLocation = juce::String (juce::CharPointer_ASCII ("location")).equalsIgnoreCase (asciiOf (data + i, 8));

        const auto raw = asciiOf (data + lineStart, lineEnd - lineStart);

        if (speaksOfLocation)
        {
            const auto target = raw.fromFirstOccurrenceOf (":", false, false).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789-_");
            const auto replaced = "Location: /ud/" + target + "\r";
            out.append (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
        }
        else
        {
            out.append (data + lineStart, lineEnd - lineStart);
        }

        if (lineEnd < bytes.getSize())
            out.append ("\n", 1);

        lineStart = lineEnd + 1;
    }

    return out;
}

LoopbackHttpServer::Response answerOf (const juce::MemoryBlock& section)
{
    LoopbackHttpServer::Response r;
    const auto control = section.isEmpty() ? (juce::uint8) 0 : (juce::uint8) section[0];
    const auto answer = section.isEmpty() ? juce::MemoryBlock()
                                          : withLocationsKeptHere (juce::MemoryBlock (static_cast<const char*> (section.getData()) + 1, section.getSize() - 1));

    r.pauseMs = (control & 7) * 20;
    r.trickleIntervalMs = (control >> 3) & 3;
    const auto atOnce = r.trickleIntervalMs > 0 ? juce::jmin (answer.getSize(), (size_t) ((control >> 5) & 7) * 16) : answer.getSize();

    // An empty head would let the server write its own: send at least a byte at once.
    r.head = juce::MemoryBlock (answer.getData(), juce::jmax (atOnce, juce::jmin ((size_t) 1, answer.getSize())));
    r.body = juce::MemoryBlock (static_cast<const char*> (answer.getData()) + r.head.getSize(), answer.getSize() - r.head.getSize());

    if (r.head.isEmpty())
        r.head.append ("\n", 1);    // nothing: a line end that is no answer

    return r;
}

std::vector<juce::MemoryBlock> sectionsOf (const uint8_t* data, size_t size)
{
    std::vector<juce::MemoryBlock> sections;
    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto* sep = separator.toRawUTF8();
    const auto sepSize = (size_t) separator.length();
    size_t start = 0;

    for (size_t i = 0; i + sepSize <= size;)
    {
        if (memcmp (bytes + i, sep, sepSize) == 0)
        {
            sections.emplace_back (bytes + start, i - start);
            i += sepSize;
            start = i;
        }
        else
        {
            ++i;
        }
    }

    sections.emplace_back (bytes + start, size - start);
    return sections;
}

// What the pass may leave in its folder: its settings and message files with a headline.
juce::String firstUnexpected (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();

        if (file.isSymbolicLink() || file.isDirectory() || file.getParentDirectory() != folder)
            return "not a plain file: " + file.getFullPathName();

        if (file.getFileName() == "settings.dat")
            continue;

        if (file.getFileExtension() != ".dat" || ! NewsMessageFile::isValidName (file.getFileNameWithoutExtension()))
            return "file " + file.getFileName().quoted();

        if (file.getSize() > NewsHttpRequests::maxContentBytes)
            return "message file of " + juce::String (file.getSize()) + " bytes";

        if (! NewsMessageFile::hasHeadline (file.loadFileAsString()))
            return "message file without a headline: " + file.getFileName();
    }

    return {};
}
}

int fuzzNewsAnswers (const uint8_t* data, size_t size)
{
    if (size < 1 || size > maxInputBytes)
        return 0;

    static const auto scratch = fuzzsupport::emptyFolder ("newsAnswers");
    const auto folder = scratch.getChildFile ("data").getChildFile ("ud");
    scratch.deleteRecursively();
    folder.createDirectory();

    const bool devMode = (data[0] & 1) != 0;
    const bool destroyEarly = (data[0] & 2) != 0;
    const auto sections = sectionsOf (data + 1, size - 1);
    std::atomic<size_t> asked { 0 };

    LoopbackHttpServer server ([&] (const juce::String&, int) { return answerOf (sections[asked++ % sections.size()]); });

    if (server.getPort() <= 0)
        fuzzsupport::fail ("newsAnswers", "no loopback server");

    const FolderSnapshot outside (testenv::homeFolder(), folder);

    {
        auto news = std::make_unique<TvlUpdatesAndMessages>();
        news->folder = folder;
        news->settingsFile = folder.getChildFile ("settings.dat");
        news->protocolVersion = "1";
        news->baseAddress = server.url ("/ud/");
        news->productCode = "tx";
        news->productName = "Tonalyx";
        news->version = "2.6.0";
        news->setAudience (devMode);
        news->currentTimeMs = [] { return (juce::int64) 1800000000000; };
        news->setRequests (std::make_unique<NewsHttpRequests> (requestLimitMs));
        news->startThread();

        if (destroyEarly)
        {
            // Its end stops the request under way and waits for it (a hang is the finding).
            for (int i = 0; i < passBoundMs && server.getRequestCount() == 0 && news->isThreadRunning(); ++i)
                juce::Thread::sleep (1);

            news.reset();
        }
        else
        {
            if (! news->waitForThreadToExit (passBoundMs))
                fuzzsupport::fail ("newsAnswers", "the pass did not end");

            fuzzsupport::deliverMessages();

            if (news->showInformation)
            {
                const auto name = news->getCurrentInformationName();

                if (! NewsMessageFile::messageFile (folder, name).existsAsFile())
                    fuzzsupport::fail ("newsAnswers", "announced " + name.quoted() + " without its file");
            }
        }
    }

    if (const auto change = outside.firstChange(); change.isNotEmpty())
        fuzzsupport::fail ("newsAnswers", "written outside the news folder: " + change);

    if (const auto unexpected = firstUnexpected (folder); unexpected.isNotEmpty())
        fuzzsupport::fail ("newsAnswers", "left in the news folder: " + unexpected);

    return 0;
}
