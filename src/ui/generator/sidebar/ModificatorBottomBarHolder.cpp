/*
 * Lays out the bottom bar of the other identity: a tag-search frame on the left, with a settings
 * frame and a sound frame stacked on the right. The holder listens for mouse events from the two
 * upper frames and their children. A press and a release on the same title strip broadcast the
 * toggle message. It also listens to the generator and passes every action message to the three
 * frames' contents. In the plain identity the constructor returns before creating anything, and
 * every handler except actionListenerCallback checks the identity flag before it touches the
 * frames.
 */
#include "ui/generator/sidebar/ModificatorBottomBarHolder.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "ui/generator/panels/ModificatorPanel.h"
#include "ui/generator/panels/SoundPanel.h"
#include "ui/generator/panels/SwingAndOctavePanel.h"
#include "ui/generator/panels/TagSearchPanel.h"

namespace
{
// Walks every descendant recursively but shifts only TextButtons. A group id of 0 means no group
// and is left as it is, so only buttons that belong to a group move, for example from 3 to 100003.
void moveRadioGroups (juce::Component& parent, int offset)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (const int group = button->getRadioGroupId(); group != 0)
                button->setRadioGroupId (group + offset, juce::dontSendNotification);

        moveRadioGroups (*child, offset);
    }
}
}

ModificatorBottomBarHolder::ModificatorBottomBarHolder (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      isAlverineIdentity (model->isAlverineIdentity)
{
    // No frames are created, no listener is registered and the frame pointers stay null; the other
    // handlers rely on this flag.
    if (! isAlverineIdentity)
        return;

    searchPanel = std::make_unique<ModificatorPanel> (pluginModel, "Search", searchWidth, new TagSearchPanel (pluginModel, nullptr));
    addAndMakeVisible (*searchPanel);
    // With a deep mouse listener, the holder sees moves and clicks over the frame's children too.
    // The sound frame gets none, so its top never toggles the bar.
    searchPanel->addMouseListener (this, true);

    settingsPanel = std::make_unique<ModificatorPanel> (pluginModel, "Other settings", rightPanelsWidth,
                                                        new SwingAndOctavePanel (pluginModel));
    addAndMakeVisible (*settingsPanel);
    settingsPanel->addMouseListener (this, true);
    // Runs after the frame and its content exist, so every radio button inside is shifted before
    // first use.
    moveRadioGroups (*settingsPanel, radioGroupOffset);

    soundPanel = std::make_unique<ModificatorPanel> (pluginModel, juce::String(), rightPanelsWidth,
                                                     new SoundPanel (pluginModel, false));
    addAndMakeVisible (*soundPanel);

    // Registered only in this identity; the destructor removes it under the same condition.
    generatorModel->addActionListener (this);

    // An empty message makes each content load its first display from the model.
    for (auto* panel : { searchPanel.get(), settingsPanel.get(), soundPanel.get() })
        if (panel->content != nullptr)
            panel->content->setDisplayFromModel ({});
}

ModificatorBottomBarHolder::~ModificatorBottomBarHolder()
{
    if (isAlverineIdentity)
        generatorModel->removeActionListener (this);

    // Frames are released after the listener is gone, in the reverse order of their creation.
    soundPanel.reset();
    settingsPanel.reset();
    searchPanel.reset();
}

void ModificatorBottomBarHolder::resized()
{
    if (! isAlverineIdentity)
        return;

    // The right column takes whatever width is left after rightX, clamped at 0. A bar 637 wide
    // gives right frames 200 wide.
    const int right = juce::jmax (0, getWidth() - rightX);
    searchPanel->setBounds (0, 0, searchWidth, searchHeight);
    settingsPanel->setBounds (rightX, 0, right, settingsHeight);
    // The sound frame fills the height below soundY, clamped at 0 on a short bar.
    soundPanel->setBounds (rightX, soundY, right, juce::jmax (0, getHeight() - soundY));
}

bool ModificatorBottomBarHolder::isOnStrip (const juce::MouseEvent& e, ModificatorPanel* panel)
{
    if (panel == nullptr)
        return false;

    // The event is converted into the frame's own coordinates, so the strip test does not depend
    // on where the frame sits.
    const auto y = e.getEventRelativeTo (panel).position.y;
    return y >= 0.0f && y < (float) titleStripHeight;
}

void ModificatorBottomBarHolder::mouseMove (const juce::MouseEvent& e)
{
    if (! isAlverineIdentity)
        return;

    // The pointing-hand cursor shows only while the pointer is over a title strip.
    for (auto* panel : { searchPanel.get(), settingsPanel.get() })
        panel->setMouseCursor (isOnStrip (e, panel) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void ModificatorBottomBarHolder::mouseExit (const juce::MouseEvent&)
{
    if (! isAlverineIdentity)
        return;

    for (auto* panel : { searchPanel.get(), settingsPanel.get() })
        panel->setMouseCursor (juce::MouseCursor::NormalCursor);
}

void ModificatorBottomBarHolder::mouseDown (const juce::MouseEvent& e)
{
    if (! isAlverineIdentity)
        return;

    // Records where the press landed; mouseUp needs it to tell a click from a drag that ends on a
    // strip.
    pressedOnSearchStrip = isOnStrip (e, searchPanel.get());
    pressedOnSettingsStrip = isOnStrip (e, settingsPanel.get());
}

void ModificatorBottomBarHolder::mouseUp (const juce::MouseEvent& e)
{
    if (! isAlverineIdentity)
        return;

    // Toggles only when the release lands on the same strip as the press. A press on the search
    // strip released on the settings strip sends nothing.
    if ((pressedOnSearchStrip && isOnStrip (e, searchPanel.get()))
        || (pressedOnSettingsStrip && isOnStrip (e, settingsPanel.get())))
        sendActionMessage (toggleHeightMessage);

    // Cleared after every release, so a stale press never counts for the next click.
    pressedOnSearchStrip = false;
    pressedOnSettingsStrip = false;
}

void ModificatorBottomBarHolder::actionListenerCallback (const juce::String& message)
{
    // Null checks cover frames that were never created and frames without content.
    for (auto* panel : { searchPanel.get(), settingsPanel.get(), soundPanel.get() })
        if (panel != nullptr && panel->content != nullptr)
            panel->content->setDisplayFromModel (message);
}
