#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class FileChooserHandle;
class PackageImporter;
class PluginModel;

// The import of a preset package (the preset browser's "+" button): a file chooser for the
// zip file, the importer's checks, a question before a package of the same name is
// replaced, an "Attention" box that says what went wrong, and a rescan of the presets
// whenever the presets folder changed. Dialogs go through UserInteraction, placed over
// the parent view given. Message thread only.
class PackageImportFlow
{
public:
    static constexpr const char* chooserTitle = "Choose a package...";
    static constexpr const char* replaceTitle = "Replace package";
    static constexpr const char* errorTitle = "Attention";

    explicit PackageImportFlow (PluginModel& model);
    ~PackageImportFlow();

    // Asks for a zip file (without blocking) and imports the one chosen; cancelling, a
    // missing file or a folder does nothing.
    void choosePackage (juce::Component* parent);

    // Imports a zip file into the presets folder.
    void importPackage (const juce::File& zipFile, juce::Component* parent);

private:
    void install (juce::Component* parent);
    void finish (juce::Component* parent);

    PluginModel& model;
    std::unique_ptr<FileChooserHandle> packageChooser;
    std::unique_ptr<PackageImporter> importer;   // between the check and the answer to the question
    int importNumber = 0;                        // of the question asked last

    JUCE_DECLARE_WEAK_REFERENCEABLE (PackageImportFlow)
    JUCE_DECLARE_NON_COPYABLE (PackageImportFlow)
};
