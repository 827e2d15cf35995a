/*
 * Gives the placeholder the strip's size rule without building any buttons. For example, three
 * package folders give (3 + 2) / 2 = 2 rows, which is 172 pixels.
 */
#include "ui/presets/PackageBrowserPlaceholder.h"

int PackageBrowserPlaceholder::initAndReturnHeight (const juce::File& folder, TagGenerator*)
{
    const int packages = folder.getNumberOfChildFiles (juce::File::findDirectories, "*");
    return (packages + 2) / 2 * (77 + 9);
}
