#pragma once

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Static helpers shared by every part of the plug-in.
class Tools
{
public:
    //==============================================================================
    // Folders

    // documents folder / "Tavernel" / name: the user's documents folder, or with shared
    // true the documents folder shared by all users of the machine. Creates nothing.
    static juce::File getBaseDirectory (const juce::String& name, bool shared);

    //==============================================================================
    // Version texts ("2.6.0")

    // The first two dot-separated parts joined by "." ("2.6.0" -> "2.6"); a text with
    // fewer than two parts comes back unchanged.
    static juce::String getSmallVersionString (const juce::String& version);

    // Compares the first four parts as integers (missing parts count 0, a part reads as
    // its leading number); true only when the first version is the bigger one.
    static bool isVersionString1BiggerThanVersionString2 (const juce::String& version1,
                                                          const juce::String& version2);

    //==============================================================================
    // XML-safe text: backslash, "/", "<", ">" and "&" are replaced by word escapes
    // ("__BACKSLASH__", "__SLASH__", "__LT__", "__GT__", "__AND__") and back.
    static juce::String makeStringXmlSave (const juce::String& text);
    static juce::String getStringFromSaveXml (const juce::String& text);

    //==============================================================================
    // Question boxes shown inside a given view (centred on it) instead of floating above
    // the host; owner may be null. They go through UserInteraction, so tests answer them.

    // Two buttons. Without a callback it blocks and returns true for button 1 (false for
    // button 2 or when the box is closed). With a callback it returns false at once and
    // the callback later gets 1 for button 1, else 0 (the callback is owned from then on).
    // Empty button texts become "OK" and "Cancel".
    static bool showOkCancelBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                 const juce::String& firstButtonText, const juce::String& secondButtonText,
                                 juce::Component* owner, juce::ModalComponentManager::Callback* callback);

    // Three buttons; blocks and returns 1 for button 1, 2 for button 2, 0 for button 3
    // or when the box is closed. Empty button texts become "Yes", "No" and "Cancel".
    static int showThreeButtonBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                   const juce::String& firstButtonText, const juce::String& secondButtonText,
                                   const juce::String& thirdButtonText, juce::Component* owner);

private:
    static juce::StringArray splitVersionString (const juce::String& version);
};

// The description of one question box, held by the caller for the time of the call.
struct AlertWindowInfo
{
    AlertWindowInfo (const juce::String& title, const juce::String& message, juce::Component* component,
                     juce::MessageBoxIconType iconType, int numButtons,
                     juce::ModalComponentManager::Callback* callback, bool modal);

    // Handed to the message manager with the record as argument; calls show().
    static void* showCallback (void* info);

    // Shows the box through UserInteraction; a modal box stores its result.
    void show();

    juce::String titleText;
    juce::String messageText;
    juce::String firstButtonText;
    juce::String secondButtonText;
    juce::String thirdButtonText;        // empty in a two-button box
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    int buttonCount = 2;
    int result = 0;                      // the button chosen; 0 until the box returns
    juce::Component::SafePointer<juce::Component> owner;   // empty once the component is deleted
    juce::ModalComponentManager::Callback* resultCallback = nullptr;
    bool runModally = true;
};
