// Pages from outside: the refusal check before a page is read, and the import of page
// data strings (a single page into a page, several pages as preset files).
#include "storage/LoadSave.h"

#include "model/PageModel.h"
#include "storage/PageXmlPart.h"
#include "storage/StorageOwner.h"
#include "tools/BuildConfig.h"
#include "tools/LeadingNumbers.h"
#include "tools/OutputFile.h"
#include "tools/SafePaths.h"
#include "tools/Tools.h"
#include "tools/UserInteraction.h"
#include "tools/XmlInput.h"

namespace
{
// Equal strings return false before the comparison runs, so a file carrying exactly our version is
// never treated as newer.
bool isNewerVersion (const juce::String& fileVersion, const juce::String& ownVersion)
{
    return fileVersion != ownVersion && Tools::isVersionString1BiggerThanVersionString2 (fileVersion, ownVersion);
}

//==============================================================================
// Import of several files

enum class OverwriteChoice { undecided, always, never, askForEach };

// One record per entry that was not written; they are collected so that every failure appears in a
// single message after the loop rather than in one box per file.
struct FailedFile
{
    juce::File file;
    juce::String reason;
};

// Whole content replaced, UTF-8 without byte-order mark, "\r\n" line ends; missing
// parent folders are made.
bool writeDocument (const juce::File& target, const juce::String& text)
{
    // The parent folder is made first, so a target in a package folder that does not exist yet can
    // still be written; if that folder cannot be made, the write is not attempted.
    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    // An empty string from writeText counts as success; any other result makes this return false.
    return OutputFile::writeText (target, text, "\r\n").isEmpty();
}

// Opens a non-native save chooser at the target, offering only files with the target's own
// extension. It returns juce::File() when the user cancels, and callers compare against that
// value. Because warnAboutOverwriting is set, the chooser asks before replacing the file the user
// picks.
juce::File askForTarget (const juce::File& target, juce::Component* topView)
{
    UserInteraction::FileChooserRequest request;
    request.title = "Overwrite file";
    request.initialFileOrDirectory = target;
    request.filePatterns = "*" + target.getFileExtension();
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                  | juce::FileBrowserComponent::warnAboutOverwriting;
    request.useNativeDialog = false;
    request.parent = topView;

    const auto chosen = UserInteraction::get().runFileChooser (request);
    return chosen.isEmpty() ? juce::File() : chosen.getFirst();
}

// Asks once whether to save at all, then handles each entry in turn: a containment check, the
// overwrite decision, conversion of the datastring, and the write. After the loop it notifies the
// host and page, then shows either a success box or the list of failures. With a null model, the
// dialogs have no parent and nothing is notified.
void importSeveralFiles (const juce::Array<FilenameAndDatastring>& entries, StorageOwner* model)
{
    auto* topView = model != nullptr ? model->getDialogParent() : nullptr;
    auto& ui = UserInteraction::get();

    if (! Tools::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "Saving files",
                                  "Several files were found inside the container. Save all these files to disc?",
                                  "Yes", "No", topView, nullptr))
        return;

    const auto& baseFolder = LoadSave::presetsDirectory();
    // Stays undecided until the first entry whose target already exists; after that the user's
    // answer applies to every later entry in this import.
    auto choice = OverwriteChoice::undecided;
    juce::Array<FailedFile> failed;

