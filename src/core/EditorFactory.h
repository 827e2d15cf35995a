#pragma once

#include <memory>

class PageHeaderView;
class PluginModel;

// What the engine asks of the views: the only way it makes one. Defined by the views
// (EditorFactory.cpp), whose object file is linked straight into every program and
// plug-in that links the views.

// The page header for a sub-project's view; it shows the model's current page.
std::unique_ptr<PageHeaderView> createPageHeader (PluginModel* model);
