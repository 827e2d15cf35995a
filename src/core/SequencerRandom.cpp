// Random draws: the seeds of the generators (repeatable for some identities and in render
// contexts) and the cached random bytes that a step and the tick before it share.
#include "core/Sequencer.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "model/PageModel.h"

//==============================================================================
int Sequencer::getGeneratorChecksum() const
{
    if (pluginModel == nullptr)
        return 0;

    // A render context has no generator; the render gives it the generator's value.
    if (pluginModel->isRenderContext)
        return pluginModel->renderCaches.hashCodeForChordsAndScale;

    return pluginModel->generatorModel != nullptr ? pluginModel->generatorModel->hashCodeForChordsAndScale : 0;
}

// A default-constructed juce::Random is already seeded from the system; these replace that
// seed with the repeatable one where the identity asks for it.
void Sequencer::seedFreshGenerator (juce::Random& r, juce::int64 relativeTick) const
{
    if (pluginModel != nullptr && pluginModel->isOvidaneOrAlverine)
        r.setSeed ((9257 * relativeTick + getGeneratorChecksum()) % 99241);
    else if (pluginModel != nullptr && pluginModel->isRenderContext)
        r.setSeed (renderDrawSeed (relativeTick, 0));
}

void Sequencer::seedStepGenerator (juce::Random& r, juce::int64 relativeTick, int patternId) const
{
    if (pluginModel != nullptr && pluginModel->isOvidaneOrAlverine)
        r.setSeed ((9257 * relativeTick + 9859 * (juce::int64) patternId + getGeneratorChecksum()) % 99241);
    else if (pluginModel != nullptr && pluginModel->isRenderContext)
        r.setSeed (renderDrawSeed (relativeTick, 1 + (pageModel != nullptr ? pageModel->patternIds.indexOf (patternId) : 0)));
}

// Pattern ids differ between render contexts; the pattern's place on its page does not.
juce::int64 Sequencer::renderDrawSeed (juce::int64 relativeTick, int salt) const
{
    return (juce::int64) ((juce::uint64) relativeTick * 9257u + (juce::uint64) (juce::uint32) salt * 9859u
                          + (juce::uint64) randomId * 7919u + pluginModel->renderCaches.seed);
}

juce::uint8 Sequencer::getPseudoRandomNumber (int stepIndex, int randomIdToUse, int salt)
{
    const auto key = (int) ((juce::uint32) stepIndex + (juce::uint32) randomIdToUse + (juce::uint32) salt);

    for (auto& e : randomNumberCache)
    {
        if (e.used && e.key == key)
        {
            e.used = false;
            return e.value;
        }
    }

    juce::Random r;   // seeded from the system

    if (pluginModel != nullptr && pluginModel->isOvidaneOrAlverine)
    {
        const auto seed = (juce::int32) (9859u * (juce::uint32) stepIndex + 9257u * (juce::uint32) salt
                                         + (juce::uint32) getGeneratorChecksum());
        r.setSeed (seed % 99241);
    }
    else if (pluginModel != nullptr && pluginModel->isRenderContext)
    {
        r.setSeed (renderDrawSeed (stepIndex, salt));
    }

    const auto value = (juce::uint8) (((juce::uint32) r.nextInt()) >> 24);

    // Bytes asked for only once stay behind; when the cache is full the oldest one makes room.
    CachedByte* target = nullptr;

    for (auto& e : randomNumberCache)
    {
        if (! e.used)
        {
            target = &e;
            break;
        }

        if (target == nullptr || e.order < target->order)
            target = &e;
    }

    target->used = true;
    target->key = key;
    target->value = value;
    target->order = ++randomCacheCounter;
    return value;
}
