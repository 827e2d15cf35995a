/*
 * Runs one package import from start to finish. choosePackage opens a non-blocking chooser whose
 * callback calls importPackage. importPackage makes a fresh importer and checks the zip. A failed
 * check goes straight to finish, a new package name goes to install, and a name that exists
 * already first asks a question. The importer lives in the importer member between those steps.
 * importNumber ties each question to the import that asked it. finish always takes the importer
 * out again, rescans the database when files were written and shows any error text.
 */
#include "ui/presets/PackageImportFlow.h"

#include "core/PluginModel.h"
#include "library/PackageImporter.h"
#include "storage/LoadSave.h"
#include "tools/Tools.h"
#include "tools/UserInteraction.h"

PackageImportFlow::PackageImportFlow (PluginModel& m) : model (m)
{
}

PackageImportFlow::~PackageImportFlow() = default;

void PackageImportFlow::choosePackage (juce::Component* parent)
{
    UserInteraction::FileChooserRequest request;
    request.title = chooserTitle;
    request.initialFileOrDirectory = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    request.filePatterns = "*.zip";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    request.useNativeDialog = false;
    request.parent = parent;

    // Only one chooser handle is kept, so any chooser still open is dropped before the next is
    // launched.
    packageChooser.reset();
    packageChooser = UserInteraction::get().launchFileChooser (
        request,
        [self = juce::WeakReference<PackageImportFlow> (this), safeParent = juce::Component::SafePointer<juce::Component> (parent)]
        (const juce::Array<juce::URL>& results)
        {
            // self is null once the flow has been destroyed. An empty result means the chooser was
            // cancelled.
            if (self == nullptr || results.isEmpty())
                return;

            const auto file = results.getFirst().getLocalFile();

            // A folder or a path that no longer exists fails this check and is ignored.
            if (file.existsAsFile())
                self->importPackage (file, safeParent.getComponent());
        });
}

void PackageImportFlow::importPackage (const juce::File& zipFile, juce::Component* parent)
{
    // Replacing the importer here leaves an older, unanswered question with a mismatched number or
    // a null importer, so its answer does nothing.
    importer = std::make_unique<PackageImporter> (LoadSave::presetsDirectory());

    // The importer's own error text says why the check failed; finish shows it.
    if (! importer->prepare (zipFile))
    {
        finish (parent);
        return;
    }

    if (! importer->packageExists())
    {
        install (parent);
        return;
    }

    // The question is asynchronous. ++importNumber stamps it so that a later import makes this
    // answer stale.
    Tools::showOkCancelBox (juce::MessageBoxIconType::NoIcon, replaceTitle,
                            "A package named \"" + importer->getPackageName() + "\" exists already. Replace it?",
                            "Yes", "No", parent,
                            juce::ModalCallbackFunction::create (
                                [self = juce::WeakReference<PackageImportFlow> (this), number = ++importNumber,
                                 safeParent = juce::Component::SafePointer<juce::Component> (parent)] (int result)
                                {
                                    // Another import may have begun meanwhile; this answer is not for it.
                                    if (self == nullptr || self->importNumber != number || self->importer == nullptr)
                                        return;

                                    // 1 is the first button ("Yes"); any other result, including
                                    // closing the box, drops the prepared import.
                                    if (result == 1)
                                        self->install (safeParent.getComponent());
                                    else
                                        self->importer.reset();
                                }));
}

void PackageImportFlow::install (juce::Component* parent)
{
    // This needs a prepared importer: it is reached only from a successful check or a "Yes"
    // answer.
    importer->install();
    finish (parent);
}

void PackageImportFlow::finish (juce::Component* parent)
{
    // Moving the importer out leaves the member null even before the box shows, so no late
    // callback can reuse it; importerDone is destroyed when finish returns.
    const auto importerDone = std::move (importer);

    // The rescan runs only when the presets folder actually changed, even after a partial failure.
    if (importerDone->wroteSomething)
        model.scanPresetDatabase();

    if (importerDone->errorText.isNotEmpty())
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, errorTitle,
                                                    importerDone->errorText, "OK", parent);
}
