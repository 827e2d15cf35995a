#include "ui/patterneditor/PatternPageComponent.h"

PatternPageComponent::PatternPageComponent (PluginModel* model) : pluginModel (model) {}
PatternPageComponent::~PatternPageComponent() = default;
