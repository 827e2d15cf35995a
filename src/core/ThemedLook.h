#pragma once

// A look and feel whose theme comes from the settings. The plug-in model reaches its
// editor's look and feel as a juce::LookAndFeel only, and asks it through this to read
// the theme again when the settings of all instances change. Message thread only.
class ThemedLook
{
public:
    virtual ~ThemedLook() = default;

    virtual void readThemeFromSettings() = 0;
};
