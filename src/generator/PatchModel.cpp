#include "generator/PatchModel.h"

#include <algorithm>

#include <filesystem>

#include "storage/StorageOwner.h"
#include "tools/BuildConfig.h"
#include "tools/CleanupOnSignal.h"
#include "tools/OutputFile.h"
#include "core/RenderCaches.h"
#include "generator/GeneratorModel.h"
#include "generator/RenderModel.h"
#include "generator/RenderSettings.h"
#include "model/PageModel.h"
#include "tools/LeadingNumbers.h"
#include "storage/LoadSave.h"
#include "tools/SafePaths.h"
#include "tools/StringTools.h"
#include "tools/TextInput.h"
#include "tools/Tools.h"
#include "tools/XmlInput.h"

namespace
{
// Line ends "\n", "\r\n" and "\r" alike; no empty last line for a text that ends with one.
juce::StringArray splitIntoLines (const juce::String& text)
{
    const auto normalised = StringTools::replaceAll (text, "\r\n", "\n").replaceCharacter ('\r', '\n');
    juce::StringArray lines;
    lines.addLines (normalised);

    if (normalised.endsWithChar ('\n') && ! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    return lines;
}

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::path (file.getFullPathName().toStdString()), error);
}

bool isMadeOnlyOfDots (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly (".");
}
}

PatchModel::PatchModel (RenderModel* model, GeneratorModel* generator)
    : renderModel (model), generatorModel (generator)
{
}

PatchModel::~PatchModel()
{
    // Deleted and no longer a stop's to remove in one step: a stop never removes the name
    // once another process may have taken it.
    for (const auto& file : temporaryMidiFiles)
    {
        CleanupOnSignal::Guard guard;

        if (file.existsAsFile())
            file.deleteFile();

        CleanupOnSignal::forgetFile (file.getFullPathName().toRawUTF8());
    }
}

void PatchModel::init()
{
    variablesFromScript.clear();

    const std::pair<const char*, juce::String> defaults[] = {
        { "Name", name },
        { "Tags", {} },
        { "Additional tags", {} },
        { "Remove tags", {} },
        { "NumberOfBeats", "1" },
        { "PostprocessingVelocityRnd", "0" },
        { "PostprocessingPositionRnd", "0" },
        { "Type", "simple" },
        { "Package", generalCollection },
        { "Info", {} },
        { "PresetType", {} },
        { "Origin", {} },
    };

    for (const auto& entry : defaults)
        variablesFromScript.set (entry.first, entry.second);

    gainModificator = 1.0f;
    isFavorite = -1;
    pages.clear();
}

void PatchModel::setName (const juce::String& newName)
{
    if (newName == name)
        return;

    name = newName;
    nameBase = newName.trimCharactersAtEnd ("0123456789").trim();
    sendIfEnabled (newNameMessage);
}

void PatchModel::setModelFromScript (const juce::String& newScript)
{
    if (newScript == script)
        return;

    init();
    script = newScript;
    readScript();
    sendIfEnabled (newScriptMessage);
}

void PatchModel::readScript()
{
    const auto lines = splitIntoLines (script);

    for (const auto& line : lines)
    {
        const auto text = line.trim();

        if (text.isEmpty())
            continue;

        if (text.contains ("IfEvent"))
        {
            isAllowedToCalculateNumberOfBeatsRequiredByPatch = false;
            continue;
        }

        if (text.contains ("AfterFX:"))
        {
            afterFX.add (text.fromFirstOccurrenceOf (":", false, false).trim());
            continue;
        }

        if (! text.containsChar (':'))
            continue;

        const auto key = StringTools::replaceAll (text.upToFirstOccurrenceOf (":", false, false), "Default ", {}).trim();

        if (variablesFromScript.contains (key))
            variablesFromScript.set (key, text.fromFirstOccurrenceOf (":", false, false).trim());
    }

    nameBase = variablesFromScript["Name"];
    name = generatorModel != nullptr ? generatorModel->makeUniqueName (nameBase) : nameBase;
    addTags (variablesFromScript["Tags"]);
    addTags (variablesFromScript["Additional tags"]);
    readPagesFromScript();
}

