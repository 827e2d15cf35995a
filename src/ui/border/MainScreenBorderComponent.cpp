#include "ui/border/MainScreenBorderComponent.h"

MainScreenBorderComponent::MainScreenBorderComponent (PluginModel* m) : model (m) {}
