// The page and pattern commands of the page header, the pattern editor and the pattern
// rows: copy and paste through the model's copy texts, page and pattern files, data-string
// files and the hand-over of a pattern to the MIDI converter.
#include "core/PluginModel.h"

#include "converter/MidiConverterModel.h"
#include "library/TagBrowserDataModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"
#include "tools/TextInput.h"
#include "tools/UserInteraction.h"
#include "tools/XmlInput.h"
#include "tools/OutputFile.h"
#include "tools/SafePaths.h"

namespace
{
// Files bigger than this are not read: no page, pattern or data-string file comes near
// it, and the whole file would be held in memory.
constexpr juce::int64 maxInputFileBytes = 64 * 1024 * 1024;

// Page number given to the page that a flavour "2" load builds when it is passed no page. That
// page belongs to the chooser callback and is gone when the callback returns.
constexpr int scratchImportPageNumber = 424242;

// Titles of the file choosers that the load and save commands below open.
const char* const openTitle = "Choose a file to open...";
const char* const saveTitle = "Save as...";

// A null element gives an empty string, and the paste commands treat an empty copy text as nothing
// to paste.
juce::String documentText (const std::unique_ptr<juce::XmlElement>& xml)
{
    return xml != nullptr ? xml->toString() : juce::String();
}

// Every file this code reads goes through here, so the size limit above holds for page, pattern
// and data-string files alike.
bool readInputFile (const juce::File& file, juce::String& text)
{
    return TextInput::readFile (file, text, maxInputFileBytes);
}

// Null when the file can't be read or its text gives no element. The callers stop on null before
// their page or pattern is touched.
std::unique_ptr<juce::XmlElement> parseInputFile (const juce::File& file)
{
    juce::String text;

    if (! readInputFile (file, text))
        return nullptr;

    return XmlInput::parse (text);
}

// The path of the last chosen result: a local file's full path, else the address.
juce::String pathOfLastResult (const juce::Array<juce::URL>& results)
{
    // Empty when the chooser returns nothing, as after a cancel; the save callbacks stop on an
    // empty path.
    if (results.isEmpty())
        return {};

    // When several results come back, only the last one counts. Of three chosen files, for
    // example, the third is loaded or written.
    const auto& url = results.getReference (results.size() - 1);
    // A result that is not a local file keeps its address form without parameters. That form does
    // not start with '/', so fileForPath resolves it inside the presets folder.
    return url.isLocalFile() ? url.getLocalFile().getFullPathName() : url.toString (false);
}

juce::File fileForPath (const juce::String& path)
{
    // An empty path gives a default File rather than the presets folder itself.
    if (path.isEmpty())
        return {};

    // A relative path names a file in the presets folder and stays inside it.
    return path.startsWithChar ('/') ? SafePaths::absolute (path) : SafePaths::resolveInside (LoadSave::presetsDirectory(), path);
}

// Returns the error, empty on success.
juce::String writeDocument (const juce::File& file, const juce::String& text)
{
    // Writes with CRLF line ends. The callers show any non-empty return in their error box.
    return OutputFile::writeText (file, text, "\r\n");
}

UserInteraction::FileChooserRequest chooserRequest (const juce::String& title, const juce::File& start,
                                                    const juce::String& patterns, bool save, juce::Component* parent)
{
    // The one chooser setup behind every load and save here: files only, a native dialog, and in
    // save mode a warning before an existing file is overwritten.
    UserInteraction::FileChooserRequest request;
    request.title = title;
    request.initialFileOrDirectory = start;
    request.filePatterns = patterns;
    request.flags = juce::FileBrowserComponent::canSelectFiles
                  | (save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                          : juce::FileBrowserComponent::openMode);
    request.useNativeDialog = true;
    request.parent = parent;
    return request;
}
}

//==============================================================================
// Copy texts

void PluginModel::copyPage (PageModel* page, int index, bool internal)
{
    // Without a loader no text can be made, so the earlier copy text stays as it was.
    if (page == nullptr || loadSave == nullptr)
        return;

    // An index of -1 stands for the page that is current at the moment of copying.
    const auto text = documentText (loadSave->getXmlForPageModel (page, index == -1 ? currentPageNumber.load() : index, true));

    // An internal copy fills the backup string, which only an internal paste reads. It leaves the
    // user's copy alone and announces nothing.
    if (internal)
    {
        pageBackupString = text;
        return;
    }

    pageCopyString = text;
    sendActionMessage (pastePageIsPossibleMessage);
}

