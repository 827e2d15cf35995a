// The settings, clipboard and templates menus of the page header.
#include "ui/pageheader/PageBorderComponent.h"

#include "core/PluginModel.h"
#include "harmony/InputTransformer.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "tools/FolderListing.h"
#include "tools/SafePaths.h"
#include "tools/Tools.h"
#include "tools/UserInteraction.h"
#include "tools/XmlInput.h"
#include "ui/inputtransform/InputTransformEditor.h"
#include "ui/shared/PluginLookAndFeel.h"

#include <algorithm>

namespace
{
// Each index from 0 to numUiScales - 1 becomes a menu item, and settingsChosen accepts exactly
// this many ids after base.
constexpr int numUiScales = 16;   // 50 % to 200 % in steps of 10

// Index 0 gives 50, index 5 gives 100 and index 15, the last, gives 200; settingsChosen inverts
// this with id - base - 1.
int uiScalePercent (int index) { return 50 + 10 * index; }

// Returns null when no look-and-feel is registered with the model, and callers then treat the menu
// as having no themes.
ThemeManager* themeManagerOf (PluginModel& model)
{
    if (auto* lookAndFeel = PluginLookAndFeel::registeredWith (model))
        return &lookAndFeel->themeManager;

    return nullptr;
}
}

// Every header popup opens at the mouse pointer, given as a zero-size screen area. It is tied to
// the plug-in editor rather than to this header.
juce::PopupMenu::Options PageBorderComponent::menuOptions() const
{
    const auto mouse = juce::Desktop::getMousePosition();
    return juce::PopupMenu::Options().withTargetComponent (pluginModel->editorHooks.editor)
                                     .withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });
}

//==============================================================================
// Settings

void PageBorderComponent::clickOnSettings()
{
    // Item ids are laid out as themes 1..numThemes, scales base+1..base+16 and default CFX
    // base+17. For example, 3 themes give themes 1–3, scales 4–19 and CFX 20, while zero or one
    // theme give base 1, scales 2–17 and CFX 18.
    auto* themes = themeManagerOf (*pluginModel);
    const int numThemes = themes != nullptr ? themes->themeNames.size() : 0;
    // With a single theme, base 1 still keeps theme id 1 apart from the first scale id, which is
    // 2.
    const int base = numThemes > 1 ? numThemes : 1;

    juce::PopupMenu menu;

    if (numThemes > 0)
    {
        menu.addSectionHeader ("Themes:");

        for (int i = 0; i < numThemes; ++i)
            menu.addItem (i + 1, "Theme: " + themes->themeNames[i], true, themes->themeNames[i] == themes->currentThemeName);
    }

    menu.addSeparator();

    // The factor is truncated to whole percent and matched against item text, so a factor such as
    // 1.25 ("125%") ticks no item.
    const auto currentScale = juce::String ((int) (100.0 * pluginModel->getDoubleVariable ("uiScaleFactor", 1.0))) + "%";
    menu.addSectionHeader ("UI scaling:");

    for (int i = 0; i < numUiScales; ++i)
    {
        const auto text = juce::String (uiScalePercent (i)) + "%";
        menu.addItem (base + 1 + i, text, true, text == currentScale);
    }

    // The item is ticked when the model's input transformer holds a non-empty data string.
    if (pluginModel->getIntVariable ("enableDefaultCFX", 0) == 1)
        menu.addItem (base + 17, "Default CFX", true,
                      pluginModel->inputTransformer != nullptr && pluginModel->inputTransformer->dataString.isNotEmpty());

    // The choice arrives later, so the safe pointer drops it if the header is gone, and id 0 means
    // the menu was dismissed. numThemes and base are captured so that decoding uses the same
    // layout the menu was built with.
    UserInteraction::get().showPopupMenuAsync (menu, menuOptions(),
        [safe = juce::Component::SafePointer<PageBorderComponent> (this), numThemes, base] (int id)
        {
            if (safe != nullptr && id != 0)
                safe->settingsChosen (id, numThemes, base);
        });
}