void PatchModel::readPagesFromScript()
{
    pages.clear();
    const auto lines = splitIntoLines (script);

    // A page runs from its "Page " line up to and including the next one; a "Page " line
    // that ends the script opens no page. The plug-in has twelve pages: later ones are left out.
    juce::Array<int> pageLines;

    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith ("Page "))
            pageLines.add (i);

    for (int k = 0; k < pageLines.size() && pages.size() < maxPages; ++k)
    {
        const int first = pageLines[k];

        if (first == lines.size() - 1)
            break;

        const int last = k + 1 < pageLines.size() ? pageLines[k + 1] : lines.size() - 1;
        juce::String text;

        for (int i = first; i <= last; ++i)
            text << lines[i] << "\n";

        pages.add (new PatchPageModel (this, pages.size(), text));
    }
}

void PatchModel::preparePages()
{
    if (renderModel != nullptr)
        preparePages (*renderModel, nullptr);
}

// A page data text decoded into its page element (null when it holds none). A render
// context keeps what it decoded lately: presets share pages, pages are prepared twice a
// render, and decoding builds XML, whose names go through a process-wide pool that
// render threads would queue for.
std::shared_ptr<const juce::XmlElement> PatchModel::parsedPageDataText (RenderModel& model, const juce::String& text)
{
    auto& owner = model.getOwner();

    if (! owner.isRenderContext)
        return LoadSave::parseFirstPageDataString (owner.getBuildConfig(), text);

    auto& caches = model.getRenderCaches();
    auto& parsed = caches.parsedPages;
    const auto hash = text.hashCode64();
    const auto use = ++caches.parsedPagesUses;

    for (auto& entry : parsed)
        if (entry.hash == hash && entry.text == text)
        {
            entry.lastUse = use;
            return entry.xml;
        }

    std::shared_ptr<const juce::XmlElement> xml = LoadSave::parseFirstPageDataString (owner.getBuildConfig(), text);
    RenderCaches::ParsedPage entry { text, hash, xml, use };

    if (parsed.size() < RenderCaches::maxParsedPages)
        parsed.push_back (std::move (entry));
    else
        *std::min_element (parsed.begin(), parsed.end(),
                           [] (const auto& a, const auto& b) { return a.lastUse < b.lastUse; }) = std::move (entry);

    return xml;
}

bool PatchModel::loadPageDataText (RenderModel& model, PageModel* page, const juce::String& text)
{
    const auto xml = parsedPageDataText (model, text);
    return xml != nullptr && LoadSave::loadPageXml (page, *xml);
}

// Keyed by the stretch that holds the data strings, so that presets differing only in
// their other lines share one entry.
bool PatchModel::loadParsedRenderPage (RenderModel& model, PageModel* page, const juce::String& text)
{
    const int first = text.indexOf ("tvls"), last = text.lastIndexOf ("tvle");
    return loadPageDataText (model, page, first >= 0 && last > first ? text.substring (first, last + 4) : text);
}

namespace
{
// True when a page element's data string, made and decoded again, would load on the
// model's pages: the model takes generated pages, and the decoder can name the entry.
bool takesGeneratedPages (RenderModel& model)
{
    return LoadSave::getAcceptedPageTypeIds (model.getOwner().getBuildConfig()).contains (PatchPageModel::generatedTypeId)
        && LoadSave::presetsDirectory().getFullPathName().isNotEmpty();
}

// Whether a page source holds the same data as the text or element given: elements are
// compared as elements; an element and a text only when the text is a bare generated
// data string (a rare case, so the element's data string is made only then).
bool isGeneratedDataString (const juce::String& text)
{
    const auto frame = juce::String (PatchPageModel::generatedTypeId);
    return text.startsWith ("tvls" + frame + "_") && text.endsWith ("_" + frame + "tvle");
}

juce::String dataStringOf (const juce::XmlElement& xml)
{
    return LoadSave::convertStringToDatastring (xml.toString(), PatchPageModel::generatedTypeId);
}

bool holds (const RenderCaches::PageSource& source, const juce::String& text)
{
    if (source.xml == nullptr)
        return source.dataString == text;

    return isGeneratedDataString (text) && dataStringOf (*source.xml) == text;
}

bool holds (const RenderCaches::PageSource& source, const std::shared_ptr<const juce::XmlElement>& xml)
{
    if (source.xml != nullptr)
        return source.xml == xml || source.xml->isEquivalentTo (xml.get(), false);

    return isGeneratedDataString (source.dataString) && dataStringOf (*xml) == source.dataString;
}
}

