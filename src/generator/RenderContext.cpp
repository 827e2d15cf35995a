#include "generator/RenderContext.h"

#include "core/PluginModel.h"
#include "generator/PatchModel.h"

RenderContext::RenderContext (const PluginModel&)
{
}

RenderContext::~RenderContext() = default;

bool RenderContext::render (PatchModel&, const RenderSettings&, const CancellationToken&, RenderResult& result)
{
    result = {};
    return false;
}
