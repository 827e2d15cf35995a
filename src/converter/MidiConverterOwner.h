#pragma once

#include <juce_core/juce_core.h>

namespace juce { class Component; }
class ModelOwner;

// What the MIDI converter and its actions need of the plug-in that owns them: the window
// their boxes belong to, the product variables that remember the MIDI folder, and the
// owner of the scratch patterns they write strings through. The plug-in model implements it.
class MidiConverterOwner
{
public:
    virtual ~MidiConverterOwner() = default;

    // The window boxes belong to; null while none is open.
    virtual juce::Component* getDialogParent() const noexcept = 0;

    // The product variable with this name; empty when it is not set.
    virtual juce::String getStringVariable (const juce::String& name) const = 0;
    // Sets the product variable, then saves the settings file.
    virtual void setStringVariableAndSave (const juce::String& name, const juce::String& value) = 0;

    // The owner of patterns made for a conversion.
    virtual ModelOwner* getPatternOwner() noexcept = 0;
};
