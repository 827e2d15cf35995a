// The sub-project's part of the pages the model writes and reads.
#include "core/PluginModel.h"
#include "subprojects/SubProject.h"

PageXmlPart* PluginModel::getPageXmlPart() const noexcept
{
    return subProject.get();
}
