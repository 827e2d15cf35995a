#pragma once

#include "tools/UserInteraction.h"

// A modal window's content that is its own component.
class ModalWindowComponent : public juce::Component,
                             public UserInteraction::ModalWindowContent
{
public:
    juce::Component& getComponent() override { return *this; }
};
