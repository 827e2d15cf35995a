#include "RunOutputs.h"

RunOutputs::~RunOutputs()
{
    // Their temporary files go first, then the folders made for them.
    for (auto& output : outputs)
        output.file.reset();

    for (auto& output : outputs)
        if (! inPlace)
            output.folder->discard();
}

OutputFile& RunOutputs::add (const juce::File& file, OutputFile::Fifo fifo, const juce::String& what)
{
    Output output;
    output.folder = std::make_unique<MadeOutputFolder>();

    // A folder that cannot be made shows as the file's own failure, with the folder's
    // reason (the file's own would only say that there is no folder).
    juce::String folderError;
    if (file != juce::File())
        folderError = output.folder->make (file.getParentDirectory());

    output.file = std::make_unique<OutputFile> (file, fifo);
    if (folderError.isNotEmpty())
        output.file->refuseBecause (folderError);
    output.what = what;
    outputs.push_back (std::move (output));
    return *outputs.back().file;
}

juce::String RunOutputs::commit (Output& output)
{
    output.done = true;
    const auto why = output.file->commit();
    return why.isEmpty() ? why : "cannot write " + output.what + ": " + why;
}

juce::String RunOutputs::sendThrough()
{
    for (auto& output : outputs)
        if (! output.done && output.file->goesThrough())
            if (const auto why = commit (output); why.isNotEmpty())
                return why;

    return {};
}

int RunOutputs::stepOf (const OutputFile& file)
{
    if (file.rewritesInPlace())
        return 2;

    return file.replacesAFile() ? 1 : 0;
}

juce::String RunOutputs::putInPlace()
{
    if (const auto why = sendThrough(); why.isNotEmpty())
        return why;

    // Room is taken in every file written into before anything moves: a failure up to here
    // leaves each output as it was (a file that was given room gets back its length).
    for (auto& output : outputs)
        if (! output.done)
            if (const auto why = output.file->reserveInPlace(); why.isNotEmpty())
                return "cannot write " + output.what + ": " + why;

    // Every file is checked before any of them moves: a swap or a change found then leaves
    // every output as it was.
    for (auto& output : outputs)
        if (! output.done)
            if (const auto why = output.file->checkBeforeCommit(); why.isNotEmpty())
                return "cannot write " + output.what + ": " + why;

    // Decided before any of them moves: new files first (taken back when a later one
    // fails), then the renames over earlier files, the files written into last, once all
    // others are in place.
    std::vector<Output*> order;

    for (const int step : { 0, 1, 2 })
        for (auto& output : outputs)
            if (! output.done && stepOf (*output.file) == step)
                order.push_back (&output);

    for (auto* output : order)
        if (const auto why = commit (*output); why.isNotEmpty())
        {
            for (auto* earlier : order)
                if (earlier != output && earlier->done)
                    earlier->file->takeBackNewFile();

            return why;
        }

    inPlace = true;

    for (auto& output : outputs)
        output.folder->keep();

    return {};
}
