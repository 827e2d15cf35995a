/*
 * Builds the search row, a count of presets found, and one headed block of tag chips per cluster;
 * the chips are created once in the constructor. Chip layout has two modes: a calculate-only pass
 * when the owner sets the width, and a placing pass in resized. Both wrap chips into rows and
 * record the height the panel needs. Searches, resets and chip clicks all go to the generator, and
 * the generator's message brings the panel back through setDisplayFromModel. The "Go to" button
 * opens a popup menu of preset families and packages. Each menu item runs a stored action on the
 * generator when it is picked.
 */
#include "ui/generator/panels/TagSearchPanel.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "storage/LoadSave.h"
#include "tools/UserInteraction.h"
#include "ui/shared/Palette.h"
#include "ui/generator/panels/SearchPanelHolder.h"

TagSearchPanel::TagSearchPanel (PluginModel* model, SearchPanelHolder* panelHolder)
    : ModificatorPanelContent (model), holder (panelHolder)
{
    searchLabel.setText ("Search:", juce::dontSendNotification);
    addAndMakeVisible (searchLabel);

    foundLabel.setName ("foundLabel");
    foundLabel.setColour (juce::Label::textColourId, Palette::GeneratorPanels::foundText);
    foundLabel.setFont (juce::Font (12.0f));
    foundLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (foundLabel);
    // Sets the found text once now; every later refresh updates it again.
    setFoundPatchesText();

    searchField.setName ("searchField");
    searchField.onReturnKey = [this] { runSearch(); };
    addAndMakeVisible (searchField);

    resetButton.onClick = [this] { resetSearch(); };
    goToButton.onClick = [this] { clickOnGoToButton(); };
    searchButton.onClick = [this] { runSearch(); };
    addAndMakeVisible (resetButton);
    addAndMakeVisible (goToButton);
    addAndMakeVisible (searchButton);

    // Works on a sorted copy, so the chips of each cluster appear in alphabetical order.
    auto tags = generatorModel->allTags;
    tags.sort (true);

    // A tag matches a cluster only if it is followed by a comma in the cluster's text. For
    // example, "pad" also matches text that contains "warm pad,".
    for (const auto& cluster : getClusterNames())
    {
        // The heading's name is "title" plus the cluster, and its text is the trimmed cluster name
        // plus a colon.
        auto heading = std::make_unique<juce::Label> ("title" + cluster, cluster.trim() + ":");
        addAndMakeVisible (*heading);
        clusterHeadings[cluster] = std::move (heading);

        const auto clusterText = generatorModel->tagClusters[cluster];
        auto& chips = clusterChips[cluster];
        const auto addChip = [&] (const juce::String& tag)
        {
            auto* chip = chips.add (new TagLabel (model, tag, generatorModel->getTagColour (tag),
                                                  generatorModel->getTagTextColour (tag)));
            addAndMakeVisible (chip);
        };

        // Every cluster gets its own favourites chip as its first chip.
        addChip (TagLabel::favouriteTag);

        // A plain substring test, as the generator's own cluster lookup does.
        for (const auto& tag : tags)
            if (tag != TagLabel::favouriteTag && clusterText.contains (tag + ","))
                addChip (tag);
    }

    // Lets the panel take focus, so unfocusing the search field has somewhere to go.
    setWantsKeyboardFocus (true);
    setDisplayFromModel ({});
}

TagSearchPanel::~TagSearchPanel()
{
    stopTimer();
}

juce::StringArray TagSearchPanel::getClusterNames() const
{
    // Sorted, so the layout visits clusters in the same order the constructor built them.
    auto names = generatorModel->tagClusters.getAllKeys();
    names.sort (true);
    return names;
}

juce::Label* TagSearchPanel::getClusterHeading (const juce::String& cluster) const
{
    const auto it = clusterHeadings.find (cluster);
    // Null for a cluster that has no heading.
    return it != clusterHeadings.end() ? it->second.get() : nullptr;
}

// Returns a copy of the chip pointers, empty for an unknown cluster.
juce::Array<TagLabel*> TagSearchPanel::getClusterChips (const juce::String& cluster) const
{
    juce::Array<TagLabel*> result;
    const auto it = clusterChips.find (cluster);
    if (it != clusterChips.end())
        result.addArray (it->second);
    return result;
}

