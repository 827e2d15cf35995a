// Data strings and containers of them: the functions of LoadSaveDataStrings on a
// container text with a temporary base folder, then the import that reads one page or
// saves several as preset files (LoadSave::handleTvlString).
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "support/ScriptedUserInteraction.h"

namespace
{
// Containers are pasted or read from files of up to 64 MB; a few pages fit in 64 kB.
constexpr size_t maxInputBytes = 256 * 1024;
constexpr int pageIndex = 4;
}

int fuzzDataStrings (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    const auto text = fuzzsupport::textOf (data, size);
    static const auto baseFolder = fuzzsupport::emptyFolder ("dataStrings").getChildFile ("base");

    const auto entries = LoadSave::getAllDatastringsAndFilenamesFromString (text, baseFolder);

    for (const auto& entry : entries)
    {
        if (! juce::File (entry.filename).isAChildOf (baseFolder))
            fuzzsupport::fail ("dataStrings", "entry outside the base folder: " + entry.filename);

        if (! LoadSave::isValidDatastring (entry.datastring))
            fuzzsupport::fail ("dataStrings", "invalid data string in the result: " + entry.datastring);
    }

    for (const auto& entry : LoadSave::getOnlyACertainTypeOfDatastring (entries, { "txp1", "emp1" }))
    {
        const auto document = LoadSave::convertDatastringToString (entry.datastring);

        // A document turned into a data string comes back unchanged (the reader takes
        // data strings without the blanks between the blocks, as containers give them).
        const auto datastring = LoadSave::convertStringToDatastring (document, entry.typeId).removeCharacters (" ");

        if (document.isNotEmpty() && LoadSave::convertDatastringToString (datastring) != document)
            fuzzsupport::fail ("dataStrings", "a document does not survive its data string");
    }

    auto& model = fuzzsupport::processor().pluginModel;
    auto& page = *model.pages[pageIndex];
    static const auto initialPage = model.loadSave->getXmlForPageModel (&page, pageIndex, true);

    fuzzsupport::runPresetImport ("dataStrings", [&] (testenv::ScriptedUserInteraction&)
    {
        LoadSave::handleTvlString (&page, text, false);
    });

    model.loadSave->setPageModelFromXml (&page, initialPage.get(), true, true);
    fuzzsupport::deliverMessages();
    return 0;
}
