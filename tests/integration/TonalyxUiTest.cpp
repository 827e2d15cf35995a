// Runs `tonalyx ui` and checks the pictures and lines it writes.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <ostream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "support/HostRunner.h"
#include "support/ScopedEnvironmentVariable.h"

using namespace hosttest;

namespace
{
// Runs the tool with its temporary folders (the default home among them) in tmp.
HostRun runToolIn (const juce::File& tmp, const juce::StringArray& args)
{
    // The folder must exist before TMPDIR points at it, because the tool makes its temporary
    // folders, including the default home, inside it. Calling this again on a folder that is
    // already there is harmless, so several runs in one test can share the same tmp.
    tmp.createDirectory();
    // Held as a named object so that TMPDIR stays set until runTool has returned.
    const testenv::ScopedEnvironmentVariable temporaryFolder ("TMPDIR", tmp.getFullPathName().toRawUTF8());
    return runTool (args, 180);
}

// The words of the README's command that starts with start: its lines joined where they
// end in a backslash, split at blanks outside double quotes.
juce::StringArray readmeCommand (const juce::String& start)
{
    // If the README cannot be read, this list stays empty, the command stays empty and no words
    // come back. The size check in the README test then fails with its own message.
    juce::StringArray readme;
    juce::File (TONALYX_SOURCE_DIR).getChildFile ("README.md").readLines (readme);
    juce::String command;

    // Only the first line whose trimmed text starts with start is used; the break below ends the
    // search.
    for (int i = 0; i < readme.size(); ++i)
        if (readme[i].trim().startsWith (start))
        {
            // j starts at i, so the matching line itself is the first part of the command.
            for (int j = i; j < readme.size(); ++j)
            {
                const auto line = readme[j].trim();
                // The trailing backslash is cut and a blank is added as the separator. For
                // example, "build/bin/x ui \" and then "--png a.png" give "build/bin/x ui  --png
                // a.png ". The doubled blank is harmless, because the splitter below skips runs of
                // blanks.
                command << line.trimCharactersAtEnd ("\\") << " ";
                // The test is made on the trimmed line, so blanks after a backslash still count as
                // a continuation.
                if (! line.endsWithChar ('\\'))
                    break;
            }
            break;
        }

    // The splitter's state. quoted flips at each double quote. inWord records that a word has
    // begun, so that an empty pair of quotes still gives an empty word.
    juce::StringArray words;
    juce::String word;
    bool quoted = false, inWord = false;

    for (auto c : command)
    {
        // A quote is never copied into the word; it only switches quoting and opens a word. For
        // example, --click "Import chords" gives the single word Import chords.
        if (c == '"')
        {
            quoted = ! quoted;
            inWord = true;
        }
        else if (c == ' ' && ! quoted)
        {
            if (inWord)
                words.add (word);
            word.clear();
            inWord = false;
        }
        else
        {
            // Every other character, including a blank inside quotes, is appended to the word
            // being built.
            word << juce::String::charToString (c);
            inWord = true;
        }
    }

    // The command always ends in the blank added above, so the last word is flushed inside the
    // loop. If a quote is left open, that final blank counts as quoted and the last word is not
    // added.
    return words;
}

// The note-ons of every track; -1 when the file is no MIDI file.
int noteOnsIn (const juce::File& midi)
{
    // The result is -1 if the file cannot be opened or JUCE cannot parse it as a MIDI file. Since
    // -1 is below every bound used by the callers, such a file fails their checks.
    juce::FileInputStream in (midi);
    juce::MidiFile file;
    if (! in.openedOk() || ! file.readFrom (in))
        return -1;

    int notes = 0;
    // Note-ons are counted over every track. JUCE's isNoteOn() is false for a note-on with
    // velocity zero, so such note-offs are not counted.
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (auto* event : *file.getTrack (t))
            notes += event->message.isNoteOn() ? 1 : 0;

    return notes;
}

// True only for non-empty text made of digits and dots. For example, "12.5" passes, while "", "-3"
// and "1e3" fail. The order of the dots is not checked.
bool isMilliseconds (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789.");
}
}

//==============================================================================
struct UiCase
{
    // The value passed to --flavour, kept as text because it goes straight onto the command line.
    const char* flavour;
    int width, height;  // the editor's own size
};

// Lets GoogleTest print a failing case as "flavour 2" rather than as the struct's raw bytes.
void PrintTo (const UiCase& c, std::ostream* out) { *out << "flavour " << c.flavour; }

// The fixture adds nothing of its own; it exists only to carry the UiCase parameter.
class TonalyxUiTest : public ::testing::TestWithParam<UiCase> {};

