#include "generator/PatchPageModel.h"

#include "storage/StorageOwner.h"
#include "core/RenderCaches.h"
#include "generator/PageScriptInterpreter.h"
#include "generator/PageScriptState.h"
#include "generator/PatchModel.h"
#include "generator/RenderModel.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "storage/StorageOwner.h"

PatchPageModel::PatchPageModel (PatchModel* patch, int index, const juce::String& script)
    : pageIndex (index),
      originalScript (script),
      patchModel (patch),
      renderModel (patch != nullptr ? patch->renderModel : nullptr),
      generatorModel (patch != nullptr ? patch->generatorModel : nullptr)
{
    // Decoded once, here: the render workers then share the page read-only instead of
    // each parsing it, and parsing takes a process-wide lock for every name it reads.
    if (renderModel != nullptr && ! renderModel->getOwner().isRenderContext)
        startPageFor (renderModel->getOwner().getBuildConfig());
}

PatchPageModel::~PatchPageModel() = default;

void PatchPageModel::generateTvlStringEtcFromOriginalScript (RenderModel& renderModel, const RenderSettings* settings)
{
    auto& owner = renderModel.getOwner();
    auto* loadSave = owner.getLoadSave();

    if (isFixed || patchModel == nullptr || loadSave == nullptr)
        return;

    // A render context lends its scratch page, as new, for the run; elsewhere the scratch
    // page lives for this run only: its patterns leave renderModel's registry with it, on
    // this thread.
    PageModel* page = nullptr;

    if (const auto& scratchPage = renderModel.getRenderCaches().scratchPage)
    {
        page = &scratchPage();
    }
    else
    {
        pageModel = std::make_unique<PageModel> (&owner, scratchPageIndex);
        page = pageModel.get();
    }

    if (! owner.isRenderContext)
        LoadSave::loadFirstPageDataString (page, originalScript);
    else if (const auto& start = startPageFor (owner.getBuildConfig()))
        LoadSave::loadPageXml (page, *start);

    {
        PageScriptState state (*this, renderModel, settings);
        state.page = page;
        state.pageSeed = state.seedFromText (patchModel->name + juce::String (pageIndex));
        PageScriptInterpreter::runScript (state, originalScript);
        isFixed = state.fixedResult;
        errorText = state.errorText;
        errorLine = state.errorLine;
    }

    if (auto xml = loadSave->getXmlForPageModel (page, 0, true))
    {
        pageXml = std::move (xml);
        dataString = {};
        dataStringPending = true;
    }

    pageModel.reset();
}

// What decoding the script's text gives depends on the text, the page types the model
// takes and whether the presets folder is known (the decoder names each entry in it).
const std::shared_ptr<const juce::XmlElement>& PatchPageModel::startPageFor (const BuildConfig& buildConfig)
{
    auto decoderKey = LoadSave::getAcceptedPageTypeIds (buildConfig).joinIntoString (",");

    if (LoadSave::presetsDirectory().getFullPathName().isEmpty())
        decoderKey << ",-";

    if (! startPage.decoded || startPage.decoderKey != decoderKey || startPage.text != originalScript)
    {
        startPage.xml = LoadSave::parseFirstPageDataString (buildConfig, originalScript);
        startPage.text = originalScript;
        startPage.decoderKey = decoderKey;
        startPage.decoded = true;
    }

    return startPage.xml;
}

const juce::String& PatchPageModel::getDataString() const
{
    if (dataStringPending)
    {
        dataString = LoadSave::convertStringToDatastring (pageXml->toString(), generatedTypeId);
        dataStringPending = false;
    }

    return dataString;
}

void PatchPageModel::setDataString (const juce::String& text)
{
    pageXml.reset();
    dataString = text;
    dataStringPending = false;
}

void PatchPageModel::generateTvlStringEtcFromOriginalScript()
{
    if (renderModel != nullptr)
        generateTvlStringEtcFromOriginalScript (*renderModel, nullptr);
}
