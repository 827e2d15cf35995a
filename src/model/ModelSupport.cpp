#include "model/ModelSupport.h"
#include "core/PluginModel.h"

void ModelMessageList::send (PluginModel* model)
{
    for (const auto& item : items)
        sendModelMessage (model, *item.first, item.second);

    items.clear();
}

void sendModelMessage (PluginModel* model, juce::ActionBroadcaster& target, const char* message)
{
    if (model != nullptr)
        model->postMessage (target, message);
    else
        target.sendActionMessage (message);
}

ModelLock::ModelLock (PluginModel* model)
{
    if (model != nullptr)
    {
        lock = &model->getCallbackLock();
        lock->enter();
    }
}

ModelLock::~ModelLock()
{
    if (lock != nullptr)
        lock->exit();
}
