#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

#include "ui/shared/ComboBoxWithArrows.h"
#include "ui/shared/LabelComponent.h"
#include "ui/shared/RasterSliderLookAndFeel.h"
#include "ui/shared/ScaleChooserComponent.h"

class PageModel;
class PluginModel;

// The page header: the strip of page-wide controls under the pattern area. It shows the
// presets of the presets folder (optionally), the page's octave shift, swing and swing
// grid, the scale chooser, the templates menu ("New..") and the settings and clipboard
// menus.
//
// It edits the page through the page's setters and learns of changes only from the
// messages of the page and of the plug-in model, after which setDisplayFromModel pulls
// everything again. A header made for the model's current page follows it: on every page
// change and after a restore of the state ("repaintEverything") it shows the model's
// current page again. Menus and boxes never block: their answers arrive from the message
// loop and are dropped when the header has gone by then.
//
// Preset names from outside (page files, host states, pasted pages) pick the preset
// folder the list shows; only an existing sub-folder directly inside the presets folder
// is taken, and the list remembers what each of its items stands for, so no item text
// is ever turned back into a path.
//
// Message thread only. The page and the plug-in model must outlive the header.
class PageBorderComponent : public juce::Component,
                            public juce::ActionListener
{
public:
    // Shows the model's current page (when it has pages), and follows it.
    explicit PageBorderComponent (PluginModel* model, bool showPresetList = true);
    PageBorderComponent (PageModel* page, bool showPresetList);
    ~PageBorderComponent() override;

    // Listens to page instead of the page shown so far and shows it; null is ignored.
    void setNewPageModel (PageModel* page);
    PageModel* getPageModel() const noexcept { return pageModel; }

    // Brings every control in line with the page; may be called any number of times.
    void setDisplayFromModel();

    // Fills the preset list with the presets of folder ("" the presets folder itself),
    // unless it shows that folder already and force is false. A folder that is not an
    // existing sub-folder directly inside the presets folder counts as "". A new list
    // shows its heading until an item is chosen.
    void preparePresetListForFolder (const juce::String& folder, bool force);
    // Acts on the list item with this id: a package or "[ .. ]" opens that folder and
    // loads its first preset, the heading loads the first preset of the folder shown,
    // a preset loads that preset.
    void loadPresetFromList (int id);
    const juce::String& getCurrentFolder() const noexcept { return currentFolder; }

    // The three menus.
    void clickOnSettings();
    void clickOnClipboard();
    void clickOnNew();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    static constexpr const char* pageModelSetDisplayFromModelMessage = "pageModelSetDisplayFromModel";
    static constexpr int swingRadioGroup = 237772;

    // The ids of the clipboard menu's items.
    enum ClipboardItem
    {
        copyToClipboardItem = 1, pasteFromClipboardItem, copyPageItem, pastePageItem,
        loadPageItem, savePageItem, importPackageItem
    };

private:
    struct PresetListItem
    {
        enum Kind { heading, parentFolder, package, preset };
        Kind kind = heading;
        juce::String name;   // the package folder, or the preset's name inside the folder shown
    };

    struct TemplateItem
    {
        juce::String name;           // as the menu shows it
        juce::String relativePath;   // of the file inside the templates folder
    };

    PageBorderComponent (PluginModel* model, PageModel* page, bool showPresetList, bool followCurrentPage);

    void showCurrentPageOfModel();

    void listenTo (PageModel* page);
    void stopListening();
    void rebuildScaleChooser();
    void updateScaleChooserVisibility();
    void selectPresetOfPage();
    bool isPackageFolder (const juce::String& folder) const;
    juce::String firstPresetOf (const juce::String& folder) const;
    void loadPresetFile (const juce::String& fullName);
    void showLoadFailure (const juce::String& reason);

    void settingsChosen (int id, int numThemes, int base);
    void applyUiScale (double factor);
    void editDefaultTransformation();
    void clipboardChosen (int id);
    void copyPageToClipboard();
    void templateChosen (const TemplateItem& item);
    static std::vector<TemplateItem> listTemplates();

    juce::PopupMenu::Options menuOptions() const;

    PluginModel* const pluginModel;
    PageModel* pageModel = nullptr;
    const bool presetListShown;
    const bool followsCurrentPage;

    ComboBoxWithArrows presetList;
    std::vector<PresetListItem> presetItems;   // item id - 1
    juce::String currentFolder { "_init_" };

    RasterSliderLookAndFeel rasterLookAndFeel;
    juce::Slider octaveSlider;
    juce::Slider swingSlider;
    juce::TextButton swingType16Button { "16" };
    juce::TextButton swingType8Button { "8" };
    std::unique_ptr<ScaleChooserComponent> scaleChooser;
    juce::TextButton newButton { "New.." };
    juce::DrawableButton settingsButton { "settingsButton", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton clipboardButton { "clipboardButton", juce::DrawableButton::ImageOnButtonBackground };
    LabelComponent octaveCaption, swingCaption, tonicCaption;
    bool showTonicLabel = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageBorderComponent)
};