void PageBorderComponent::settingsChosen (int id, int numThemes, int base)
{
    if (id == base + 17)
    {
        editDefaultTransformation();
    }
    else if (id >= 1 && id <= numThemes)
    {
        if (auto* themes = themeManagerOf (*pluginModel))
        {
            // The index is checked again against the current theme list before it is used.
            if (id <= themes->themeNames.size())
                themes->setTheme (themes->themeNames[id - 1], true);

            if (pluginModel->editorHooks.mainContentComponent != nullptr)
                pluginModel->editorHooks.mainContentComponent->repaint();

            SettingsHelper::updateSettingsInAllInstances();
        }
    }
    else if (id > base && id <= base + numUiScales)
    {
        // Example with base 4: id 9 gives index 4, which is 90 %, so the factor is 0.9.
        applyUiScale (uiScalePercent (id - base - 1) / 100.0);
    }
}

// The factor is applied at once unless the scaled editor base size would exceed 80 % of the usable
// display width or height at the mouse. When no display area is known, it is applied without
// asking.
void PageBorderComponent::applyUiScale (double factor)
{
    const auto size = pluginModel->getEditorBaseSize();
    const auto display = UserInteraction::get().getUsableDisplayArea (juce::Desktop::getMousePosition());
    // Example: a base width of 1200 at factor 1.5 is 1800, which is above 0.8 × 1920 = 1536, so
    // the user is asked first.
    const bool tooLarge = display.has_value()
                          && (size.getWidth() * factor > 0.8 * display->getWidth()
                              || size.getHeight() * factor > 0.8 * display->getHeight());

    if (! tooLarge)
    {
        pluginModel->setUiScaling (factor, false);
        return;
    }

    // The callback only applies the factor for a result of 1, and only while the header still
    // exists.
    auto* model = pluginModel;
    Tools::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "Warning",
                            "The new UI size is getting really large and might not fit on the monitor anymore. "
                            "Do you really want to continue?\n\nTip: You can always reset the UI size by "
                            "right-clicking the version information label (top border).",
                            "OK", "Cancel", nullptr,
                            juce::ModalCallbackFunction::create (
                                [safe = juce::Component::SafePointer<PageBorderComponent> (this), model, factor] (int result)
                                {
                                    if (safe != nullptr && result == 1)
                                        model->setUiScaling (factor, false);
                                }));
}

// Without a global input transformer there is nothing to edit and nothing happens.
void PageBorderComponent::editDefaultTransformation()
{
    if (pluginModel->inputTransformer == nullptr)
        return;

    InputTransformEditor::edit (pluginModel->inputTransformer->dataString, true, pluginModel->editorHooks.mainContentComponent,
                                pluginModel,
        [safe = juce::Component::SafePointer<PageBorderComponent> (this)] (const juce::String& result)
        {
            // The result "cancel" leaves the transformation unchanged.
            if (safe == nullptr || result == "cancel")
                return;

            auto* model = safe->pluginModel;
            model->inputTransformer->setValuesFromString (result);

            // The new default is saved at once. The page is then asked to refresh, and
            // PageBodyComponent handles pageModelSetDisplayFromModelMessage by updating its bar.
            model->settings.save();

            if (safe->pageModel != nullptr)
                safe->pageModel->sendActionMessage (pageModelSetDisplayFromModelMessage);
        });
}

//==============================================================================
// Clipboard

void PageBorderComponent::clickOnClipboard()
{
    juce::PopupMenu menu;
    menu.addItem (copyToClipboardItem, "Copy to clipboard");
    menu.addItem (pasteFromClipboardItem, "Paste from clipboard");
    menu.addSeparator();
    menu.addItem (copyPageItem, "Copy page");
    // Paste page is enabled only once a page has been copied into pageCopyString.
    menu.addItem (pastePageItem, "Paste page", pluginModel->pageCopyString.isNotEmpty());
    menu.addItem (loadPageItem, "Load page");
    menu.addItem (savePageItem, "Save page");
    menu.addSeparator();
    menu.addItem (importPackageItem, "Import package");

    UserInteraction::get().showPopupMenuAsync (menu, menuOptions(),
        [safe = juce::Component::SafePointer<PageBorderComponent> (this)] (int id)
        {
            if (safe != nullptr && id != 0)
                safe->clipboardChosen (id);
        });
}

