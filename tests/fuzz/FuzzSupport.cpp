#include "fuzz/FuzzSupport.h"

#include <juce_events/juce_events.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "core/PluginProcessor.h"
#include "fuzz/FolderSnapshot.h"
#include "model/PageModel.h"
#include "model/StepData.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProject.h"
#include "support/ScriptedUserInteraction.h"
#include "support/TestEnvironment.h"
#include "tools/MidiTools.h"
#include "tools/TextInput.h"

namespace fuzzsupport
{
namespace
{
// Not a unique_ptr: a libFuzzer program ends with exit() and must not tear the instance
// down while the framework is half gone; the replay ends it with releaseSharedObjects.
ArdentixAudioProcessor*& sharedProcessor()
{
    static ArdentixAudioProcessor* p = nullptr;
    return p;
}

ArdentixAudioProcessor*& sharedGeneratorProcessor()
{
    static ArdentixAudioProcessor* p = nullptr;
    return p;
}

PageModel*& sharedScratchPage()
{
    static PageModel* page = nullptr;
    return page;
}
}

juce::String textOf (const uint8_t* data, size_t size)
{
    return TextInput::fromUtf8 (data, size);
}

Split splitAtFirstLineEnd (const uint8_t* data, size_t size)
{
    const auto* end = size > 0 ? static_cast<const uint8_t*> (std::memchr (data, '\n', size)) : nullptr;

    if (end == nullptr)
        return { data, size, data + size, 0 };

    const auto headSize = (size_t) (end - data);
    return { data, headSize, end + 1, size - headSize - 1 };
}

juce::String withEffectsSorted (const juce::String& text)
{
    juce::String result;
    int from = 0;

    for (;;)
    {
        const int open = text.indexOfChar (from, '{');
        const int close = open < 0 ? -1 : text.indexOfChar (open, '}');

        if (close < 0)
            return result + text.substring (from);

        juce::StringArray entries;
        entries.addTokens (text.substring (open + 1, close), ")", "");
        entries.removeEmptyStrings (false);
        entries.sort (false);

        result << text.substring (from, open + 1) << entries.joinIntoString (")") << (entries.isEmpty() ? "" : ")") << "}";
        from = close + 1;
    }
}

juce::String stepDifference (const StepData& a, const StepData& b)
{
    // Empty steps and stops keep the note fields of what the step was before.
    const auto fields = [] (const StepData& s)
    {
        auto text = juce::String (s.stepType) + "/" + withEffectsSorted (s.getExtraDataString());

        if (s.isNote)
            text << "/" << s.noteValue << "/" << s.octaveShift << "/" << s.strum << "/" << s.marker;

        return text;
    };

    if (fields (a) != fields (b))
        return "\"" + a.getString() + "\" and \"" + b.getString() + "\"";

    if (a.isNote && std::abs (a.velocity - b.velocity) > 0.01 + 1.0e-9)
        return "velocities " + juce::String (a.velocity) + " and " + juce::String (b.velocity);

    return {};
}

namespace
{
ArdentixAudioProcessor& madeOnFirstUse (ArdentixAudioProcessor*& p, const char* flavour)
{
    if (p == nullptr)
    {
        p = new ArdentixAudioProcessor (BuildConfig { "Tonalyx", flavour });
        deliverMessages();
    }

    return *p;
}
}

ArdentixAudioProcessor& processor()
{
    return madeOnFirstUse (sharedProcessor(), "1");
}

ArdentixAudioProcessor& generatorProcessor()
{
    return madeOnFirstUse (sharedGeneratorProcessor(), "2");
}

PageModel& scratchPage()
{
    auto& page = sharedScratchPage();

    if (page == nullptr)
        page = new PageModel (&processor().pluginModel, 1234);

    return *page;
}

void runMidiTools (const juce::MidiMessageSequence& sequence, int amount)
{
    MidiTools::moveBassAndRestCloseToEachOther (sequence);
    MidiTools::moveEverythingBySemitones (sequence, amount);

    int chords = 0, wideChords = 0, meanLowest = 0;
    MidiTools::getChordProgressionStatistics (sequence, chords, wideChords, meanLowest);
    MidiTools::getChordProgressionStatistic (sequence, "getOctaveRangeFromFirstBassNoteToMaxNoteInProgression");
    MidiTools::getNumberOfChords (sequence);

    juce::Array<double> positions;
    const auto found = MidiTools::getChords (sequence, 0.0, 1.0, &positions);
    MidiTools::getChords (sequence, (double) amount / 100.0, 0.5);

    for (int i = 0; i + 1 < found.size() && i < 16; ++i)
        MidiTools::getWeightedHarmonicModNotes (found.getReference (i), found.getReference (i + 1), { amount });

    MidiTools::getNoteNameForNote (amount, "Major");
}

juce::File emptyFolder (const juce::String& name)
{
    auto folder = testenv::homeFolder().getChildFile ("fuzz").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

void runPresetImport (const char* harness, const std::function<void (testenv::ScriptedUserInteraction&)>& import)
{
    const auto& presets = LoadSave::presetsDirectory();
    const FolderSnapshot outside (testenv::homeFolder(), presets);
    const FolderSnapshot presetsBefore (presets);

    {
        testenv::ScriptedUserInteraction ui;
        ui.answerBox ("Yes");                    // save the files of a container
        ui.answerBox ("Ask me for each file");   // existing files: the dialog is cancelled
        import (ui);
        deliverMessages();
    }

    if (const auto change = outside.firstChange(); change.isNotEmpty())
        fail (harness, "written outside the presets folder: " + change);

    presetsBefore.removeAdditions();
}

namespace
{
void deliverPostedMessages()
{
    // Messages are delivered in the order they were posted: when the marker arrives,
    // everything before it has been delivered.
    auto arrived = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([arrived] { *arrived = true; });

    const auto end = juce::Time::getMillisecondCounter() + 5000;

    while (! *arrived && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
}
}

void deliverMessages()
{
    deliverPostedMessages();

    auto* p = sharedProcessor();
    auto* subProject = p != nullptr ? p->pluginModel.subProject.get() : nullptr;

    // A generation can change parameters and start the timer again; a few rounds settle it.
    for (int round = 0; subProject != nullptr && subProject->isTimerRunning() && round < 4; ++round)
    {
        subProject->timerCallback();
        deliverPostedMessages();
    }
}

void fail (const char* harness, const juce::String& what)
{
    std::fprintf (stderr, "\n==fuzz harness %s: %s\n", harness, what.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

void releaseSharedObjects()
{
    delete std::exchange (sharedScratchPage(), nullptr);
    delete std::exchange (sharedProcessor(), nullptr);
    delete std::exchange (sharedGeneratorProcessor(), nullptr);
    deliverMessages();
}

void startFuzzProgram()
{
    testenv::useFreshHomeFolder();

    // Lives as long as the program: libFuzzer ends it with exit().
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);

    std::atexit ([] { testenv::homeFolder().deleteRecursively(); });
}
}
