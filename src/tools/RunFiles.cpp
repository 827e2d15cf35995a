#include "RunFiles.h"

#include <sys/stat.h>

#include "OutputFile.h"
#include "SameFile.h"

namespace
{
// A device, a FIFO or a socket: written through, never replaced.
bool isThroughType (mode_t type)
{
    return type != 0 && type != S_IFREG && type != S_IFDIR;
}

bool isWrittenThrough (const juce::File& file, const SameFile::Identity& identity)
{
    return isThroughType (identity.type) || OutputFile::inspect (file).kind == OutputFile::Kind::throughDevice;
}

// The path from folder of a file below it that is the file of this identity (a hard link,
// or a link to it); empty when there is none.
juce::String fileBelow (const juce::File& folder, const SameFile::Identity& identity)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
        if (SameFile::of (entry.getFile()) == identity)
            return entry.getFile().getRelativePathFrom (folder);

    return {};
}
}

void RunFiles::input (const juce::File& file, const juce::String& what)
{
    if (file != juce::File())
        inputs.push_back ({ file, {}, what, false });
}

void RunFiles::inputFolder (const juce::File& folder, const juce::String& what)
{
    if (folder != juce::File())
        inputs.push_back ({ folder, {}, what, true });
}

void RunFiles::output (const juce::File& file, const juce::String& given, const juce::String& what)
{
    if (file != juce::File())
        outputs.push_back ({ file, given, what, false });
}

void RunFiles::outputFolder (const juce::File& folder, const juce::String& given, const juce::String& what)
{
    if (folder != juce::File())
        outputs.push_back ({ folder, given, what, true });
}

juce::String RunFiles::check() const
{
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        for (const auto& in : inputs)
            if (auto why = checkAgainstInput (outputs[i], in); why.isNotEmpty())
                return why;

        for (size_t j = 0; j < i; ++j)
            if (auto why = checkAgainstOutput (outputs[i], outputs[j]); why.isNotEmpty())
                return why;
    }

    return {};
}

juce::String RunFiles::checkAgainstInput (const Item& output, const Item& input)
{
    const auto identity = SameFile::of (output.file);

    if (isThroughType (identity.type))
        return {};

    if (identity == SameFile::of (input.file))
        return output.given + " is " + input.what;

    if (input.isFolder)
    {
        if (SameFile::isInside (output.file, input.file))
            return output.given + " lies inside " + input.what;

        if (identity.type == S_IFREG)
            if (const auto path = fileBelow (input.file, identity); path.isNotEmpty())
                return output.given + " is " + path + " in " + input.what;
    }

    if (output.isFolder && SameFile::isInside (input.file, output.file))
        return output.given + " holds " + input.what;

    return {};
}

juce::String RunFiles::checkAgainstOutput (const Item& output, const Item& earlier)
{
    const auto identity = SameFile::of (output.file);
    const auto earlierIdentity = SameFile::of (earlier.file);

    if (isWrittenThrough (output.file, identity) && isWrittenThrough (earlier.file, earlierIdentity))
        return {};

    if (identity == earlierIdentity)
        return output.given + " is " + earlier.what;

    return {};
}