    for (const auto& entry : entries)
    {
        // The filename is used as the path itself, so the presets-folder containment check below
        // decides whether it may be written at all.
        juce::File target (entry.filename);

        if (! SafePaths::isInsideWithoutLinks (baseFolder, target))
        {
            failed.add ({ target, "outside the presets folder" });
            continue;
        }

        // Targets that do not exist yet skip the overwrite decision and go straight to conversion
        // and writing.
        if (target.existsAsFile())
        {
            bool askForThisFile = false;

            switch (choice)
            {
                case OverwriteChoice::undecided:
                {
                    // Button 1 means always and button 2 means never. Any other answer, the third
                    // button included, asks about this file now and switches the mode to
                    // askForEach at the line below.
                    const int answer = Tools::showThreeButtonBox (juce::MessageBoxIconType::NoIcon, "Overwriting files",
                                                                  "At least one file was found that already exists. What should we do?",
                                                                  "Always overwrite", "Never overwrite", "Ask me for each file",
                                                                  topView);
                    if (answer == 1)
                        choice = OverwriteChoice::always;
                    else if (answer == 2)
                        choice = OverwriteChoice::never;
                    else
                        askForThisFile = true;
                    break;
                }

                // These modes need no work here; never is acted on just after the switch.
                case OverwriteChoice::always:     break;
                case OverwriteChoice::never:      break;
                case OverwriteChoice::askForEach: askForThisFile = true; break;
            }

            // This also skips the very file that prompted the question, when the user has just
            // answered never.
            if (choice == OverwriteChoice::never)
                continue;

            if (askForThisFile)
            {
                // Recording askForEach here also stores the third-button answer from the undecided
                // case, so later existing files go straight to the chooser.
                choice = OverwriteChoice::askForEach;
                const auto chosen = askForTarget (target, topView);

                // A cancelled chooser skips the file without adding it to the failures.
                if (chosen == juce::File())
                    continue;

                // The file keeps its original extension, because the data written is meant for
                // that file type.
                const auto extension = target.getFileExtension();

                if (chosen.getFileExtension() == extension)
                {
                    target = chosen;   // the dialog asked before replacing it
                }
                else
                {
                    // The dialog's question was about the chosen name, not this one.
                    target = chosen.withFileExtension (extension);

                    // Example: for "Deep.pge", choosing "Other.txt" gives the target "Other.pge".
                    // The chooser never asked about that name, so an existing file there is
                    // reported rather than replaced.
                    if (target.exists())
                    {
                        failed.add ({ target, "exists already" });
                        continue;
                    }
                }
            }
        }

        // Conversion happens only after the target is settled, so a user may choose a name for an
        // entry whose data then proves unreadable; that entry is reported as a failure.
        const auto text = LoadSave::convertDatastringToString (entry.datastring);

        if (text.isEmpty())
        {
            failed.add ({ target, "no readable data" });
            continue;
        }

        if (! writeDocument (target, text))
            failed.add ({ target, "could not be written" });
    }

    // The host and the page's listeners are told about the change whenever the page allows
    // notifications, even if some files failed, since others may have been written.
    if (model != nullptr)
    {
        if (auto* page = model->getCurrentPage(); page != nullptr && page->mayNotify())
        {
            model->informHostAboutChanges();
            page->sendActionMessage (PageModel::presetListHasChangedMessage);
        }
    }

    // Entries skipped by the never choice or by a cancelled chooser are not failures, so they
    // still lead to the success message.
    if (failed.isEmpty())
    {
        const auto& config = model != nullptr ? model->getBuildConfig() : BuildConfig::current();
        // The build configuration decides which success text is shown: with flavour "2", the user
        // is told to reload the plug-in.
        const bool generator = config.isFlavour ("2");
        ui.showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Success!",
                                generator ? "Please reload the plug-in to work with the new presets."
                                          : "You can find the new files in the preset list now.",
                                "OK", topView);
        return;
    }

    // Each failure gets its own line, with its full path and reason, after a blank line.
    juce::String message ("These files were not saved:\n");

    for (const auto& f : failed)
        message << "\n" << f.file.getFullPathName() << " (" << f.reason << ")";

    ui.showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Error", message, "OK", topView);
}

// Returns silently when there is no owning model, no LoadSave, no readable text or no parsable
// XML. Only a refusal or a load failure reaches the user, and only when reportToUser is set.
// Passing false, false leaves page settings and channels out of the load.
void pasteSinglePage (const FilenameAndDatastring& entry, PageModel* page, bool reportToUser)
{
    auto* model = page != nullptr ? StorageOwner::of (page->owner) : nullptr;

    if (model == nullptr || model->getLoadSave() == nullptr)
        return;

    const auto text = LoadSave::convertDatastringToString (entry.datastring);

    if (text.isEmpty())
        return;

    auto xml = XmlInput::parse (text);

    if (xml == nullptr)
        return;

    auto& loadSave = *model->getLoadSave();

    // The reason shown comes from errorText, which either the refusal check or the page reader
    // fills in.
    if (loadSave.setPageModelFromXmlUnlessRefused (page, xml.get(), false, false) || ! reportToUser)
        return;

    UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Error",
                                                "Couldn't load the data. Reason:\n" + loadSave.errorText,
                                                "OK", model->getDialogParent());
}
}

//==============================================================================
juce::String LoadSave::getRefusalOfPageXml (const juce::XmlElement* xml) const
{
    // The checks run in order and the first hit wins: a wrong root tag, then a newer page version
    // (skipped in the generator flavour), then, only when a sub-project exists, each subProject
    // child's product name and version. An empty string means the XML is accepted. A missing
    // versionCode is read as "1.0".
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("page"))
        return fileFormatNotCompatibleText;

    if (! isGeneratorFlavour() && isNewerVersion (xml->getStringAttribute ("versionCode", "1.0"), getPageVersionCode()))
        return newerVersionText;

    if (! hasSubProject())
        return {};

    const auto ownName = owner->getPageXmlPart()->getProjectName();
    const auto ownVersion = Tools::getSmallVersionString (TONALYX_VERSION_STRING);

    for (auto* child : xml->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("subProject"))
            continue;

        // A subProject without a projectName attribute passes the product check and is tested only
        // for its version.
        if (child->hasAttribute ("projectName") && child->getStringAttribute ("projectName") != ownName)
            return differentProductText;

        if (isNewerVersion (child->getStringAttribute ("versionCode", "1.0"), ownVersion))
            return newerVersionText;
    }

    return {};
}

