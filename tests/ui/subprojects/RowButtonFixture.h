#pragma once

// A chord-row sub-project on a copy of the test concepts (tests may change the copy),
// with the row buttons' controls and a recorder for the boxes.

#include "subprojects/SubProjectTestSupport.h"
#include "subprojects/SubProjectTonalyx.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "ui/subprojects/RowButtonControl.h"

namespace rowbuttons
{
inline juce::File freshCopyOfTestConcepts()
{
    auto folder = testenv::homeFolder().getChildFile ("row button concepts");
    folder.deleteRecursively();
    testenv::dataFolder().getChildFile ("concepts").copyDirectoryTo (folder);
    return folder;
}

struct Fixture : ::testing::Test
{
    Fixture()
    {
        for (auto* row : { &sub.top, &sub.chords, &sub.bottom, &sub.extra })
        {
            row->edit.setControl (std::make_unique<RowButtonControl> (row->edit));
            row->inputTransform.setControl (std::make_unique<RowButtonControl> (row->inputTransform));
        }

        sub.globalInputTransform.setControl (std::make_unique<RowButtonControl> (sub.globalInputTransform));

        for (auto* p : sub.parameters)
            if (p->control != nullptr)
                if (auto* c = p->control->getComponent())
                {
                    c->setSize (p->bounds.getWidth(), p->bounds.getHeight());
                    c->setVisible (true);
                }
    }

    // A mouse click on the parameter's button.
    static void click (SubProjectStateComponent& p) { viewharness::click (buttonOf (p)); }

    static juce::TextButton& buttonOf (SubProjectStateComponent& p)
    {
        return *dynamic_cast<juce::TextButton*> (p.control->getComponent());
    }

    static juce::Colour colourOf (SubProjectStateComponent& p)
    {
        return buttonOf (p).findColour (juce::TextButton::buttonColourId);
    }

    // The active patterns of the page, as "slot: steps".
    juce::StringArray activeSteps() const
    {
        juce::StringArray result;
        for (int slot = 0; slot < page.patternIds.size(); ++slot)
            if (auto* p = subtest::patternInSlot (page, slot); p->active != 0)
                result.add (juce::String (slot) + ": " + p->getPatternStringForArea (0, p->length));
        return result;
    }

    // The page as the host would store it.
    juce::String pageText() { return model.loadSave->getXmlForPageModel (&page, 0, true)->toString(); }

    juce::File concepts = freshCopyOfTestConcepts();
    subtest::ConceptRootGuard guard { concepts };
    testenv::ScriptedUserInteraction ui;
    PluginModel model { BuildConfig { "Tonalyx", "1" } };
    SubProjectTonalyx& sub = *dynamic_cast<SubProjectTonalyx*> (model.subProject.get());
    PageModel& page = *model.pages[0];
};
}
