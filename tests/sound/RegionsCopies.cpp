/*
 * Builds RegionsCopy tables of three function pointers. One wraps this program's own
 * OneThreadRegions, and one per bundle is opened with dlopen and filled from three exported
 * symbols. Each bundle is opened once, on the first call, through a function-local static.
 */
#include "sound/RegionsCopies.h"

#include <cstdio>
#include <dlfcn.h>

namespace soundtest
{
namespace
{
RegionsCopy loadBundle (const char* name, const char* path)
{
    RegionsCopy copy;
    copy.name = name;

    // RTLD_LOCAL keeps the bundle's symbols in a scope of its own, so its statics stay separate.
    // If opening fails or a symbol is absent, that pointer stays null and isLoaded returns false.
    if (void* handle = dlopen (path, RTLD_NOW | RTLD_LOCAL))
    {
        copy.bind = reinterpret_cast<int (*)()> (dlsym (handle, "bundleBindInPlace"));
        copy.useRuntime = reinterpret_cast<void (*)()> (dlsym (handle, "bundleUseRuntimeEntry"));
        copy.isBound = reinterpret_cast<bool (*)()> (dlsym (handle, "bundleIsBoundInPlace"));
    }
    else
    {
        std::fprintf (stderr, "cannot load %s: %s\n", path, dlerror());
    }

    return copy;
}
}

RegionsCopy thisProgramsCopy()
{
    RegionsCopy copy;
    copy.name = "this program";
    copy.bind = [] { return (int) OneThreadRegions::bindInPlace(); };
    copy.useRuntime = [] { OneThreadRegions::useRuntimeEntry(); };
    copy.isBound = [] { return OneThreadRegions::isBoundInPlace(); };
    return copy;
}

const RegionsCopy& bundleA()
{
    static const RegionsCopy copy = loadBundle ("bundle a", TONALYX_REGIONS_BUNDLE_A);
    return copy;
}

const RegionsCopy& bundleB()
{
    static const RegionsCopy copy = loadBundle ("bundle b", TONALYX_REGIONS_BUNDLE_B);
    return copy;
}
}
