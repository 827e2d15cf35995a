/*
 * Each instance becomes this thread's current collector and remembers the one it hid, so static
 * adds reach the innermost. Its destructor restores that one, logs every reason, and shows the
 * unshown ones in one box.
 */
#include "core/StateRestoreRefusals.h"

#include "tools/StringTools.h"
#include "tools/UserInteraction.h"

namespace
{
// Null when no restore runs on this thread, so adds are dropped.
thread_local StateRestoreRefusals* current = nullptr;
}

StateRestoreRefusals::StateRestoreRefusals (juce::Component* dialogParent)
    : outer (current), parent (dialogParent)
{
    current = this;
}

StateRestoreRefusals::~StateRestoreRefusals()
{
    // Restored before reporting, so collectors must end in reverse order of creation.
    current = outer;

    for (const auto& why : reasons)
        juce::Logger::writeToLog (logPrefix + why);

    if (! unshown.isEmpty())
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error",
                                                    unshown.joinIntoString ("\n"), "OK", parent.getComponent());
}

void StateRestoreRefusals::add (const juce::String& why, bool shownInABox)
{
    if (current == nullptr)
        return;

    current->reasons.add (why);

    // Every reason is logged, but only these join the box.
    if (! shownInABox)
        current->unshown.add (why);
}

void StateRestoreRefusals::addForeignRoot (const juce::String& found, const juce::String& expected)
{
    // A hostile state's tag may be long: the reason names its start.
    add ("The state's root element is \"" + StringTools::shortened (found, 100) + "\", where this plug-in's is \"" + expected
         + "\"; nothing was restored.");
}
