/*
 * Defines the relay's static pointer and counter, and broadcasts the reload message through the
 * relay once it exists.
 */
#include "core/SettingsHelper.h"

SettingsHelper* SettingsHelper::settingsHelper = nullptr;
int SettingsHelper::listenerCounter = 0;

void SettingsHelper::updateSettingsInAllInstances()
{
    // Nothing is sent until the first instance has created settingsHelper.
    if (settingsHelper != nullptr)
        settingsHelper->sendActionMessage (updateSettingsMessage);
}
