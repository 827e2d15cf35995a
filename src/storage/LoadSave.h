#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

#include "storage/LoadSaveDataStrings.h"
#include "storage/TagGenerator.h"

struct BuildConfig;

class StorageOwner;
class PageModel;
class PatternModel;

// The files of the plug-in: the folders below "Tavernel" in the documents folder and the
// XML of pages and patterns. One object per plug-in instance, owned by the model that
// owns the pages; the folders are shared by all instances.
// The data-string helpers of LoadSaveDataStrings are reached as LoadSave::...
class LoadSave : public LoadSaveDataStrings,
                 public TagGenerator
{
public:
    // Builds the storage of an instance and creates the folders that are missing.
    explicit LoadSave (StorageOwner* owner);
    ~LoadSave() override;

    //==============================================================================
    // Folders. They are worked out from the documents folder on first use and then kept
    // for the life of the process; only lastPresetsDirectory changes later (message
    // thread). The references stay valid for the life of the process.

    static const juce::File& baseDirectory();                          // documents/Tavernel/<product>
    static const juce::File& patternsDirectory();                      // .../patterns
    static const juce::File& presetsNewDirectory();                    // .../presets_new
    static const juce::File& presetsDirectory();                       // .../presets
    static const juce::File& dataDirectory();                          // .../data
    static juce::File& lastPresetsDirectory();                         // where the page save dialog starts
    static const juce::File& settingsDirectory();                      // .../settings
    static const juce::File& baseDirectoryShared();                    // documents/Tavernel/Shared
    static const juce::File& lastChordProgressionsDirectoryShared();   // Shared/lastChordProgressions
    static const juce::File& ownChordProgressionsDirectoryShared();    // Shared/own chord progressions

    // Works the folders out again from the current documents folder. This happens by
    // itself on first use; it is public as the hook for tests that point the documents
    // folder somewhere else (it also resets lastPresetsDirectory to the presets folder).
    static void initialiseStaticFolders();

    // Creates each folder that does not exist as a folder, in this order: product folder,
    // patterns, presets_new, presets, settings, data, Shared, lastChordProgressions,
    // own chord progressions. Failures are not reported: a folder that cannot be made
    // stays missing.
    static void createFolders();

    // A folder below "Tavernel": starts at the parent of baseDirectory() and goes down one
    // child per piece of relativePath split at "/". Empty pieces, "." and ".." are
    // skipped, so the result never leaves the maker folder. Creates nothing.
    static juce::File getSubFolderFromTavernelDirectory (const juce::String& relativePath);

    //==============================================================================
    // Fields
    StorageOwner* owner = nullptr;
    const juce::String version { "1.0" };       // written as "version" in the state and patterns
    juce::String errorText;                     // words of the last refusal by a reader

    //==============================================================================
    // Page and pattern XML. The writers return a new element owned by the caller.

    // The tag of page elements, and the attribute that numbers pages, patterns and steps.
    static constexpr const char* pageTag = "page";
    static constexpr const char* indexKey = "index";

    // "page" element with the page's settings and one "pattern" child per slot. index may
    // be -1. Not built yet: the "subProject" child of builds with a sub-project (it is
    // neither written here nor read by setPageModelFromXml).
    std::unique_ptr<juce::XmlElement> getXmlForPageModel (PageModel* page, int index, bool includePresetName);

    // "pattern" element; an inactive, untouched or missing pattern gives "versionCode"
    // and "index" only.
    std::unique_ptr<juce::XmlElement> getXmlForPatternModel (PatternModel* pattern, int index);

    // Reads a "page" element into an existing page. withPageSettings: reset and read the
    // page's swing, speed, preset name, octave, determinism, sub-project flag and scale;
    // withChannels: reset and read the patterns' channels. False when refused, with the
    // reason in errorText (the page is untouched unless the "subProject" child failed).
    bool setPageModelFromXml (PageModel* page, const juce::XmlElement* xml, bool withPageSettings, bool withChannels);
    // The same, with each "subProject" child that the model's sub-project would read
    // handed to readSubProject instead (false: refused, the reason in the sub-project's
    // loadErrorText). A state restore reads a detached page this way.
    using SubProjectReader = std::function<bool (const juce::XmlElement& subProjectXml)>;
    bool setPageModelFromXml (PageModel* page, const juce::XmlElement* xml, bool withPageSettings, bool withChannels,
                              const SubProjectReader& readSubProject);

    // Reads a "pattern" element into an existing pattern. stepsOnly: only the steps and the
    // length are reset and read; withChannel: the channel is reset to 1 and read.
    // False when refused, with the reason in errorText (the pattern is untouched).
    bool setPatternModelFromXml (PatternModel* pattern, const juce::XmlElement* xml, bool stepsOnly, bool withChannel);
    // True for a "pattern" element of a newer version, which setPatternModelFromXml refuses.
    static bool isNewerPatternXml (const juce::XmlElement& xml);

    // The version code written into "page" elements: "2.6.0" with a sub-project, else "3.0".
    juce::String getPageVersionCode() const;

    //==============================================================================
    // Guarded page reading, for pages that come from outside (files, data strings).

    // The words with which setPageModelFromXml would refuse the element (wrong tag, newer
    // version, or a "subProject" child of another product or a newer version when the
    // plug-in has a sub-project); empty when it would read it. Touches nothing.
    juce::String getRefusalOfPageXml (const juce::XmlElement* xml) const;

    // setPageModelFromXml, except that a refused element leaves the page exactly as it
    // was (the reader itself may refuse a "subProject" child after the page was reset).
    bool setPageModelFromXmlUnlessRefused (PageModel* page, const juce::XmlElement* xml,
                                           bool withPageSettings, bool withChannels);

    //==============================================================================
    // Preset tags (TagGenerator)

    // A page of its own (page 42) for one scan: its patterns enter the model's registry
    // when it is made and leave it when it goes, both on the message thread.
    std::unique_ptr<Scratch> makeScratch() override;

    // The page's own tags, then the automatic "category:value" tags and the package tag.
    // Empty when the file is no page or is refused. Reads the file into the scratch's page;
    // with a scratch it may run on a worker thread.
    juce::StringArray generateTags (const juce::File& file, const juce::String& unused,
                                    Scratch* scratch = nullptr) override;

    // "Package:" + the package folder that the file or folder lies in; any thread.
    juce::String getPackageTagStringForFileOrDirectory (const juce::File& fileOrDirectory) override;

    //==============================================================================
    // Preset and package lists, built anew on every call. Preset names are paths below a
    // base folder without ".pge"; a package is a sub-folder of the presets folder that
    // holds preset files directly.

    // The names (no folder part) of all "*.pge" files below presets_new, by character code.
    static juce::StringArray getPresetsNew();

    // The presets directly in the presets folder (empty package name) or in one package,
    // by character code. The owner is not used.
    static juce::StringArray getPresetsList (StorageOwner* owner, const juce::String& packageName);

    // The file's path relative to baseFolder without ".pge" and one leading separator;
    // in the generator flavour a name without "/" gets "General/" in front.
    static juce::String getPresetName (const juce::File& file, const juce::File& baseFolder = presetsDirectory());
    static juce::String getPresetName (const juce::File& file, const juce::File& baseFolder, bool generatorFlavour);

    // The sub-folders of folder that directly hold at least one "*.pge", ignoring case.
    // The owner is not used.
    static juce::StringArray getPackagesList (StorageOwner* owner, const juce::File& folder = presetsDirectory());

    // The first preset of the package ignoring case; empty when it has none.
    static juce::String getPresetNameOfFirstPresetInPackage (const juce::String& packageName);

    //==============================================================================
    // Data-string import (message thread)

    // Brings a text of page data strings into the system: exactly one accepted page is
    // read into page (keeping its settings and channels); several are saved as preset
    // files below the presets folder after the user agreed, with questions before any
    // existing file is replaced. reportToUser false keeps "No Data" and load errors
    // silent; the questions and the final box of a multi-file import always show.
    static void handleTvlString (PageModel* page, juce::String text, bool reportToUser);

    // The first page data string of an accepted type in text, read into page as a single
    // page is (keeping its settings and channels) and with the octave shift it carries (0
    // when none). Never asks, tells or writes anything, whatever the text holds, so
    // renders call it on any thread. False when there is none or the page refuses it.
    static bool loadFirstPageDataString (PageModel* page, const juce::String& text);
    // Its two halves: the page element of that first data string (null when there is
    // none), and reading such an element into a page.
    static std::unique_ptr<juce::XmlElement> parseFirstPageDataString (const BuildConfig& config, const juce::String& text);
    static bool loadPageXml (PageModel* page, const juce::XmlElement& xml);

    // The page type ids that this identity and build flavour accept.
    static juce::StringArray getAcceptedPageTypeIds (const BuildConfig& config);
    // The type id a product writes its page data strings with.
    static juce::String getPageTypeId (const juce::String& productIdentity);

    //==============================================================================
    static const char* const fileFormatNotCompatibleText;   // "File format not compatible."
    static const char* const newerVersionText;              // "The file was saved with a newer version. ..."
    static const char* const differentProductText;          // "The file was saved by a different product."

private:
    bool hasSubProject() const;
    bool isGeneratorFlavour() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadSave)
};
