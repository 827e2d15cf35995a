/*
 * Keeps one process-wide hook in an atomic pointer; at calls it only when set.
 */
#include "NameSwapHook.h"

#include <atomic>

namespace
{
std::atomic<NameSwapHook::Hook> current { nullptr };
}

void NameSwapHook::set (Hook hook)
{
    current.store (hook);
}

void NameSwapHook::at (const char* path)
{
    if (const auto hook = current.load())
        hook (path);
}
