#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>

#include "generator/ChordChangeInfo.h"
#include "generator/PatchPageModel.h"

class GeneratorModel;
class RenderModel;
struct RenderSettings;

// One preset of the generator: a named patch script whose pages are rendered through the
// plug-in model over the chord progression. Message thread only; its "pm" messages go out
// only while the generator lets messages out.
class PatchModel : public juce::ActionBroadcaster
{
public:
    static constexpr const char* newNameMessage = "pmNewName";
    static constexpr const char* newScriptMessage = "pmNewScript";
    static constexpr const char* generatedDataChangedMessage = "pmGeneratedDataChanged";
    static constexpr const char* showingChangedMessage = "pmShowingChanged";
    static constexpr const char* availabilityChangedMessage = "pmAvailabilityChanged";
    static constexpr const char* newMidiFileMessage = "pmNewMidiFile";
    static constexpr const char* favoriteChangedMessage = "pmFavoriteChanged";
    // Every message of a preset starts with this.
    static constexpr const char* messagePrefix = "pm";
    static bool isOwnMessage (const juce::String& message) { return message.startsWith (messagePrefix); }
    // The tag a favourite carries.
    static constexpr const char* favoriteTag = "favorite";
    static constexpr int maxPages = 12;
    // A "FromFile:" page file is read only up to this size.
    static constexpr juce::int64 maxPageFileBytes = 4 * 1024 * 1024;
    static constexpr const char* generalCollection = "General Collection";

    PatchModel (RenderModel* renderModel, GeneratorModel* generatorModel);
    ~PatchModel() override;

    // Resets the variables to their defaults ("Name" is the current name), the gain factor
    // and the favourite state.
    void init();
    // Name and name base (the name without trailing digits, trimmed).
    void setName (const juce::String& newName);
    // A script that differs from the stored one resets the preset and is kept. A script
    // holding "simple:" (any case) is one page given by the page data string it carries.
    void setModelFromScript (const juce::String& newScript);
    // Applies the preset's pages to renderModel's pages before a render (running the page
    // scripts that are not fixed); settings are the render's inputs (null outside one).
    void preparePages (RenderModel& renderModel, const RenderSettings* settings);
    // The same on the preset's own plug-in model (message thread, outside a render).
    void preparePages();
    // The page records of the script's "Page " sections (at most twelve), made afresh.
    void readPagesFromScript();
    // Loads the first page data string of text into page, as LoadSave::loadFirstPageDataString
    // does; a render context decodes each text once and keeps the element.
    static bool loadPageDataText (RenderModel& model, PageModel* page, const juce::String& text);

    void addTags (const juce::String& commaSeparatedTags);
    void removeTags (const juce::String& commaSeparatedTags);
    juce::String getNameBaseWithoutDigitsEtc() const;
    juce::String getInfo() const;
    juce::MidiMessageSequence getMidiMessageSequence (int trackIndex) const;
    bool getIsFavorite (bool recheck);
    void resetFavorite();
    // When the favourite state is known, checks the marker file again; sends
    // "pmFavoriteChanged" and returns true only when the state changed.
    bool recheckFavorite();
    // Turns the favourite mark over: writes or deletes the marker file (and a marker of
    // the plain name older versions wrote), adds or removes the tag "favorite" and sends
    // "pmFavoriteChanged". Nothing changes while the state cannot be determined.
    void toggleFavorite();
    // The marker file of the favourite mark; juce::File() when none can be named.
    juce::File getFavoriteFile() const;
    // The folder of the favourite marker files.
    juce::File getFavoritesFolder() const;
    // That folder for the presets of model (the build's identity without one).
    // That folder for the product with this identity.
    static juce::File getFavoritesFolder (const juce::String& productIdentity);
    // "Package name" as one file name: "%" + two hex digits for "%", "/", "\" and control
    // characters, and for every dot of a name made only of dots. Empty for an empty text.
    static juce::String encodeFavoriteFileName (const juce::String& packageAndName);
    static juce::String decodeFavoriteFileName (const juce::String& fileName);
    // The rendered MIDI file as target's whole content, as OutputFile writes it (a tool
    // waits for the reader of a FIFO); returns the error, empty on success.
    juce::String writeMidiFileToFile (const juce::File& target, bool waitForReader = false) const;

    void setIsDataGenerated (bool generated, bool silent);
    void setIsShowing (bool showing);
    void setIsCurrentlyAvailable (bool available);
    // The "Package" variable; empty when it is missing.
    juce::String getParentPackage() const;
    // The variable's value, or fallback when the preset has no such variable.
    juce::String getVariableFromScript (const juce::String& key, const juce::String& fallback = {}) const;
    // The leading integer of "NumberOfBeats" (0 when it has none); 1 before init.
    int getNumberOfBeats() const;

    bool octaveShiftApplied = false;
    int generationLength = 0;
    int generationTimeFormat = 0;
    juce::Array<ChordChangeInfo> chordChanges;
    bool allowToAddNewTags = true;
    juce::String script;
    juce::String name;
    juce::String nameBase;
    juce::StringArray tags;
    juce::String soundName;
    // Locked: a render thread writes the developer information while views read.
    using VariableMap = juce::HashMap<juce::String, juce::String, juce::DefaultHashFunctions, juce::CriticalSection>;
    VariableMap variablesFromScript { 101 };
    float gainModificator = 1.0f;
    juce::String input;
    bool isAllowedToCalculateNumberOfBeatsRequiredByPatch = true;
    // Written on the message thread, read by render workers.
    std::atomic<bool> isCurrentlyAvailable { true };
    std::atomic<bool> isDataGenerated { true };
    std::atomic<bool> isShowing { true };
    int isFavorite = -1;
    juce::OwnedArray<PatchPageModel> pages;
    juce::StringArray afterFX;
    juce::MidiFile midiFile;              // the MIDI of the last render
    juce::Array<juce::File> temporaryMidiFiles;
    juce::String lastMidiFilePath;
    RenderModel* renderModel = nullptr;
    GeneratorModel* generatorModel = nullptr;

private:
    // The octave shift a render gives every page before the records' pitch is added.
    int renderOctaveShift (const RenderSettings* settings) const;
    static int loadRenderPage (RenderModel& model, int index, const juce::String& text);
    static int loadRenderPage (RenderModel& model, int index, const PatchPageModel& record);
    static std::shared_ptr<const juce::XmlElement> parsedPageDataText (RenderModel& model, const juce::String& text);
    static bool loadParsedRenderPage (RenderModel& model, PageModel* page, const juce::String& text);
    void sendIfEnabled (const juce::String& message);
    void readScript();
    void loadPageFromFile (RenderModel& renderModel);
    juce::String getFavoriteText() const;
    // The file of that name directly in folder; juce::File() when the name cannot be one.
    static juce::File favoriteFileIn (const juce::File& folder, const juce::String& fileName);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchModel)
};