TEST_P (TonalyxUiTest, WritesTheEditorAtItsSizeFromAFreshHomeThatGoesAgain)
{
    const auto& c = GetParam();
    const auto dir = workFolder();
    const auto tmp = dir.getChildFile ("tmp");
    const auto png = dir.getChildFile ("editor.png");

    // With --time the tool also reports the two opening times checked below.
    const auto run = runToolIn (tmp, { "ui", "--flavour", c.flavour, "--png", png.getFullPathName(), "--time" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The expected size as the tool reports it. For example, flavour 0 gives "1100x660".
    const auto size = juce::String (c.width) + "x" + juce::String (c.height);
    // The tool's "png" value is the path of the picture, a blank and its size.
    EXPECT_EQ (run.value ("png"), png.getFullPathName() + " " + size) << run.output;

    // The picture must be readable, exactly as large as the editor, and opaque in its centre. A
    // transparent centre means nothing was painted there.
    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid()) << run.output;
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);
    EXPECT_TRUE (image.getPixelAt (c.width / 2, c.height / 2).isOpaque()) << "the editor painted nothing";

    // The editor closes and opens again in the same instance, and both openings are timed
    // (how long they take is a figure of tonalyx-bench).
    EXPECT_TRUE (isMilliseconds (run.value ("firstOpenMs"))) << run.output;
    // Each value must pass isMilliseconds, so an empty or missing value fails here.
    EXPECT_TRUE (isMilliseconds (run.value ("secondOpenMs"))) << run.output;

    // The temporary home is removed at the end.
    EXPECT_EQ (tmp.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// Four cases, one for each accepted flavour. Flavours 0 and 3 open at 1100x660, and 1 and 2 at
// 900x510. The name generator gives "Flavour0" to "Flavour3", since GoogleTest names allow only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Flavours, TonalyxUiTest,
                          ::testing::Values (UiCase { "0", 1100, 660 }, UiCase { "1", 900, 510 },
                                             UiCase { "2", 900, 510 }, UiCase { "3", 1100, 660 }),
                          [] (const auto& info) { return std::string ("Flavour") + info.param.flavour; });

//==============================================================================
TEST (TonalyxUi, SizeResizesTheEditorAndAGivenHomeIsKept)
{
    // This test gives the home explicitly with --home, so the tool must use it instead of a
    // temporary one under tmp.
    const auto dir = workFolder();
    const auto home = dir.getChildFile ("home");
    const auto png = dir.getChildFile ("editor.png");

    const auto run = runToolIn (dir.getChildFile ("tmp"), { "ui", "--flavour", "3", "--size", "700x450", "--home",
                                                            home.getFullPathName(), "--png", png.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // --size overrides flavour 3's own 1100x660, both in the reported value and in the picture's
    // bounds.
    EXPECT_EQ (run.value ("png"), png.getFullPathName() + " 700x450");
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (png).getBounds(), juce::Rectangle<int> (0, 0, 700, 450));

    // The editor opened in that home and left its marker there.
    EXPECT_EQ (home.findChildFiles (juce::File::findFiles, true, "wasShownAtLeastOnce.dat").size(), 1) << run.output;
}

// Both runs use the same flavour and differ only by the click, so any pixel that differs comes
// from the click.
TEST (TonalyxUi, AClickedButtonIsPaintedAtRest)
{
    // Clicking the page button of the page shown changes nothing, so the picture must
    // be the one without the click, not one with the button still pressed.
    const auto dir = workFolder();
    // One picture is taken without the click and one with it.
    const auto plain = dir.getChildFile ("plain.png"), clicked = dir.getChildFile ("clicked.png");

    const auto first = runToolIn (dir.getChildFile ("tmp"), { "ui", "--flavour", "1", "--png", plain.getFullPathName() });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    // "1" is passed as --click's value: the name of the thing to click.
    const auto second = runToolIn (dir.getChildFile ("tmp"), { "ui", "--flavour", "1", "--click", "1",
                                                               "--png", clicked.getFullPathName() });
    ASSERT_EQ (second.exitCode, 0) << second.output;

    // The sizes must match before the pixel loop, because the loop reads b at a's coordinates.
    const auto a = juce::ImageFileFormat::loadFrom (plain), b = juce::ImageFileFormat::loadFrom (clicked);
    ASSERT_EQ (a.getBounds(), b.getBounds());

    // Pixels are compared exactly, with no tolerance, so a single changed pixel fails the test.
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

TEST (TonalyxUi, GenerateNewVariationRegeneratesARandomPageAndIsOffForFixedConcepts)
{
    const auto dir = workFolder();

    // A fresh instance's state, with the chords row of its current page on a random concept.
    const auto fresh = runHost ({ "--plugin", bundle ("1").getFullPathName(), "--print-state" });
    // The host prints the state of a fresh flavour-1 instance, and that state is edited below into
    // two input files.
    ASSERT_EQ (fresh.exitCode, 0) << fresh.output;
    auto state = printedState (fresh);
    ASSERT_NE (state, nullptr) << fresh.output;
    // Each step of the lookup is guarded, so a state without a page element yields a null pointer
    // here, not a crash.
    auto* subProject = state->getChildByName ("page") != nullptr ? state->getChildByName ("page")->getChildByName ("subProject")
                                                                   : nullptr;
    ASSERT_NE (subProject, nullptr);
    // A fresh page's chords row uses "04s beat", the fixed concept that the second half of the
    // test relies on.
    ASSERT_EQ (subProject->getStringAttribute ("chordsPattern"), "04s beat");

    // The order matters. The unchanged state is written first, and only then is the pattern
    // switched to a random concept and written again. The two files differ in that single
    // attribute.
    const auto fixedState = dir.getChildFile ("fixed.xml");
    ASSERT_TRUE (state->writeTo (fixedState));
    subProject->setAttribute ("chordsPattern", "Random 08s groove");
    const auto randomState = dir.getChildFile ("random.xml");
    ASSERT_TRUE (state->writeTo (randomState));

    const juce::String button ("Generate new variation");
    const auto png = dir.getChildFile ("view.png").getFullPathName();

    // Two clicks on the same button give one checksum before the clicks and one after each click.
    const auto random = runToolIn (dir.getChildFile ("tmp"), { "ui", "--flavour", "1", "--state-xml", randomState.getFullPathName(),
                                                               "--click", button, "--click", button, "--png", png });
    ASSERT_EQ (random.exitCode, 0) << random.output;
    // The first checksum is the page's value before any click. Each click then adds one "page
    // after <button>: " line.
    juce::StringArray checksums { random.value ("page") };
    for (const auto& line : random.lines())
        if (line.startsWith ("page after " + button + ": "))
            checksums.add (line.fromLastOccurrenceOf (": ", false, false));

    // Exactly three checksums are expected: one from before the clicks and one for each of the two
    // clicks.
    ASSERT_EQ (checksums.size(), 3) << random.output;
    // Each click must change the page. Only neighbours are compared, so the first and third
    // checksums may match.
    EXPECT_NE (checksums[0], checksums[1]) << random.output;
    EXPECT_NE (checksums[1], checksums[2]) << random.output;

    // With the fixed concept the button is disabled. Clicking it must make the tool fail and name
    // the button as disabled.
    const auto fixed = runToolIn (dir.getChildFile ("tmp"), { "ui", "--flavour", "1", "--state-xml", fixedState.getFullPathName(),
                                                              "--click", button, "--png", png });
    EXPECT_NE (fixed.exitCode, 0);
    EXPECT_TRUE (fixed.output.contains ("'Generate new variation' is disabled")) << fixed.output;
}

TEST (TonalyxUi, ScaleInTheVst3WrapperZoomsThePicture)
{
    const auto dir = workFolder();
    const auto png = dir.getChildFile ("editor.png");
    // The scale is applied to flavour 1 inside the given wrapper.
    const auto run = runToolIn (dir.getChildFile ("tmp"), { "ui", "--flavour", "1", "--scale", "1.5", "--wrapper", "vst3",
                                                            "--png", png.getFullPathName() });

    // 900x510 of content, zoomed by the editor's transform.
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // 900x510 of content times 1.5 gives 1350x765.
    EXPECT_EQ (run.value ("png"), png.getFullPathName() + " 1350x765");
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (png).getBounds(), juce::Rectangle<int> (0, 0, 1350, 765));
}

TEST (TonalyxUi, TheAlverineIdentityShowsTheGeneratorInsideItsFrame)
{
    const auto dir = workFolder();
    const auto png = dir.getChildFile ("alverine.png");
    // Flavour 2 with an identity, opened on page 2.
    const auto run = runToolIn (dir.getChildFile ("tmp"), { "ui", "--flavour", "2", "--identity", "Alverine", "--page", "2",
                                                            "--png", png.getFullPathName() });

    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The identity opens at its own, larger size.
    EXPECT_EQ (run.value ("png"), png.getFullPathName() + " 1100x660");
    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1100, 660));

    // The side bar below the top bar, with its edge; the top bar with its foot line.
    EXPECT_EQ (image.getPixelAt (10, 300), juce::Colour (0xff181818));
    EXPECT_EQ (image.getPixelAt (224, 300), juce::Colour (0xff2b2b2b));
    EXPECT_EQ (image.getPixelAt (450, 40), juce::Colour (0xff525252));
    EXPECT_LT (image.getPixelAt (450, 1).getBrightness(), image.getPixelAt (450, 38).getBrightness());

    // Counts the pixels in area (x, y, width, height) that satisfy is. The right and bottom edges
    // are exclusive, as in juce::Rectangle.
    const auto count = [&image] (juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& is)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += is (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    };

    // The logo in white, and the section labels' text in the side bar.
    const auto white = [] (juce::Colour c) { return c.getBrightness() > 0.9f; };
    // Anything that differs from the side bar's ground colour, the same colour checked at (10,
    // 300).
    const auto notGround = [] (juce::Colour c) { return c != juce::Colour (0xff181818); };
    // The logo area is 122x30 = 3660 pixels, and more than 200 of them must be white.
    EXPECT_GT (count ({ 30, 85, 122, 30 }, white), 200);

    // Three label rows, 32 pixels apart, each 180x22 in size. Each must have more than 20 pixels
    // off the ground colour.
    for (const int y : { 145, 177, 209 })
        EXPECT_GT (count ({ 30, y, 180, 22 }, notGround), 20) << "label at " << y;

    // The preset page in the rest: its tiles and lists are far from one flat colour.
    const auto rest = juce::Rectangle<int> (225, 41, 875, 619);
    // A reference pixel inside the rest. More than a tenth of the area must differ from it: 875 ×
    // 619 / 10 = 54162 pixels after integer division.
    const auto corner = image.getPixelAt (rest.getX() + 337, rest.getY() + 234);
    EXPECT_GT (count (rest, [corner] (juce::Colour c) { return c != corner; }), rest.getWidth() * rest.getHeight() / 10);
}

