#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a restore of the plug-in's state refuses: a state of another kind, a page the page
// reader refused, a chord progression the generator left out. While one of these exists on
// a thread (the restore), the reasons given there are collected; when it goes, each is
// written to the log (stderr unless a program sets a logger), and those that no box said
// yet are said in one box through UserInteraction, posted while the restore may hold the
// message thread still, so that nothing waits for it.
class StateRestoreRefusals
{
public:
    explicit StateRestoreRefusals (juce::Component* dialogParent);
    ~StateRestoreRefusals();

    // Starts every line the log gets of a refusal.
    static constexpr const char* logPrefix = "State restore refused: ";

    // Adds a reason to the restore running on this thread; without one it is dropped.
    // shownInABox: the caller said it in a box of its own.
    static void add (const juce::String& why, bool shownInABox = false);

    // A state whose root element is not the one this plug-in keeps.
    static void addForeignRoot (const juce::String& found, const juce::String& expected);

private:
    StateRestoreRefusals* outer;
    juce::Component::SafePointer<juce::Component> parent;
    juce::StringArray reasons;
    juce::StringArray unshown;

    JUCE_DECLARE_NON_COPYABLE (StateRestoreRefusals)
};
