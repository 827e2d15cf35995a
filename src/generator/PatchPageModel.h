#pragma once

#include <juce_core/juce_core.h>
#include <memory>

class RenderModel;
struct BuildConfig;
class GeneratorModel;
class PatchModel;
class PageModel;
struct RenderSettings;

// One page of a preset: its page script and what the interpreter made of it.
class PatchPageModel
{
public:
    // The page index of the interpreter's scratch pages (above 30: silent, never played).
    static constexpr int scratchPageIndex = 424242;
    // The type id of the data strings a run makes.
    static constexpr const char* generatedTypeId = "emp1";

    PatchPageModel (PatchModel* patch, int pageIndex, const juce::String& originalScript);
    ~PatchPageModel();

    // Runs the page script (unless fixed) on a scratch page of renderModel and stores the
    // page element (its data string follows from it when asked for). settings: the render's inputs; null outside a render (the
    // generator's own fields are read then, message thread only).
    void generateTvlStringEtcFromOriginalScript (RenderModel& renderModel, const RenderSettings* settings);
    // The same on the preset's own plug-in model, outside a render.
    void generateTvlStringEtcFromOriginalScript();

    // The page data string ("emp1") of the last run, or as set. Made from the page element
    // on the first call after a run: a render loads the element itself and never needs it.
    const juce::String& getDataString() const;
    void setDataString (const juce::String& text);
    // The page element of the last run; null when there was none or the data string was set.
    const std::shared_ptr<const juce::XmlElement>& getPageXml() const noexcept { return pageXml; }

    int pitch = 0;
    juce::String velocity { "fixed 100" };
    juce::String input { "chords" };
    std::unique_ptr<PageModel> pageModel;   // the scratch page while a run outside a render context lasts, else none
    bool isFixed = false;
    // Why the last run stopped before the script's end (empty when it did not), and the
    // line of the script, from 1, at which it stopped (0 when it did not).
    juce::String errorText;
    int errorLine = 0;
    int pageIndex = 0;
    juce::String originalScript;
    PatchModel* patchModel = nullptr;
    RenderModel* renderModel = nullptr;
    GeneratorModel* generatorModel = nullptr;

private:
    // The page the script starts from (the first page data string of its text), decoded
    // when the record is made and again only when the text or the decoder setting changed,
    // by the thread that runs the record (one at a time); later runs read it.
    struct StartPage
    {
        juce::String text;
        juce::String decoderKey;
        std::shared_ptr<const juce::XmlElement> xml;
        bool decoded = false;
    };

    const std::shared_ptr<const juce::XmlElement>& startPageFor (const BuildConfig& buildConfig);

    StartPage startPage;
    std::shared_ptr<const juce::XmlElement> pageXml;
    mutable juce::String dataString;
    mutable bool dataStringPending = false;

    JUCE_DECLARE_NON_COPYABLE (PatchPageModel)
};
