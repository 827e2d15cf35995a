#include <gtest/gtest.h>

#include "ui/presets/PresetNotificationGate.h"

// Only a repeat of the same preset within 400 ms is dropped: the two reports of one click,
// but neither a second preset chosen at once nor the same preset chosen again later.
TEST (PresetNotificationGate, DropsOnlyAQuickRepeatOfTheSameFile)
{
    struct Choice
    {
        const char* file;
        double ms;
        bool notified;
    };

    struct Case
    {
        const char* name;
        std::vector<Choice> choices;
    };

    // Times lie within one wall-clock second unless the case says otherwise.
    const Case cases[] {
        { "first choice", { { "A", 1000000100.0, true } } },
        { "mouse-down then mouse-up", { { "A", 1000000100.0, true }, { "A", 1000000180.0, false } } },
        { "A then B in the same second", { { "A", 1000000100.0, true }, { "B", 1000000150.0, true } } },
        { "A, B, A quickly", { { "A", 1000000100.0, true }, { "B", 1000000150.0, true }, { "A", 1000000200.0, true } } },
        { "same file after 400 ms", { { "A", 1000000100.0, true }, { "A", 1000000500.0, true } } },
        { "same file just inside 400 ms", { { "A", 1000000100.0, true }, { "A", 1000000499.0, false } } },
        { "a dropped repeat does not extend the window",
          { { "A", 1000000100.0, true }, { "A", 1000000300.0, false }, { "A", 1000000520.0, true } } },
    };

    for (const auto& c : cases)
    {
        PresetNotificationGate gate;

        for (const auto& choice : c.choices)
        {
            const bool allowed = gate.allows (choice.file, choice.ms);
            EXPECT_EQ (allowed, choice.notified) << c.name << ": " << choice.file << " at " << choice.ms;

            if (allowed)
                gate.notified (choice.file, choice.ms);
        }
    }
}
