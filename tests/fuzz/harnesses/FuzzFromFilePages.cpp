// A preset whose script names its page file ("FromFile: <path>"): the first line of the
// input is the path (below the presets folder unless it starts with "/" or "~", written as text
// so that "..", "~" and the like stay in it), the rest is the page file's content. Beside
// it lie a link to a page outside the presets folder, a FIFO, and that outside page: the
// preset reads only regular files inside the folder, never waits, and writes nothing.
#include <sys/stat.h>
#include <unistd.h>

#include "core/PluginProcessor.h"
#include "fuzz/FolderSnapshot.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "generator/RenderContext.h"
#include "generator/RenderSettings.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"
#include "support/TestEnvironment.h"

namespace
{
constexpr const char* harness = "fromFilePages";
// Page files are a few kB; the reader refuses anything beyond 4 MB.
constexpr size_t maxInputBytes = 256 * 1024;
// The outside page's only pattern: no page of the corpus has it.
constexpr const char* outsideMarker = "7|6|5|4|3|2|1|0|1|2|3|4|5";

juce::String outsidePageText (PluginModel& model)
{
    PageModel page (&model, 4243);
    auto* pattern = model.getPatternModelForId (page.patternIds[0]);
    pattern->setFromPatternString (outsideMarker);
    pattern->setActive (1, true);
    return model.loadSave->getXmlForPageModel (&page, 0, true)->toString();
}

struct Folders
{
    juce::File outside, inside;
};

// The outside page in the harness's folder; in the presets folder a link to it and a FIFO.
const Folders& folders (PluginModel& model)
{
    static const Folders made = [&model]
    {
        Folders f;
        f.outside = fuzzsupport::emptyFolder (harness);
        f.inside = LoadSave::presetsDirectory().getChildFile (harness);
        f.inside.deleteRecursively();
        f.inside.createDirectory();

        const auto outsidePage = f.outside.getChildFile ("outside.pge");
        outsidePage.replaceWithText (outsidePageText (model));
        outsidePage.createSymbolicLink (f.inside.getChildFile ("link.pge"), true);
        ::mkfifo (f.inside.getChildFile ("fifo.pge").getFullPathName().toRawUTF8(), 0600);
        return f;
    }();

    return made;
}

bool holdsOutsidePage (PluginModel& model, const PageModel& page)
{
    for (int id : page.patternIds)
        if (const auto* p = model.getPatternModelForId (id); p != nullptr && p->active != 0
                                                            && p->getPatternStringForArea (0, p->length) == outsideMarker)
            return true;

    return false;
}
}

int fuzzFromFilePages (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    auto& p = fuzzsupport::generatorProcessor();
    auto& generator = *p.pluginModel.generatorModel;
    auto& model = PluginModel::of (generator.getRenderContext().getModel());
    const auto& f = folders (model);

    const auto split = fuzzsupport::splitAtFirstLineEnd (data, size);
    const auto pathText = fuzzsupport::textOf (split.head, split.headSize).trim();
    const auto pageFile = f.inside.getChildFile ("page.pge");

    if (! pageFile.replaceWithData (split.rest, split.restSize))
        fuzzsupport::fail (harness, "cannot write " + pageFile.getFullPathName());

    const auto path = pathText.startsWithChar ('/') || pathText.startsWithChar ('~') ? pathText
                                                                                      : f.inside.getFullPathName() + "/" + pathText;
    const FolderSnapshot before (testenv::homeFolder());

    PatchModel preset (&p.pluginModel.getRenderModel(), &generator);
    generator.resetNameCounts();
    preset.setModelFromScript ("FromFile: " + path);
    const auto settings = generator.makeRenderSettings();
    preset.preparePages (model.getRenderModel(), &settings);

    if (holdsOutsidePage (model, *model.pages[0]))
        fuzzsupport::fail (harness, "the path " + path.quoted() + " read the page outside the presets folder");

    if (const auto change = before.firstChange(); change.isNotEmpty())
        fuzzsupport::fail (harness, "the path " + path.quoted() + " changed " + change);

    fuzzsupport::deliverMessages();
    return 0;
}
