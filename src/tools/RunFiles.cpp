/*
 * Records what one run reads and writes and checks, before anything is written, that each output
 * stands apart from every input, answer and earlier output. Every adder ignores a
 * default-constructed File, so an option that was not given adds nothing. check returns the first
 * refusal it finds; when there is none it registers the inputs, but not the answers, with
 * RunInputs under this object's address, and the destructor and the assignment operator take them
 * back out.
 */
#include "RunFiles.h"

#include <sys/stat.h>

#include "OutputFile.h"
#include "SameFile.h"

namespace
{
// A device, a FIFO or a socket: written through, never replaced.
bool isThroughType (mode_t type)
{
    // A zero type is never written through; regular files and folders are replaced, and any other
    // type is written through.
    return type != 0 && type != S_IFREG && type != S_IFDIR;
}

bool isWrittenThrough (const juce::File& file, const SameFile::Identity& identity)
{
    // Either test is enough: the type from SameFile, or OutputFile reporting a through device.
    return isThroughType (identity.type) || OutputFile::inspect (file).kind == OutputFile::Kind::throughDevice;
}
}

// The remembered flag keeps its default of false, so destroying the copy never forgets the entries
// registered by the object it was copied from.
RunFiles::RunFiles (const RunFiles& other) : inputs (other.inputs), answers (other.answers), outputs (other.outputs)
{
}

RunFiles& RunFiles::operator= (const RunFiles& other)
{
    if (this != &other)
    {
        // The registry is keyed by this address, so the old inputs must be forgotten before they
        // are replaced; the new ones are registered only when check passes again.
        if (remembered)
            RunInputs::forget (this);

        inputs = other.inputs;
        answers = other.answers;
        outputs = other.outputs;
        remembered = false;
    }

    return *this;
}

RunFiles::~RunFiles()
{
    if (remembered)
        RunInputs::forget (this);
}

void RunFiles::input (const juce::File& file, const juce::String& what)
{
    if (file != juce::File())
        inputs.emplace_back (file, what, false);
}

void RunFiles::inputFolder (const juce::File& folder, const juce::String& what)
{
    if (folder != juce::File())
        inputs.emplace_back (folder, what, true);
}

void RunFiles::answer (const juce::File& file, const juce::String& what)
{
    if (file != juce::File())
        answers.emplace_back (file, what, false);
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
        // Answers are checked exactly as inputs are, so an output may not be a file that answers a
        // dialog either.
        for (const auto* list : { &inputs, &answers })
            for (const auto& in : *list)
                if (auto why = checkAgainstInput (outputs[i], in); why.isNotEmpty())
                    return why;

        // Only earlier outputs are compared, so each pair is checked once; when output 1 is the
        // same file as output 0, the refusal names output 1.
        for (size_t j = 0; j < i; ++j)
            if (auto why = checkAgainstOutput (outputs[i], outputs[j]); why.isNotEmpty())
                return why;
    }

    // Remembering happens only once, so repeated successful checks add no duplicate entries; check
    // is const, which is why the flag is mutable.
    if (! remembered)
        RunInputs::remember (this, inputs);

    remembered = true;
    return {};
}

juce::String RunFiles::checkAgainstInput (const Item& output, const RunInputs::Input& input)
{
    if (isThroughType (SameFile::of (output.file).type))
        return {};

    const auto why = RunInputs::overlap (output.file, output.isFolder, input);
    // For example: "out.mid" followed by "is the input given with --midi".
    return why.isEmpty() ? why : output.given + " " + why;
}

juce::String RunFiles::checkAgainstOutput (const Item& output, const Item& earlier)
{
    const auto identity = SameFile::of (output.file);
    const auto earlierIdentity = SameFile::of (earlier.file);

    // Two outputs that are both written through, such as two /dev/null outputs, never refuse each
    // other; when only one is written through, their identities are still compared.
    if (isWrittenThrough (output.file, identity) && isWrittenThrough (earlier.file, earlierIdentity))
        return {};

    if (identity == earlierIdentity)
        return output.given + " is " + earlier.what;

    return {};
}
