#pragma once

#include <memory>

class PluginModel;

// Keeps what an offline render on the plug-in's own pages changes (every page, the current
// page number, the plug-in-wide input transformation) and puts it back when it goes.
class ScopedPluginRenderState
{
public:
    explicit ScopedPluginRenderState (PluginModel* model);
    ~ScopedPluginRenderState();

private:
    struct Saved;
    std::unique_ptr<Saved> saved;
};
