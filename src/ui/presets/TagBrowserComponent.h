#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "library/TagBrowserDataModel.h"
#include "ui/presets/PackageBrowserComponent.h"
#include "ui/presets/PresetNotificationGate.h"

// The presets page of the main screen: the search field and the tag panel on the left,
// the list of matching presets in the middle, the chosen package's cover with the package
// strip on the right. It keeps the search state in the preset database and filters the
// database into the list; choosing a preset sends the database's selection message.
//
// Message thread only. It listens to the database and the strip from construction to
// destruction; a scan on a worker thread is seen only through the database's messages and
// its scanning flag.
class TagBrowserComponent : public juce::Component,
                            public juce::ActionBroadcaster,
                            public juce::ActionListener,
                            public juce::ListBoxModel,
                            public juce::Timer
{
public:
    // runScan starts a scan of the database under a progress window, importPackage the
    // import of a package zip; parentComponent is where dialogs are placed.
    TagBrowserComponent (TagBrowserDataModel& model, juce::Component* parentComponent,
                         std::function<void()> runScan, std::function<void()> importPackage = {});
    ~TagBrowserComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback() override;

    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    // Rebuilds the tag panel when the database's categories or values changed (or always
    // with force) and filters the database into the list again.
    void setDisplayFromModel (bool force);
    // Tells the model about the selected preset, unless it repeats the last one at once.
    void notifyAboutSelectedItemIfPossible();
    // Scans the database; the strip follows when the scan reports back.
    void rescanEverything();
    // The "+" button: imports a package.
    void addPackage();

    // The clock of the repeat rule, in milliseconds; replaceable so tests can drive time.
    std::function<double()> clock;

    TagBrowserDataModel& model;
    juce::StringArray displayedFiles;
    juce::TextButton addPackageButton { "+" }, rescanButton { "Rescan" };
    juce::Label searchLabel { {}, "Search:" };
    juce::TextEditor searchEditor;
    juce::PropertyPanel tagPanel;
    juce::ListBox presetList;
    juce::ImageComponent coverImage;
    double busyProgress = 0.0;
    juce::ProgressBar busyBar { busyProgress };
    int packageStripHeight = 10;
    PackageBrowserComponent packageStrip;
    juce::Viewport packageViewport;
    juce::StringArray shownCategories;
    juce::HashMap<juce::String, juce::StringArray> shownValuesByCategory;
    juce::Component* parentComponent = nullptr;

private:
    bool tagPanelIsOutOfDate() const;
    void rebuildTagPanel();
    void rebuildPackageStrip();
    void packageClicked();
    double nowMs() const;

    std::function<void()> runScan, importPackage;
    PresetNotificationGate notificationGate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagBrowserComponent)
};
