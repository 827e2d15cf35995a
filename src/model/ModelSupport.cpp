/*
 * Sends model messages along a MessageRoute and holds the owner's callback lock for a scope. A
 * message goes into a detached page's record when the route has one, else through the owner's
 * message path, else straight to its target.
 */
#include "model/ModelSupport.h"
#include "model/ModelOwner.h"
#include "model/DetachedPageChanges.h"

void ModelMessageList::send (MessageRoute route)
{
    for (const auto& item : items)
        sendModelMessage (route, *item.first, item.second);

    items.clear();
}

void sendModelMessage (MessageRoute route, juce::ActionBroadcaster& target, const char* message)
{
    if (route.changes != nullptr)
        route.changes->addModelMessage (target, message);
    else if (route.model != nullptr)
        route.model->postMessage (target, message);
    else
        target.sendActionMessage (message);
}

ModelLock::ModelLock (ModelOwner* model)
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
