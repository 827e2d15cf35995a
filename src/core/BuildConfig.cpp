/*
 * Returns the configuration defined by the binary linking this library.
 */
#include "core/BuildConfig.h"

const BuildConfig& BuildConfig::current()
{
    return tonalyxBuildConfig();
}
