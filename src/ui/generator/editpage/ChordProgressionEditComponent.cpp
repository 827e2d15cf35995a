/*
 * Runs the chord progression page. The constructor wires the buttons, the chord lane, the scale
 * chooser and a private "Chords" preset whose rendered MIDI backs the drag field, and it listens
 * to both the chord progression model and that preset. Model messages go through
 * actionListenerCallback into setDisplayFromModel, which updates the buttons, the lane and, unless
 * a drag is under way, the drag field. OK compares the progression's data string with the
 * reference taken for the edit: an unchanged one returns to page 2, a changed one records its
 * hash, is confirmed and is filed in the recent list. Both popup menus map item id i + 1 back to
 * list entry i.
 */
#include "ui/generator/editpage/ChordProgressionEditComponent.h"

#include "chords/ChordProgressionModel.h"
#include "core/PluginModel.h"
#include "generator/BuiltInPages.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "storage/LoadSave.h"
#include "tools/MidiTools.h"
#include "tools/UserInteraction.h"
#include "ui/generator/presetpage/PatchModelMidiDragDropComponent.h"
#include "ui/shared/EmbeddedIcons.h"
#include "ui/shared/Palette.h"

namespace
{
// Any entry that holds three dashes anywhere, not only one made of dashes alone, becomes a
// separator in both menus.
bool isSeparatorEntry (const juce::String& entry)
{
    return entry.contains ("---");
}
}

