/*
 * Tests PackageBrowserModel on a fresh "packages" folder in the data directory: building packages
 * from cover files, adding and sorting names, filtering visible ones, and the messages sent when
 * focus or visibility changes. Each test gets a new browser from SetUp and fills it through
 * addPackage or addPackagesFromCoverFiles. After each change, settle delivers posted messages
 * before recorders are read. Recorders are attached only after a settle, so messages queued while
 * packages were added are not counted.
 */
#include <gtest/gtest.h>

#include "generator/PackageBrowserModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/MessageRecorder.h"

#include <memory>

namespace
{
juce::StringArray namesOf (const juce::OwnedArray<PackageModel>& packages)
{
    juce::StringArray names;
    for (auto* p : packages)
        names.add (p->name);
    return names;
}

juce::StringArray namesOf (const juce::Array<PackageModel*>& packages)
{
    juce::StringArray names;
    for (auto* p : packages)
        names.add (p->name);
    return names;
}

// Fails the current test if testenv::deliverPostedMessages (3) returns false; called after every
// change so queued messages reach the recorders before their counts are checked.
void settle() { EXPECT_TRUE (testenv::deliverPostedMessages (3)); }
}

class PackageBrowserModelTest : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        folder = LoadSave::dataDirectory().getChildFile ("packages");
        // The folder must exist before the browser is built on it; if it cannot be created, SetUp
        // stops with browser still null.
        ASSERT_TRUE (folder.createDirectory().wasOk());
        browser = std::make_unique<PackageBrowserModel> (folder);
    }

    // Adds the names in the given order and passes duplicates on to addPackage unchanged.
    void addPackages (const juce::StringArray& names)
    {
        for (const auto& name : names)
            browser->addPackage (name);
    }

    juce::File folder;
    std::unique_ptr<PackageBrowserModel> browser;
};

// Only plain ".jpg" files should give packages. The ".txt" and ".png" files, "cover.jpg.txt", the
// directory "Folder.jpg" and the file inside "Deeper" are all expected to be left out. Names lose
// their extension and keep character-code order, so "A" and "Zeta" come before "a" and "b".
TEST_F (PackageBrowserModelTest, CoverFilesGivePackagesInPlainCharacterOrder)
{
    for (const auto* name : { "b.jpg", "A.jpg", "a.jpg", "Zeta.jpg", "notes.txt", "picture.png", "cover.jpg.txt" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));

    ASSERT_TRUE (folder.getChildFile ("Folder.jpg").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("Deeper").getChildFile ("Inner.jpg").create().wasOk());

    browser->addPackagesFromCoverFiles();

    EXPECT_EQ (namesOf (browser->packages), juce::StringArray ({ "A", "Zeta", "a", "b" }));

    // Each package made from a cover file points back to this browser and folder, starts visible
    // and starts unfocused.
    for (auto* p : browser->packages)
    {
        EXPECT_EQ (p->packageBrowserModel, browser.get());
        EXPECT_EQ (p->folder, folder);
        EXPECT_TRUE (p->isVisible);
        EXPECT_FALSE (p->isFocused);
    }
}

TEST_F (PackageBrowserModelTest, MissingFolderGivesNoPackages)
{
    // A folder that does not exist gives an empty list, not an error.
    PackageBrowserModel missing (folder.getChildFile ("nowhere"));
    missing.addPackagesFromCoverFiles();
    EXPECT_TRUE (missing.packages.isEmpty());
}

// The second "Pads" is dropped and the first object stays at index 0. "pads" differs in case and
// is added, so duplicates are found by exact name.
TEST_F (PackageBrowserModelTest, AddingANameTwiceKeepsTheFirstPackage)
{
    addPackages ({ "Pads", "Bass" });
    auto* first = browser->packages[0];

    addPackages ({ "Pads", "pads" });

    EXPECT_EQ (namesOf (browser->packages), juce::StringArray ({ "Pads", "Bass", "pads" }));
    EXPECT_EQ (browser->packages[0], first);
    EXPECT_EQ (browser->findPackage ("Pads"), first);
}

// Unlike cover-file order, sortPackages ignores case, so "arpeggios" precedes "Arps" and "bass"
// precedes "Chords".
TEST_F (PackageBrowserModelTest, SortIgnoresCase)
{
    addPackages ({ "bass", "General Collection", "Arps", "zed", "Chords", "arpeggios" });
    browser->sortPackages();
    EXPECT_EQ (namesOf (browser->packages),
               juce::StringArray ({ "arpeggios", "Arps", "bass", "Chords", "General Collection", "zed" }));
}

TEST_F (PackageBrowserModelTest, VisiblePackagesKeepListOrder)
{
    addPackages ({ "One", "Two", "Three", "Four" });
    browser->packages[1]->setIsVisible (false);
    browser->packages[3]->setIsVisible (false);

    EXPECT_EQ (namesOf (browser->getVisiblePackages()), juce::StringArray ({ "One", "Three" }));
}

