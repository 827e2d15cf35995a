/*
 * Checks that LoadSave::loadFirstPageDataString reads only the first page data string it accepts
 * in a block of text, along with that string's octave shift, and leaves the page alone when
 * nothing can be read. Every case starts from a page whose first pattern is 7|7|7|7 with octave
 * shift 3, so a refused load shows up as those values surviving. At the end it checks that no
 * dialog box was recorded and that the presets folder holds as many entries as before.
 */
#include <gtest/gtest.h>
#include <memory>

#include "core/PluginModel.h"
#include "generator/PageScriptPages.h"
#include "generator/GeneratorFixture.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"

// Page data strings of a generator-flavour plug-in model, which accepts both page types.
class LoadFirstPageDataString : public GeneratorFixture
{
protected:
    // Builds a page data string with one pattern entry in slot 0; its 24 reappears as the "@24" in
    // the expected descriptions below.
    juce::String page (const char* pattern, int octaveShift)
    {
        return pagescripttest::makePageDataString (*plugin, { { 0, pattern, true, 24 } }, octaveShift);
    }

};

// The first accepted page data string is read, with its octave shift, and nothing is asked,
// shown or written, whatever else the text holds.
TEST_F (LoadFirstPageDataString, ReadsTheFirstPageSilently)
{
    // A hand-written page with no octave shift attribute, so loading it must set the shift to 0
    // instead of keeping the target's 3.
    const auto withoutOctave = LoadSave::convertStringToDatastring (
        "<page versionCode=\"3.0\" index=\"0\"><pattern versionCode=\"1.0\" index=\"0\" version=\"1.0\" active=\"1\" "
        "hasBeenTouched=\"1\" length=\"2\" noteLength=\"24\"><patternsteps length=\"2\" version=\"1.0\">"
        "<step index=\"0\" stepType=\"2\" noteValue=\"3\"/><step index=\"1\" stepType=\"0\"/></patternsteps></pattern></page>",
        "txp1");
    auto damaged = page ("1|1|-|-", 0);
    // Swaps the character five places past the first underscore between A and B, so it always
    // differs from the valid string; the case expects no load.
    damaged = damaged.replaceSection (damaged.indexOf ("_") + 5, 1, damaged[damaged.indexOf ("_") + 5] == 'A' ? "B" : "A");

    struct Case { const char* name; juce::String text; bool loads; const char* pattern; int octaveShift; };
    const Case cases[] = {
        { "one page", page ("1|-|2|-", 2), true, "1|-|2|- @24", 2 },
        { "two pages", page ("1|-|2|-", -1) + "\n" + page ("4|4|-|-", 1), true, "1|-|2|- @24", -1 },
        { "a chord progression first", LoadSave::convertStringToDatastring ("x^y", "cps1") + "\n" + page ("5|-|-|5", 0),
          true, "5|-|-|5 @24", 0 },
        { "a page without octave shift", "Page 1\n" + withoutOctave + "\nPitch: 1", true, "3|- @24", 0 },
        { "no data string", "Pitch: 1\nAction target: 1", false, "7|7|7|7 @24", 3 },
        { "damaged", damaged, false, "7|7|7|7 @24", 3 },
        { "not a page", LoadSave::convertStringToDatastring ("<note/>", "emp1"), false, "7|7|7|7 @24", 3 },
    };

    testenv::ScriptedUserInteraction ui;
    // Counted before any load, so the last check can show that no case wrote into the presets
    // folder.
    const auto filesBefore = LoadSave::presetsDirectory().findChildFiles (juce::File::findFilesAndDirectories, true).size();

    for (const auto& c : cases)
    {
        // A fresh page for each case keeps one case's load from affecting the next case's
        // expectations.
        PageModel target (plugin.get(), 424242);
        auto* first = plugin->getPatternModelForId (target.patternIds[0]);
        first->setFromPatternString ("7|7|7|7");
        first->setActive (1, true);
        target.setOctaveShift (3);

        // In the "two pages" case the expected shift is -1, the first page's value, which shows
        // that the second page's 1 is ignored.
        EXPECT_EQ (LoadSave::loadFirstPageDataString (&target, c.text), c.loads) << c.name;
        EXPECT_EQ (pagescripttest::describePattern (*first), c.pattern) << c.name;
        EXPECT_EQ (target.octaveShift, c.octaveShift) << c.name;
    }

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (ui.boxes.isEmpty());
    EXPECT_EQ (LoadSave::presetsDirectory().findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore);
}
