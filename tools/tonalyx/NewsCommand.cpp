/*
 * Runs one pass of a plug-in model's news service against a given server and prints what happened.
 * It reports whether the service is enabled, each request with its status and size, each file
 * below the user's home folder that appeared or changed, and whether an information message was
 * announced. LoggedRequests wraps the real HTTP requests and records one line per request under a
 * lock, because the requests come from the service's own thread. Announcements collects the action
 * messages the service sends. Files are compared by size and modification time, taken before and
 * after the pass.
 */
#include "NewsCommand.h"

#include <iostream>
#include <map>

#include "ToolArguments.h"
#include "ToolBuildConfig.h"
#include "core/PluginModel.h"
#include "library/NewsHttpRequests.h"
#include "library/TvlUpdatesAndMessages.h"
#include "storage/VersionManager.h"
#include "tools/RecordingUserInteraction.h"

namespace
{
// The real requests, each written down with its answer's status and size.
struct LoggedRequests : NewsRequests
{
    // Returns the answer unchanged and only appends a line. The lock guards lines against run
    // reading them after the pass.
    Answer get (const juce::String& url, const std::function<bool()>& shouldStop) override
    {
        const auto answer = real.get (url, shouldStop);
        const juce::ScopedLock sl (lock);
        lines.add ("request: " + url + " status " + juce::String (answer.status) + ", "
                   + juce::String (answer.text.getNumBytesAsUTF8()) + " bytes"
                   + (answer.failure.isNotEmpty() ? ", failed: " + answer.failure : juce::String()));
        return answer;
    }

    NewsHttpRequests real;
    juce::CriticalSection lock;
    juce::StringArray lines;
};

struct Announcements : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

std::map<juce::String, juce::String> filesBelow (const juce::File& root)
{
    std::map<juce::String, juce::String> files;
    // Searches recursively over files only. Each value joins the size and the modification time in
    // milliseconds, for example "512@1234", so changing either one marks the file as written.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        files[entry.getFile().getRelativePathFrom (root)]
            = juce::String (entry.getFileSize()) + "@" + juce::String (entry.getModificationTime().toMilliseconds());
    return files;
}
}

juce::String NewsCommand::usage()
{
    return "usage: tonalyx news --base URL [--dev] [--now MS] [--home DIR]\n"
           "\n"
           "Makes an instance and one pass of its news service.\n"
           "  --base URL   the news server's address, ending in \"/ud/\"\n"
           "  --dev        developer mode\n"
           "  --now MS     the time of the pass, milliseconds since 1970 (default: now); also\n"
           "               decides whether the installed content is old enough to ask the server\n"
           "  --home DIR   the user folder to work in (default: a fresh temporary folder)\n"
           "Prints \"enabled: yes|no\", one \"request: URL status N, M bytes[, failed: WHY]\" line per\n"
           "request, one \"wrote: PATH\" line per file written below the home folder and\n"
           "\"announced: NAME (HEADLINE)\" or \"announced: nothing\".";
}

juce::String NewsCommand::parse (const juce::StringArray& args)
{
    ToolArguments arguments;
    if (auto error = arguments.parse (args, { { "--base", true }, { "--dev", false }, { "--now", true } }); error.isNotEmpty())
        return error;

    if (! arguments.has ("--base"))
        return "--base is required";
    base = arguments.value ("--base");

    if (arguments.has ("--now"))
    {
        const auto text = arguments.value ("--now");
        // Only digits are accepted, which rules out signs and negatives. At most 15 digits keeps
        // the value far below the 64-bit limit of getLargeIntValue.
        if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 15)
            return "bad value for --now: '" + text + "' (expected milliseconds since 1970)";
        now = text.getLargeIntValue();
    }

    dev = arguments.has ("--dev");
    return {};
}

int NewsCommand::run()
{
    RecordingUserInteraction interaction;
    useToolFlavour ("1");
    PluginModel model (toolBuildConfig());
    auto& news = *model.updatesAndMessages;

    news.baseAddress = base;
    if (dev)
        news.setAudience (true);
    // A time of 0 leaves the service's own clock and enabling untouched, so "--now 0" behaves the
    // same as leaving the option out. Otherwise the clock is pinned, and decideWhetherEnabled runs
    // with that clock after enabled has been set.
    if (now > 0)
    {
        news.currentTimeMs = [t = now] { return t; };
        news.enabled = true;
        news.decideWhetherEnabled (model.versionManager->getMainMarkerFile());
    }

    auto requests = std::make_unique<LoggedRequests>();
    // The pointer is kept so the log can still be read after ownership moves to the service.
    auto* log = requests.get();
    news.setRequests (std::move (requests));

    Announcements announcements;
    news.addActionListener (&announcements);

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The snapshot is taken before the thread starts, so anything the pass writes shows up as new
    // or changed.
    const auto before = filesBelow (home);

    news.startThread();
    // Waits at most 60000 ms. The 100 ms dispatch loop afterwards lets action messages posted
    // during the pass reach Announcements before the listener is removed.
    const bool ended = news.waitForThreadToExit (60000);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    news.removeActionListener (&announcements);

    std::cout << "enabled: " << (news.enabled ? "yes" : "no") << "\n";
    {
        const juce::ScopedLock sl (log->lock);
        for (const auto& line : log->lines)
            std::cout << line << "\n";
    }

    for (const auto& [path, stamp] : filesBelow (home))
    {
        const auto it = before.find (path);
        // New paths and paths whose size or time changed are printed. Deleted files are not
        // reported.
        if (it == before.end() || it->second != stamp)
            std::cout << "wrote: " << path << "\n";
    }

    // The results are printed even when the pass did not end in time. Only the exit code reports
    // that case.
    if (announcements.messages.contains (TvlUpdatesAndMessages::showInformationMessage))
        std::cout << "announced: " << news.getCurrentInformationName() << " (" << news.getInformationData ("h1", {}) << ")\n";
    else
        std::cout << "announced: nothing\n";

    std::cout.flush();

    if (! ended)
    {
        std::cerr << "tonalyx news: the pass did not end within a minute" << std::endl;
        return 1;
    }

    return 0;
}
