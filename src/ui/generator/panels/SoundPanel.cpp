/*
 * Shows one row with a combo box for the generator's preview sound and a bar slider for the
 * synth's volume gain. A user choice goes straight to the generator or the synth. A refresh reads
 * both values back with no notification, so it never re-enters the change handlers. The sound list
 * is cleared and refilled from the generator's names on every refresh.
 */
#include "ui/generator/panels/SoundPanel.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "sound/SynthAudioSource.h"
#include "ui/shared/Palette.h"

SoundPanel::SoundPanel (PluginModel* model, bool)
    : ModificatorPanelContent (model)
{
    soundLabel.setName ("soundLabel");
    gainLabel.setName ("gainLabel");
    soundBox.setName ("soundBox");
    gainSlider.setName ("gainSlider");

    soundLabel.setText ("Sound");
    gainLabel.setText ("Gain");
    addAndMakeVisible (soundLabel);
    addAndMakeVisible (gainLabel);
    addAndMakeVisible (soundBox);
    soundBox.onChange = [this]
    {
        // Only a non-empty choice is passed to the generator.
        if (soundBox.getText().isNotEmpty())
            generatorModel->setSoundName (soundBox.getText());
    };

    gainSlider.setSliderStyle (juce::Slider::LinearBar);
    gainSlider.setRange (0.0, 1.0, 0.01);
    gainSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    gainSlider.setColour (juce::Slider::trackColourId, Palette::GeneratorPanels::accent);
    gainSlider.onValueChange = [this] { gainChanged(); };
    addAndMakeVisible (gainSlider);

    populateSounds();
    // Reads the gain and fills the sound list for the first time.
    setDisplayFromModel ({});
}

void SoundPanel::populateSounds()
{
    soundBox.clear (juce::dontSendNotification);

    const auto& names = generatorModel->soundNames;
    // If neither the stored sound nor the automatic sound is in the list, no item is selected.
    const auto current = names.contains (generatorModel->soundName) ? generatorModel->soundName
                                                                   : juce::String (GeneratorModel::automaticSound);
    // Ids start at 1 because a ComboBox uses 0 for "no selection". Separators take no id, so the
    // real items are numbered consecutively.
    int id = 1;

    for (const auto& name : names)
    {
        if (name.contains ("---"))
        {
            soundBox.addSeparator();
            continue;
        }

        soundBox.addItem (name, id);

        if (name == current)
            soundBox.setSelectedId (id, juce::dontSendNotification);

        ++id;
    }
}

void SoundPanel::setDisplayFromModel (const juce::String&)
{
    // dontSendNotification keeps this refresh from calling gainChanged and writing the value
    // straight back.
    gainSlider.setValue (pluginModel->synthAudioSource->volumeGain, juce::dontSendNotification);
    populateSounds();
}

void SoundPanel::gainChanged()
{
    // The audio thread ramps towards gain x the sound's own factor.
    auto& synth = *pluginModel->synthAudioSource;
    synth.volumeGain = (float) gainSlider.getValue();
    synth.updateOutputGainTarget();
}

void SoundPanel::resized()
{
    // The row is 297 wide: label 48, box 130, gap 8, label 40, gap 5, slider 66. For example, a
    // width of 397 gives x0 = 50. A panel narrower than the row gives a negative x0.
    const int x0 = (getWidth() - 297) / 2;
    const int y0 = (getHeight() - 17) / 2;
    soundLabel.setBounds (x0, y0, 48, 17);
    soundBox.setBounds (x0 + 48, y0, 130, 17);
    gainLabel.setBounds (x0 + 186, y0, 40, 17);
    gainSlider.setBounds (x0 + 231, y0 + 2, 66, 13);
}
