#include "generator/GeneratorModel.h"

#include "generator/CollectionDataText.h"
#include "tools/UserInteraction.h"

void GeneratorModel::copyCalculatedPatchesDataToClipboard()
{
    auto& ui = UserInteraction::get();
    const auto text = CollectionDataText::write (*patternCollections, patchModels);

    // A library that the text would not bring back as it is must not end up in a resource.
    if (const auto difference = CollectionDataText::checkRoundTrip (text, *patternCollections, patchModels);
        difference.isNotEmpty())
    {
        ui.showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Export failed",
                                "The data would not read back as it is (" + difference + "), so it was not copied.",
                                "OK", nullptr);
        return;
    }

    ui.copyTextToClipboard (text);
    ui.showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Export ready", "The data is in the clipboard now.", "OK", nullptr);
}
