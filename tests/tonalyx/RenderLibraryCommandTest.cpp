/*
 * Tests the `tonalyx render` listing and export options by running the tool as a separate process
 * and comparing its printed lines, exit codes and written MIDI files with what the in-process
 * generator from `GeneratorFixture` reports for the same library. The fixture's helpers turn
 * presets into the exact listing lines, ask the generator's own tag and search filter for the
 * expected selection, and write a four-bar chord progression that rendered parts are checked
 * against. Each filter helper clears the generator's selected tags and search text afterwards, so
 * tests can call it repeatedly in any order. Refusal tests check the exit code, since usage errors
 * exit with 2 and selections that match nothing exit with 1, and they check that no output folder
 * was made.
 */
#include <gtest/gtest.h>

#include <set>

#include "generator/GeneratorFixture.h"
#include "support/HostRunner.h"

// `tonalyx render --list / --filter / --tags / --library-all` against the shipped library,
// which the tool loads in a fresh home just as a generator built here in a fresh home does.
class RenderLibraryCommand : public GeneratorFixture
{
protected:
    // The line the listing prints for a preset: "name | package | tag, tag".
    static juce::String lineOf (const PatchModel& patch)
    {
        // The listing line for a preset is built from its name, package and tags. For example, a
        // preset "Warm Pad" in package "Keys" with tags Pad and Soft gives "Warm Pad | Keys | Pad,
        // Soft".
        auto line = patch.name + " | " + patch.getParentPackage() + " | ";

        for (int i = 0; i < patch.tags.size(); ++i)
            line << (i > 0 ? ", " : "") << patch.tags[i];

        // With no tags the line would end in "| ", so the trailing space is trimmed to match the
        // tool's "Warm Pad | Keys |".
        return line.trimEnd();
    }

    // What the generator's own filter lets through for a search text and tags.
    juce::StringArray filteredLines (const juce::String& search, const juce::StringArray& tags)
    {
        auto& g = gen();
        // Tags from an earlier call are cleared first, because selectTag adds to the current
        // selection.
        g.clearSelectedTags();
        g.setSearchString (search);

        for (const auto& tag : tags)
            g.selectTag (tag, true);

        // The available patch list is only refreshed by filterPatches, so it must run after the
        // search text and tags are set and before the list is read.
        g.filterPatches();
        juce::StringArray lines;

        for (auto* patch : g.getAvailablePatchModels())
            lines.add (lineOf (*patch));

        // The selection and search are reset afterwards so the shared generator is not left
        // filtered for later checks.
        g.clearSelectedTags();
        g.setSearchString ({});
        return lines;
    }

    // The printed lines before the count line, and the count line.
    static juce::StringArray listedLines (const hosttest::HostRun& run, juce::String& countLine)
    {
        auto lines = run.lines();
        // Blank lines are dropped, so the last remaining line is the "N of M presets" count. On
        // empty output the count line is empty.
        lines.removeEmptyStrings();
        countLine = lines.isEmpty() ? juce::String() : lines[lines.size() - 1];
        lines.removeRange (lines.size() - 1, 1);
        return lines;
    }

    static juce::String countLine (int shown, int total)
    {
        // For example, countLine (3, 75) gives "3 of 75 presets".
        return juce::String (shown) + " of " + juce::String (total) + " presets";
    }