void TagSearchPanel::setWidthForCalculation (int width)
{
    // An unchanged width skips the layout pass.
    if (width == widthForCalculation)
        return;

    positionTagElementsAndSetCalculatedHeight (true, width);
    widthForCalculation = width;
}

void TagSearchPanel::resized()
{
    const int w = getWidth();
    searchLabel.setBounds (0, 0, 50, 24);
    // For example, a width of 400 gives a field 185 wide ending at x 237, with the search button
    // at x 241.
    searchField.setBounds (52, 0, w - 215, 24);
    searchButton.setBounds (w - 159, 0, 52, 24);
    resetButton.setBounds (w - 103, 0, 47, 24);
    goToButton.setBounds (w - 52, 0, 52, 24);
    foundLabel.setBounds (w - 159, 26, 159, 15);
    // Lays out with the width set by the owner, not with getWidth().
    positionTagElementsAndSetCalculatedHeight (false, widthForCalculation);
}

void TagSearchPanel::positionTagElementsAndSetCalculatedHeight (bool onlyCalculate, int width)
{
    const auto clusters = getClusterNames();
    const int n = clusters.size();

    // With no clusters there are no chips, and the height is just the search row.
    if (n == 0)
    {
        heightCalculated = 30;
        return;
    }

    // Chips must keep their right edge, plus a 5 px gap, within room.
    const int room = width - 14;
    int y = 6;

    for (const auto& cluster : clusters)
    {
        auto* heading = getClusterHeading (cluster);
        if (heading == nullptr)
            continue;   // a cluster that came after the panel was built

        // A single cluster gets a little more space above its heading (27 instead of 24).
        if (! onlyCalculate)
            heading->setBounds (0, y + (n == 1 ? 27 : 24), width, 16);

        y += n == 1 ? 52 : 45;
        int x = 5;

        for (auto* chip : clusterChips[cluster])
        {
            const int w = TagLabel::widthFor (chip->tag);

            // For example, with a width of 300 the room is 286. A 60 px chip at x 230 needs 295,
            // so it wraps to x 5 on a row 21 px lower.
            if (x + w + 5 > room)
            {
                x = 5;
                y += 21;
            }

            if (! onlyCalculate)
                chip->setBounds (x, y, w, 16);

            x += w + 5;
        }
    }

    // For example, one cluster whose chips fit in one row gives 6 + 52 + 24 = 82.
    heightCalculated = y + 24;
}

void TagSearchPanel::setDisplayFromModel (const juce::String&)
{
    const auto& generator = *generatorModel;
    searchField.setText (generator.searchString, false);
    setFoundPatchesText();

    // The reset button stands out while a search text or a tag is set.
    if (generator.searchString.isNotEmpty() || ! generator.selectedTags.isEmpty())
        resetButton.setColour (juce::TextButton::buttonColourId, Palette::GeneratorPanels::resetActive);
    else
        resetButton.removeColour (juce::TextButton::buttonColourId);

    // Each chip repaints only if its flags changed.
    for (auto& [cluster, chips] : clusterChips)
        for (auto* chip : chips)
            chip->setDisplayFromModel();

    // A message of the generator ends typing in the search field.
    juce::Component::unfocusAllComponents();
}

void TagSearchPanel::setFoundPatchesText()
{
    // For example, 12 of 40 shows "Found: 12 of 40". When every preset passes, the text is empty.
    const int available = generatorModel->getAvailablePatchModels().size();
    const int all = generatorModel->patchModels.size();

    foundLabel.setText (available == all ? juce::String()
                                         : "Found: " + juce::String (available) + " of " + juce::String (all),
                        juce::dontSendNotification);
}

void TagSearchPanel::runSearch()
{
    // The search text reaches the generator only here or when the countdown runs out.
    generatorModel->setSearchString (searchField.getText());
    juce::Component::unfocusAllComponents();
}

void TagSearchPanel::resetSearch()
{
    auto& generator = *generatorModel;
    generator.setSearchString ({});
    // Clears both filters, then asks for the side bar to be scrolled.
    generator.clearSelectedTags();
    generator.sendMessageIfEnabled (GeneratorModel::requestScrollSidebarMessage);
}

// searchCountdown is -1 when idle, and each tick counts it down by one. For example, a start value
// of 3 runs the search on the third tick and then stops the timer.
void TagSearchPanel::timerCallback()
{
    // Typing alone never starts the countdown; the timer stays for a delayed search.
    if (searchCountdown > 0)
        --searchCountdown;

    if (searchCountdown == 0)
    {
        generatorModel->setSearchString (searchField.getText());
        searchCountdown = -1;
        stopTimer();
    }
}