void PluginModel::pasteToPage (PageModel* page, bool internal)
{
    // Picked before the checks, so an empty source string ends the paste just as a missing page
    // does.
    const auto& text = internal ? pageBackupString : pageCopyString;

    if (page == nullptr || loadSave == nullptr || text.isEmpty())
        return;

    auto xml = XmlInput::parse (text);

    if (xml == nullptr)
        return;

    // Refused before the page is reset (a sub-project element of another product or a
    // newer version): the page stays as it was and the project needs no saving.
    if (loadSave->setPageModelFromXmlUnlessRefused (page, xml.get(), true, true))
        informHostAboutChanges();
}

void PluginModel::copyPattern (PatternModel* pattern)
{
    if (pattern == nullptr || loadSave == nullptr)
        return;

    // Every pattern copy is taken with index 0 and replaces any earlier pattern copy.
    patternCopyString = documentText (loadSave->getXmlForPatternModel (pattern, 0));
    sendActionMessage (pastePatternIsPossibleMessage);
}

void PluginModel::pasteToPattern (PatternModel* pattern)
{
    if (pattern == nullptr || loadSave == nullptr || patternCopyString.isEmpty())
        return;

    if (auto xml = XmlInput::parse (patternCopyString))
        loadSave->setPatternModelFromXml (pattern, xml.get(), true, true);
}

//==============================================================================
// Page files

bool PluginModel::loadPageFromFilename (PageModel* page, const juce::String& path)
{
    // Returns true only when the page took the file's content. Every other path returns false.
    if (page == nullptr || loadSave == nullptr)
        return false;

    // A relative path is looked up inside the presets folder; an absolute one is taken as it
    // stands.
    auto xml = parseInputFile (fileForPath (path));

    if (xml == nullptr)
        return false;

    if (loadSave->setPageModelFromXmlUnlessRefused (page, xml.get(), false, true))
    {
        informHostAboutChanges();
        return true;
    }

    // A refusal without error text stays silent. Otherwise the reason is shown over the editor in
    // a box that does not block.
    if (loadSave->errorText.isNotEmpty())
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Attention",
                                                    "Couldn't load file. Reason:\n" + loadSave->errorText, "OK", editorHooks.editor);
    return false;
}

void PluginModel::loadPage (PageModel* page, int)
{
    // Flavour "2" offers only .tvl files; the others offer .pge as well.
    auto request = chooserRequest (openTitle, LoadSave::presetsDirectory(),
                                   isFlavour ("2") ? "*.tvl" : "*.pge; *.tvl", false, editorHooks.mainContentComponent);

    fileChooser.reset();
    fileChooser = UserInteraction::get().launchFileChooser (request, [this, page] (const juce::Array<juce::URL>& results)
    {
        std::unique_ptr<PageModel> scratch;
        auto* target = page;

        // Only flavour "2" gives a missing page a scratch page. Elsewhere a null page can reach
        // loadPageFromFilename, which then returns false at once.
        if (target == nullptr && isFlavour ("2"))
        {
            scratch = std::make_unique<PageModel> (this, scratchImportPageNumber);
            target = scratch.get();
        }

        const auto path = pathOfLastResult (results);

        // The test is on the lower-cased ending "tvl", without the dot, so "song.TVL" also takes
        // this branch.
        if (path.toLowerCase().endsWith ("tvl"))
        {
            const juce::File file (fileForPath (path));

            // A .tvl file that is not there ends the load quietly, with no message.
            if (! file.existsAsFile())
                return;

            juce::String text;

            if (! readInputFile (file, text))
            {
                LoadSave::handleTvlString (target, {}, true);   // too big to be ours: "No Data"
                return;
            }

            // An empty file is ignored, while a file that could not be read still reaches the
            // handler above with empty data.
            if (text.isNotEmpty())
                LoadSave::handleTvlString (target, text, true);

            return;
        }

        // Every other ending, .pge included, goes through the XML page loader, which shows its own
        // refusal text.
        loadPageFromFilename (target, path);
    });
}

