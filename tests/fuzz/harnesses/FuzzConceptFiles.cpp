// Concept files: page files of a concept folder, found by concept name and read into a
// page of the chord-row sub-project (ConceptFiles). Input: line 1 a concept name, the
// rest the bytes of the concept's files.
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "storage/LoadSave.h"
#include "subprojects/ConceptFiles.h"
#include "tools/SafePaths.h"

namespace
{
constexpr size_t maxInputBytes = 256 * 1024;
}

int fuzzConceptFiles (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    const auto parts = fuzzsupport::splitAtFirstLineEnd (data, size);
    const auto name = fuzzsupport::textOf (parts.head, parts.headSize).trimCharactersAtEnd ("\r");

    auto& model = fuzzsupport::processor().pluginModel;
    auto& page = fuzzsupport::scratchPage();
    static const auto folder = fuzzsupport::emptyFolder ("conceptFiles");

    const auto single = folder.getChildFile ("Concept.pge");
    const auto variant = folder.getChildFile ("Sub").getChildFile ("Concept 02.pge");
    variant.getParentDirectory().createDirectory();

    if (! single.replaceWithData (parts.rest, parts.restSize) || ! variant.replaceWithData (parts.rest, parts.restSize))
        fuzzsupport::fail ("conceptFiles", "cannot write the concept files");

    ConceptFiles::getConceptNameForFileName (name);
    ConceptFiles::getAllConceptNamesForDirectory (folder);

    // A concept's files lie inside the concept folder (a name may hold a sub-folder).
    const auto chosen = ConceptFiles::getPatternForConceptName (folder, name, (int) size);

    if (chosen.existsAsFile() && ! SafePaths::isInsideWithoutLinks (folder, chosen))
        fuzzsupport::fail ("conceptFiles", "concept file outside the concept folder: " + chosen.getFullPathName());

    ConceptFiles::readIntoPage (*model.loadSave, page, chosen);
    ConceptFiles::readIntoPage (*model.loadSave, page, single);

    fuzzsupport::deliverMessages();
    return 0;
}