// A package gets a message only when its focus flag flips. Moving from "Bass" to "Chords" tells
// both packages, and the list once. An unknown name clears every flag but keeps focusedPackage.
// Repeating the current name sends nothing.
TEST_F (PackageBrowserModelTest, FocusMovesAndTellsOnlyThePackagesThatFlip)
{
    addPackages ({ "Arps", "Bass", "Chords" });
    settle();

    // Recorders are attached after settle so that only the steps' own messages are counted.
    testenv::MessageRecorder list (*browser);
    juce::OwnedArray<testenv::MessageRecorder> recorders;
    for (auto* p : browser->packages)
        recorders.add (new testenv::MessageRecorder (*p));

    struct Step
    {
        const char* name;
        const char* focused;          // the package that has the flag afterwards ("" none)
        const char* focusedPackage;   // the remembered package afterwards ("" none)
        // Indexed in list order: Arps, Bass, Chords.
        int messagesPerPackage[3];
        int listMessages;
    };

    // Each row starts from the state the previous row left, so the order of rows matters. "arps"
    // still sends a list message because it differs from "Nobody", though no package matches it.
    // The empty name unfocuses Arps but leaves it as focusedPackage.
    const Step steps[] = {
        { "Bass", "Bass", "Bass", { 0, 1, 0 }, 1 },
        { "Bass", "Bass", "Bass", { 0, 0, 0 }, 0 },          // the same name: nothing
        { "Chords", "Chords", "Chords", { 0, 1, 1 }, 1 },
        { "Nobody", "", "Chords", { 0, 0, 1 }, 1 },           // unfocused, remembered package kept
        { "Nobody", "", "Chords", { 0, 0, 0 }, 0 },
        { "arps", "", "Chords", { 0, 0, 0 }, 1 },             // names compare exactly
        { "Arps", "Arps", "Arps", { 1, 0, 0 }, 1 },
        { "", "", "Arps", { 1, 0, 0 }, 1 },
    };

    for (const auto& step : steps)
    {
        // Cleared before each step so the expected counts are per step.
        for (auto* r : recorders)
            r->messages.clear();
        list.messages.clear();

        browser->setFocusedPackageName (step.name);
        settle();

        const juce::String label = juce::String ("focus \"") + step.name + "\"";
        EXPECT_EQ (browser->focusedPackageName, juce::String (step.name)) << label;
        EXPECT_EQ (browser->focusedPackage != nullptr ? browser->focusedPackage->name : juce::String(),
                   juce::String (step.focusedPackage)) << label;

        for (int i = 0; i < browser->packages.size(); ++i)
        {
            auto* p = browser->packages[i];
            EXPECT_EQ (p->isFocused, p->name == step.focused) << label << " " << p->name;
            EXPECT_EQ (recorders[i]->messages.size(), step.messagesPerPackage[i]) << label << " " << p->name;
            // Both the total and the count of setAsFocusedPackageMessage must match, so no other
            // kind of message reaches a package.
            EXPECT_EQ (recorders[i]->count (PackageModel::setAsFocusedPackageMessage), step.messagesPerPackage[i]);
        }

        EXPECT_EQ (list.messages.size(), step.listMessages) << label;
        EXPECT_EQ (list.count (PackageBrowserModel::focusedPackageChangedMessage), step.listMessages) << label;
    }
}

TEST_F (PackageBrowserModelTest, VisibilityFlipTellsOnce)
{
    addPackages ({ "Pads" });
    auto* pads = browser->packages[0];
    settle();
    testenv::MessageRecorder recorder (*pads);

    // Setting the same value twice gives one message; the flip back at the next call gives the
    // second.
    pads->setIsVisible (false);
    pads->setIsVisible (false);
    settle();
    EXPECT_EQ (recorder.messages, juce::StringArray ({ PackageModel::setIsVisibleMessage }));

    pads->setIsVisible (true);
    settle();
    EXPECT_EQ (recorder.count (PackageModel::setIsVisibleMessage), 2);
}

TEST_F (PackageBrowserModelTest, SwitchedOffMessagesChangeStateSilently)
{
    bool enabled = false;
    // The browser reads the flag through this pointer, so setting enabled to true later takes
    // effect without assigning the pointer again.
    browser->messagesEnabled = &enabled;
    addPackages ({ "Arps", "Bass" });
    settle();

    testenv::MessageRecorder list (*browser);
    testenv::MessageRecorder arps (*browser->packages[0]);

    browser->setFocusedPackageName ("Arps");
    browser->packages[0]->setIsVisible (false);
    settle();

    // State still changes while messages are off; only the notifications are held back.
    EXPECT_TRUE (browser->packages[0]->isFocused);
    EXPECT_FALSE (browser->packages[0]->isVisible);
    EXPECT_TRUE (list.messages.isEmpty());
    EXPECT_TRUE (arps.messages.isEmpty());

    enabled = true;
    browser->setFocusedPackageName ("Bass");
    settle();
    EXPECT_EQ (list.messages, juce::StringArray ({ PackageBrowserModel::focusedPackageChangedMessage }));
    // Focusing "Bass" unflags Arps, which was focused silently, so Arps gets exactly one message
    // and the list one change message.
    EXPECT_EQ (arps.messages, juce::StringArray ({ PackageModel::setAsFocusedPackageMessage }));
}
