#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;

// The generator's settings menu (sound source, UI scaling, news, package import), built
// afresh from the models on every click. The preset page's side bar shows it with the
// "Sound source" submenu in front; the chord chooser and the other identity's side bar
// without. Message thread only.
class GeneratorSettingsMenu
{
public:
    GeneratorSettingsMenu() = delete;

    static constexpr int numUiScales = 16;   // 50 % to 200 % in steps of 10

    // The menu; its items carry their actions (run after the menu has closed).
    static juce::PopupMenu build (PluginModel& model, bool withSoundSource);

    // Shows the menu modally at the mouse, aimed at the editor the model knows (fallback
    // when it knows none), and returns once it has closed.
    static void show (PluginModel& model, bool withSoundSource, juce::Component* fallbackTarget);

    // The scale item that the factor ticks: "100%" for 1.0; the factor times 100 cut to
    // a whole number, so a factor between two items ticks none.
    static juce::String scaleText (double factor);
};
