#include "ui/patterneditor/PatternExtraDataComponent.h"

#include "core/PluginModel.h"
#include "model/StepData.h"

juce::HashMap<PluginModel*, PatternExtraDataComponent*> PatternExtraDataComponent::_instances;
juce::String PatternExtraDataComponent::copyString;

const juce::Array<juce::Colour> PatternExtraDataComponent::distinctColors {
    juce::Colour (0xffe6194b), juce::Colour (0xfff58231), juce::Colour (0xffffe119), juce::Colour (0xffbfef45),
    juce::Colour (0xff3cb44b), juce::Colour (0xff42d4f4), juce::Colour (0xff4363d8), juce::Colour (0xff911eb4),
    juce::Colour (0xfff032e6), juce::Colour (0xffffe119), juce::Colour (0xffa9a9a9)
};

PatternExtraDataComponent::PatternExtraDataComponent (PluginModel* model) : pluginModel (model)
{
    setComponentID (componentId);
}

PatternExtraDataComponent::~PatternExtraDataComponent()
{
    unbind();
}

void PatternExtraDataComponent::createInstanceIfNeeded (PluginModel* model)
{
    if (model != nullptr && model->mainContentComponent != nullptr)
        createInstanceIfNeeded (model, *model->mainContentComponent);
}

void PatternExtraDataComponent::createInstanceIfNeeded (PluginModel* model, juce::Component& frame)
{
    if (model == nullptr || _instances.contains (model))
        return;

    auto* editor = new PatternExtraDataComponent (model);
    editor->setBounds (100, 181, editorWidth, editorHeight);
    frame.addChildComponent (editor);
    _instances.set (model, editor);
}

PatternExtraDataComponent* PatternExtraDataComponent::getInstance (PluginModel* model)
{
    createInstanceIfNeeded (model);
    return _instances[model];
}

void PatternExtraDataComponent::hideFor (PluginModel* model)
{
    if (auto* editor = _instances[model])
        editor->setVisible (false);
}

void PatternExtraDataComponent::deleteInstance (PluginModel* model, juce::Component& frame)
{
    auto* editor = _instances[model];

    if (editor == nullptr || editor->getParentComponent() != &frame)
        return;

    _instances.remove (model);
    delete editor;
}

void PatternExtraDataComponent::showForStep (StepData&, juce::Component&) {}
void PatternExtraDataComponent::bindToStep (StepData*) {}
void PatternExtraDataComponent::unbind() {}
void PatternExtraDataComponent::setDisplayFromModel() {}
void PatternExtraDataComponent::paint (juce::Graphics&) {}
void PatternExtraDataComponent::resized() {}
void PatternExtraDataComponent::patternContentWillBeReplaced (PatternModel&) {}
void PatternExtraDataComponent::patternWillBeDeleted (PatternModel&) {}