void TagSearchPanel::fillMenuCaches()
{
    // The preset families are fetched once and kept.
    if (presetFamilies.isEmpty())
        presetFamilies = generatorModel->getBasicPatchNames (false, {});

    // Package names are cached once they are found. An empty result is looked up again on the next
    // call.
    if (! packageNames.isEmpty())
        return;

    // Package names come from the browser's visible packages in this case, and from the cover
    // files in the other.
    if (pluginModel->isAlverineIdentity || pluginModel->getStringVariable ("loadPatchesInTvlDirectory").isNotEmpty())
    {
        if (auto* browser = generatorModel->packageBrowserModel.get())
            for (auto* package : browser->getVisiblePackages())
                packageNames.add (package->name);

        packageNames.sort (true);
        return;
    }

    const auto folder = LoadSave::dataDirectory().getChildFile ("packages");
    // Only the top level of the packages folder is scanned. Each .jpg cover names one package,
    // except the general collection.
    auto covers = folder.findChildFiles (juce::File::findFiles, false, "*.jpg");
    covers.sort();

    for (const auto& cover : covers)
        if (const auto name = cover.getFileNameWithoutExtension(); name != GeneratorModel::generalCollection)
            packageNames.add (name);
}

void TagSearchPanel::clickOnGoToButton()
{
    fillMenuCaches();

    using Action = std::function<void (GeneratorModel&)>;
    // The actions are shared with the menu callback, so they outlive this call. Each menu id is
    // the action's index plus one.
    auto actions = std::make_shared<std::vector<Action>>();
    const auto addItem = [&actions] (juce::PopupMenu& menu, const juce::String& text, Action action)
    {
        // Text with "---" becomes a separator and uses no id.
        if (text.contains ("---"))
        {
            menu.addSeparator();
            return;
        }

        actions->push_back (std::move (action));
        menu.addItem ((int) actions->size(), text);
    };

    juce::PopupMenu menu;

    if (! packageNames.isEmpty() && holder != nullptr)
    {
        // The active-package section is offered only when packages exist and a holder is set.
        const auto activeFamilies = generatorModel->getBasicPatchNames (false, holder->getLastShownPackageName());

        if (! activeFamilies.isEmpty())
        {
            menu.addSectionHeader ("Preset families in the active package:");
            for (const auto& family : activeFamilies)
                addItem (menu, family, [family] (GeneratorModel& g) { g.setSearchString ("pf(" + family + ")"); });
            menu.addSeparator();
            menu.addSectionHeader ("All preset families:");
        }
    }

    if (presetFamilies.isEmpty())
    {
        // An empty action takes id 1 for the disabled item. The callback skips empty actions.
        actions->push_back ({});
        menu.addItem ((int) actions->size(), "No options available.", false);
    }
    else
    {
        for (const auto& family : presetFamilies)
            addItem (menu, family, [family] (GeneratorModel& g)
            {
                g.clearSelectedTags();
                g.setSearchString ("pf(" + family + ")");
            });
    }

    if (! packageNames.isEmpty())
    {
        juce::PopupMenu packages;
        for (const auto& package : packageNames)
            addItem (packages, package, [package] (GeneratorModel& g)
            {
                g.clearSelectedTags();
                g.setSearchString ("pkg(" + package + ")");
                // The active package is set after the search string.
                g.setActivePackage (package);
            });

        menu.addSeparator();
        menu.addSectionHeader ("Other options:");
        menu.addSubMenu ("Packages", packages, true);
    }

    const auto options = juce::PopupMenu::Options().withTargetComponent (pluginModel->editorHooks.editor).withMousePosition();
    // The panel may be deleted before the asynchronous menu returns, and the callback checks this
    // pointer first.
    juce::Component::SafePointer<TagSearchPanel> safeThis (this);

    UserInteraction::get().showPopupMenuAsync (menu, options, [safeThis, actions] (int id)
    {
        // Id 0 comes back when the menu is dismissed, and any id out of range is ignored too.
        if (safeThis == nullptr || id < 1 || id > (int) actions->size() || ! (*actions)[(size_t) id - 1])
            return;

        (*actions)[(size_t) id - 1] (*safeThis->generatorModel);
        // Ends any typing left in the search field.
        juce::Component::unfocusAllComponents();
    });
}
