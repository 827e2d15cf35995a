#pragma once

#include <juce_core/juce_core.h>

#include "core/RenderContextOrigin.h"
#include "generator/RenderModel.h"

namespace juce { class Component; }

// What the generator's render runs need of the plug-in model they render for: what a
// render context is made from, the maker of its quiet model, the product's name for
// progress windows and the window they centre on. Message thread. The plug-in model
// implements it.
class RenderOwner
{
public:
    virtual ~RenderOwner() = default;

    // Taken on the message thread; the context itself may be made on a worker.
    virtual RenderContextOrigin renderContextOrigin() const = 0;
    virtual RenderModelFactory getRenderModelFactory() const noexcept = 0;
    virtual const juce::String& productIdentity() const = 0;
    // Null while no editor is open.
    virtual juce::Component* getCentreComponent() const noexcept = 0;
};