    // C, A minor, F and G with their bass notes, one 4/4 bar each, 96 ticks per quarter.
    static juce::File writeProgression (const juce::File& file)
    {
        // Each row holds the MIDI note numbers of one bar: the bass first, then three chord tones.
        // For example, 45, 57, 60 and 64 reduce mod 12 to 9, 9, 0 and 4, which is A minor.
        const int chords[4][4] = { { 36, 48, 52, 55 }, { 45, 57, 60, 64 }, { 41, 53, 57, 60 }, { 43, 55, 59, 62 } };
        juce::MidiMessageSequence track;

        for (int c = 0; c < 4; ++c)
            for (int note : chords[c])
            {
                // 384 ticks is one 4/4 bar at 96 ticks per quarter. Chord c starts at tick c*384,
                // and its notes end where the next bar begins.
                track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), c * 384);
                track.addEvent (juce::MidiMessage::noteOff (1, note), (c + 1) * 384);
            }

        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (96);
        midi.addTrack (track);
        // The old file is deleted first because a JUCE FileOutputStream writes at the end of an
        // existing file, which would leave stale bytes in front of the new MIDI data.
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && midi.writeTo (out));
        return file;
    }

    // The pitch classes of the chord sounding at a tick: the progression repeats every 4 bars.
    static std::set<int> chordAt (int tick)
    {
        static const std::set<int> chords[4] = { { 0, 4, 7 }, { 9, 0, 4 }, { 5, 9, 0 }, { 7, 11, 2 } };
        // The bar index is tick/384, wrapped to the four-bar cycle. For example, tick 800 falls in
        // bar 2, which is F with pitch classes {5, 9, 0}, and tick 1600 falls in bar 4, which
        // wraps back to C.
        return chords[(tick / 384) % 4];
    }

    // A tag of the library that no preset of the package carries; empty when there is none.
    juce::String aTagNoPresetOfThePackageCarries (const juce::String& package)
    {
        juce::StringArray inPackage, all;

        for (auto* patch : gen().patchModels)
        {
            // mergeArray skips tags already present, so both arrays end up as sets of distinct
            // tags.
            all.mergeArray (patch->tags);

            if (patch->getParentPackage() == package)
                inPackage.mergeArray (patch->tags);
        }

        // This returns the first such tag in library order, so the result stays the same from run
        // to run.
        for (const auto& tag : all)
            if (! inPackage.contains (tag))
                return tag;

        return {};
    }

    static juce::Array<juce::File> midiFilesBelow (const juce::File& folder)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, true, "*.mid");
        // Sorting fixes the order, so runs that find the same files compare equal.
        files.sort();
        return files;
    }
};

