// The libFuzzer entry of one fuzz program; TONALYX_FUZZ_HARNESS names its harness.
#include "core/BuildConfig.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"

const BuildConfig& tonalyxBuildConfig()
{
    static const BuildConfig config { "Tonalyx", "1" };
    return config;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::startFuzzProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return TONALYX_FUZZ_HARNESS (data, size);
}