ChordProgressionEditComponent::ChordProgressionEditComponent (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      chordProgressionModel (&model->generatorModel->chordProgressionModel),
      chordProgressionGenerator (&model->generatorModel->chordProgressionModel.generator),
      chordLane (model),
      scaleChooser (&model->generatorModel->scaleModel, 0, model->buildConfig)
{
    // When the identity flag is set, OK and "Change chords" are added hidden with
    // addChildComponent, and resized then moves the dice and More pair to the right edge.
    const bool showConfirmButtons = ! pluginModel->isAlverineIdentity;

    okButton.onClick = [this] { okButtonClicked(); };
    okButton.setColour (juce::TextButton::buttonColourId, Palette::GeneratorEditPage::okButton);
    okButton.setVisible (showConfirmButtons);
    addChildComponent (okButton);

    suggestedScalesButton.onClick = [this] { showSuggestedScalesMenu(); };
    addAndMakeVisible (suggestedScalesButton);

    associatedScaleLabel.setText ("Associated scale:", juce::dontSendNotification);
    associatedScaleLabel.setJustificationType (juce::Justification::centredLeft);
    associatedScaleLabel.setTooltip (associatedScaleTooltip);
    addAndMakeVisible (associatedScaleLabel);

    backToChooserButton.onClick = [this] { backToChooserClicked(); };
    backToChooserButton.setColour (juce::TextButton::buttonColourId, Palette::GeneratorEditPage::backToChooserButton);
    backToChooserButton.setVisible (showConfirmButtons);
    addChildComponent (backToChooserButton);

    if (auto dice = EmbeddedIcons::create (EmbeddedIcons::dice))
        generateButton.setImages (dice.get());

    generateButton.onClick = [this] { generateClicked(); };

    if (! chordProgressionGenerator->algorithmNames.isEmpty())
    {
        // The dice and "More" read as one button.
        generateButton.setConnectedEdges (juce::Button::ConnectedOnRight);
        moreButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    }

    addAndMakeVisible (generateButton);

    moreButton.onClick = [this] { showMoreMenu(); };
    addAndMakeVisible (moreButton);

    // The preset belongs to this page and is built from the built-in chords script with "simple: "
    // in front. The lane and the drag field both point at it, so it must outlive them (see the
    // destructor).
    chordsPatch = std::make_unique<PatchModel> (pluginModel != nullptr ? &pluginModel->getRenderModel() : nullptr, generatorModel);
    chordsPatch->setName ("Chords");
    chordsPatch->setModelFromScript ("simple: " + BuiltInPages::chords());
    chordLane.dragFieldPatch = chordsPatch.get();
    addAndMakeVisible (chordLane);

    chordsDragField = std::make_unique<PatchModelMidiDragDropComponent> (chordsPatch.get(), true);
    addAndMakeVisible (*chordsDragField);
    // The listener is attached before the first refresh, so a render that finishes on a worker
    // still reaches showDragFieldState.
    chordsPatch->addActionListener (this);
    refreshDragField();

    addAndMakeVisible (scaleChooser);

    // The first display uses buttonsOnly false, so the lane computes its range and starts its
    // timer before the model listener is attached.
    setDisplayFromModel (false, {});
    chordProgressionModel->addActionListener (this);
    chordLane.startTimer (laneTimerMs);
}

ChordProgressionEditComponent::~ChordProgressionEditComponent()
{
    // Listeners are removed first, so no message arrives during teardown. The drag field and the
    // lane's pointer are cleared before the preset they point at is destroyed.
    chordProgressionModel->removeActionListener (this);
    chordsPatch->removeActionListener (this);
    chordLane.stopTimer();
    chordsDragField.reset();
    chordLane.dragFieldPatch = nullptr;
    chordsPatch.reset();
}

//==============================================================================
void ChordProgressionEditComponent::resized()
{
    // Every position is a fixed pixel value. The bottom row sits 50 px above the bottom edge. With
    // h = 400 the row is at 350 and the lane spans y 20 to 332.
    const int w = getWidth(), h = getHeight();
    const int row = h - 50;
    const bool confirmShown = okButton.isVisible();

    associatedScaleLabel.setBounds (15, row, 120, 30);
    scaleChooser.setBounds (135, row, 200, 30);
    suggestedScalesButton.setBounds (345, row, 155, 30);
    // The pair overlaps by a pixel, which joins its connected edges.
    generateButton.setBounds (confirmShown ? 516 : w - 114, row, 45, 30);
    // For w = 800 with the confirm buttons hidden, the dice covers 686 to 731 and More starts at
    // 730. With them shown, the dice covers 516 to 561 and More starts at 560.
    moreButton.setBounds (confirmShown ? 560 : w - 70, row, 55, 30);
    // The sizes are clamped at zero, so a page smaller than its margins gets an empty lane instead
    // of a negative one.
    chordLane.setBounds (15, 20, juce::jmax (0, w - 30), juce::jmax (0, h - 88));
    // The drag field is a fixed 90 × 45 box over the lane's top right corner.
    chordsDragField->setBounds (w - 115, 55, 90, 45);
    okButton.setBounds (w - 120, row, 105, 30);
    backToChooserButton.setBounds (w - 272, row, 145, 30);
}

void ChordProgressionEditComponent::setDisplayFromModel (bool buttonsOnly, const juce::String& message)
{
    moreButton.setVisible (true);
    // The dice shows only once an algorithm has been used. Until then More stands alone with no
    // joined edge, which overrides the edges the constructor set from algorithmNames.
    const bool withDice = chordProgressionGenerator->lastAlgorithmName.isNotEmpty();
    generateButton.setVisible (withDice);

    const int moreEdges = withDice ? juce::Button::ConnectedOnLeft : 0;
    // The edges are changed and repainted only when they differ, so a stream of model messages
    // causes no extra repaints.
    if (moreButton.getConnectedEdgeFlags() != moreEdges)
    {
        moreButton.setConnectedEdges (moreEdges);
        moreButton.repaint();
    }

    // buttonsOnly (the change-broadcaster path) skips the lane's range recalculation and timer
    // restart.
    if (! buttonsOnly)
    {
        chordLane.updateDisplayRange();
        chordLane.startTimer (laneTimerMs);
    }

    // Only the model's update message clears the lane's cursor; other messages leave it in place.
    if (message == ChordProgressionModel::updateMessage)
        chordLane.clearCursor();

    chordLane.repaint();
    scaleChooser.setDisplayFromModel();

    // While a drag is under way the field keeps what it offers.
    if (! chordLane.hasChanged)
        refreshDragField();
}

void ChordProgressionEditComponent::refreshDragField()
{
    // Without workers (a generator of no plug-in model) it renders at once.
    if (generatorModel->renderExecutor == nullptr)
    {
        chordLane.calculateChordProgressionDragAndDropFieldData();
        showDragFieldState();
        return;
    }

    // On a worker, as the preset tiles render: the field shows "(calculating)" until the
    // result arrives, and the message thread never waits for it.
    chordsPatch->setIsDataGenerated (false, true);
    showDragFieldState();
    chordLane.requestDragFieldData();
}

void ChordProgressionEditComponent::showDragFieldState()
{
    // The field accepts drags only while the preset reports generated data, so it is disabled
    // between a request and its arrival.
    chordsDragField->setEnabled (chordsPatch->isDataGenerated);
}

void ChordProgressionEditComponent::actionListenerCallback (const juce::String& message)
{
    // The "Chords" preset's own messages ("pm..."), among them the arrival of its render,
    // only change the field; the rest come from the chord progression.
    if (PatchModel::isOwnMessage (message))
    {
        showDragFieldState();
        return;
    }

    setDisplayFromModel (false, message);
}

void ChordProgressionEditComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    setDisplayFromModel (true, {});
}

