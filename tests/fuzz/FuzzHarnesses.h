#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The fuzz harnesses: each feeds one input into one input path of the system through its
// real entry points and returns 0; a fault ends the process (sanitizer or
// fuzzsupport::fail). Sources in harnesses/, one per harness.
int fuzzPluginState (const uint8_t* data, size_t size);
int fuzzPageXml (const uint8_t* data, size_t size);
int fuzzPatternXml (const uint8_t* data, size_t size);
int fuzzPatternString (const uint8_t* data, size_t size);
int fuzzStepToken (const uint8_t* data, size_t size);
int fuzzInputTransformer (const uint8_t* data, size_t size);
int fuzzDataStrings (const uint8_t* data, size_t size);
int fuzzTvlFile (const uint8_t* data, size_t size);
int fuzzSettingsFile (const uint8_t* data, size_t size);
int fuzzConceptFiles (const uint8_t* data, size_t size);
int fuzzMidiFile (const uint8_t* data, size_t size);
int fuzzMidiSequenceText (const uint8_t* data, size_t size);
int fuzzFactoryZip (const uint8_t* data, size_t size);
int fuzzPackageZip (const uint8_t* data, size_t size);
int fuzzPresetDatabase (const uint8_t* data, size_t size);
int fuzzNewsFiles (const uint8_t* data, size_t size);
int fuzzConverterMidiFile (const uint8_t* data, size_t size);
int fuzzChordAlgorithm (const uint8_t* data, size_t size);
int fuzzChordMidiFile (const uint8_t* data, size_t size);
int fuzzChordProgressionText (const uint8_t* data, size_t size);
int fuzzChordProgressionMidiFile (const uint8_t* data, size_t size);
int fuzzGeneratorState (const uint8_t* data, size_t size);
int fuzzCollectionDataText (const uint8_t* data, size_t size);
int fuzzPageScript (const uint8_t* data, size_t size);
int fuzzPatchScript (const uint8_t* data, size_t size);
int fuzzCollectionScript (const uint8_t* data, size_t size);
int fuzzNewsAnswers (const uint8_t* data, size_t size);
int fuzzChordFileNames (const uint8_t* data, size_t size);
int fuzzExportNames (const uint8_t* data, size_t size);
int fuzzFromFilePages (const uint8_t* data, size_t size);
int fuzzLibraryBuildSources (const uint8_t* data, size_t size);
int fuzzHostTransport (const uint8_t* data, size_t size);
int fuzzThemePictures (const uint8_t* data, size_t size);
int fuzzHostStateFile (const uint8_t* data, size_t size);
int fuzzTransportReader (const uint8_t* data, size_t size);

struct FuzzHarness
{
    const char* name;   // corpus folder tests/fuzz/corpus/<name>, program fuzz_<name>
    int (*run) (const uint8_t* data, size_t size);
};

// Every harness, in the order above.
const std::vector<FuzzHarness>& fuzzHarnesses();
