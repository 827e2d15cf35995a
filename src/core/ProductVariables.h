#pragma once

#include <juce_graphics/juce_graphics.h>
#include <unordered_map>

// Named, typed values read from the product's variables text ("name = int 3",
// "name += text", "// comment") and set at run time by a few parts.
class ProductVariables
{
public:
    // Parses a variables text and adds its assignments to the maps.
    void parse (const juce::String& text);

    juce::String getString (const juce::String& name, const juce::String& defaultValue) const;
    int getInt (const juce::String& name, int defaultValue) const;
    double getDouble (const juce::String& name, double defaultValue) const;
    juce::Colour getColour (const juce::String& name, const juce::String& defaultColour) const;

    void setString (const juce::String& name, const juce::String& value) { stringVariables[name] = value; }
    void setInt (const juce::String& name, int value) { intVariables[name] = value; }
    void setDouble (const juce::String& name, double value) { doubleVariables[name] = value; }
    void setColour (const juce::String& name, juce::Colour value) { colourVariables[name] = value; }

    bool hasString (const juce::String& name) const { return stringVariables.count (name) > 0; }
    bool hasInt (const juce::String& name) const { return intVariables.count (name) > 0; }
    bool hasDouble (const juce::String& name) const { return doubleVariables.count (name) > 0; }
    bool hasColour (const juce::String& name) const { return colourVariables.count (name) > 0; }

private:
    struct Hash { size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hash(); } };

    std::unordered_map<juce::String, juce::String, Hash> stringVariables;
    std::unordered_map<juce::String, int, Hash> intVariables;
    std::unordered_map<juce::String, double, Hash> doubleVariables;
    std::unordered_map<juce::String, juce::Colour, Hash> colourVariables;
};
