/*
 * A label showing the pitch-bend notice together with the help address; a mouse press opens that
 * address.
 */
#include "ui/patterneditor/VST3InfoLabel.h"

#include "core/PluginModel.h"
#include "tools/UserInteraction.h"

VST3InfoLabel::VST3InfoLabel()
{
    setText ("Attention: Not all DAWs support pitchbend output for VST3 plug-ins. Pitch bends are sent as "
             "MIDI pitch-bend messages on the output.\nMore info: " + helpAddress(),
             juce::dontSendNotification);
    setFont (juce::Font (12.0f));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

VST3InfoLabel::~VST3InfoLabel() = default;

juce::String VST3InfoLabel::helpAddress()
{
    // makerSiteUrl ends the host with the slash.
    return PluginModel::makerSiteUrl ("vst3-midi");
}

void VST3InfoLabel::mouseDown (const juce::MouseEvent&)
{
    // A press anywhere on the label opens the same address that the text shows.
    UserInteraction::get().openUrl (juce::URL (helpAddress()));
}
