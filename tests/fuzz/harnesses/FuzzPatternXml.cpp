// Pattern files: a ".ptn" file chosen in the pattern load dialog (PluginModel::loadPattern),
// read by the pattern reader of LoadSave.
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"
#include "support/ScriptedUserInteraction.h"

namespace
{
// The loader reads files up to 64 MB; real patterns are a few kB.
constexpr size_t maxInputBytes = 1 << 20;
constexpr int pageIndex = 2;
}

int fuzzPatternXml (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    auto& model = fuzzsupport::processor().pluginModel;
    auto& loadSave = *model.loadSave;
    auto& pattern = *model.getPatternModelForId (model.pages[pageIndex]->patternIds[0]);
    static const auto initialPattern = loadSave.getXmlForPatternModel (&pattern, 0);
    static const auto file = fuzzsupport::emptyFolder ("patternXml").getChildFile ("input.ptn");

    if (! file.replaceWithData (data, size))
        fuzzsupport::fail ("patternXml", "cannot write " + file.getFullPathName());

    {
        testenv::ScriptedUserInteraction ui;
        ui.chooseFile (file);
        model.loadPattern (&pattern);
        fuzzsupport::deliverMessages();
    }

    // Whatever the pattern holds now, it writes and reads back to the same pattern.
    const auto written = loadSave.getXmlForPatternModel (&pattern, 0);
    loadSave.setPatternModelFromXml (&pattern, written.get(), false, true);

    if (fuzzsupport::withEffectsSorted (loadSave.getXmlForPatternModel (&pattern, 0)->toString())
        != fuzzsupport::withEffectsSorted (written->toString()))
        fuzzsupport::fail ("patternXml", "the pattern read from its own XML differs from it");

    loadSave.setPatternModelFromXml (&pattern, initialPattern.get(), false, true);
    fuzzsupport::deliverMessages();
    return 0;
}
