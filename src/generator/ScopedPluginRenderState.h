#pragma once

#include <memory>

class PluginModel;

// Keeps what an offline render on the plug-in's own pages changes (every page with its
// settings and patterns, the current page number, the plug-in-wide input transformation,
// offlineRenderActive) and puts it back when it goes.
//
// Everything inside is undone, so neither the host nor the views are to hear of it: the
// pages stay quiet (offlineRenderActive is 1) while it lives and the restore is quiet too.
// Pages hear of their transformations' changes through the message loop, after the
// scope has ended, so offlineRenderActive gets its old value back only once the messages
// sent until then have been delivered. Message thread only.
class ScopedPluginRenderState
{
public:
    explicit ScopedPluginRenderState (PluginModel* model);
    ~ScopedPluginRenderState();

private:
    struct Saved;
    std::unique_ptr<Saved> saved;
};