//==============================================================================
void ChordProgressionEditComponent::okButtonClicked()
{
    // The lane stops refreshing and loses its cursor before anything is compared, whether or not
    // the progression changed.
    chordLane.stopTimer();
    chordLane.clearCursor();
    chordLane.repaint();

    // The data string holds scale, tempo and time signature too: a new scale alone is a change.
    const auto data = chordProgressionModel->getChordProgressionDataString();
    const bool unchanged = data == chordProgressionModel->referenceStringForEdit;
    // The reference is cleared in both branches, so it belongs to one edit only.
    chordProgressionModel->referenceStringForEdit = {};

    if (unchanged)
    {
        generatorModel->setCurrentPageIndex (2);
        return;
    }

    // A changed progression stores its hash on the generator first, then the model is told the
    // transformed progression is accepted, then it is added to the recent list.
    generatorModel->setHashCodeForChordsAndScale (ChordProgressionModel::hashOfDataString (data));
    chordProgressionModel->transformedChordProgressionIsOK();
    addToRecentList();
}

void ChordProgressionEditComponent::addToRecentList()
{
    const auto& folder = LoadSave::lastChordProgressionsDirectoryShared();

    // When no folder is set or the folder does not exist, the recent list is skipped without
    // notice.
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return;

    const auto data = chordProgressionModel->getChordProgressionDataString();
    const auto list = ChordProgressionModel::getListOfLastChordProgressions();

    // The duplicate check looks only at the last name the list returns and compares that file's
    // trimmed text exactly with the data. An older identical entry does not stop a new file.
    if (! list.isEmpty() && folder.getChildFile (list[list.size() - 1]).loadFileAsString().trim() == data)
        return;

    // The chord count goes into the file name through chordCountText; for example, 4 chords gives
    // " (4 chords)".
    const auto chords = MidiTools::getNumberOfChords (chordProgressionModel->transformedSequence);
    const auto file = recentFileFor (folder, currentTime(), generatorModel->scaleModel.getScaleNameIncludingRoot(), chords);

    // A failed write is not reported: the recent list is a convenience.
    file.replaceWithText (data, false, false, "\r\n");
}

juce::String ChordProgressionEditComponent::chordCountText (int chords)
{
    // Zero and negative counts take the plural form: 0 gives " (0 chords)".
    return chords == 1 ? juce::String (" (1 chord)") : " (" + juce::String (chords) + " chords)";
}

juce::File ChordProgressionEditComponent::recentFileFor (const juce::File& folder, juce::Time time,
                                                         const juce::String& scaleName, int chords)
{
    // A time of 14:05:09 becomes "14##05##09" after the date part, because ":" is not allowed in
    // file names.
    const auto stamp = time.formatted ("%Y-%m-%d %H##%M##%S");
    // Scale names keep their sharps; only what no file system takes goes.
    const auto rest = (" " + scaleName + chordCountText (chords) + ".cps").removeCharacters ("\\/:*?\"<>|");
    // The folder is listed once, without recursion and including subfolders. The loop below checks
    // only this snapshot.
    const auto existing = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");

    // A time already used by any file, whatever its scale, takes the next counter.
    auto isTaken = [&existing] (const juce::String& prefix)
    {
        for (const auto& f : existing)
            if (f.getFileName().startsWith (prefix + " "))
                return true;

        return false;
    };

    auto prefix = stamp;

    // The counter starts at 2 and is padded to two digits: the first clash gives "-02", the next
    // "-03". Past 99 it grows to three digits.
    for (int n = 2; isTaken (prefix); ++n)
        prefix = stamp + "-" + juce::String (n).paddedLeft ('0', 2);

    return folder.getChildFile (prefix + rest);
}