// Loads the first page data string of text into page index of the model and returns the
// octave shift it carries (0 when nothing loaded). A render context remembers what each of
// its pages was last loaded from, so the same data again (a fixed page, a "simple:"
// preset, the second preparation of a render) is not loaded again.
int PatchModel::loadRenderPage (RenderModel& model, int index, const juce::String& text)
{
    auto* page = model.getPage (index);
    auto& sources = model.getRenderCaches().pageSources;

    if (! model.getOwner().isRenderContext || index >= (int) sources.size())
        return LoadSave::loadFirstPageDataString (page, text) ? page->octaveShift : 0;

    auto& source = sources[(size_t) index];

    if (source.valid && holds (source, text))
        return source.octaveShift;

    source.valid = loadParsedRenderPage (model, page, text);
    source.dataString = text;
    source.xml.reset();
    source.octaveShift = source.valid ? page->octaveShift : 0;
    return source.octaveShift;
}

// The same for what a page record holds: its page element is loaded as it is, which is
// what its data string would give, without making and decoding that string.
int PatchModel::loadRenderPage (RenderModel& model, int index, const PatchPageModel& record)
{
    const auto& xml = record.getPageXml();

    if (xml == nullptr || ! takesGeneratedPages (model))
        return loadRenderPage (model, index, record.getDataString());

    auto* page = model.getPage (index);
    auto& sources = model.getRenderCaches().pageSources;

    if (! model.getOwner().isRenderContext || index >= (int) sources.size())
        return LoadSave::loadPageXml (page, *xml) ? page->octaveShift : 0;

    auto& source = sources[(size_t) index];

    if (source.valid && holds (source, xml))
        return source.octaveShift;

    source.valid = LoadSave::loadPageXml (page, *xml);
    source.dataString = {};
    source.xml = xml;
    source.octaveShift = source.valid ? page->octaveShift : 0;
    return source.octaveShift;
}

int PatchModel::renderOctaveShift (const RenderSettings* settings) const
{
    if (settings != nullptr)
        return settings->octaveShift;

    return generatorModel != nullptr ? generatorModel->octaveShift : 0;
}

void PatchModel::preparePages (RenderModel& renderModel, const RenderSettings* settings)
{
    if (renderModel.getNumPages() == 0)
        return;

    if (! pages.isEmpty())
    {
        for (int i = 0; i < pages.size() && i < renderModel.getNumPages(); ++i)
        {
            renderModel.setCurrentPageNumber (i, false);
            auto* page = renderModel.getPage (i);
            auto* record = pages[i];

            if (! record->isFixed)
                record->generateTvlStringEtcFromOriginalScript (renderModel, settings);

            // The page gets the octave shift its data string carries, plus the render's
            // octave and the record's pitch, so each record shifts its own page once
            // however often pages are prepared.
            const int octave = loadRenderPage (renderModel, i, *record);
            page->setOctaveShift (octave + renderOctaveShift (settings) + record->pitch);

            if (record->pitch != 0)
                octaveShiftApplied = true;
        }

        renderModel.setCurrentPageNumber (0, false);

        if (nameBase.equalsIgnoreCase ("Chords"))
            for (auto* record : pages)
                record->pitch = 0;

        return;
    }

    if (script.containsIgnoreCase ("simple:"))
    {
        // The script carries one page data string; the loader finds it inside the text.
        renderModel.setCurrentPageNumber (0, false);
        const int octave = loadRenderPage (renderModel, 0, script);
        renderModel.getPage (0)->setOctaveShift (octave + renderOctaveShift (settings));
    }
    else if (script.contains ("FromFile:"))
    {
        renderModel.setCurrentPageNumber (0, false);
        renderModel.getRenderCaches().pageSources[0] = {};
        loadPageFromFile (renderModel);
    }
}

