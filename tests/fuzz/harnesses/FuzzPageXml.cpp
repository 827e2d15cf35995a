// Page files: a ".pge" file chosen in the page load dialog (PluginModel::loadPage), read
// by the page reader of LoadSave; then the page header shows the page's preset name.
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "support/ScriptedUserInteraction.h"
#include "tools/SafePaths.h"
#include "ui/pageheader/PageBorderComponent.h"

namespace
{
// The loader reads files up to 64 MB; real pages are a few kB.
constexpr size_t maxInputBytes = 1 << 20;
constexpr int pageIndex = 1;

juce::String documentOf (LoadSave& loadSave, PageModel& page)
{
    return fuzzsupport::withEffectsSorted (loadSave.getXmlForPageModel (&page, page.index, true)->toString());
}
}

int fuzzPageXml (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    auto& model = fuzzsupport::processor().pluginModel;
    auto& loadSave = *model.loadSave;
    auto& page = *model.pages[pageIndex];
    static const auto initialPage = loadSave.getXmlForPageModel (&page, pageIndex, true);
    static const auto file = fuzzsupport::emptyFolder ("pageXml").getChildFile ("input.pge");

    if (! file.replaceWithData (data, size))
        fuzzsupport::fail ("pageXml", "cannot write " + file.getFullPathName());

    {
        testenv::ScriptedUserInteraction ui;
        ui.chooseFile (file);
        model.loadPage (&page, pageIndex);
        fuzzsupport::deliverMessages();
    }

    // The preset name read from the file picks the folder the header lists: only the
    // presets folder itself or a package folder directly inside it.
    juce::String folder;
    {
        PageBorderComponent header (&model);
        header.setNewPageModel (&page);
        folder = header.getCurrentFolder();
    }
    const auto presets = LoadSave::presetsDirectory();

    if (folder.isNotEmpty() && SafePaths::childOf (presets, folder).getParentDirectory() != presets)
        fuzzsupport::fail ("pageXml", "the header lists the folder \"" + folder + "\" for preset \"" + page.presetName + "\"");

    // Whatever the page holds now, it writes and reads back to the same page.
    const auto written = loadSave.getXmlForPageModel (&page, pageIndex, true);
    loadSave.setPageModelFromXml (&page, written.get(), true, true);

    if (documentOf (loadSave, page) != fuzzsupport::withEffectsSorted (written->toString()))
        fuzzsupport::fail ("pageXml", "the page read from its own XML differs from it");

    loadSave.setPageModelFromXml (&page, initialPage.get(), true, true);
    fuzzsupport::deliverMessages();
    return 0;
}