void PageBorderComponent::clipboardChosen (int id)
{
    // Every clipboard action needs a page, so without one the choice is dropped.
    if (pageModel == nullptr)
        return;

    switch (id)
    {
        case copyToClipboardItem:    copyPageToClipboard(); break;
        // The clipboard text goes straight to LoadSave::handleTvlString for this page.
        case pasteFromClipboardItem: LoadSave::handleTvlString (pageModel, UserInteraction::get().getTextFromClipboard(), true); break;
        case copyPageItem:           pluginModel->copyPage (pageModel, -1, false); break;
        case pastePageItem:          pluginModel->pasteToPage (pageModel, false); break;
        // Load page and Import package lead to the same call.
        case loadPageItem:
        case importPackageItem:      pluginModel->loadPage (pageModel, -1); break;
        case savePageItem:           pluginModel->savePage (pageModel, pluginModel->currentPageNumber); break;
        default: break;
    }
}

// Copies nothing, and shows nothing, when LoadSave is missing or yields no XML for the page.
void PageBorderComponent::copyPageToClipboard()
{
    if (pluginModel->loadSave == nullptr)
        return;

    const auto xml = pluginModel->loadSave->getXmlForPageModel (pageModel, pluginModel->currentPageNumber, true);

    if (xml == nullptr)
        return;

    // The XML text is wrapped as a data string tagged with the page-type id of this product.
    const auto text = LoadSave::convertStringToDatastring (xml->toString(), LoadSave::getPageTypeId (pluginModel->productIdentity()));
    UserInteraction::get().copyTextToClipboard (text);
}

//==============================================================================
// Templates

std::vector<PageBorderComponent::TemplateItem> PageBorderComponent::listTemplates()
{
    // The presets-new folder is searched recursively for .pge files. Each entry keeps its path
    // relative to that folder, so templateChosen can find it again.
    const auto& folder = LoadSave::presetsNewDirectory();
    std::vector<TemplateItem> items;

    // The names as LoadSave::getPresetsNew gives them, each with the file it came from.
    for (const auto& file : FolderListing::findChildFiles (folder, juce::File::findFiles, true, "*.pge"))
    {
        auto name = file.getFileName();
        // The check is case-sensitive, so a name that ends in another case keeps its ending.
        if (name.endsWith (".pge"))
            name = name.dropLastCharacters (4);

        items.push_back ({ name, file.getRelativePathFrom (folder) });
    }

    // The stable, case-sensitive sort keeps files of equal name in different subfolders in their
    // listing order.
    std::stable_sort (items.begin(), items.end(),
                      [] (const TemplateItem& a, const TemplateItem& b) { return a.name.compare (b.name) < 0; });
    return items;
}

void PageBorderComponent::clickOnNew()
{
    // Menu id n stands for items[n - 1].
    auto items = listTemplates();
    juce::PopupMenu menu;

    for (size_t i = 0; i < items.size(); ++i)
        menu.addItem ((int) i + 1, items[i].name);

    UserInteraction::get().showPopupMenuAsync (menu, menuOptions(),
        [safe = juce::Component::SafePointer<PageBorderComponent> (this), items] (int id)
        {
            if (safe != nullptr && id >= 1 && id <= (int) items.size())
                safe->templateChosen (items[(size_t) id - 1]);
        });
}

void PageBorderComponent::templateChosen (const TemplateItem& item)
{
    // The relative path is resolved inside the presets-new folder, and a missing file ends the
    // call silently.
    const auto file = SafePaths::resolveInside (LoadSave::presetsNewDirectory(), item.relativePath);

    if (pageModel == nullptr || pluginModel->loadSave == nullptr || ! file.existsAsFile())
        return;

    auto& loadSave = *pluginModel->loadSave;
    // The error text is cleared first, so a failure reports only this load's reason. Unlike
    // loadPresetFile, no preset name is set on success.
    loadSave.errorText.clear();
    const auto xml = XmlInput::parseFile (file);

    if (xml == nullptr || ! loadSave.setPageModelFromXmlUnlessRefused (pageModel, xml.get(), false, true))
        showLoadFailure (loadSave.errorText);
}
