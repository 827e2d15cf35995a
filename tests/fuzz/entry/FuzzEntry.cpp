// The libFuzzer entry of one fuzz program: TONALYX_FUZZ_HARNESS is its harness,
// TONALYX_FUZZ_NAME the harness's name and TONALYX_FUZZ_WORK_DIR the fuzz build's work folder.
#include "tools/BuildConfig.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "ui/frame/InstallViews.h"

const BuildConfig& tonalyxBuildConfig()
{
    static const BuildConfig config { "Tonalyx", "1" };
    return config;
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    installTonalyxViews();
    fuzzsupport::startFuzzProgram (*argc, *argv, TONALYX_FUZZ_NAME, TONALYX_FUZZ_WORK_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return TONALYX_FUZZ_HARNESS (data, size);
}
