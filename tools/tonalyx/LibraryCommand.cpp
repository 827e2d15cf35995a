/*
 * Parses the arguments of the library build and then builds the collection text from the sources,
 * either comparing it with the existing output or writing it. parse records the source folders,
 * and the output when it is to be written, in a RunFiles list that run checks before reading
 * anything. The text comes from LibraryText::build, which signals failure with an empty result and
 * an error text. Writing goes through a MadeOutputFolder, which is kept on success and discarded
 * on failure.
 */
#include "LibraryCommand.h"

#include <iostream>

#include "LibraryText.h"
#include "ToolArguments.h"
#include "tools/TextInput.h"
#include "tools/MadeOutputFolder.h"
#include "tools/OutputFile.h"

juce::String LibraryCommand::usage()
{
    return "usage: tonalyx library build --source DIR --out FILE [--check]\n"
           "\n"
           "Makes the embedded collection text of the generator's preset library.\n"
           "  --source DIR  the library sources: library.txt, a collection script whose pages\n"
           "                name page files as @name@, and pages/name.pge\n"
           "                (resources/generator/library)\n"
           "  --out FILE    the collection text to write\n"
           "                (src/resources/embedded/extraDataTonalyx.txt)\n"
           "  --check       write nothing; fail when FILE differs from what the sources make\n"
           "Every page file the script names becomes one DEFINE line with its page data string\n"
           "at the top of the text, followed by the script as it is.\n";
}

juce::String LibraryCommand::parse (const juce::StringArray& args)
{
    // The action must be the first argument. The options are parsed from a copy with that word
    // removed.
    if (args.isEmpty() || args[0] != "build")
        return "the only action is \"build\"";

    ToolArguments arguments;
    auto rest = args;
    rest.remove (0);

    if (auto error = arguments.parse (rest, { { "--source", true }, { "--out", true }, { "--check", false } });
        error.isNotEmpty())
        return error;

    if (! arguments.has ("--source") || ! arguments.has ("--out"))
        return "build needs --source DIR and --out FILE";

    source = ToolArguments::fileArgument (arguments.value ("--source"));
    if (const auto error = arguments.outputFile ("--out", out); error.isNotEmpty())
        return error;
    check = arguments.has ("--check");

    // With --check FILE is only read.
    files.inputFolder (source, "the folder given with --source");
    // Read from wherever it leads, also when it is a link.
    files.inputFolder (source.getChildFile (LibraryText::pagesFolderName), "the pages folder of the folder given with --source");
    // The output is registered with the run's files only when it is going to be written.
    if (! check)
        files.output (out, arguments.value ("--out"), "the output given with --out");

    return {};
}

int LibraryCommand::run()
{
    if (const auto why = files.check(); why.isNotEmpty())
    {
        std::cerr << "tonalyx library: " << why << std::endl;
        return 1;
    }

    juce::String error;
    const auto text = LibraryText::build (source, error);

    // Build reports failure only through an empty text. A successful text always begins with the
    // two comment lines, so it is never empty.
    if (text.isEmpty())
    {
        std::cerr << "tonalyx library: " << error << std::endl;
        return 1;
    }

    if (check)
    {
        if (! out.existsAsFile())
        {
            std::cerr << "tonalyx library: cannot check " << out.getFullPathName() << ": "
                      << (out.exists() ? "it is not a file" : "no such file") << std::endl;
            return 1;
        }

        // A read failure is treated the same as any difference from the built text.
        if (juce::String existing; TextInput::readFile (out, existing) && existing == text)
            return 0;

        std::cerr << "tonalyx library: " << out.getFullPathName() << " is not what the sources make" << std::endl;
        return 1;
    }

    // The file's folder is made as the other programs make theirs; with a stop or a failure
    // the folders this run made go again.
    MadeOutputFolder outFolder;
    auto why = outFolder.make (out.getParentDirectory());

    if (why.isEmpty())
        why = OutputFile::writeText (outFolder.through (out), text, "\n", OutputFile::Fifo::waitForReader);

    if (why.isNotEmpty())
    {
        outFolder.discard();
        std::cerr << "tonalyx library: cannot write " << out.getFullPathName() << ": " << why << std::endl;
        return 1;
    }

    outFolder.keep();

    // pageReferences scans the whole written text, so it finds both the DEFINE names and the
    // script's references, each counted once. A script naming @a@ twice and @b@ once gives two
    // DEFINE lines and a count of 2.
    std::cout << out.getFullPathName() << ": " << text.length() << " characters, "
              << LibraryText::pageReferences (text).size() << " pages" << std::endl;
    return 0;
}
