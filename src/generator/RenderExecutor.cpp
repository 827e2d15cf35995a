#include "generator/RenderExecutor.h"

#include "generator/GeneratorModel.h"

struct RenderExecutor::Impl
{
    explicit Impl (GeneratorModel& g, int n) : generator (g), numThreads (n) {}
    GeneratorModel& generator;
    int numThreads;
};

RenderExecutor::RenderExecutor (GeneratorModel& generator, int numThreads)
    : impl (std::make_unique<Impl> (generator, numThreads))
{
}

RenderExecutor::~RenderExecutor() = default;

void RenderExecutor::requestDebounced (bool, const juce::String&) {}
void RenderExecutor::cancelAndWait() {}
bool RenderExecutor::isRunning() const noexcept { return false; }
int RenderExecutor::getNumThreads() const noexcept { return impl->numThreads; }
