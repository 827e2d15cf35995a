/*
 * Keeps one mutable build identity that both accessors hand out.
 */
#include "BenchBuildConfig.h"

BuildConfig& benchBuildConfig()
{
    static BuildConfig config { "Tonalyx", "0" };
    return config;
}

const BuildConfig& tonalyxBuildConfig()
{
    return benchBuildConfig();
}