TEST_F (RenderLibraryCommand, ListPrintsEveryShippedPresetWithPackageAndTagsInListOrder)
{
    const auto& presets = gen().patchModels;
    // Expected lines follow the generator's patchModels order, so the check also covers the order
    // of the listing.
    ASSERT_GT (presets.size(), 0) << "the shipped library is empty";

    juce::StringArray expected;

    for (auto* patch : presets)
        expected.add (lineOf (*patch));

    const auto run = hosttest::runTool ({ "render", "--list" }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::String count;
    const auto lines = listedLines (run, count);
    EXPECT_EQ (lines, expected);
    EXPECT_EQ (count, countLine (presets.size(), presets.size()));

    // Every preset names its package and carries tags.
    for (const auto& line : lines)
    {
        // Splitting on "|" gives exactly three fields only when the name, package and tags contain
        // no "|" themselves.
        const auto fields = juce::StringArray::fromTokens (line, "|", "");
        ASSERT_EQ (fields.size(), 3) << line;
        EXPECT_TRUE (fields[1].trim().isNotEmpty()) << line;
        EXPECT_TRUE (fields[2].trim().isNotEmpty()) << line;
    }
}

TEST_F (RenderLibraryCommand, FilterAndTagsListWhatTheGeneratorsTagSearchLetsThrough)
{
    // Inputs taken from the library: a preset with at least two tags, its package and a word
    // of its name (in capitals: the search ignores case).
    PatchModel* sample = nullptr;

    // The first preset in library order that has a package and at least two tags is taken as the
    // sample, so every case below has inputs that really exist.
    for (auto* patch : gen().patchModels)
        if (sample == nullptr && patch->tags.size() >= 2 && patch->getParentPackage().isNotEmpty())
            sample = patch;

    ASSERT_NE (sample, nullptr) << "no shipped preset with a package and two tags";

    const auto package = sample->getParentPackage();
    // Only the first word of the name is used, in capitals, so that a match proves the search
    // ignores case.
    const auto word = juce::StringArray::fromTokens (sample->name, " ", "")[0].toUpperCase();
    const juce::StringArray twoTags { sample->tags[0], sample->tags[1] };
    const auto total = gen().patchModels.size();
    const auto tagOutside = aTagNoPresetOfThePackageCarries (package);
    // The negative case below needs a tag that exists in the library but not in the sample's
    // package.
    ASSERT_TRUE (tagOutside.isNotEmpty()) << "every tag is carried in " << package;

    // holdsSample is what the generator's filter must give for the sample's line. Checking it
    // first proves that the expected list itself is meaningful before the tool is compared against
    // it.
    const struct
    {
        juce::String search;
        juce::StringArray tags;
        bool holdsSample;
    } cases[] = {
        { "pkg(" + package + ")", {}, true },
        { "pkg(" + package.toLowerCase() + ") " + word, {}, true },
        { {}, twoTags, true },
        { "pkg(" + package + ") " + word, twoTags, true },
        { "pf(" + sample->nameBase + ")", {}, true },
        { "pkg(" + package + ")", { tagOutside }, false },
        { "no preset is called like this", {}, false },
    };

    for (const auto& c : cases)
    {
        const auto expected = filteredLines (c.search, c.tags);
        const auto trace = "--filter '" + c.search + "' --tags '" + c.tags.joinIntoString (",") + "'";
        // If the generator's filter misbehaves, this line fails rather than letting the tool match
        // a wrong expectation.
        EXPECT_EQ (expected.contains (lineOf (*sample)), c.holdsSample) << trace;

        juce::StringArray args { "render", "--list" };

        // Empty options are not passed at all, so the tags-only case runs without --filter and the
        // pkg-only cases run without --tags.
        if (c.search.isNotEmpty())
            args.addArray ({ "--filter", c.search });

        if (! c.tags.isEmpty())
            args.addArray ({ "--tags", c.tags.joinIntoString (",") });

        const auto run = hosttest::runTool (args, 120);
        ASSERT_EQ (run.exitCode, 0) << trace << "\n" << run.output;

        juce::String count;
        const auto lines = listedLines (run, count);
        EXPECT_EQ (lines, expected) << trace;
        // The count line reports the size of the filtered selection out of the whole library. For
        // example, with 5 matches in 75 presets it reads "5 of 75 presets".
        EXPECT_EQ (count, countLine (expected.size(), total)) << trace;

        // The rules themselves: the package part and every selected tag hold for each line.
        for (auto* patch : gen().patchModels)
        {
            // Only presets that appear in the tool's listing are checked against the rules.
            if (! lines.contains (lineOf (*patch)))
                continue;

            // containsIgnoreCase also covers the case that writes the package in small letters.
            if (c.search.startsWith ("pkg("))
                EXPECT_TRUE (patch->getParentPackage().containsIgnoreCase (package)) << trace << ": " << patch->name;

            for (const auto& tag : c.tags)
                EXPECT_TRUE (patch->tags.contains (tag)) << trace << ": " << patch->name;
        }
    }
}

// A tag that no preset carries is refused with the tags closest to it, in a listing and an
// export; an export that would render no preset is refused; neither makes its folder.
TEST_F (RenderLibraryCommand, ASelectionOfNoPresetIsRefusedBeforeAnythingIsMade)
{
    PatchModel* sample = nullptr;

    // The sample needs a first tag that differs from its lower-case form, so that lowering it
    // yields a tag no preset carries while the original tag stays the closest match.
    for (auto* patch : gen().patchModels)
        if (sample == nullptr && ! patch->tags.isEmpty() && patch->tags[0] != patch->tags[0].toLowerCase()
            && patch->getParentPackage().isNotEmpty())
            sample = patch;

    ASSERT_NE (sample, nullptr) << "no shipped preset with a package and a tag in capitals";

    // The tag in small letters: tags match as written, so it is no tag, and the closest is the one written so.
    const auto tag = sample->tags[0];
    const auto lowered = tag.toLowerCase();
    const auto package = sample->getParentPackage();
    const auto tagOutside = aTagNoPresetOfThePackageCarries (package);
    ASSERT_TRUE (tagOutside.isNotEmpty()) << "every tag is carried in " << package;
    // This confirms with the generator that package plus tagOutside really selects nothing, before
    // the tool is expected to refuse it.
    ASSERT_TRUE (filteredLines ("pkg(" + package + ")", { tagOutside }).isEmpty());

    const auto unknownTag = "no preset carries the tag \"" + lowered + "\" (tags match as written); the closest: " + tag;
    // The export target is two levels below the work folder, so a refusal must leave even "new"
    // uncreated.
    const auto out = hosttest::workFolder().getChildFile ("new/export");

    const struct
    {
        juce::StringArray args;
        juce::String says;
    } cases[] = {
        { { "render", "--list", "--tags", lowered }, unknownTag },
        { { "render", "--list", "--filter", "pkg(" + package + ")", "--tags", tag + "," + lowered }, unknownTag },
        { { "render", "--library-all", "--tags", lowered, "--out", out.getFullPathName() }, unknownTag },
        { { "render", "--library-all", "--tags", "zzqx", "--out", out.getFullPathName() },
          "no preset carries the tag \"zzqx\" (tags match as written); the tags are: " },
        { { "render", "--library-all", "--filter", "no preset is called like this", "--out", out.getFullPathName() },
          "no preset of the library passes --filter \"no preset is called like this\", so there is nothing to render" },
        { { "render", "--library-all", "--filter", "pkg(" + package + ")", "--tags", tagOutside, "--out", out.getFullPathName() },
          "no preset of the library passes --filter \"pkg(" + package + ")\" and --tags " + tagOutside + ", so there is nothing" },
    };

    for (const auto& c : cases)
    {
        const auto run = hosttest::runTool (c.args, 120);
        EXPECT_EQ (run.exitCode, 1) << c.args.joinIntoString (" ") << "\n" << run.output;
        // Refusals exit with 1 and start with the expected message. Only the known prefix is
        // compared, since the tail of some messages lists tags.
        EXPECT_TRUE (run.output.startsWith ("tonalyx render: " + c.says)) << run.output;
        auto lines = run.lines();
        lines.removeEmptyStrings();
        // The whole output must be that single message line, with no listing or progress lines
        // before it.
        EXPECT_EQ (lines.size(), 1) << run.output;
        // The parent "new" is checked, so neither level of the output path may have been created.
        EXPECT_FALSE (out.getParentDirectory().exists()) << c.args.joinIntoString (" ");
    }
}

TEST_F (RenderLibraryCommand, AFilterWithoutListListsToo)
{
    ASSERT_GT (gen().patchModels.size(), 0) << "the shipped library is empty";
    const auto package = gen().patchModels[0]->getParentPackage();

    const auto listed = hosttest::runTool ({ "render", "--list", "--filter", "pkg(" + package + ")" }, 120);
    // The same filter with and without --list must print identical output. Only the second run's
    // exit code is asserted; the first run is covered by the output comparison.
    const auto filtered = hosttest::runTool ({ "render", "--filter", "pkg(" + package + ")" }, 120);
    ASSERT_EQ (filtered.exitCode, 0) << filtered.output;
    EXPECT_EQ (filtered.output, listed.output);
}

TEST_F (RenderLibraryCommand, LibraryAllRendersEveryShippedPresetIntoAFileOfNotes)
{
    const auto count = gen().patchModels.size();
    ASSERT_GT (count, 0) << "the shipped library is empty";

    const auto work = hosttest::workFolder();
    const auto chords = writeProgression (work.getChildFile ("c-am-f-g.mid"));
    const auto out = work.getChildFile ("out");

    // Three threads are asked for, so the summary must name that number of threads.
    const auto run = hosttest::runTool ({ "render", "--library-all", "--chords", chords.getFullPathName(), "--out",
                                          out.getFullPathName(), "--threads", "3" }, 280);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // Text from " in " onwards is cut off so that only the counts and thread number are compared.
    // For example, with 75 presets the expected line is "rendered 75 of 75 presets on 3 threads".
    EXPECT_EQ (run.linesStartingWith ("rendered ").joinIntoString ("").upToFirstOccurrenceOf (" in ", false, false),
               "rendered " + juce::String (count) + " of " + juce::String (count) + " presets on 3 threads");
    EXPECT_TRUE (run.lines().contains ("files written: " + juce::String (count))) << run.output;
    EXPECT_TRUE (run.lines().contains ("failures: 0")) << run.output;

    const auto files = midiFilesBelow (out);
    EXPECT_EQ (files.size(), count);

    for (const auto& file : files)
    {
        const auto midi = hosttest::readMidi (file);
        ASSERT_TRUE (midi.readOk) << file.getFullPathName();
        // The tool must write the same 96 ticks per quarter as the chord file.
        EXPECT_EQ (midi.timeFormat, 96) << file.getFullPathName();

        int noteOns = 0;

        for (const auto& event : midi.noteEvents())
        {
            ASSERT_GE (event.bytes.size(), 3u);
            EXPECT_TRUE (event.bytes[1] >= 0 && event.bytes[1] <= 127) << file.getFullPathName() << " " << event;
            // Only status 0x9n events with a velocity above zero are counted, since in MIDI a
            // note-on with velocity 0 acts as a note-off.
            noteOns += (event.bytes[0] & 0xf0) == 0x90 && event.bytes[2] > 0 ? 1 : 0;
        }

        EXPECT_GT (noteOns, 0) << file.getFullPathName();
    }
}

TEST_F (RenderLibraryCommand, ChordAndBassPartsPlayTheChordThatSounds)
{
    // The library's tags for chord and bass parts, rendered one tag at a time.
    juce::StringArray partTags;

    // Every library tag whose text mentions chord or bass, in any case, is taken as a part tag.
    for (const auto& tag : gen().allTags)
        if (tag.containsIgnoreCase ("chord") || tag.containsIgnoreCase ("bass"))
            partTags.add (tag);

    ASSERT_FALSE (partTags.isEmpty()) << gen().allTags.joinIntoString (", ");

    const auto work = hosttest::workFolder();
    const auto chords = writeProgression (work.getChildFile ("c-am-f-g.mid"));

    for (const auto& tag : partTags)
    {
        // The expected file count comes from the generator's filter for this one tag.
        const auto expected = filteredLines ({}, { tag }).size();
        // Each tag renders into its own folder, named by the tag's index, so that file counts from
        // different tags do not mix.
        const auto out = work.getChildFile ("out").getChildFile (juce::String (partTags.indexOf (tag)));
        const auto run = hosttest::runTool ({ "render", "--library-all", "--tags", tag, "--chords", chords.getFullPathName(),
                                              "--out", out.getFullPathName() }, 280);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto files = midiFilesBelow (out);
        EXPECT_EQ (files.size(), expected) << tag;
        EXPECT_GT (files.size(), 0) << tag;

        for (const auto& file : files)
        {
            const auto midi = hosttest::readMidi (file);
            ASSERT_TRUE (midi.readOk) << file.getFullPathName();

            for (const auto& event : midi.noteEvents())
            {
                // Only sounding note-ons are checked; note-offs are skipped.
                if ((event.bytes[0] & 0xf0) != 0x90 || event.bytes[2] == 0)
                    continue;

                // The note's pitch class must be one of the pitch classes of the chord at its
                // tick. For example, note 57 at tick 400 gives 57 % 12 = 9, and 9 is in A minor
                // {9, 0, 4}.
                EXPECT_EQ (chordAt (event.tick).count (event.bytes[1] % 12), 1u)
                    << tag << ": " << file.getRelativePathFrom (out) << " plays " << event.bytes[1] << " at " << event.tick;
            }
        }
    }
}

TEST_F (RenderLibraryCommand, ArgumentsThatCannotWorkTogetherAreRefused)
{
    const struct
    {
        juce::StringArray args;
        const char* says;
    } cases[] = {
        { { "render", "--list", "--out", "x" }, "--list goes without" },
        { { "render", "--list", "--chords", "x.mid" }, "--list goes without" },
        { { "render", "--list", "--library-all", "--out", "x" }, "--list goes without" },
        { { "render", "--preset", "Chords", "--filter", "pkg(a)" }, "--filter and --tags go with --list or --library-all" },
        { { "render", "--library", "/", "--tags", "a", "--out", "x" }, "--filter and --tags go with --list or --library-all" },
        { { "render", "--library-all" }, "--library-all needs --out DIR" },
        { { "render", "--library-all", "--script", "x.txt", "--out", "x" }, "--library-all goes without" },
        { { "render", "--library-all", "--out", "x", "--threads", "0" }, "--threads takes 1 to 4" },
        { { "render", "--list", "--filter" }, "missing value after --filter" },
    };

    for (const auto& c : cases)
    {
        const auto run = hosttest::runTool (c.args, 60);
        // Argument conflicts exit with 2, unlike the refusals above, which exit with 1. The
        // message is matched with contains because its exact position in the output may vary.
        EXPECT_EQ (run.exitCode, 2) << c.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
    }
}

// An export on a disk that fills up (a file-size limit between the sizes of the files):
// each file is the new one whole or, where it did not fit, the earlier export's file or
// nothing; every failure is named with its reason, and nothing else lands in the folder.
TEST_F (RenderLibraryCommand, AnExportThatDoesNotFitKeepsEachOldFileWhole)
{
    const auto work = hosttest::workFolder();
    const auto chords = writeProgression (work.getChildFile ("c-am-f-g.mid")).getFullPathName();
    const auto reference = work.getChildFile ("reference");
    // A complete export is made first; it supplies the expected bytes and the sizes of the files.
    const auto whole = hosttest::runTool ({ "render", "--library-all", "--chords", chords, "--out", reference.getFullPathName() }, 280);
    ASSERT_EQ (whole.exitCode, 0) << whole.output;

    juce::StringArray paths;
    juce::Array<juce::int64> sizes;
    for (const auto& file : midiFilesBelow (reference))
    {
        paths.add (file.getRelativePathFrom (reference));
        sizes.add (file.getSize());
    }
    sizes.sort();
    ASSERT_GT (paths.size(), 2);
    // The limit is set to the median file size. After sorting, at least half the files are no
    // larger than the limit, and the assert below ensures the largest file cannot fit.
    const auto limit = sizes[sizes.size() / 2];
    ASSERT_LT (limit, sizes.getLast()) << "every file fits";

    for (const bool earlierExport : { true, false })
    {
        SCOPED_TRACE (earlierExport ? "over an earlier export" : "into a new folder");
        const auto out = work.getChildFile (earlierExport ? "earlier" : "new");

        for (const auto& path : paths)
            if (earlierExport)
                ASSERT_TRUE (out.getChildFile (path).create().wasOk() && out.getChildFile (path).replaceWithText ("old " + path));

        const auto run = hosttest::runToolWithFileSizeLimit ({ "render", "--library-all", "--chords", chords, "--out",
                                                               out.getFullPathName() }, limit);
        EXPECT_EQ (run.exitCode, 1) << run.output;

        juce::StringArray kept;
        for (const auto& path : paths)
        {
            const auto file = out.getChildFile (path);
            juce::MemoryBlock now, wanted;
            reference.getChildFile (path).loadFileAsData (wanted);

            // A path counts as kept if it is missing or still holds its old text. Any other file
            // must match the reference byte for byte, so a truncated new file fails here.
            if (! file.existsAsFile() || (earlierExport && file.loadFileAsString() == "old " + path))
                kept.add (path);
            else
                EXPECT_TRUE (file.loadFileAsData (now) && now == wanted) << path << " is neither the old file nor the new one";
        }

        EXPECT_FALSE (kept.isEmpty());
        // At least one file must fail and at least one must succeed, otherwise the limit did not
        // split the export.
        EXPECT_LT (kept.size(), paths.size());
        const auto notWritten = run.linesStartingWith ("tonalyx render: not written: ");
        EXPECT_EQ (notWritten.size(), kept.size()) << run.output;
        for (const auto& line : notWritten)
        {
            const auto failure = line.fromFirstOccurrenceOf ("not written: ", false, false);
            // The path is cut just after ".mid: " and the last two characters are dropped. For
            // example, "not written: /w/new/a/b.mid: <reason>" gives "/w/new/a/b.mid".
            const auto path = failure.upToFirstOccurrenceOf (".mid: ", true, false).dropLastCharacters (2);
            const auto folder = out.getFullPathName() + "/";
            // Each reported path must lie in the output folder and be one of the kept files, so
            // the failure lines and the files on disk agree one to one.
            EXPECT_TRUE (path.startsWith (folder) && kept.contains (path.substring (folder.length()))) << line;
            EXPECT_TRUE (failure.fromFirstOccurrenceOf (".mid: ", false, false).isNotEmpty()) << "no reason: " << line;
        }

        const auto below = out.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
        // Over an earlier export every path still holds a file, old or new; into a new folder only
        // the written files exist. Any extra file, such as a leftover temporary, breaks the count.
        EXPECT_EQ (below.size(), earlierExport ? paths.size() : paths.size() - kept.size()) << "a temporary file stayed";
    }
}