// On a refusal the page is left untouched, because setPageModelFromXml, which re-initialises the
// page, is never reached. Callers read the reason from errorText in the same way as for a failed
// load.
bool LoadSave::setPageModelFromXmlUnlessRefused (PageModel* page, const juce::XmlElement* xml,
                                                 bool withPageSettings, bool withChannels)
{
    const auto refusal = getRefusalOfPageXml (xml);

    if (refusal.isNotEmpty())
    {
        errorText = refusal;
        return false;
    }

    return setPageModelFromXml (page, xml, withPageSettings, withChannels);
}

// The identity compared here and flavour "2" both accept both type ids. Any other build accepts
// only its own id, so an unknown identity gives { "theType" }.
juce::StringArray LoadSave::getAcceptedPageTypeIds (const BuildConfig& config)
{
    if (config.productIdentity == "Embrosa" || config.isFlavour ("2"))
        return { "emp1", "txp1" };

    return { getPageTypeId (config.productIdentity) };
}

// Any identity other than the two listed maps to the type id "theType".
juce::String LoadSave::getPageTypeId (const juce::String& productIdentity)
{
    if (productIdentity == "Tonalyx")
        return "txp1";
    if (productIdentity == "Embrosa")
        return "emp1";
    return "theType";
}

// Collects every datastring in the text (filenames resolved against the presets folder) and keeps
// only the accepted types. One entry is pasted into the page, none gives a message when
// reportToUser is set, and several go to the multi-file import whatever reportToUser says. A null
// page also gives a null model: one entry then does nothing, and several are imported without
// notification.
void LoadSave::handleTvlString (PageModel* page, juce::String text, bool reportToUser)
{
    auto* model = page != nullptr ? StorageOwner::of (page->owner) : nullptr;
    const auto& config = model != nullptr ? model->getBuildConfig() : BuildConfig::current();

    const auto entries = getOnlyACertainTypeOfDatastring (getAllDatastringsAndFilenamesFromString (text, presetsDirectory()),
                                                          getAcceptedPageTypeIds (config));

    if (entries.size() == 1)
    {
        pasteSinglePage (entries.getReference (0), page, reportToUser);
    }
    else if (entries.isEmpty())
    {
        if (reportToUser)
            UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "No Data",
                                                        "Sorry, no compatible data was found.", "OK",
                                                        model != nullptr ? model->getDialogParent() : nullptr);
    }
    else
    {
        importSeveralFiles (entries, model);
    }
}

// Needs the page's owning model for its build configuration. Only the first accepted entry is
// loaded, and any further entries in the text are ignored.
bool LoadSave::loadFirstPageDataString (PageModel* page, const juce::String& text)
{
    auto* model = page != nullptr ? StorageOwner::of (page->owner) : nullptr;

    if (model == nullptr)
        return false;

    const auto xml = parseFirstPageDataString (model->getBuildConfig(), text);
    return xml != nullptr && loadPageXml (page, *xml);
}

// Returns null when no entry of an accepted type is found; the parse of the first entry may also
// give null when its text is not valid XML.
std::unique_ptr<juce::XmlElement> LoadSave::parseFirstPageDataString (const BuildConfig& config, const juce::String& text)
{
    const auto entries = getOnlyACertainTypeOfDatastring (getAllDatastringsAndFilenamesFromString (text, presetsDirectory()),
                                                          getAcceptedPageTypeIds (config));

    if (entries.isEmpty())
        return nullptr;

    return XmlInput::parse (convertDatastringToString (entries.getReference (0).datastring));
}

// Loads without page settings or channels, then applies octaveShift separately. The page reader
// only reads that attribute when page settings are included, so without this line it would be
// lost.
bool LoadSave::loadPageXml (PageModel* page, const juce::XmlElement& xml)
{
    auto* model = page != nullptr ? StorageOwner::of (page->owner) : nullptr;

    auto* loadSave = model != nullptr ? model->getLoadSave() : nullptr;

    if (loadSave == nullptr || ! loadSave->setPageModelFromXmlUnlessRefused (page, &xml, false, false))
        return false;

    page->setOctaveShift (LeadingNumbers::readInt (xml.getStringAttribute ("octaveShift")));
    return true;
}