void PluginModel::savePage (PageModel* page, int index)
{
    if (page == nullptr || loadSave == nullptr)
        return;

    // The text is taken when the command is given and captured by value. Edits made while the
    // dialog is open are therefore not in the saved file.
    const auto text = documentText (loadSave->getXmlForPageModel (page, index, false));
    auto request = chooserRequest (saveTitle, LoadSave::lastPresetsDirectory().getChildFile ("preset.pge"), "*.pge",
                                   true, editorHooks.mainContentComponent);

    fileChooser.reset();
    fileChooser = UserInteraction::get().launchFileChooser (request, [this, page, text] (const juce::Array<juce::URL>& results)
    {
        auto path = pathOfLastResult (results);

        if (path.isEmpty())
            return;

        // Adds the extension only when it is missing: "MyPreset" becomes "MyPreset.pge", while
        // "A.PGE" is kept as it is.
        if (! path.toLowerCase().endsWith (".pge"))
            path << ".pge";

        // Unlike pattern saves, the path is not passed through fileForPath. It is only made a
        // legal path name.
        const juce::File file (juce::File::createLegalPathName (path));

        if (const auto error = writeDocument (file, text); error.isNotEmpty())
        {
            UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Error",
                                                        "Couldn't save the file:\n" + file.getFullPathName() + "\n" + error,
                                                        "OK", editorHooks.editor);
            return;
        }

        const auto& presets = LoadSave::presetsDirectory();
        const auto folder = file.getParentDirectory();
        // The next page save opens where this one went, but only when that folder lies inside the
        // presets folder; otherwise it opens in the presets folder.
        LoadSave::lastPresetsDirectory() = folder.isAChildOf (presets) ? folder : presets;

        // Only flavour "0" brings the new file into the tag browser's database.
        if (isFlavour ("0") && tagBrowserDataModel != nullptr)
        {
            // A scan under its window that runs now scans again for the new file.
            if (presetScanTask != nullptr)
            {
                // With a scan under way, this call only marks a rescan, which runs when that scan
                // ends.
                runPresetScanTask();
            }
            else
            {
                // With no scan running, the scan runs right here on this thread, with no progress
                // window, and any text about an unfinished scan is shown afterwards.
                tagBrowserDataModel->scanBaseDirectoryNonThreaded (nullptr);
                tagBrowserDataModel->wasScannedInThisInstance = true;
                reportUnfinishedPresetScan();
            }
        }

        // The host notice and the preset-list message are tied to the current page, which need not
        // be the page that was saved.
        if (auto* current = getCurrentPage(); current != nullptr && current->mayNotify())
        {
            informHostAboutChanges();
            current->sendActionMessage (PageModel::presetListHasChangedMessage);
        }

        // Lets the preset list settle before the name changes.
        for (int i = 0; i < 40; ++i)
            juce::Thread::sleep (10);

        // The saved page takes its preset name from the file that was just written.
        page->setPresetName (LoadSave::getPresetName (file));
    });
}

//==============================================================================
// Pattern files

void PluginModel::savePattern (PatternModel* pattern)
{
    if (pattern == nullptr || loadSave == nullptr)
        return;

    // As with pages, the text is fixed before the dialog opens.
    const auto text = documentText (loadSave->getXmlForPatternModel (pattern, 0));
    auto request = chooserRequest (saveTitle, LoadSave::patternsDirectory().getChildFile ("pattern.ptn"), "*.ptn",
                                   true, editorHooks.mainContentComponent);

    fileChooser.reset();
    fileChooser = UserInteraction::get().launchFileChooser (request, [this, text] (const juce::Array<juce::URL>& results)
    {
        const auto path = pathOfLastResult (results);

        if (path.isEmpty())
            return;

        // Unlike page saves, no extension is added, and a relative result is placed inside the
        // presets folder.
        const juce::File file (fileForPath (path));

        if (const auto error = writeDocument (file, text); error.isNotEmpty())
            UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Error",
                                                        "Couldn't save the file:\n" + file.getFullPathName() + "\n" + error,
                                                        "OK", editorHooks.editor);
    });
}

void PluginModel::loadPattern (PatternModel* pattern)
{
    if (pattern == nullptr)
        return;

    auto request = chooserRequest (openTitle, LoadSave::patternsDirectory(), "*.ptn", false, editorHooks.mainContentComponent);

    fileChooser.reset();
    fileChooser = UserInteraction::get().launchFileChooser (request, [this, pattern] (const juce::Array<juce::URL>& results)
    {
        // A cancelled dialog leaves an empty path, which reaches parseInputFile as a default File.
        auto xml = parseInputFile (fileForPath (pathOfLastResult (results)));

        if (xml == nullptr || loadSave == nullptr)
            return;

        // A refused pattern element is not touched by the reader.
        if (! loadSave->setPatternModelFromXml (pattern, xml.get(), true, true) && loadSave->errorText.isNotEmpty())
            UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Attention",
                                                        "Couldn't load file. Reason:\n" + loadSave->errorText, "OK", editorHooks.editor);
    });
}

//==============================================================================
// MIDI converter

void PluginModel::showMidiConverterComponent (PatternModel* pattern)
{
    auto* converter = midiConverterModel.get();

    // Without a dialog to show it, nobody could take the conversion back out of the pattern.
    if (pattern == nullptr || converter == nullptr || ! editorHooks.showMidiConverterDialog)
        return;

    // The converter receives the pattern along with its text over the area 0 to length, and its
    // ticks per step follow the pattern's note length.
    converter->setTargetPattern (pattern, pattern->getPatternStringForArea (0, pattern->length));
    converter->setTicksPerStep (pattern->noteLength);
    converter->setPatternModelToCurrentState();
    editorHooks.showMidiConverterDialog();
}
