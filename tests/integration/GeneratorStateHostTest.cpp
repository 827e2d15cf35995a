// The generator plug-in's state through tonalyx-host: restored values that would end up
// as divisors come back as defaults, the rest as given, and the saved state restores again.
#include <gtest/gtest.h>

#include "support/HostRunner.h"

using namespace hosttest;

namespace
{
const char* const progression = "bpm:90;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:N48,100:0|N52,100:0|n48:384|n52:384|;";

HostRun printState (const juce::StringArray& stateArgs, const juce::File& stateOut)
{
    juce::StringArray args { "--plugin", bundle ("2").getFullPathName(), "--state-out", stateOut.getFullPathName(), "--print-state" };
    args.addArray (stateArgs);
    return runHost (args, 60);
}

juce::String noteData (const juce::String& text)
{
    return text.fromFirstOccurrenceOf ("data:", false, false);
}
}

TEST (GeneratorStateHostTest, HostileNumbersComeBackAsDefaultsAndTheStateRestoresAgain)
{
    struct Case { const char* attribute; const char* given; const char* printed; };
    const Case cases[] = {
        { "bpm", "0", "120.0" },
        { "speedModificator", "0", "1.0" },
        { "currentPageIndex", "9", "0" },
        { "swingType", "12", "16" },
        { "scaleNumber", "99", "2" },
        { "scaleRootNote", "12", "0" },
        { "swing", "0.625", "0.625" },
        { "octaveShift", "-1", "-1" },
        { "soundName", "Keys", "Keys" },
    };

    const auto dir = workFolder();
    juce::XmlElement state ("Generator");
    auto* general = state.createNewChildElement ("general");
    for (const auto& c : cases)
        general->setAttribute (c.attribute, c.given);
    state.createNewChildElement ("chordProgression")->setAttribute ("midiFile", progression);

    const auto stateFile = dir.getChildFile ("S.xml");
    ASSERT_TRUE (state.writeTo (stateFile));
    const auto outFile = dir.getChildFile ("out.bin");

    const auto first = printState ({ "--state-xml", stateFile.getFullPathName() }, outFile);
    ASSERT_EQ (first.exitCode, 0) << first.output;
    const auto printed = printedState (first);
    ASSERT_NE (printed, nullptr) << first.output;
    ASSERT_TRUE (printed->hasTagName ("Generator")) << first.output;
    auto* printedGeneral = printed->getChildByName ("general");
    ASSERT_NE (printedGeneral, nullptr) << first.output;

    for (const auto& c : cases)
        EXPECT_EQ (printedGeneral->getStringAttribute (c.attribute, "(missing)"), c.printed) << c.attribute << "=" << c.given;

    auto* chords = printed->getChildByName ("chordProgression");
    ASSERT_NE (chords, nullptr) << first.output;
    EXPECT_EQ (noteData (chords->getStringAttribute ("midiFile")), noteData (progression));
    EXPECT_TRUE (chords->getStringAttribute ("midiFile").startsWith ("bpm:120;"));
    EXPECT_EQ (noteData (chords->getStringAttribute ("originalMidiFile")), ";");

    // The saved state block restores to the same element.
    ASSERT_GT (outFile.getSize(), 0);
    const auto second = printState ({ "--state-in", outFile.getFullPathName() }, dir.getChildFile ("out2.bin"));
    ASSERT_EQ (second.exitCode, 0) << second.output;
    const auto reprinted = printedState (second);
    ASSERT_NE (reprinted, nullptr) << second.output;
    EXPECT_TRUE (reprinted->isEquivalentTo (printed.get(), false)) << first.output << "\n" << second.output;
}

// A state whose progression is refused restores on the host's thread, with or without a
// display: the host gets its answer and the state back (without the progression) instead
// of waiting for good on the refusal's box.
TEST (GeneratorStateHostTest, ARefusedProgressionNeitherFreezesTheHostNorComesBack)
{
    const char* const refused[] = {
        "mt:4;mb:4;data:N60,100:-1|n60:10|;",                    // a note before the first bar
        "mt:4;mb:4;tpq:96;data:N60,100:0|n60:786432|;",          // far longer than a progression may be
    };

    for (const auto* text : refused)
    {
        // Without a window manager, the framework's requests for the box's window use
        // atoms that only a window manager creates.
        enum class Display { none, withWindowManager, withoutWindowManager };

        for (const auto display : { Display::none, Display::withWindowManager, Display::withoutWindowManager })
        {
            const bool onDisplay = display != Display::none;
            const juce::String where[] { "", " on a display", " on a display without a window manager" };
            SCOPED_TRACE (juce::String (text) + where[(int) display]);
            const auto dir = workFolder().getChildFile ("display" + juce::String ((int) display));
            ASSERT_TRUE (dir.createDirectory());
            juce::XmlElement state ("Generator");
            state.createNewChildElement ("chordProgression")->setAttribute ("midiFile", text);
            const auto stateFile = dir.getChildFile ("S.xml");
            ASSERT_TRUE (state.writeTo (stateFile));

            const juce::StringArray args { "--plugin", bundle ("2").getFullPathName(), "--state-xml",
                                           stateFile.getFullPathName(), "--print-state" };
            const auto run = onDisplay ? runHostOnDisplay (args, display == Display::withWindowManager, dir, 60)
                                       : runHost (args, 60);
            ASSERT_EQ (run.exitCode, 0) << run.output;

            const auto printed = printedState (run);
            ASSERT_NE (printed, nullptr) << run.output;
            auto* chords = printed->getChildByName ("chordProgression");
            ASSERT_NE (chords, nullptr) << run.output;
            EXPECT_EQ (noteData (chords->getStringAttribute ("midiFile")), ";") << run.output;
        }
    }
}
