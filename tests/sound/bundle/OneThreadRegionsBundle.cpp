// A stand-in for one plug-in bundle's copy of OneThreadRegions: built twice, into two shared
// objects, that a test loads side by side as a host loads two of the plug-ins.
#include "sound/OneThreadRegions.h"

#define BUNDLE_ENTRY extern "C" __attribute__ ((visibility ("default")))

BUNDLE_ENTRY int bundleBindInPlace()
{
    return (int) OneThreadRegions::bindInPlace();
}

BUNDLE_ENTRY void bundleUseRuntimeEntry()
{
    OneThreadRegions::useRuntimeEntry();
}

BUNDLE_ENTRY bool bundleIsBoundInPlace()
{
    return OneThreadRegions::isBoundInPlace();
}
