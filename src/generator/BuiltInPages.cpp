/*
 * Hands out the system's two built-in pages. Each accessor returns a juce::String built from a
 * fixed page data string, and forSource maps a source name to one of the two.
 */
#include "generator/BuiltInPages.h"

// The data strings of resources/pages/*.pge; a test decodes them and compares them with
// those files.
namespace
{
const char* const chordsPage = "tvlstxp1_b8eNplkcFu2zAMhu9+ Ck6XbUCcND0U22C7 QAcMOwzYod7uhMXI whRJleikefvJko0m mwEDFEV9-PmzeXw9 GjhRiNrZVuy3dwLI Dk5qq1rxq-9WfxKP XVU17+oaflqCSC9T KqAAPv3D6IIEb-AS gUeC8+gMlewGsOS8 mVStbX3WkkBbP3EF 88cBbTy4cEROveGI fyiC5g24hAfk-Dij 3keIjIHhQyBP6abe fyloZKZgQTqKBWod Q5gsoEJtPwJaCUmS nMEwWdbmjQo6QiBD GEluoc84RfmJ5riy C3bEEyV2kf+vcneY oTqAO9sNRPf-1C4Z h94bTXELdd1VTW61 2P7VSWrF-fZhNl9b Sa+tSNEioA9aKQr9 xaeivQAMvsSphFHF VuRpouiS1GZ15Aa9 vwXjwPpUYCPGJyLb u2kYSeaUIat4zOGZ tBo5hXei2FC+vIvv FIqGbMmzm8JQzmVF ragTwA38POoD5wuF vGo5lolvqGlz9GPp -flBpB2htWRmIV2u W2eLTD5eyewWSjNf XI05H4tT9yLTf6OZ isakKy30TdqJjBs0 X4q83dJvd90wu7tm 0gJ38wa76i-GcQhd_txp1tvle";
const char* const chordsWithoutBassPage = "tvlstxp1_86eNpdUU2P0zAQvedX DL4AUtMme1gBSrIS KyEO3DZwRUMytS2l dmRPm+2-xx8JtGtf xp6ZN++9aZ5eTxNc yHltTSvqfSWAzGBH bWQrfvbfyk-iqSuK 5l1ZQq8IxLOybvQC ZpQEi2ZlzwwcMn-Q +y8pmpGZnHnvwS4G tJljhUPjj9adkMMk OGrnuYB4pL6QB8JB wRCxQbNPYAlrwevb 3ocKRkt+F-MGHJ1s BIjFk11ogzWWCT68 aa0-7sBboCD4uk3z oGga-0nBNHsPZdkV TRK5uvNsR2rFw-4x eqTNSK+tqMQmtnda SnL9dQ5FtQB0c45D CaP0rRiycV2g16xN 99D1PTAOHJxJYAr9 VyLT2-OgaExfExnJ KoULaak4hJXI0vPx jI6-k8sc0hZe7NkN +e1oJgxNZb3m+s2p oLHa1btqu7-vYe3A L0ofOaFI5I34Kdsj kvE-VnafH0WwGY2h KVLtEtCm3jPN-kZI t45pYuLGiPjMXq7o v3A6ZxWBDF7oP58L TXbQfM2cDuu8w+3A 5P-2E1Z8iDvuir8c mvPr_txp1tvle";
}

// Each call builds a new juce::String from the constant and passes its text on as it is, with no
// decoding here.
juce::String BuiltInPages::chords() { return chordsPage; }
juce::String BuiltInPages::chordsWithoutBass() { return chordsWithoutBassPage; }

// The comparison is juce::String equality, which is exact and case-sensitive, so
// "ChordsWithoutBass" or an empty source gets the Chords page.
juce::String BuiltInPages::forSource (const juce::String& source)
{
    return source == "chordsWithoutBass" ? chordsWithoutBass() : chords();
}
