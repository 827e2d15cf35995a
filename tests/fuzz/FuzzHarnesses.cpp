/*
 * Builds the list of fuzz harnesses, pairing each name with its entry function. The corpus replay
 * test runs each entry over the files in the corpus folder of that name, so a name must match its
 * folder. The list is a function-local static, built once on the first call and shared by every
 * caller.
 */
#include "fuzz/FuzzHarnesses.h"

const std::vector<FuzzHarness>& fuzzHarnesses()
{
    // A new harness needs an entry here: the replay test fails a corpus folder with no harness of
    // its name, and a harness with a missing or empty corpus.
    static const std::vector<FuzzHarness> harnesses {
        { "pluginState", fuzzPluginState },
        { "pageXml", fuzzPageXml },
        { "patternXml", fuzzPatternXml },
        { "patternString", fuzzPatternString },
        { "stepToken", fuzzStepToken },
        { "inputTransformer", fuzzInputTransformer },
        { "dataStrings", fuzzDataStrings },
        { "tvlFile", fuzzTvlFile },
        { "settingsFile", fuzzSettingsFile },
        { "conceptFiles", fuzzConceptFiles },
        { "midiFile", fuzzMidiFile },
        { "midiSequenceText", fuzzMidiSequenceText },
        { "factoryZip", fuzzFactoryZip },
        { "packageZip", fuzzPackageZip },
        { "presetDatabase", fuzzPresetDatabase },
        { "newsFiles", fuzzNewsFiles },
        { "converterMidiFile", fuzzConverterMidiFile },
        { "chordAlgorithm", fuzzChordAlgorithm },
        { "chordMidiFile", fuzzChordMidiFile },
        { "chordProgressionText", fuzzChordProgressionText },
        { "chordProgressionMidiFile", fuzzChordProgressionMidiFile },
        { "generatorState", fuzzGeneratorState },
        { "collectionDataText", fuzzCollectionDataText },
        { "pageScript", fuzzPageScript },
        { "patchScript", fuzzPatchScript },
        { "collectionScript", fuzzCollectionScript },
        { "newsAnswers", fuzzNewsAnswers },
        { "chordFileNames", fuzzChordFileNames },
        { "exportNames", fuzzExportNames },
        { "fromFilePages", fuzzFromFilePages },
        { "libraryBuildSources", fuzzLibraryBuildSources },
        { "themePictures", fuzzThemePictures },
        { "hostStateFile", fuzzHostStateFile },
        { "hostTransport", fuzzHostTransport },
        { "transportReader", fuzzTransportReader },
    };
    // Returned by reference; the vector lives until the program exits.
    return harnesses;
}
