#pragma once

#include <juce_core/juce_core.h>
#include <memory>

#include "storage/LoadSaveDataStrings.h"
#include "storage/TagGenerator.h"

class PluginModel;
class PageModel;
class PatternModel;

// The files of the plug-in: the folders below "Tavernel" in the documents folder, the
// XML of pages, patterns and the plug-in state, and the settings file. One object per
// plug-in instance, owned by its PluginModel; the folders are shared by all instances.
// The data-string helpers of LoadSaveDataStrings are reached as LoadSave::...
class LoadSave : public LoadSaveDataStrings,
                 public TagGenerator
{
public:
    // Builds the storage of an instance: creates the folders that are missing and loads
    // the settings into the model (model may be null, then no settings are loaded).
    explicit LoadSave (PluginModel* model);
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
    PluginModel* pluginModel = nullptr;
    const juce::String rootTag { "Embrosa" };   // root tag of the plug-in state
    const juce::String version { "1.0" };       // written as "version" in the state and patterns
    std::unique_ptr<PageModel> scratchPage;     // made by the first tag generation (page 42)
    juce::String errorText;                     // words of the last refusal by a reader

    //==============================================================================
    // Page and pattern XML. The writers return a new element owned by the caller.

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

    // Reads a "pattern" element into an existing pattern. stepsOnly: only the steps and the
    // length are reset and read; withChannel: the channel is reset to 1 and read.
    // False when refused, with the reason in errorText (the pattern is untouched).
    bool setPatternModelFromXml (PatternModel* pattern, const juce::XmlElement* xml, bool stepsOnly, bool withChannel);

    // The version code written into "page" elements: "2.6.0" with a sub-project, else "3.0".
    juce::String getPageVersionCode() const;

    //==============================================================================
    // Plug-in state

    // The whole state of the instance (root rootTag, a "general" element and the twelve
    // pages); a copy of the frozen state while one is set. Safe to call from the host's
    // thread while the message thread sets or clears the frozen state.
    std::unique_ptr<juce::XmlElement> getXml();

    // The frozen state: while set, getXml() hands out copies of it (the pattern page editor
    // freezes the state so that the host never stores a half-edited page).
    void setCachedXml (std::unique_ptr<juce::XmlElement> state);
    void deleteCachedXml();
    bool hasCachedXml() const;

    //==============================================================================
    // Settings file "settings.xml" in the settings folder
    void loadSettings();
    void saveSettings();
    juce::File getSettingsFile() const;

    //==============================================================================
    // TagGenerator. Not built yet: both return empty results for now.
    juce::StringArray generateTags (const juce::File& file, const juce::String& unused) override;
    juce::String getPackageTagStringForFileOrDirectory (const juce::File& fileOrDirectory) override;

    //==============================================================================
    static const char* const fileFormatNotCompatibleText;   // "File format not compatible."
    static const char* const newerVersionText;              // "The file was saved with a newer version. ..."
    static const char* const differentProductText;          // "The file was saved by a different product."

private:
    std::unique_ptr<juce::XmlElement> buildStateXml();
    bool hasSubProject() const;
    bool isGeneratorFlavour() const;

    mutable juce::CriticalSection cachedXmlLock;
    std::unique_ptr<juce::XmlElement> cachedXml;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadSave)
};
