// The sources `tonalyx library build` reads: the input up to its first line "=== NAME" is
// library.txt, and each such line starts the page file pages/NAME.pge (a name the folder
// cannot hold, or the file system cannot take, is left out). The build runs through the command itself, writing its text
// into the harness's folder: it writes nothing else, a refused build writes nothing, and
// a text it wrote is what its check makes again.
#include <iostream>
#include <sstream>

#include "fuzz/FolderSnapshot.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "support/TestEnvironment.h"
#include "tonalyx/LibraryCommand.h"
#include "tonalyx/LibraryText.h"
#include "tools/SafePaths.h"

namespace
{
constexpr const char* harness = "libraryBuildSources";
// The shipped sources are a few hundred kB.
constexpr size_t maxInputBytes = 1 << 20;

// Writes library.txt and the page files of the input into source.
void writeSources (const juce::String& input, const juce::File& source)
{
    const auto pages = source.getChildFile (LibraryText::pagesFolderName);
    pages.createDirectory();
    juce::StringArray lines;
    lines.addLines (input);
    juce::File current = source.getChildFile (LibraryText::scriptFileName);
    juce::MemoryOutputStream text;

    auto flush = [&]
    {
        // A name may be too long for the file system: that page file is then left out.
        if (current != juce::File())
            current.replaceWithText (text.toString(), false, false, "\n");

        text.reset();
    };

    for (const auto& line : lines)
    {
        if (line.startsWith ("=== "))
        {
            flush();
            current = SafePaths::childOf (pages, line.substring (4) + ".pge");
        }
        else
        {
            text << line << "\n";
        }
    }

    flush();
}

// The command's exit code, with what it prints kept off the fuzzer's output.
int runCommand (const juce::StringArray& args)
{
    std::ostringstream quiet;
    auto* out = std::cout.rdbuf (quiet.rdbuf());
    auto* err = std::cerr.rdbuf (quiet.rdbuf());
    LibraryCommand command;
    int code = 2;

    if (command.parse (args).isEmpty())
        code = command.run();

    std::cout.rdbuf (out);
    std::cerr.rdbuf (err);
    return code;
}
}

int fuzzLibraryBuildSources (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    const auto folder = fuzzsupport::emptyFolder (harness);
    const auto source = folder.getChildFile ("source");
    const auto out = folder.getChildFile ("out").getChildFile ("library text.txt");
    source.createDirectory();
    out.getParentDirectory().createDirectory();
    writeSources (fuzzsupport::textOf (data, size), source);

    const FolderSnapshot outside (testenv::homeFolder(), folder);
    const FolderSnapshot sources (source);
    const auto args = juce::StringArray { "build", "--source", source.getFullPathName(), "--out", out.getFullPathName() };
    const int built = runCommand (args);

    if (built != 0 && built != 1)
        fuzzsupport::fail (harness, "the build ended with " + juce::String (built));

    if (built != 0 && out.exists())
        fuzzsupport::fail (harness, "a refused build wrote " + out.getFullPathName());

    if (built == 0)
    {
        auto check = args;
        check.add ("--check");

        if (runCommand (check) != 0)
            fuzzsupport::fail (harness, "the text the build wrote is not what its check makes");
    }

    if (const auto change = outside.firstChange(); change.isNotEmpty())
        fuzzsupport::fail (harness, "the build changed " + change + " outside its folder");

    if (const auto change = sources.firstChange(); change.isNotEmpty())
        fuzzsupport::fail (harness, "the build changed its source " + change);

    return 0;
}