// Only a regular ".pge" file of at most maxPageFileBytes inside the presets folder, or
// inside the product's own preset folder, with no link on the way, is read.
void PatchModel::loadPageFromFile (RenderModel& renderModel)
{
    juce::String path;

    for (const auto& line : splitIntoLines (script))
        if (line.contains ("FromFile:"))
            path = StringTools::replaceAll (line, "FromFile:", {}).trim();

    const auto file = SafePaths::absolute (path);

    auto* loadSave = renderModel.getOwner().getLoadSave();

    if (file == juce::File() || loadSave == nullptr)
        return;

    if (! file.hasFileExtension ("pge"))
        return;

    juce::Array<juce::File> folders { LoadSave::presetsDirectory() };

    if (const auto productFolder = renderModel.getStringVariable ("loadPatchesInTvlDirectory"); productFolder.isNotEmpty())
        folders.add (LoadSave::getSubFolderFromTavernelDirectory (productFolder));

    bool allowed = false;

    for (const auto& folder : folders)
        allowed = allowed || SafePaths::isInsideWithoutLinks (folder, file);

    if (! allowed || ! isRegularFile (file) || file.getSize() > maxPageFileBytes)
        return;

    juce::String text;

    if (! TextInput::readFile (file, text, maxPageFileBytes))
        return;

    if (auto xml = XmlInput::parse (text))
        loadSave->setPageModelFromXml (renderModel.getPage (0), xml.get(), false, true);
}

//==============================================================================
void PatchModel::addTags (const juce::String& commaSeparatedTags)
{
    if (! allowToAddNewTags)
        return;

    for (const auto& piece : StringTools::getStringArrayFromString (commaSeparatedTags, ",", false))
    {
        const auto tag = piece.trim();

        if (! tags.contains (tag))
            tags.add (tag);
    }
}

void PatchModel::removeTags (const juce::String& commaSeparatedTags)
{
    if (commaSeparatedTags.isEmpty() || ! allowToAddNewTags)
        return;

    for (const auto& piece : StringTools::getStringArrayFromString (commaSeparatedTags, ",", false))
    {
        const auto tag = piece.trim();

        for (int i = tags.size(); --i >= 0;)
            if (tags[i].equalsIgnoreCase (tag))
                tags.remove (i);
    }
}

juce::String PatchModel::getNameBaseWithoutDigitsEtc() const
{
    auto text = nameBase;

    if (input.isEmpty())
        text = text.replaceCharacter ('\\', ' ').replaceCharacter ('/', ' ');

    return text.trimCharactersAtEnd ("0123456789").trim();
}

juce::String PatchModel::getInfo() const
{
    return getVariableFromScript ("Info");
}

juce::MidiMessageSequence PatchModel::getMidiMessageSequence (int trackIndex) const
{
    if (const auto* track = midiFile.getTrack (trackIndex))
        return *track;

    return {};
}

juce::String PatchModel::writeMidiFileToFile (const juce::File& target, bool waitForReader) const
{
    juce::MemoryOutputStream bytes;

    if (! midiFile.writeTo (bytes, 1))
        return "the MIDI file could not be made";

    return OutputFile::write (target, bytes.getData(), bytes.getDataSize(),
                              waitForReader ? OutputFile::Fifo::waitForReader : OutputFile::Fifo::needsReader);
}

//==============================================================================
// Favourites

juce::String PatchModel::encodeFavoriteFileName (const juce::String& text)
{
    const bool onlyDots = isMadeOnlyOfDots (text);
    juce::String encoded;

    for (auto c : text)
    {
        if (c == '%' || c == '/' || c == '\\' || c < 0x20 || c == 0x7f || (onlyDots && c == '.'))
            encoded << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
        else
            encoded += juce::String::charToString (c);
    }

    return encoded;
}

juce::String PatchModel::decodeFavoriteFileName (const juce::String& fileName)
{
    juce::String decoded;

    for (int i = 0; i < fileName.length(); ++i)
    {
        const auto hex = fileName.substring (i + 1, i + 3);

        if (fileName[i] == '%' && hex.length() == 2 && hex.containsOnly ("0123456789abcdefABCDEF"))
        {
            decoded += juce::String::charToString ((juce::juce_wchar) hex.getHexValue32());
            i += 2;
        }
        else
        {
            decoded += juce::String::charToString (fileName[i]);
        }
    }

    return decoded;
}

juce::String PatchModel::getFavoriteText() const
{
    return getVariableFromScript ("Package") + " " + name;
}

juce::File PatchModel::getFavoritesFolder() const
{
    return getFavoritesFolder (renderModel != nullptr ? renderModel->getOwner().productIdentity()
                                                      : BuildConfig::current().productIdentity);
}

