/*
 * Fills the tonic box from the model's root names and the scale box from the model's scale names,
 * then keeps both boxes in step with the model. A user's pick goes from a box's onChange straight
 * into the model. Any model message then selects the model's values in the boxes again, without
 * notification, so the boxes do not write back. The scale list is built once, in the constructor.
 */
#include "ui/shared/ScaleChooserComponent.h"

#include "harmony/ScaleModel.h"

namespace
{
// Goes by the name alone: any scale name containing "Pentatonic" counts.
bool isPentatonic (const juce::String& scaleName)
{
    return scaleName.contains ("Pentatonic");
}
}

ScaleChooserComponent::ScaleChooserComponent (ScaleModel* model, int styleToUse, const BuildConfig& config)
    : scaleModel (model), style (styleToUse)
{
    jassert (scaleModel != nullptr);

    addAndMakeVisible (tonicBox);
    tonicBox.setJustificationType (juce::Justification::centred);
    // Root note r gets id r + 1, since id 0 means no selection; onChange subtracts the offset
    // again.
    tonicBox.addItemList (ScaleModel::getRootNames(), tonicIdOffset);
    tonicBox.onChange = [this]
    {
        // Id 0 means the box was emptied, not that a note was chosen.
        if (const auto id = tonicBox.getSelectedId(); id != 0 && scaleModel != nullptr)
            scaleModel->setRootNote (id - tonicIdOffset);
    };

    addChildComponent (scaleBox);
    // In style 1 the scale box is a hidden child and gets no size in resized.
    scaleBox.setVisible (style != 1);
    scaleBox.setJustificationType (juce::Justification::centred);
    scaleBox.onChange = [this]
    {
        if (const auto id = scaleBox.getSelectedId(); id != 0 && scaleModel != nullptr)
            scaleModel->setScaleNumber (id - scaleIdOffset);
    };

    // Without a model the boxes stay empty and no listener is added, which the destructor's null
    // check matches.
    if (scaleModel == nullptr)
        return;

    const auto& names = scaleModel->scaleNames;
    // Decided once from the scale the model has now; a later change to a pentatonic scale does not
    // add them to the list.
    const bool pentatonicsOnlyForPentatonic = config.isFlavour ("2");
    const bool currentIsPentatonic = isPentatonic (names[scaleModel->scaleNumber]);

    for (int i = 0; i < names.size(); ++i)
    {
        const auto& name = names[i];

        // The menu drops a separator that would follow another one.
        if (name == "User defined" || name == "Harmonic Minor" || name == "Ionian")
            scaleBox.addSeparator();

        // Skipped names still use up their index, so the id of every item offered stays scale
        // index + 1 and matches the model's scale number.
        if (name == "User defined" || name == "Melodic Minor")
            continue;

        if (pentatonicsOnlyForPentatonic && isPentatonic (name) && ! currentIsPentatonic)
            continue;

        // Scale index 7 gets id 8.
        scaleBox.addItem (name, scaleIdOffset + i);
    }

    scaleModel->addActionListener (this);
    setDisplayFromModel();
}

ScaleChooserComponent::~ScaleChooserComponent()
{
    if (scaleModel != nullptr)
        scaleModel->removeActionListener (this);
}

void ScaleChooserComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Style 1 gives the whole width to the tonic box.
    const auto t = style == 1 ? w : tonicWidth;

    tonicBox.setBounds (0, 0, t, h);

    // The zero-size bounds keep the hidden scale box from taking any room.
    if (style == 1)
        scaleBox.setBounds (t + boxGap, 0, 0, 0);
    else
        scaleBox.setBounds (t + boxGap, 0, w - t - boxGap, h);
}

void ScaleChooserComponent::setDisplayFromModel()
{
    if (scaleModel == nullptr)
        return;

    tonicBox.setSelectedId (tonicIdOffset + scaleModel->rootNote, juce::dontSendNotification);
    scaleBox.setSelectedId (scaleIdOffset + scaleModel->scaleNumber, juce::dontSendNotification);
}

// Registered in the constructor only when there is a model.
void ScaleChooserComponent::actionListenerCallback (const juce::String&)
{
    // Every message of the model, whatever it says.
    setDisplayFromModel();
}