TEST (TonalyxUi, TheVersionLabelOfTheChordChooserOpensTheAboutBox)
{
    // The page hears the label's clicks as its mouse listener.
    const auto dir = workFolder();
    // The click names the label by its component name, not by its text.
    const auto run = runToolIn (dir.getChildFile ("tmp"), { "ui", "--flavour", "2", "--click", "versionInformationLabel",
                                                            "--png", dir.getChildFile ("about.png").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Exactly one About box was shown.
    EXPECT_EQ (run.linesStartingWith ("box: \"About v").size(), 1) << run.output;
}

TEST (TonalyxUi, TheReadmesPathFromAFreshHomeEndsInADraggedPresetsMidiFile)
{
    // The command as the README gives it, run from a folder of its own.
    auto args = readmeCommand ("build/bin/tonalyx ui --flavour 2");
    // Checked first: no matching command leaves fewer than five words.
    ASSERT_GT (args.size(), 4) << "the README has no such command";
    // The first word is the binary's path. It is dropped so that only the arguments are passed on.
    ASSERT_EQ (args[0], "build/bin/tonalyx");
    args.remove (0);
    // The README's path must start from a fresh home, so the command must not give one.
    ASSERT_FALSE (args.contains ("--home")) << "the path starts from a fresh home";

    const auto dir = workFolder();
    // Done inline rather than through runToolIn, because the run uses runToolFrom with dir as its
    // folder. Relative paths in the README's command then land inside dir.
    const auto tmp = dir.getChildFile ("tmp");
    tmp.createDirectory();
    const testenv::ScopedEnvironmentVariable temporaryFolder ("TMPDIR", tmp.getFullPathName().toRawUTF8());
    // Run with dir as its folder, under the same TMPDIR set up above.
    const auto run = runToolFrom (dir, args, 300);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The menu chose the algorithm, the preset page opened and the drag left one file.
    EXPECT_EQ (run.linesStartingWith ("menu: ").size(), 1) << run.output;
    // " -> 1" is the choice the menu line reports.
    EXPECT_TRUE (run.linesStartingWith ("menu: ")[0].endsWith (" -> 1")) << run.output;
    // The menu's first level, each submenu by the number of its items.
    EXPECT_EQ (run.linesStartingWith ("menu: ")[0],
               "menu: [\"Generate for random scale\" [15 items], \"Generate for specific scale\" [12 items]] -> 1");
    EXPECT_EQ (run.linesStartingWith ("drag: files ").size(), 1) << run.output;

    // The dropped file must lie under dir, which is where the README's relative drop folder
    // resolves when run from there.
    const auto dropped = run.linesStartingWith ("dropped: ");
    ASSERT_EQ (dropped.size(), 1) << run.output;
    const juce::File midi (dropped[0].fromFirstOccurrenceOf ("dropped: ", false, false));
    EXPECT_TRUE (midi.isAChildOf (dir)) << midi.getFullPathName();
    ASSERT_TRUE (midi.existsAsFile()) << run.output;
    // noteOnsIn returns -1 for a file that is not MIDI, so such a file fails this check as well.
    EXPECT_GT (noteOnsIn (midi), 8) << "a preset over a progression of several bars plays more than a few notes";

    // The temporary home has gone again.
    EXPECT_EQ (tmp.findChildFiles (juce::File::findDirectories, false, "tonalyx-home-*").size(), 0);
}

TEST (TonalyxUi, ATileOutOfViewIsScrolledToAndRenderedBeforeItsMidiIsDragged)
{
    // The last preset of the list lies far below the preset page's view: its field is
    // only enabled once it has come into view and rendered.
    const auto dir = workFolder();
    // The drop folder is given to --drop below.
    const auto drops = dir.getChildFile ("drops");
    // The steps run in this order: import a progression through the file dialog, confirm, click
    // the MIDI field of the preset named after "midiField:", then drop its file into drops.
    const auto run = runToolIn (dir.getChildFile ("tmp"),
                                { "ui", "--flavour", "2", "--click", "Import chords from MIDI file", "--file",
                                  juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources/demo/progression.mid").getFullPathName(),
                                  "--click", "OK", "--click", "midiField:Wide Arpeggio", "--drop", drops.getFullPathName(),
                                  "--png", dir.getChildFile ("page.png").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The --file answer must have gone to exactly one file dialog.
    EXPECT_EQ (run.linesStartingWith ("file dialog: ").size(), 1) << run.output;

    // Exactly one file must be dropped, and it must hold at least one note-on.
    const auto dropped = run.linesStartingWith ("dropped: ");
    ASSERT_EQ (dropped.size(), 1) << run.output;
    EXPECT_GT (noteOnsIn (juce::File (dropped[0].fromFirstOccurrenceOf ("dropped: ", false, false))), 0) << run.output;
}

//==============================================================================
struct RefusedCase
{
    // The row's name, used for printing and as the test's name.
    const char* name;
    std::vector<const char*> args;  // "PNG" stands for a file in the test's folder, "DIR/" for the folder
    // The exit code the row expects. Rows refused from the command line alone expect 2; rows that
    // fail while running or while reading a file expect 1.
    int exitCode;
    // Substituted like args, so "DIR/" in the message becomes the test's folder.
    const char* message;
};

// What the rows name in the test's folder: a folder, a FIFO, files larger than anything
// the plug-in reads (sparse: nothing is written into them).
void makeOddFiles (const juce::File& dir)
{
    // 65 MiB is 68157440 bytes, just above the 67108864-byte limit named in the rows' messages.
    constexpr juce::int64 overTheCap = 65LL * 1024 * 1024;
    // A folder and a FIFO with a .cps name look like chord files by name but are neither.
    dir.getChildFile ("folder.cps").createDirectory();
    // ASSERT inside a helper returns only from the helper. The calling test goes on and still
    // reports the failure.
    ASSERT_EQ (::mkfifo (dir.getChildFile ("fifo.cps").getFullPathName().toRawUTF8(), 0600), 0);

    // Each file gets a little text, then truncate extends it to the full size. The extension reads
    // as zero bytes and nothing is written into it.
    for (const char* name : { "big.cps", "big.xml" })
    {
        const auto file = dir.getChildFile (name);
        ASSERT_TRUE (file.replaceWithText ("<x/>"));
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) overTheCap), 0);
    }
}

// Prints the row's name in failure messages.
void PrintTo (const RefusedCase& c, std::ostream* out) { *out << c.name; }

// An empty fixture that exists only to carry the RefusedCase parameter.
class TonalyxRefusesTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P (TonalyxRefusesTest, ExitsNonZeroWithTheReason)
{
    const auto& c = GetParam();
    const auto dir = workFolder();
    const auto png = dir.getChildFile ("editor.png");

    // The odd files are made again for each row, in that row's own folder.
    makeOddFiles (dir);

    // "PNG" is replaced by the picture's path, and every "DIR/" by the test's folder with a slash.
    juce::StringArray args;
    for (auto* a : c.args)
        args.add (juce::String (a) == "PNG" ? png.getFullPathName()
                                            : juce::String (a).replace ("DIR/", dir.getFullPathName() + "/"));

    const auto run = runToolIn (dir.getChildFile ("tmp"), args);
    // Both the exit code and the message must match. The message is matched as part of the output,
    // not as a whole line.
    EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE (run.output.contains (juce::String (c.message).replace ("DIR/", dir.getFullPathName() + "/"))) << run.output;
    // No row may leave a picture behind, including rows that fail only after the editor has
    // opened.
    EXPECT_FALSE (png.exists());

    // The odd files are what they were.
    EXPECT_TRUE (dir.getChildFile ("folder.cps").isDirectory());
    // lstat rather than stat, so the check is made on the entry itself and not on anything it
    // might point to.
    struct stat info {};
    // The FIFO must still be a FIFO after the run.
    EXPECT_TRUE (::lstat (dir.getChildFile ("fifo.cps").getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode));
}

// Each row is named after its name field.
INSTANTIATE_TEST_SUITE_P (CommandLines, TonalyxRefusesTest, ::testing::Values (
    RefusedCase { "BadFlavour", { "ui", "--flavour", "7", "--png", "PNG" }, 2,
                  "tonalyx ui: bad value for --flavour: '7' (expected 0, 1, 2 or 3)" },
    RefusedCase { "NoFlavour", { "ui", "--png", "PNG" }, 2, "tonalyx ui: --flavour is required" },
    RefusedCase { "BadSize", { "ui", "--flavour", "1", "--size", "900", "--png", "PNG" }, 2, "bad value for --size: '900'" },
    RefusedCase { "UnknownOption", { "ui", "--flavour", "1", "--colour", "red", "--png", "PNG" }, 2, "unknown option --colour" },
    RefusedCase { "BadIdentity", { "ui", "--flavour", "2", "--identity", "Alver/ine", "--png", "PNG" }, 2,
                  "bad value for --identity: 'Alver/ine'" },
    RefusedCase { "NegativePage", { "ui", "--flavour", "1", "--page", "-1", "--png", "PNG" }, 2,
                  "bad value for --page: '-1' (expected 0 to 2)" },
    RefusedCase { "PageBeyondTheMainScreens", { "ui", "--flavour", "1", "--page", "99", "--png", "PNG" }, 2,
                  "bad value for --page: '99' (expected 0 to 2)" },
    RefusedCase { "PageBeyondTheGenerators", { "ui", "--flavour", "2", "--page", "4", "--png", "PNG" }, 2,
                  "bad value for --page: '4' (expected 0 to 3 in flavour 2)" },
    RefusedCase { "UnknownSubcommand", { "paint" }, 2, "tonalyx: unknown subcommand 'paint'" },
    RefusedCase { "NothingToClick", { "ui", "--flavour", "1", "--click", "No Such Thing", "--png", "PNG" }, 1,
                  "cannot click: nothing in the editor is called 'No Such Thing'" },
    RefusedCase { "MenuWithoutItem", { "ui", "--flavour", "2", "--menu", "Generate chord progression", "--png", "PNG" }, 2,
                  "--menu 'Generate chord progression' before any --click needs what to click first" },
    RefusedCase { "MenuItemMissing", { "ui", "--flavour", "2", "--menu", "Generate chord progression/Pop 4 chords",
                                       "--png", "PNG" }, 1, "the menu has no enabled item 'Pop 4 chords'" },
    RefusedCase { "NoMenuShown", { "ui", "--flavour", "2", "--click", "versionInformationLabel", "--menu", "Open",
                                   "--png", "PNG" }, 1, "no menu was shown for --menu 'Open'" },
    RefusedCase { "NoFileDialogShown", { "ui", "--flavour", "2", "--click", "versionInformationLabel", "--file", "/x.mid",
                                         "--png", "PNG" }, 1, "no file dialog was shown for --file /x.mid" },
    RefusedCase { "MissingState", { "ui", "--flavour", "1", "--state-xml", "/nonexistent/state.xml", "--png", "PNG" }, 1,
                  "cannot read state XML /nonexistent/state.xml: no such file" },
    RefusedCase { "StateLargerThanADocument", { "ui", "--flavour", "1", "--state-xml", "DIR/big.xml", "--png", "PNG" }, 1,
                  "cannot read state XML DIR/big.xml: larger than 67108864 bytes" },
    RefusedCase { "StateInAFifo", { "ui", "--flavour", "1", "--state-xml", "DIR/fifo.cps", "--png", "PNG" }, 1,
                  "cannot read state XML DIR/fifo.cps: not a regular file" },
    RefusedCase { "EmptyClick", { "ui", "--flavour", "1", "--click", "", "--png", "PNG" }, 2,
                  "empty value after --click" },
    RefusedCase { "EmptyPng", { "ui", "--flavour", "1", "--png", "" }, 2, "empty value after --png" },
    RefusedCase { "PngIsAFolder", { "ui", "--flavour", "1", "--png", "DIR/folder.cps" }, 1,
                  "cannot write DIR/folder.cps: it is a folder" },
    RefusedCase { "DropIntoAFile", { "ui", "--flavour", "1", "--png", "PNG", "--drop", "DIR/big.cps" }, 1,
                  "it is not a folder" },
    RefusedCase { "MissingFile", { "ui", "--flavour", "2", "--menu", "Load chord progression.../... from file (*.cps format)",
                                   "--file", "DIR/missing.cps", "--png", "PNG" }, 1,
                  "cannot open --file DIR/missing.cps: no such file" },
    RefusedCase { "FileIsAFolder", { "ui", "--flavour", "2", "--menu", "Load chord progression.../... from file (*.cps format)",
                                     "--file", "DIR/folder.cps", "--png", "PNG" }, 1,
                  "cannot open --file DIR/folder.cps: it is a folder" },
    RefusedCase { "FileIsAFifo", { "ui", "--flavour", "2", "--menu", "Load chord progression.../... from file (*.cps format)",
                                   "--file", "DIR/fifo.cps", "--png", "PNG" }, 1,
                  "cannot open --file DIR/fifo.cps: it is not a regular file" },
    RefusedCase { "FileLargerThanAnyRead", { "ui", "--flavour", "2", "--menu", "Load chord progression.../... from file (*.cps format)",
                                             "--file", "DIR/big.cps", "--png", "PNG" }, 1,
                  "cannot open --file DIR/big.cps: it is larger than 67108864 bytes" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Input that the plug-in refuses: the tool prints the box that says why, then fails
// with the reason and writes no picture.

struct RefusedInputCase
{
    // The row's name, used for printing and as the test's name.
    const char* name;
    // The file name inside the test's folder where content is written.
    const char* fileName;                 // written into the test's folder
    // The text written into that file before the run.
    const char* content;
    // The arguments; "--png" and the picture's path are appended to every row by the test.
    std::vector<const char*> args;        // "FILE" stands for that file
    // Matched as a whole line of output, after the prefix and the FILE substitution.
    const char* failure;                  // after "tonalyx ui: ", "FILE" for the file
    // Matched as a substring of the first error box line.
    const char* box;                      // what the box's line holds
};

// Prints the row's name in failure messages.
void PrintTo (const RefusedInputCase& c, std::ostream* out) { *out << c.name; }

// An empty fixture that exists only to carry the RefusedInputCase parameter.
class TonalyxUiRefusedInputTest : public ::testing::TestWithParam<RefusedInputCase> {};

TEST_P (TonalyxUiRefusedInputTest, ShowsTheBoxThenExitsNonZeroWithTheReason)
{
    const auto& c = GetParam();
    const auto dir = workFolder();
    const auto input = dir.getChildFile (c.fileName);
    // The input is written fresh for each row, replacing anything already there.
    ASSERT_TRUE (input.replaceWithText (c.content));
    const auto png = dir.getChildFile ("editor.png");

    juce::StringArray args;
    // "FILE" is replaced by the input's full path; every other argument is passed as it is.
    for (auto* a : c.args)
        args.add (juce::String (a) == "FILE" ? input.getFullPathName() : juce::String (a));
    // --png is added to every row so the test can check afterwards that no picture was written.
    args.add ("--png");
    args.add (png.getFullPathName());

    const auto run = runToolIn (dir.getChildFile ("tmp"), args);
    // Every row here expects exit code 1.
    EXPECT_EQ (run.exitCode, 1) << run.output;

    // StringArray::contains compares whole strings, so the failure must be an entire line of
    // output.
    const auto failure = "tonalyx ui: " + juce::String (c.failure).replace ("FILE", input.getFullPathName());
    const auto lines = run.lines();
    EXPECT_TRUE (lines.contains (failure)) << run.output;

    // Finds the first line that starts with an "Error" box and contains the row's box text. The
    // loop stops at the first match.
    int boxLine = -1;
    for (int i = 0; i < lines.size() && boxLine < 0; ++i)
        if (lines[i].startsWith ("box: \"Error\"") && lines[i].contains (c.box))
            boxLine = i;

    // The box must have been printed, as well as the failure.
    EXPECT_GE (boxLine, 0) << run.output;
    // Even though the box was shown, no picture may be written.
    EXPECT_FALSE (png.exists());
}

// Each row is named after its name field.
INSTANTIATE_TEST_SUITE_P (Inputs, TonalyxUiRefusedInputTest, ::testing::Values (
    RefusedInputCase { "StateWithAPageOfANewerVersion", "state.xml", "<Embrosa><page index=\"0\" versionCode=\"99.0\"/></Embrosa>",
                       { "ui", "--flavour", "1", "--state-xml", "FILE" },
                       "the plug-in refused the state in --state-xml FILE: The page of index 0 was not restored: The file was"
                       " saved with a newer version. Please do an update to be able to load the file.",
                       "The page of index 0 was not restored" },
    RefusedInputCase { "StateOfTheGeneratorInThePlugIn", "state.xml", "<Generator/>",
                       { "ui", "--flavour", "1", "--state-xml", "FILE" },
                       "the plug-in refused the state in --state-xml FILE: The state's root element is \"Generator\","
                       " where this plug-in's is \"Embrosa\"; nothing was restored.",
                       "nothing was restored." },
    RefusedInputCase { "StateWithAChordProgressionTooLong", "state.xml",
                       "<Generator><chordProgression midiFile=\"mt:4;mb:4;tpq:96;data:N60,100:0|n60:786432|;\"/></Generator>",
                       { "ui", "--flavour", "2", "--state-xml", "FILE" },
                       "the plug-in refused the state in --state-xml FILE: The chord progression is longer than 1024 bars"
                       " of 4/4. The generator was restored without it.",
                       "The generator was restored without it." },
    RefusedInputCase { "ChordFileThatIsNoMidiFile", "chords.mid", "This is no MIDI file.",
                       { "ui", "--flavour", "2", "--click", "Import chords from MIDI file", "--file", "FILE" },
                       "the plug-in refused --file FILE: Couldn't load MIDI file!", "Couldn't load MIDI file!" }),
    [] (const auto& info) { return std::string (info.param.name); });

// Both the top-level help and the help of the ui subcommand are checked.
TEST (TonalyxUi, HelpPrintsTheUsage)
{
    // Help must exit with 0 and print the usage.
    const auto tool = runTool ({ "--help" });
    EXPECT_EQ (tool.exitCode, 0) << tool.output;
    EXPECT_TRUE (tool.output.startsWith ("usage: tonalyx <subcommand>")) << tool.output;
    // StringArray::contains matches whole lines, so the help line must match exactly, including
    // its leading blanks.
    EXPECT_TRUE (tool.lines().contains ("  ui        opens a flavour's editor without a window and writes it as a PNG")) << tool.output;

    // The ui subcommand must print its own usage and exit with 0.
    const auto ui = runTool ({ "ui", "--help" });
    EXPECT_EQ (ui.exitCode, 0) << ui.output;
    EXPECT_TRUE (ui.output.startsWith ("usage: tonalyx ui --flavour 0|1|2|3 --png FILE")) << ui.output;
}

// A save dialog answered with --file writes that file, also when it is there already from
// an earlier run: only an open dialog reads its answer.
TEST (TonalyxUi, ASaveDialogWritesItsFileAgainInTheNextRun)
{
    // Both runs save to the same path in the same folder.
    const auto dir = workFolder();
    const auto saved = dir.getChildFile ("twice.cps");

    // The first run creates the file and then overwrites it with marker text. The second run must
    // save over that marker, even though the file already exists.
    for (int run = 1; run <= 2; ++run)
    {
        // Failures are labelled with the number of the run they happened in.
        SCOPED_TRACE ("run " + juce::String (run));
        // Each part of a --menu path separated by a slash opens the next submenu. A --file answer
        // is given to the save dialog.
        const auto result = runTool ({ "ui", "--flavour", "2", "--png", dir.getChildFile ("p.png").getFullPathName(),
                                       "--menu", "Generate chord progression/Generate for random scale/Pop 4 chords",
                                       "--click", "More", "--menu", "Save chord progression",
                                       "--file", saved.getFullPathName() }, 300);
        // The run must succeed and leave a file that contains "data:".
        ASSERT_EQ (result.exitCode, 0) << result.output;
        ASSERT_TRUE (saved.existsAsFile());
        EXPECT_TRUE (saved.loadFileAsString().contains ("data:")) << saved.loadFileAsString();

        // What the second run writes replaces what the first one wrote.
        if (run == 1)
            ASSERT_TRUE (saved.replaceWithText ("written by run 1"));
        else
            EXPECT_NE (saved.loadFileAsString(), "written by run 1");
    }
}
