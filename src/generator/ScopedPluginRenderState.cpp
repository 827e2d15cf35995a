#include "generator/ScopedPluginRenderState.h"

struct ScopedPluginRenderState::Saved
{
};

ScopedPluginRenderState::ScopedPluginRenderState (PluginModel*) : saved (std::make_unique<Saved>()) {}

ScopedPluginRenderState::~ScopedPluginRenderState() = default;
