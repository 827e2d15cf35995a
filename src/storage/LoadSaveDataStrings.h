#pragma once

#include <juce_core/juce_core.h>

// One entry of a container text: where it is to be saved and its data string. typeId and
// validity are a cache filled by whoever tests the entry (validity 0 untested, 1 valid,
// -1 invalid).
struct FilenameAndDatastring
{
    juce::String filename;
    juce::String datastring;
    juce::String typeId;
    int validity = 0;
};

// Data strings: the copy-safe text form of pages and chord progressions,
//   "tvls" + typeId + "_" + check + payload + "_" + typeId + "tvle",
// where the payload is the zlib-compressed document in Base64 ("/" written as "-") cut
// into blocks of 16 characters joined by blanks, and the check is the first byte of the
// MD5 of the payload (without blanks) in lower-case hex. Stateless; any thread.
// LoadSave derives from this class, so the functions are reached as LoadSave::...
class LoadSaveDataStrings
{
public:
    using FilenameAndDatastring = ::FilenameAndDatastring;

    // Decoded documents larger than this are refused: a small payload can inflate to
    // an unbounded size, and no real page or chord progression comes near it.
    static constexpr int maxDocumentBytes = 16 * 1024 * 1024;

    // Container texts larger than this give no entries.
    static constexpr int maxContainerBytes = 64 * 1024 * 1024;

    // A "Folder:" value longer than this refuses the entries below it: joined to the name
    // of every entry, it would make reading a container quadratic.
    static constexpr int maxFolderBytes = 4096;

    static juce::String create2charCheckstringFromString (juce::String text);

    // "" for an empty document.
    static juce::String convertStringToDatastring (juce::String documentText, juce::String typeId);

    // The document of a data string without blanks or line breaks; "" when the frame or
    // the check is wrong, the payload is not Base64 or the document exceeds
    // maxDocumentBytes. A payload that inflates only in part gives the part.
    static juce::String convertDatastringToString (juce::String datastring);

    // Works on a trimmed copy; "" when the frame is not well formed.
    static juce::String getTypeIdFromDatastring (juce::String datastring);

    static bool isValidDatastring (juce::String datastring);

    // The valid data strings of a container text, in text order, each with the full path
    // under which it is to be saved: baseFolder + the current "Folder:" value + the
    // "File:" name (or a random hex name). Entries whose path would leave baseFolder
    // are dropped, as are those below a "Folder:" value longer than maxFolderBytes. Linear
    // in the length of the text.
    static juce::Array<FilenameAndDatastring> getAllDatastringsAndFilenamesFromString (juce::String text, juce::File baseFolder);

    // The entries whose type id is one of typeIds, with validity and type id filled in.
    static juce::Array<FilenameAndDatastring> getOnlyACertainTypeOfDatastring (juce::Array<FilenameAndDatastring> entries,
                                                                               juce::StringArray typeIds);

protected:
    LoadSaveDataStrings() = default;
    ~LoadSaveDataStrings() = default;

private:
    struct CheckAndPayload
    {
        bool ok = false;
        juce::String check;
        juce::String payload;
    };

    static CheckAndPayload splitCheckAndPayload (const juce::String& datastring);
};
