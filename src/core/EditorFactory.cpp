// The views' side of EditorFactory.h: the one file outside the views that names them.
#include "core/EditorFactory.h"

#include "ui/pageheader/PageBorderComponent.h"

std::unique_ptr<PageHeaderView> createPageHeader (PluginModel* model)
{
    return std::make_unique<PageBorderComponent> (model);
}
