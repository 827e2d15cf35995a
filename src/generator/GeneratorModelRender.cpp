/*
 * Turns the generator's current state into render settings and runs preset renders synchronously
 * through a render context that is created on first use. Each result is written back into its
 * preset. renderDedicatedBass renders a temporary preset from the built-in chords page with fixed
 * settings, and generateMidiDataForPatch renders one preset against a given chord progression.
 * callWhenIdle and renderRunEnded hold callbacks back until no render task is running.
 */
#include "generator/GeneratorModel.h"

#include "generator/BuiltInPages.h"
#include "generator/ChordInputTransformation.h"
#include "generator/RenderContext.h"

RenderSettings GeneratorModel::makeRenderSettings() const
{
    RenderSettings settings;

    // Sample rate, host, developer mode and the beat-count option come from the owner. Without an
    // owner they keep RenderSettings' defaults.
    if (owner != nullptr)
    {
        settings.sampleRate = owner->getSampleRate();
        settings.hostType = owner->getHostType();
        settings.devMode = owner->isDevMode();
        settings.alwaysCalculateNumberOfBeatsAutomatically = owner->getIntVariable ("alwaysCalculateNumberOfBeatsAutomatically", 0);
    }

    settings.bpm = bpm.load();
    settings.speedModificator = speedModificator;
    settings.swing = swing;
    settings.swingType = swingType;
    settings.octaveShift = octaveShift;
    settings.scaleRootNote = scaleModel.rootNote;
    settings.scaleNumber = scaleModel.scaleNumber;
    settings.velocityInputChoice = velocityInputChoice;
    settings.externalInputChoice = externalInputChoice;
    settings.hashCodeForChordsAndScale = hashCodeForChordsAndScale;
    settings.numerator = chordProgressionModel.numerator;
    settings.denominator = chordProgressionModel.denominator;
    settings.chordFile = chordProgressionModel.transformedMidiFile;
    settings.chords = chordProgressionModel.transformedSequence;
    settings.collections = patternCollections;
    settings.developerMap = developerMap;
    return settings;
}

void GeneratorModel::applyRenderResult (PatchModel& patch, RenderResult& result)
{
    // A result that was not rendered leaves the preset's previous file and its generated flag
    // alone.
    if (! result.rendered)
        return;

    // The file is moved out of the result, so the result is spent after this call.
    patch.midiFile = std::move (result.midiFile);

    if (messagesEnabled)
        patch.sendActionMessage (PatchModel::newMidiFileMessage);

    patch.setIsDataGenerated (true, false);
}

juce::MidiMessageSequence GeneratorModel::transformSeqInput (juce::MidiMessageSequence sequence,
                                                             juce::Array<PositionStringPair> inputModes, int totalTicks) const
{
    // Uses the current external input choice, root note and scale number.
    return ChordInputTransformation::transform (std::move (sequence), inputModes, totalTicks, externalInputChoice,
                                                scaleModel.rootNote, scaleModel.scaleNumber);
}

RenderContext& GeneratorModel::getRenderContext()
{
    jassert (renderModel != nullptr && owner != nullptr && owner->getRenderOwner() != nullptr);

    // Created on first use and then kept, bound to the render owner present at that moment. The
    // assertion only checks this in debug builds.
    if (renderContext == nullptr)
        renderContext = std::make_unique<RenderContext> (*owner->getRenderOwner());

    return *renderContext;
}

RenderResult GeneratorModel::renderNow (PatchModel& patch, const RenderSettings& settings)
{
    RenderResult result;

    // With no render model, the result is returned as it was default-constructed.
    if (renderModel != nullptr)
        getRenderContext().render (patch, settings, CancellationToken(), result);

    return result;
}

juce::MidiMessageSequence GeneratorModel::renderDedicatedBass (const juce::MidiFile& chordFile,
                                                          const juce::MidiMessageSequence& chords)
{
    if (renderModel == nullptr)
        return {};

    // This preset exists only for this render and is destroyed on return.
    PatchModel patch (renderModel, this);
    patch.setName ("Chords");
    patch.setModelFromScript ("simple: " + BuiltInPages::chords());

    // Voiced at the chords' own pace with the pages' neutral settings; the third slot of
    // the page adds a bass below each chord, near the tonic of the third octave, through
    // the plug-in-wide transformation 20.
    auto settings = makeRenderSettings();
    settings.chordFile = chordFile;
    settings.chords = chords;
    settings.speedModificator = 1.0;
    settings.octaveShift = 0;
    settings.swing = 0.5;
    settings.swingType = 16;
    settings.scaleRootNote = 0;
    settings.scaleNumber = 2;
    settings.inputTransformation = "0,0,20,0,0,0,0_";

    const auto result = renderNow (patch, settings);

    // Only the first track of the rendered file is returned. No render, or a file with no tracks,
    // gives an empty sequence.
    if (! result.rendered || result.midiFile.getNumTracks() == 0)
        return {};

    return *result.midiFile.getTrack (0);
}

void GeneratorModel::generateMidiDataForPatch (PatchModel* patch, juce::MidiFile chordFile, juce::MidiMessageSequence chords)
{
    if (patch == nullptr || renderModel == nullptr)
        return;

    auto settings = makeRenderSettings();
    // The given chords replace the model's progression for this render only.
    settings.chordFile = std::move (chordFile);
    settings.chords = std::move (chords);

    auto result = renderNow (*patch, settings);
    applyRenderResult (*patch, result);
}

void GeneratorModel::callWhenIdle (std::function<void()> f)
{
    if (f == nullptr)
        return;

    // With no render task running, the callback runs at once on the caller's thread. Otherwise it
    // waits in idleCallbacks for renderRunEnded.
    if (! renderTaskRunning.load())
    {
        f();
        return;
    }

    idleCallbacks.push_back (std::move (f));
}

void GeneratorModel::renderRunEnded()
{
    if (idleCallbacks.empty() || idleAlive == nullptr)
        return;

    // Posted, so that they run after the executor is done with its run, and not when the
    // end was only a cancel on the way to the next run.
    juce::MessageManager::callAsync ([this, alive = std::weak_ptr<bool> (idleAlive)]
    {
        if (alive.expired() || renderTaskRunning.load())
            return;   // that run's end posts again

        // The list is taken out and cleared before any callback runs. A callback that queues
        // another through callWhenIdle therefore adds to a fresh list, not the one being walked.
        // clear puts the moved-from vector into a known empty state.
        auto due = std::move (idleCallbacks);
        idleCallbacks.clear();

        for (auto& f : due)
            f();
    });
}
