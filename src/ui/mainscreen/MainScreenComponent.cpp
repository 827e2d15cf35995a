#include "ui/mainscreen/MainScreenComponent.h"

MainScreenComponent::MainScreenComponent (PluginModel* m) : model (m) {}
