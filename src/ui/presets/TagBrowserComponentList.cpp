// The preset list of the browser: its rows, and what choosing a row tells the model.
#include "ui/presets/TagBrowserComponent.h"

#include "ui/presets/PresetCover.h"

int TagBrowserComponent::getNumRows()
{
    // Rows come from displayedFiles, not from the model, so the count matches what
    // paintListBoxItem can draw.
    return displayedFiles.size();
}

void TagBrowserComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The highlight is filled before the range check, so a selected row is highlighted even when
    // it has no file.
    if (selected)
        g.fillAll (findColour (juce::PopupMenu::highlightedBackgroundColourId));

    if (! juce::isPositiveAndBelow (row, displayedFiles.size()))
        return;

    g.setColour (findColour (juce::Label::textColourId));
    // The text height follows the row height: a 25-pixel row gets a 17.5-pixel font.
    g.setFont ((float) height * 0.7f);
    // Paths are shown relative to the presets folder and cut with an ellipsis when too long.
    g.drawText (model.getStringWithoutBaseDirectory (displayedFiles[row]), 5, 0, width, height,
                juce::Justification::centredLeft, true);
}

void TagBrowserComponent::selectedRowsChanged (int)
{
    notifyAboutSelectedItemIfPossible();
}

void TagBrowserComponent::listBoxItemClicked (int, const juce::MouseEvent&)
{
    // The selected row is read from the list, not taken from the clicked row.
    const int row = presetList.getSelectedRow();

    // A click on the preset already chosen changes no selection: load it again.
    if (juce::isPositiveAndBelow (row, displayedFiles.size()) && displayedFiles[row] == model.selectedFile)
        notifyAboutSelectedItemIfPossible();
}

void TagBrowserComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    // The double click first loads the row as a click would, then reports the double click.
    listBoxItemClicked (row, e);
    sendActionMessage (TagBrowserDataModel::doubleClickMessage);
}

double TagBrowserComponent::nowMs() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

void TagBrowserComponent::notifyAboutSelectedItemIfPossible()
{
    const int row = presetList.getSelectedRow();

    // With no row selected (−1), for example after deselectAllRows, nothing is sent.
    if (! juce::isPositiveAndBelow (row, displayedFiles.size()))
        return;

    const auto& file = displayedFiles[row];
    const double now = nowMs();

    // This drops the mouse-up repeat of a selection that was just reported.
    if (! notificationGate.allows (file, now))
        return;

    // A progress value above 1 makes the bar show an endless animation instead of a percentage.
    busyProgress = 2.0;
    busyBar.setVisible (true);
    // After 700 ms the timer hides the bar, unless a scan is running.
    startTimer (700);

    model.selectedFile = file;

    const auto cover = PresetCover::forPreset (juce::File (file));
    coverImage.setImage (cover.image);
    coverImage.setTooltip (cover.info);

    // The gate is updated before the message is sent, so a repeat triggered while the model
    // handles it is dropped.
    notificationGate.notified (file, now);
    sendActionMessage (model.selectionMessage);
}
