#pragma once

#include <juce_core/juce_core.h>

// Lenient number reading for the plug-in's XML and version texts: the leading number
// of a text counts, anything after it is ignored, and a text without one reads as 0.
namespace LeadingNumbers
{
// Leading blanks, an optional sign, then decimal digits ("2b" -> 2, "  -7x" -> -7,
// "abc" -> 0). Values beyond the int range are limited to it.
int readInt (const juce::String& text);

// Leading blanks, an optional sign, digits with an optional fraction and an optional
// exponent ("1.25abc" -> 1.25, ".5" -> 0.5, "nan" -> 0, "" -> 0).
double readDouble (const juce::String& text);

// readDouble of the attribute's text; valueWhenMissing when the element has no such
// attribute.
double readDoubleAttribute (const juce::XmlElement& xml, const juce::String& name, double valueWhenMissing = 0.0);
}
