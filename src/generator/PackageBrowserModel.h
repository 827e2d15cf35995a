#pragma once

#include <juce_events/juce_events.h>

#include "generator/PackageModel.h"

// The generator's package list in display order, with the focused package.
class PackageBrowserModel : public juce::ActionBroadcaster,
                            public juce::ActionListener
{
public:
    static constexpr const char* focusedPackageChangedMessage = "pbmFocusedPackageChanged";
    static constexpr const char* setPackagesInvisibleMessage = "pbmSetPackagesInvisibleThatAreNotInThisList";

    // Orders packages by name ignoring case.
    struct PackageComparator
    {
        static int compareElements (const PackageModel* first, const PackageModel* second);
    };

    // folder: where the covers ("name.jpg") and descriptions ("name.txt") lie.
    explicit PackageBrowserModel (const juce::File& folder);
    ~PackageBrowserModel() override;

    void actionListenerCallback (const juce::String&) override {}

    // One package per "*.jpg" file directly in the folder, in plain name order.
    void addPackagesFromCoverFiles();
    // Appends a package unless one of exactly that name is listed.
    void addPackage (const juce::String& name);
    // Sorts by name ignoring case.
    void sortPackages();
    // Moves the focus to the package of exactly that name (none bears it: no focus).
    void setFocusedPackageName (const juce::String& name);
    juce::Array<PackageModel*> getVisiblePackages() const;
    PackageModel* findPackage (const juce::String& name) const;

    // The owner's message switch, read by the packages too; null sends always.
    bool canSendMessages() const { return messagesEnabled == nullptr || *messagesEnabled; }

    juce::File folder;
    juce::String focusedPackageName;
    PackageModel* focusedPackage = nullptr;
    juce::OwnedArray<PackageModel> packages;
    const bool* messagesEnabled = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackageBrowserModel)
};