juce::File PatchModel::getFavoritesFolder (const juce::String& productIdentity)
{
    return Tools::getBaseDirectory (productIdentity, false).getChildFile ("data").getChildFile ("fav");
}

juce::File PatchModel::getFavoriteFile() const
{
    return favoriteFileIn (getFavoritesFolder(), encodeFavoriteFileName (getFavoriteText()));
}

juce::File PatchModel::favoriteFileIn (const juce::File& folder, const juce::String& fileName)
{
    const auto file = SafePaths::childOf (folder, fileName);
    return file != juce::File() && SafePaths::isInside (folder, file) ? file : juce::File();
}

bool PatchModel::getIsFavorite (bool recheck)
{
    if (isFavorite == -1 || recheck)
    {
        const auto folder = getFavoritesFolder();
        const auto encoded = favoriteFileIn (folder, encodeFavoriteFileName (getFavoriteText()));
        // Marker files written before the name was encoded are plain "Package name".
        const auto plain = favoriteFileIn (folder, getFavoriteText());
        const bool exists = (encoded != juce::File() && encoded.exists()) || (plain != juce::File() && plain.exists());

        isFavorite = exists ? 1 : 0;

        if (exists)
            addTags (favoriteTag);
        else
            removeTags (favoriteTag);
    }

    return isFavorite != 0;
}

void PatchModel::toggleFavorite()
{
    // The state is read from the marker file while it is not known yet.
    for (int attempt = 0; attempt < 2 && isFavorite == -1; ++attempt)
        getIsFavorite (true);

    if (isFavorite == -1)
        return;

    const bool favourite = isFavorite == 0;
    isFavorite = favourite ? 1 : 0;

    const auto folder = getFavoritesFolder();
    const auto marker = getFavoriteFile();

    if (favourite)
    {
        if (marker != juce::File() && folder.createDirectory().wasOk())
            marker.create();

        if (allowToAddNewTags && ! tags.contains (favoriteTag, false))
            tags.add (favoriteTag);
    }
    else
    {
        if (marker != juce::File() && marker.existsAsFile())
            marker.deleteFile();

        const auto plain = SafePaths::childOf (folder, getParentPackage() + " " + name);

        if (plain != juce::File() && SafePaths::isInsideWithoutLinks (folder, plain) && plain.existsAsFile())
            plain.deleteFile();

        removeTags (favoriteTag);
    }

    sendIfEnabled (favoriteChangedMessage);
}

void PatchModel::resetFavorite()
{
    if (isFavorite == -1)
        return;

    isFavorite = -1;
    getIsFavorite (true);
    sendIfEnabled (favoriteChangedMessage);
}

bool PatchModel::recheckFavorite()
{
    if (isFavorite == -1)
        return false;

    const auto before = isFavorite;
    getIsFavorite (true);

    if (isFavorite == before)
        return false;

    sendIfEnabled (favoriteChangedMessage);
    return true;
}

//==============================================================================
void PatchModel::setIsDataGenerated (bool generated, bool silent)
{
    if (generated == isDataGenerated)
        return;

    isDataGenerated = generated;

    if (! silent)
        sendIfEnabled (generatedDataChangedMessage);
}

void PatchModel::setIsShowing (bool showing)
{
    if (showing == isShowing)
        return;

    isShowing = showing;
    sendIfEnabled (showingChangedMessage);
}

void PatchModel::setIsCurrentlyAvailable (bool available)
{
    if (available == isCurrentlyAvailable)
        return;

    isCurrentlyAvailable = available;
    sendIfEnabled (availabilityChangedMessage);
}

juce::String PatchModel::getParentPackage() const
{
    return getVariableFromScript ("Package");
}

juce::String PatchModel::getVariableFromScript (const juce::String& key, const juce::String& fallback) const
{
    const juce::ScopedLock lock (variablesFromScript.getLock());
    return variablesFromScript.contains (key) ? variablesFromScript[key] : fallback;
}

int PatchModel::getNumberOfBeats() const
{
    if (! variablesFromScript.contains ("NumberOfBeats"))
        return 1;

    return LeadingNumbers::readInt (variablesFromScript["NumberOfBeats"]);
}

void PatchModel::sendIfEnabled (const juce::String& message)
{
    if (generatorModel == nullptr || generatorModel->messagesEnabled)
        sendActionMessage (message);
}