//==============================================================================
void ChordProgressionEditComponent::backToChooserClicked()
{
    // Clearing the reference drops the edit before page 0 is shown.
    chordProgressionModel->referenceStringForEdit = {};
    generatorModel->setCurrentPageIndex (0);
}

void ChordProgressionEditComponent::generateClicked()
{
    const auto algorithm = chordProgressionGenerator->lastAlgorithmName;

    // Before any algorithm has run, the dice does nothing.
    if (algorithm.isNotEmpty())
        chordProgressionModel->generateChordProgression (algorithm);
}

juce::PopupMenu::Options ChordProgressionEditComponent::menuOptions()
{
    // The menu opens at the mouse as a zero-size area. It is attached to the editor when the hooks
    // provide one, otherwise to this page.
    const auto mouse = juce::Desktop::getMousePosition();
    auto* target = pluginModel->editorHooks.editor != nullptr ? pluginModel->editorHooks.editor : static_cast<juce::Component*> (this);
    return juce::PopupMenu::Options().withTargetComponent (target).withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });
}

void ChordProgressionEditComponent::showMoreMenu()
{
    const auto current = chordProgressionGenerator->lastAlgorithmName;
    const auto names = chordProgressionGenerator->algorithmNames;
    // The lock setting is stored as the string "1"; any other value reads as unlocked.
    const bool locked = pluginModel->getStringVariable (ChordProgressionModel::lockScaleSetting) == "1";
    juce::PopupMenu menu;

    // The lock item and the algorithm list appear only after an algorithm has run and when
    // algorithms exist.
    if (current.isNotEmpty() && ! names.isEmpty())
    {
        menu.addSectionHeader ("Generator settings:");
        menu.addItem (ChordProgressionModel::lockScaleItemId, "Lock scale", true, locked);
        menu.addSectionHeader ("Choose your generator algorithm:");

        // A separator uses up its number too, so that item i + 1 is entry i.
        for (int i = 0; i < names.size(); ++i)
        {
            if (isSeparatorEntry (names[i]))
                menu.addSeparator();
            else
                menu.addItem (i + 1, names[i], true, names[i] == current);
        }

        menu.addSeparator();
    }

    if (current.isNotEmpty())
        menu.addSectionHeader ("Other options:");

    // These two carry their actions, which run once the menu has gone.
    auto* cpm = chordProgressionModel;
    juce::PopupMenu::Item save ("Save chord progression");
    save.itemID = saveItemId;
    save.action = [cpm] { cpm->saveChordProgressionWithFileDialog(); };
    menu.addItem (std::move (save));

    juce::PopupMenu::Item copy ("Copy chord progression to clipboard");
    copy.itemID = copyItemId;
    copy.action = [cpm] { cpm->copyChordProgressionToClipboard(); };
    menu.addItem (std::move (copy));

    const int result = UserInteraction::get().showPopupMenu (menu, menuOptions());

    // The toggle writes the opposite of the value read when the menu opened, then saves the
    // settings at once.
    if (result == ChordProgressionModel::lockScaleItemId)
    {
        pluginModel->variables.setString (ChordProgressionModel::lockScaleSetting, locked ? "0" : "1");

        pluginModel->settings.save();
    }
    else if (result >= 1 && result <= names.size())
    {
        chordProgressionModel->generateChordProgression (names[result - 1]);
    }
}

void ChordProgressionEditComponent::showSuggestedScalesMenu()
{
    const auto names = chordProgressionModel->getSuggestedScaleNamesForChordProgression (nullptr);
    juce::PopupMenu menu;

    // An empty list shows one disabled item, so id 1 cannot come back from it.
    if (names.isEmpty())
        menu.addItem (1, noSuggestionsText, false, false);

    for (int i = 0; i < names.size(); ++i)
    {
        if (isSeparatorEntry (names[i]))
            menu.addSeparator();
        else
            menu.addItem (i + 1, names[i], true, false);
    }

    const int result = UserInteraction::get().showPopupMenu (menu, menuOptions());

    // A dismissed menu (0) or an id outside the list leaves the scale as it is.
    if (result > 0 && result <= names.size())
        generatorModel->scaleModel.setFromScaleString (names[result - 1]);
}
