/*
 * Builds the settings popup as up to four submenus: sound source, UI scaling, news and package
 * import. Each item carries its own action lambda, and the ids only keep items apart. Every
 * submenu takes its ids from one ItemIds counter, so ids never repeat across the whole menu.
 * show() builds a fresh menu from the current model state on each call and hands it to
 * UserInteraction at the mouse position.
 */
#include "ui/generator/sidebar/GeneratorSettingsMenu.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "library/TvlUpdatesAndMessages.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "tools/UserInteraction.h"

namespace
{
// Items carry actions; the ids only tell them apart.
struct ItemIds
{
    // Starts at 1, because JUCE treats item id 0 as no item. Each call returns the next id, so one
    // counter must be passed through every submenu of a build.
    int next = 1;
    int operator()() { return next++; }
};

juce::PopupMenu soundSourceMenu (GeneratorModel& generator, ItemIds& ids)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Sound source");

    // A stored sound name that is no longer in the list falls back to the automatic entry, so that
    // entry gets the tick.
    const auto current = generator.soundNames.contains (generator.soundName) ? generator.soundName
                                                                             : juce::String (GeneratorModel::automaticSound);

    for (const auto& entry : generator.soundNames)
    {
        // Any list entry containing "---" becomes a separator and takes no id.
        if (entry.contains ("---"))
        {
            menu.addSeparator();
            continue;
        }

        juce::PopupMenu::Item item (entry);
        item.itemID = ids();
        item.isTicked = entry == current;
        // The generator is captured by reference, so it must outlive the menu; the entry name is
        // captured by value.
        item.action = [&generator, entry] { generator.setSoundName (entry); };
        menu.addItem (std::move (item));
    }

    return menu;
}

juce::PopupMenu uiScalingMenu (PluginModel& model, ItemIds& ids)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("UI scaling");
    // Ticking works by comparing text: a factor of 1.5 gives "150%" and ticks that item, while a
    // factor between steps ticks none.
    const auto current = GeneratorSettingsMenu::scaleText (model.getDoubleVariable ("uiScaleFactor", 1.0));

    for (int i = 0; i < GeneratorSettingsMenu::numUiScales; ++i)
    {
        // i runs from 0 to 15, giving "50%", "60%" and so on up to "200%".
        const auto text = juce::String (50 + 10 * i) + "%";
        juce::PopupMenu::Item item (text);
        item.itemID = ids();
        item.isTicked = text == current;
        // The factor is read back from the label: "120%" loses its last character, becomes 120 and
        // is applied as 1.2.
        item.action = [&model, text] { model.setUiScaling (text.dropLastCharacters (1).getDoubleValue() / 100.0, false); };
        menu.addItem (std::move (item));
    }

    return menu;
}

juce::PopupMenu newsMenu (PluginModel& model, ItemIds& ids)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("News subscriptions");
    auto* news = model.updatesAndMessages.get();

    // With no updates-and-messages object, the submenu holds only its header.
    if (news == nullptr)
        return menu;

    // The word "product" in the label is replaced by the model's product identity.
    juce::PopupMenu::Item product (juce::String ("Show product news").replace ("product", model.productIdentity()));
    product.itemID = ids();
    product.isTicked = news->workWithProductInformation.load();
    product.action = [news]
    {
        // Flips the atomic flag and then stores the settings, so the choice persists.
        news->workWithProductInformation = ! news->workWithProductInformation.load();
        news->storeSettingStates();
    };
    menu.addItem (std::move (product));

    juce::PopupMenu::Item general ("Show general Tavernel news");
    general.itemID = ids();
    general.isTicked = news->workWithGlobalInformation.load();
    general.action = [news]
    {
        news->workWithGlobalInformation = ! news->workWithGlobalInformation.load();
        news->storeSettingStates();
    };
    menu.addItem (std::move (general));
    return menu;
}

juce::PopupMenu addPackageMenu (PluginModel& model, ItemIds& ids)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Add package");

    juce::PopupMenu::Item import ("Import package from file");
    import.itemID = ids();
    import.action = [&model] { model.loadPage (nullptr, -1); };
    menu.addItem (std::move (import));

    juce::PopupMenu::Item paste ("Paste from clipboard");
    paste.itemID = ids();
    paste.action = [&model]
    {
        // A scratch page: it tells neither the host nor listeners of its changes.
        PageModel scratch (&model, 424242);
        // The clipboard text is handed to the loader on a local page, which is destroyed as soon
        // as the action returns.
        LoadSave::handleTvlString (&scratch, UserInteraction::get().getTextFromClipboard(), true);
    };
    menu.addItem (std::move (paste));
    return menu;
}
}

juce::String GeneratorSettingsMenu::scaleText (double factor)
{
    // The cast truncates instead of rounding, so the result matches the item labels only for exact
    // steps.
    return juce::String ((int) (factor * 100.0)) + "%";
}

juce::PopupMenu GeneratorSettingsMenu::build (PluginModel& model, bool withSoundSource)
{
    ItemIds ids;
    juce::PopupMenu menu;

    // The sound-source submenu appears only when the caller asks for it and the model has a
    // generator.
    if (withSoundSource && model.generatorModel != nullptr)
        menu.addSubMenu ("Sound source", soundSourceMenu (*model.generatorModel, ids), true);

    menu.addSubMenu ("UI scaling", uiScalingMenu (model, ids), true);
    menu.addSubMenu ("News", newsMenu (model, ids), true);

    // Package import is offered only in the other identity, or when loadPatchesInTvlDirectory is
    // set.
    if (model.isAlverineIdentity || model.getStringVariable ("loadPatchesInTvlDirectory").isNotEmpty())
        menu.addSubMenu ("Add package", addPackageMenu (model, ids), true);

    return menu;
}

void GeneratorSettingsMenu::show (PluginModel& model, bool withSoundSource, juce::Component* fallbackTarget)
{
    const auto mouse = juce::Desktop::getMousePosition();
    // The menu is anchored to the editor the model knows; without one, the caller's component is
    // used.
    auto* target = model.editorHooks.editor != nullptr ? model.editorHooks.editor : fallbackTarget;
    // A zero-sized target area at the mouse makes the menu open at the pointer instead of beside
    // the target component.
    const auto options = juce::PopupMenu::Options().withTargetComponent (target).withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });
    UserInteraction::get().showPopupMenu (build (model, withSoundSource), options);
}
