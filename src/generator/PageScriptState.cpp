/*
 * Holds what a page script run reads and draws from. Each setting comes from the render's settings
 * when they are given, else from the generator, else a neutral default. Draws from pageRandom go
 * through nextIndex and seedFromText, so their order fixes what a run picks. stop keeps only the
 * first failure.
 */
#include "generator/PageScriptState.h"

#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "generator/PatchPageModel.h"
#include "generator/RenderModel.h"
#include "generator/RenderSettings.h"
#include "model/PatternModel.h"

PageScriptState::PageScriptState (PatchPageModel& r, RenderModel& m, const RenderSettings* s)
    : record (r),
      preset (*r.patchModel),
      model (m),
      generator (r.generatorModel),
      settings (s)
{
    // A slot that no action has filled still holds this text when it is pasted.
    slots.fill ("0|-|-|-");
}

PageScriptState::~PageScriptState() = default;

PatternModel* PageScriptState::pattern() const noexcept
{
    return target != nullptr ? target->patternModel : nullptr;
}

int PageScriptState::hashCodeForChordsAndScale() const
{
    if (settings != nullptr)
        return settings->hashCodeForChordsAndScale;

    return generator != nullptr ? generator->hashCodeForChordsAndScale : 0;
}

const PatternCollections* PageScriptState::collections() const
{
    if (settings != nullptr)
        return settings->collections.get();

    return generator != nullptr ? generator->patternCollections.get() : nullptr;
}

const juce::StringPairArray* PageScriptState::developerMap() const
{
    if (settings != nullptr)
        return settings->developerMap.get();

    return generator != nullptr ? generator->developerMap.get() : nullptr;
}

bool PageScriptState::devMode() const
{
    return settings != nullptr ? settings->devMode : model.isDevMode();
}

int PageScriptState::generationLength() const
{
    return preset.generationLength;
}

int PageScriptState::currentRunNumberOfSteps() const
{
    const auto* p = pattern();

    if (p == nullptr || p->noteLength <= 0)
        return 0;

    // Whole notes of the pattern's length in the generation length: 1536 / 24 gives 64 steps, and
    // 512 caps long renders and short notes.
    return juce::jlimit (0, 512, generationLength() / p->noteLength);
}

juce::uint32 PageScriptState::absoluteValue (int value) noexcept
{
    // Negating in unsigned arithmetic keeps INT_MIN defined: it gives 2147483648, where negating
    // it as an int would overflow.
    return value < 0 ? (juce::uint32) 0 - (juce::uint32) value : (juce::uint32) value;
}

int PageScriptState::nextIndex (int n)
{
    const auto draw = absoluteValue (pageRandom.nextInt());
    // An n of 0 or less gives 0 but still uses up one draw of the page random.
    return n > 0 ? (int) (draw % (juce::uint32) n) : 0;
}

juce::String PageScriptState::randomPickFrom (const juce::String& collectionName)
{
    const auto* all = collections();
    const auto* list = all != nullptr ? all->find (collectionName) : nullptr;

    if (list == nullptr || list->isEmpty())
        return {};

    return (*list)[nextIndex (list->size())];
}

int PageScriptState::seedFromText (const juce::String& seedText)
{
    pageRandom.setSeed ((juce::int64) absoluteValue (seedText.hashCode()));
    // The text's hash seeds a first draw, reduced below 99991, which becomes the seed that is kept
    // and reseeded with, so equal texts give equal seeds.
    const int seed = (int) (absoluteValue (pageRandom.nextInt()) % 99991u);
    pageRandom.setSeed (seed);
    return seed;
}

void PageScriptState::stop (const juce::String& reason)
{
    if (stopped())
        return;

    errorText = reason;
    // At least 1, since stopped() reads an errorLine of 0 as still running.
    errorLine = juce::jmax (1, lineNumber);
}
