#include "generator/GeneratorModel.h"

void GeneratorModel::folderChanged (const juce::File&) {}
void GeneratorModel::fileChanged (const juce::File&, FolderWatcher::FileSystemEvent) {}
juce::File GeneratorModel::getFavouritesFolder() const { return {}; }
