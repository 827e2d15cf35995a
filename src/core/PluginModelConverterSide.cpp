// The plug-in model as the MIDI converter's owner.
#include "core/PluginModel.h"
#include "converter/MidiConverterModel.h"
#include "converter/MidiConverterOwner.h"

// Gives the MIDI converter the model calls it needs. It holds only a reference to the model, so
// the model must outlive it.
class PluginModel::ConverterSide final : public MidiConverterOwner
{
public:
    explicit ConverterSide (PluginModel& m) : model (m) {}

    juce::Component* getDialogParent() const noexcept override { return model.getDialogParent(); }

    juce::String getStringVariable (const juce::String& name) const override { return model.getStringVariable (name); }

    // A value the converter sets is saved to the settings at once.
    void setStringVariableAndSave (const juce::String& name, const juce::String& value) override
    {
        model.variables.setString (name, value);
        model.settings.save();
    }

    ModelOwner* getPatternOwner() noexcept override { return &model; }

private:
    PluginModel& model;
};

void PluginModel::makeMidiConverter()
{
    // The owner is built first because the converter is handed a pointer to it.
    converterSide = std::make_unique<ConverterSide> (*this);
    midiConverterModel = std::make_unique<MidiConverterModel> (converterSide.get());
}
