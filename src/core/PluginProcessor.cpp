/*
 * Hosts one plug-in instance. It builds one of two paths: the plug-in model path, or, when the
 * build flavour is "2", a ClockTickManager that drives the generator. It then routes prepare,
 * process, bypass and state calls to the path it chose. Each block reads the host play head first,
 * then processes, then hands the produced MIDI to hostOutput. A hidden integer parameter mirrors
 * the model's change counter. Model messages push the counter to the host, and host changes to the
 * parameter flow back into the model. Construction, destruction and state calls hold a
 * MessageThreadGuard.
 */
#include "core/PluginProcessor.h"
#include "core/BlockMidiRoom.h"
#include "core/ClockTickManager.h"
#include "generator/GeneratorModel.h"
#include "model/PageModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "tools/XmlInput.h"

namespace
{
// What the play head knows of the host's transport; none when it gives nothing.
juce::Optional<juce::AudioPlayHead::PositionInfo> readPlayHead (juce::AudioPlayHead* playHead)
{
    // With no play head the result is empty, and both consumers receive that empty position.
    if (playHead == nullptr)
        return {};

    return playHead->getPosition();
}

void installTranslations()
{
    // Replaces the process-wide translation table; JUCE takes ownership of the object passed in.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: English\n\"file:\" = \"File:\"", true));
}
}

void ArdentixAudioProcessor::MessageThreadGuard::acquire()
{
    // The deferred-boxes scope is made only once. The message-manager lock is taken only when a
    // message manager exists and this is not its thread.
    if (boxesLater == nullptr)
        boxesLater = std::make_unique<UserInteraction::ScopedBoxesLater>();

    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
        lock = std::make_unique<juce::MessageManagerLock>();
}

ArdentixAudioProcessor::ArdentixAudioProcessor (const BuildConfig& config)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      pluginModel (config, &getCallbackLock())
{
    // Flavour "2" gets the clock-tick path and no change-counter parameter.
    usesPluginModel = ! config.isFlavour ("2");

    if (usesPluginModel)
    {
        // The parameter spans 0 to 1000 and carries the model's change counter to the host.
        internalChangeParameter = new juce::AudioParameterInt (juce::ParameterID ("mInternalChangeParameter", 1),
                                                               "InternalChange", 0, 1000, 0);
        addParameter (internalChangeParameter);
        internalChangeParameter->addListener (this);
    }

    installTranslations();

    if (! usesPluginModel)
    {
        clockTickManager = std::make_unique<ClockTickManager> (44100.0, 120.0, 96,
                                                               pluginModel.synthAudioSource.get(),
                                                               pluginModel.hostType);
        if (pluginModel.generatorModel != nullptr)
        {
            // The generator and its DAW-synced MIDI file player receive ticks only when a
            // generator model exists.
            clockTickManager->addClockTickSubscriber (pluginModel.generatorModel.get());
            clockTickManager->addClockTickSubscriber (&pluginModel.generatorModel->dawSyncedMidiFilePlayer);
            clockTickManager->blockHook = &pluginModel;
        }
    }

    pluginModel.isVst3Wrapper = wrapperType == wrapperType_VST3;
    pluginModel.isAudioUnitWrapper = wrapperType == wrapperType_AudioUnit;

    pluginModel.addActionListener (this);
    // The guard was acquired as the first member, so the message thread stays held through the
    // whole construction of the model.
    constructionGuard.release();
}

ArdentixAudioProcessor::~ArdentixAudioProcessor()
{
    // held until the members, the model among them, are gone
    constructionGuard.acquire();

    if (internalChangeParameter != nullptr)
        internalChangeParameter->removeListener (this);

    // Reset before the model goes, because the manager holds pointers to the model's synthesiser
    // and generator.
    clockTickManager.reset();
    pluginModel.removeActionListener (this);
}

const juce::String ArdentixAudioProcessor::getName() const
{
    return pluginModel.buildConfig.displayName();
}

void ArdentixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (clockTickManager != nullptr)
    {
        clockTickManager->prepare (sampleRate, samplesPerBlock);
        hostOutput.prepare (ClockTickManager::outputBytes);
        // On the clock path the model itself is never prepared.
        return;
    }

    pluginModel.prepare (sampleRate, samplesPerBlock);
    // The output store is sized from both the block length and the sample rate.
    hostOutput.prepare (PluginModel::outputBytesPerBlock (samplesPerBlock, sampleRate));
}

void ArdentixAudioProcessor::releaseResources()
{
    pluginModel.synthAudioSource->releaseResources();

    if (clockTickManager != nullptr)
        pluginModel.synthAudioSource->releaseResources();
}

void ArdentixAudioProcessor::updateCurrentTimeInfoFromHost()
{
    const auto position = readPlayHead (getPlayHead());

    // Exactly one of the two branches runs: the manager exists only when the model is not used.
    if (usesPluginModel)
        pluginModel.updateTimingFromHost (position);

    if (clockTickManager != nullptr)
        clockTickManager->takeHostPosition (position);
}

void ArdentixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    updateCurrentTimeInfoFromHost();

    juce::ScopedNoDenormals noDenormals;

    // Output channels beyond the inputs are silenced. With no input bus, that means every output
    // channel.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, n);

    if (usesPluginModel)
        hostOutput.deliver (pluginModel.processBlock (n, midi, &buffer), midi);
    else
        hostOutput.deliver (clockTickManager->processBlock (n, midi, buffer), midi);
}

void ArdentixAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    updateCurrentTimeInfoFromHost();

    // The sequencers, the recorder and the preview synthesiser run on; the host gets no MIDI.
    if (usesPluginModel)
        pluginModel.processBlock (n, midi, &buffer);
    else
        clockTickManager->processBlock (n, midi, buffer);

    // Cleared only after processing, so the input still drives the sequencers while the host
    // receives nothing.
    midi.clear();
}

bool ArdentixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;

    // Only a stereo main output is accepted.
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

std::atomic<ArdentixAudioProcessor::EditorFactory> ArdentixAudioProcessor::editorFactory { nullptr };

void ArdentixAudioProcessor::setEditorFactory (EditorFactory factory)
{
    editorFactory.store (factory);
}

juce::AudioProcessorEditor* ArdentixAudioProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    // Without a factory, no editor is made and the first-open work is not scheduled.
    if (factory == nullptr)
        return nullptr;

    auto* editor = factory (*this);

    // The marker's absence means the editor has never been shown. It sends the main screen to page
    // 2 and asks for onboarding, and the empty file then makes later opens skip this step.
    const auto marker = LoadSave::settingsDirectory().getChildFile ("wasShownAtLeastOnce.dat");
    if (! marker.existsAsFile())
    {
        pluginModel.setMainScreenPage (2);
        marker.replaceWithText ("");
        pluginModel.showOnboardingWhenUiOpens = true;
    }

    // The host waits for this call: the first-open work starts from the message loop once
    // the window is open, and nothing here waits for the user or for a thread.
    if (! pluginModel.editorCreatedOnce)
    {
        // Set only on the first editor of this instance. scheduleFirstOpenWork is still called on
        // every open.
        pluginModel.editorCreatedOnce = true;
        pluginModel.firstOpenWorkDue = true;
    }

    pluginModel.scheduleFirstOpenWork();
    return editor;
}

void ArdentixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The guard holds the message thread while the state is written.
    const MessageThreadGuard guard;

    if (auto xml = pluginModel.stateXml.getHostState())
        copyXmlToBinary (*xml, destData);
}

void ArdentixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String unreadable;
    // A negative size is clamped to 0. The parse runs before the guard, so the message thread is
    // held only for the restore itself.
    auto xml = XmlInput::parseStateBlock (data, (size_t) juce::jmax (0, sizeInBytes), &unreadable);

    const MessageThreadGuard guard;

    if (xml == nullptr)
    {
        // The model is told why the block could not be read, and nothing is restored.
        pluginModel.stateXml.refuseUnreadableHostState (unreadable);
        return;
    }

    pluginModel.stateXml.restoreHostState (*xml);
    // The parameter is brought to the restored counter right away, before the host reads it.
    showRestoredCounterToHost (pluginModel.internalChangeNumber);
}

void ArdentixAudioProcessor::showRestoredCounterToHost (int counter)
{
    // A host reads its parameters right after a restore: the parameter holds the restored
    // counter at once, without a notification. The restore counted none of its changes, so
    // no later message finds the counter ahead of the parameter.
    if (internalChangeParameter == nullptr || internalChangeParameter->get() == counter)
        return;

    auto& parameter = static_cast<juce::AudioProcessorParameter&> (*internalChangeParameter);
    // Called through the base class because AudioParameterInt does not expose setValue. Unlike
    // setValueNotifyingHost, it sends the host no notification.
    parameter.setValue (internalChangeParameter->convertTo0to1 ((float) counter));
}

void ArdentixAudioProcessor::parameterValueChanged (int, float)
{
    // The host's value flows into the model. Because setInternalChangeNumber returns early on an
    // equal value, the echo of a push stops there.
    if (internalChangeParameter != nullptr)
        pluginModel.setInternalChangeNumber (internalChangeParameter->get());
}

void ArdentixAudioProcessor::actionListenerCallback (const juce::String&)
{
    // Every model message triggers a push. The checks below turn it into a no-op unless the
    // counter has really moved.
    pushChangeCounterToHost();
}

void ArdentixAudioProcessor::pushChangeCounterToHost()
{
    auto* page = pluginModel.getCurrentPage();
    if (page == nullptr || ! page->mayNotify())
        return;

    // Uses the same quiet period after construction as the model's own informHostAboutChanges.
    if (! pluginModel.hostNotificationArmed)
    {
        if (pluginModel.nowMs() - pluginModel.constructionTimeMs > PluginModel::hostQuietPeriodMs)
            pluginModel.hostNotificationArmed = true;
        else
            return;
    }

    if (internalChangeParameter == nullptr)
        return;

    if (internalChangeParameter->get() == pluginModel.internalChangeNumber)
        return;

    // Maps the counter onto the 0-to-1000 range; for example, a counter of 500 becomes 0.5.
    const float normalised = internalChangeParameter->convertTo0to1 ((float) pluginModel.internalChangeNumber);
    internalChangeParameter->setValueNotifyingHost (normalised);
}
