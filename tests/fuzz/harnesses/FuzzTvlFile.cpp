// ".tvl" files chosen in the page load dialog (PluginModel::loadPage): one page is read
// into the page, several are saved as preset files.
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "support/ScriptedUserInteraction.h"

namespace
{
// The loader reads files up to 64 MB; a few pages fit in 64 kB.
constexpr size_t maxInputBytes = 256 * 1024;
constexpr int pageIndex = 5;
}

int fuzzTvlFile (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    auto& model = fuzzsupport::processor().pluginModel;
    auto& page = *model.pages[pageIndex];
    static const auto initialPage = model.loadSave->getXmlForPageModel (&page, pageIndex, true);
    static const auto file = fuzzsupport::emptyFolder ("tvlFile").getChildFile ("input.tvl");

    if (! file.replaceWithData (data, size))
        fuzzsupport::fail ("tvlFile", "cannot write " + file.getFullPathName());

    fuzzsupport::runPresetImport ("tvlFile", [&] (testenv::ScriptedUserInteraction& ui)
    {
        ui.chooseFile (file);
        model.loadPage (&page, pageIndex);
    });

    model.loadSave->setPageModelFromXml (&page, initialPage.get(), true, true);
    fuzzsupport::deliverMessages();
    return 0;
}
