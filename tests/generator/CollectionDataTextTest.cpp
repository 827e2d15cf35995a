/*
 * Tests CollectionDataText, which turns pattern collections and presets into a line-based text and
 * reads it back, and the generator's clipboard export built on it. The writer emits a header of
 * key and values lines, then one block per preset between "-:-:-:-" separators. It percent-escapes
 * values where a comma, "%", line break or edge blank would break the form. Text without the
 * "encoding=percent" line is read by older rules. checkRoundTrip and difference compare a library
 * with what its text reads back as and name what differs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "generator/CollectionDataText.h"
#include "generator/GeneratorFixture.h"
#include "generator/PatchModel.h"
#include "tools/RecordingUserInteraction.h"

namespace
{
// The two containers that read fills and write takes, kept apart from any generator.
struct Library
{
    PatternCollections collections;
    juce::OwnedArray<PatchModel> presets;

    PatchModel& add (const juce::String& name)
    {
        // Made with no render model or generator; init runs after the name is set, and the tests
        // expect both the name and init's default variables to be present afterwards.
        auto* preset = presets.add (new PatchModel (nullptr, nullptr));
        preset->name = name;
        preset->init();
        return *preset;
    }
};

Library readText (const juce::String& text)
{
    Library library;
    // EXPECT rather than ASSERT: a failed read is reported, but the library is still returned for
    // the checks that follow.
    EXPECT_TRUE (CollectionDataText::read (text, library.collections, library.presets, nullptr));
    return library;
}

juce::StringArray items (std::initializer_list<const char*> texts)
{
    juce::StringArray array;
    // fromUTF8 so that literals holding accented letters become the intended text rather than
    // bytes read by another encoding.
    for (auto* t : texts)
        array.add (juce::String::fromUTF8 (t));
    return array;
}

void setVariables (PatchModel& preset, std::initializer_list<std::pair<const char*, const char*>> variables)
{
    // Cleared first so that init's default variables don't remain; an empty list leaves an empty
    // map, written as an empty variablesFromScript line.
    preset.variablesFromScript.clear();
    for (const auto& [key, value] : variables)
        preset.variablesFromScript.set (juce::String::fromUTF8 (key), juce::String::fromUTF8 (value));
}

juce::String variable (const PatchModel& preset, const juce::String& key)
{
    // "<missing>" keeps an absent key apart from a key whose value is empty, as the "Empty"
    // variable of the round-trip test needs.
    return preset.variablesFromScript.contains (key) ? preset.variablesFromScript[key] : "<missing>";
}

// Every field the text carries, as a preset should have it after reading.
struct Fields
{
    const char* name;
    const char* nameBase;
    juce::StringArray tags;
    const char* soundName;
    juce::StringArray afterFX;
    float gain;
    bool allowedToCalculateBeats;
    bool allowToAddNewTags;
    std::vector<std::pair<const char*, const char*>> variables;
    const char* script;
};

void expectFields (const PatchModel& p, const Fields& f)
{
    EXPECT_EQ (p.name, f.name);
    EXPECT_EQ (p.nameBase, f.nameBase);
    EXPECT_EQ (p.tags, f.tags);
    EXPECT_EQ (p.soundName, f.soundName);
    EXPECT_EQ (p.afterFX, f.afterFX);
    EXPECT_EQ (p.gainModificator, f.gain);
    EXPECT_EQ (p.isAllowedToCalculateNumberOfBeatsRequiredByPatch, f.allowedToCalculateBeats);
    EXPECT_EQ (p.allowToAddNewTags, f.allowToAddNewTags);
    // The count is compared too, so a read that adds a variable fails even when every expected one
    // matches; the gain is compared exactly, with no tolerance.
    EXPECT_EQ (p.variablesFromScript.size(), (int) f.variables.size());
    for (const auto& [key, value] : f.variables)
        EXPECT_EQ (variable (p, key), value) << key;
    EXPECT_EQ (p.script, f.script);
}
}

// The form line by line: collections, then the presets' blocks between their separators;
// blank script lines are left out, the others keep their leading blanks.
TEST (CollectionDataText, WritesEveryFieldLineByLine)
{
    Library library;
    library.collections.set ("Bass lines", items ({ "0|-|1|-", "2|#|-|-" }));
    library.collections.set ("curves", items ({ "0 10 20" }));

    auto& bass = library.add ("Bass 002");
    bass.nameBase = "Bass";
    bass.tags = items ({ "keys", "soft" });
    bass.soundName = "Piano";
    bass.afterFX = items ({ "minimumOverlapLegato(3)", "velocityRnd(10)" });
    bass.allowToAddNewTags = false;
    setVariables (bass, { { "Package", "Drums" } });
    // The script holds an empty line, a blank-only line and a "\r\n" ending: the expected text
    // drops both blank lines and the carriage return but keeps the leading blanks of "  Action
    // target: 1".
    bass.script = "Name: Bass\n\n   \nPage 1\n  Action target: 1\r\nPage 2";

    auto& pad = library.add ("Pad");
    pad.nameBase = "Pad";
    pad.gainModificator = 1.15f;
    pad.isAllowedToCalculateNumberOfBeatsRequiredByPatch = false;
    setVariables (pad, {});

    // Traced: the collections come in the order they were set, each values line followed by a
    // blank line, with "|" and "#" written bare. Bass's gain 1 is written "1", and its beat flag
    // "1" comes from init. Pad's empty fields still get their lines, and its empty script gets a
    // bare "<<<" and ">>>" pair. No separator follows the last block, and two blank lines end the
    // section.
    const juce::String expected = "StartOfCollectionData\n"
                                  "encoding=percent\n"
                                  "key=Bass lines\n"
                                  "values=0|-|1|-,2|#|-|-\n"
                                  "\n"
                                  "key=curves\n"
                                  "values=0 10 20\n"
                                  "\n"
                                  "EndOfCollectionData\n"
                                  "StartOfCalculatedStateStrings\n"
                                  "name=Bass 002\n"
                                  "nameBase=Bass\n"
                                  "tags=keys,soft\n"
                                  "soundName=Piano\n"
                                  "afterFX=minimumOverlapLegato(3),velocityRnd(10)\n"
                                  "gainModificator=1\n"
                                  "isAllowedToCalculateNumberOfBeatsRequiredByPatch=1\n"
                                  "allowToAddNewTags=0\n"
                                  "variablesFromScript=Package=Drums\n"
                                  "script=<<<\n"
                                  "Name: Bass\n"
                                  "Page 1\n"
                                  "  Action target: 1\n"
                                  "Page 2\n"
                                  ">>>\n"
                                  "-:-:-:-\n"
                                  "name=Pad\n"
                                  "nameBase=Pad\n"
                                  "tags=\n"
                                  "soundName=\n"
                                  "afterFX=\n"
                                  "gainModificator=1.15\n"
                                  "isAllowedToCalculateNumberOfBeatsRequiredByPatch=0\n"
                                  "allowToAddNewTags=1\n"
                                  "variablesFromScript=\n"
                                  "script=<<<\n"
                                  ">>>\n"
                                  "\n"
                                  "\n"
                                  "EndOfCalculatedStateStrings\n";

    const auto text = CollectionDataText::write (library.collections, library.presets);
    EXPECT_EQ (text, expected);
    // checkRoundTrip reports nothing here, while the script read back below has its blank lines
    // and carriage return left out.
    EXPECT_EQ (CollectionDataText::checkRoundTrip (text, library.collections, library.presets), "");

    const auto back = readText (text);
    ASSERT_EQ (back.presets.size(), 2);
    EXPECT_EQ (back.presets[0]->script, "Name: Bass\nPage 1\n  Action target: 1\nPage 2");
    EXPECT_EQ (back.presets[1]->script, "");
}

TEST (CollectionDataText, EmptyLibraryKeepsBothSectionsWithNoBlock)
{
    Library library;
    const auto text = CollectionDataText::write (library.collections, library.presets);

    // An empty library still writes both sections with their markers and the two closing blank
    // lines; reading it gives no collection and no preset.
    EXPECT_EQ (text, "StartOfCollectionData\nencoding=percent\nEndOfCollectionData\n"
                     "StartOfCalculatedStateStrings\n\n\nEndOfCalculatedStateStrings\n");

    const auto back = readText (text);
    EXPECT_EQ (back.collections.size(), 0);
    EXPECT_EQ (back.presets.size(), 0);
}

TEST (CollectionDataText, GainIsWrittenWithUpToSixSignificantDigits)
{
    // At most six significant digits and no trailing zeros: 1.2345678 becomes "1.23457", 250 stays
    // "250", -0 is written "0"; the round-trip check still passes for each, the rounded one
    // included.
    const std::pair<float, const char*> cases[] = {
        { 1.0f, "1" }, { 2.0f, "2" }, { 1.15f, "1.15" }, { 0.5f, "0.5" }, { 0.0f, "0" }, { 1.2345678f, "1.23457" }, { 250.0f, "250" },
        { -0.0f, "0" }, { -1.5f, "-1.5" },
    };

    for (const auto& [gain, written] : cases)
    {
        Library library;
        library.add ("P").gainModificator = gain;
        const auto text = CollectionDataText::write (library.collections, library.presets);
        EXPECT_TRUE (text.contains ("\ngainModificator=" + juce::String (written) + "\n")) << written;
        EXPECT_EQ (CollectionDataText::checkRoundTrip (text, library.collections, library.presets), "") << written;
    }
}

// Flags are true only for "1"; the gain reads as a decimal, a factor a float cannot hold
// as 1.
TEST (CollectionDataText, ReadsFlagsAndGain)
{
    struct Case { const char* flag; bool expected; };
    // A flag is trimmed and must then be exactly "1": " 1 " is true, while "01", "true", "2" and
    // empty are false.
    const Case flags[] = { { "1", true }, { " 1 ", true }, { "0", false }, { "true", false }, { "01", false }, { "", false }, { "2", false } };

    for (const auto& c : flags)
    {
        // The fields follow EndOfCollectionData with no StartOfCalculatedStateStrings line and no
        // separator, yet still form one preset.
        const auto back = readText (juce::String ("StartOfCollectionData\nEndOfCollectionData\nname=P\n")
                                    + "isAllowedToCalculateNumberOfBeatsRequiredByPatch=" + c.flag + "\n"
                                    + "allowToAddNewTags=" + c.flag + "\n");
        ASSERT_EQ (back.presets.size(), 1) << c.flag;
        EXPECT_EQ (back.presets[0]->isAllowedToCalculateNumberOfBeatsRequiredByPatch, c.expected) << c.flag;
        EXPECT_EQ (back.presets[0]->allowToAddNewTags, c.expected) << c.flag;
    }

    // Reading stops at the first character that can't continue a number, so "0.75x" gives 0.75 and
    // "abc" 0. "1e999" and "-1e300" lie outside float's range and leave the gain at 1.
    const std::pair<const char*, float> gains[] = { { "1.15", 1.15f }, { "2", 2.0f }, { "0.75x", 0.75f }, { "abc", 0.0f },
                                                    { "1e999", 1.0f }, { "-1e300", 1.0f } };

    for (const auto& [text, gain] : gains)
    {
        const auto back = readText (juce::String ("StartOfCollectionData\nEndOfCollectionData\ngainModificator=") + text + "\n");
        ASSERT_EQ (back.presets.size(), 1) << text;
        EXPECT_EQ (back.presets[0]->gainModificator, gain) << text;
    }

    // Every zero reads as the same zero.
    for (const char* zero : { "-0", "-00.000", "0", "-0e5" })
    {
        // signbit is checked because -0.0f == 0.0f compares true, so only the sign bit shows
        // whether a negative zero was kept.
        const auto back = readText (juce::String ("StartOfCollectionData\nEndOfCollectionData\ngainModificator=") + zero + "\n");
        ASSERT_EQ (back.presets.size(), 1) << zero;
        EXPECT_EQ (back.presets[0]->gainModificator, 0.0f) << zero;
        EXPECT_FALSE (std::signbit (back.presets[0]->gainModificator)) << zero;
    }
}

TEST (CollectionDataText, EncodesWhatWouldBreakTheFormAndDecodesItBack)
{
    // Only what breaks the form is escaped, in upper-case hex: commas, "%", line breaks, and
    // blanks or tabs at either end. Inner blanks, "=", "|" and accented letters stay. "%2C"
    // becomes "%252C", so decoding returns those three characters rather than a comma.
    const std::pair<const char*, const char*> cases[] = {
        { "plain text", "plain text" },
        { "", "" },
        { "a,b", "a%2Cb" },
        { "50%", "50%25" },
        { "%2C", "%252C" },
        { "x\ny", "x%0Ay" },
        { "x\r\ny", "x%0D%0Ay" },
        { " pad ", "%20pad%20" },
        { "\tx y\t", "%09x y%09" },
        { "  ", "%20%20" },
        { "a=b", "a=b" },
        { "\xc3\xbc, \xc3\xa9", "\xc3\xbc%2C \xc3\xa9" },
        { "0|-|1,2|-|3", "0|-|1%2C2|-|3" },
    };

    for (const auto& [value, encoded] : cases)
    {
        const auto v = juce::String::fromUTF8 (value);
        EXPECT_EQ (CollectionDataText::encodeValue (v), juce::String::fromUTF8 (encoded)) << value;
        EXPECT_EQ (CollectionDataText::decodeValue (CollectionDataText::encodeValue (v)), v) << value;
    }

    // What the writer never writes: lower-case hex is still read, a "%" that starts no
    // escape stays, bytes that make no text leave the value as written.
    const std::pair<const char*, const char*> decoded[] = {
        { "a%2cb", "a,b" }, { "100%", "100%" }, { "%zz", "%zz" }, { "%4", "%4" }, { "%C3%BC", "\xc3\xbc" },
        { "%FF", "%FF" }, { "a%00b", "ab" }, { "%%25", "%%" },
        // Overlong forms and code points beyond Unicode are no UTF-8 of any text.
        { "%C1%BC", "%C1%BC" }, { "x%E0%80%AF", "x%E0%80%AF" }, { "%F4%90%80%80", "%F4%90%80%80" },
    };

    // Traced: in "%%25" the first "%" is followed by "%2", not two hex digits, so it stays, and
    // "%25" gives "%". "a%00b" loses its null byte. "%FF" makes no UTF-8, so the value stays as
    // written, while "%C3%BC" is one accented letter.
    for (const auto& [text, value] : decoded)
        EXPECT_EQ (CollectionDataText::decodeValue (text), juce::String::fromUTF8 (value)) << text;
}

// Commas, percent signs, line breaks, "=", blanks at either end and empty items in every
// field, and script lines that look like the form's own lines, all come back whole.
TEST (CollectionDataText, EveryFieldComesBackWhole)
{
    // A collection with an empty name and one empty item must come back apart from the one named
    // "=\r\n%" with no items, and empty items at a list's end must survive.
    Library library;
    library.collections.set ("a, b", items ({ "0|-|1,2", "", "50% off", "line\nbreak", " edge ", "" }));
    library.collections.set ("", items ({ "" }));
    library.collections.set ("=\r\n%", {});

    auto& p = library.add ("Bass, 50%\nnew line");
    p.nameBase = " Bass = low ";
    p.tags = items ({ "keys,soft", "", "100%", "tab\there" });
    p.soundName = "Grand, bright\r\n";
    p.afterFX = items ({ "velocityRnd(10),positionRnd(5)", "" });
    p.gainModificator = 0.8f;
    p.isAllowedToCalculateNumberOfBeatsRequiredByPatch = false;
    p.allowToAddNewTags = false;
    setVariables (p, { { "Info", "one, two = three" }, { "key=with=signs", "%41" }, { " Name ", " x\ny " }, { "", "empty key" },
                       { "Empty", "" } });
    // Script lines mimic the form: ">>>", an indented separator, "%literal", "%2C" and
    // "script=<<<". The script read back keeps the blank after "1" but loses the final line break.
    p.script = "Name: a, b\n>>>\n  -:-:-:-\n%literal\n  %2C stays\nscript=<<<\nPage 1\n\tAction target: 1 \n";

    // Second keeps init's values, so after the round trip its Package variable is "General
    // Collection".
    library.add ("Second");

    const auto text = CollectionDataText::write (library.collections, library.presets);
    EXPECT_EQ (CollectionDataText::checkRoundTrip (text, library.collections, library.presets), "");

    const auto back = readText (text);
    ASSERT_EQ (back.collections.size(), 3);
    EXPECT_EQ (back.collections.getName (0), "a, b");
    EXPECT_EQ (back.collections.getValues (0), items ({ "0|-|1,2", "", "50% off", "line\nbreak", " edge ", "" }));
    EXPECT_EQ (back.collections.getName (1), "");
    EXPECT_EQ (back.collections.getValues (1), items ({ "" }));
    EXPECT_EQ (back.collections.getName (2), "=\r\n%");
    EXPECT_TRUE (back.collections.getValues (2).isEmpty());

    ASSERT_EQ (back.presets.size(), 2);
    expectFields (*back.presets[0],
                  { "Bass, 50%\nnew line", " Bass = low ", items ({ "keys,soft", "", "100%", "tab\there" }), "Grand, bright\r\n",
                    items ({ "velocityRnd(10),positionRnd(5)", "" }), 0.8f, false, false,
                    { { "Info", "one, two = three" }, { "key=with=signs", "%41" }, { " Name ", " x\ny " }, { "", "empty key" }, { "Empty", "" } },
                    "Name: a, b\n>>>\n  -:-:-:-\n%literal\n  %2C stays\nscript=<<<\nPage 1\n\tAction target: 1 " });

    EXPECT_EQ (back.presets[1]->name, "Second");
    EXPECT_EQ (variable (*back.presets[1], "Package"), "General Collection");
}

// The older form has no encoding: every "," ends an item, "%" is a character like any
// other, a variable piece without "=" is dropped.
TEST (CollectionDataText, OldFormReadsAsBefore)
{
    // Traced under the old rules: the trailing comma in the Chords values adds no empty item. "
    // curves " becomes "curves", and its values line is trimmed whole and split into "0 10%2C20 "
    // and " 5", "%2C" left literal. The variables split at every comma, so " two" and "broken"
    // lack "=" and are dropped, and " Drums " is trimmed. Two separators in a row make no empty
    // preset.
    const juce::String text = "StartOfCollectionData\n"
                              "key=Chords\n"
                              "values=0|-|1|-,2|-|3|-,\n"
                              "\n"
                              "key= curves \n"
                              "values= 0 10%2C20 , 5 \n"
                              "\n"
                              "EndOfCollectionData\n"
                              "StartOfCalculatedStateStrings\n"
                              "name=Bass 002\n"
                              "nameBase=Bass\n"
                              "tags=keys,soft\n"
                              "soundName=Piano%20\n"
                              "afterFX=velocityRnd(10),minimumOverlapLegato\n"
                              "gainModificator=1.5\n"
                              "isAllowedToCalculateNumberOfBeatsRequiredByPatch=0\n"
                              "allowToAddNewTags=1\n"
                              "variablesFromScript=Name=Bass,Info=one, two,Package= Drums ,broken\n"
                              "script=<<<\n"
                              "Name: Bass\n"
                              "  %Page 1\n"
                              ">>>\n"
                              "-:-:-:-\n"
                              "-:-:-:-\n"
                              "name=Lead\n"
                              "script=Page 1 only\n"
                              "\n"
                              "\n"
                              "EndOfCalculatedStateStrings\n";

    const auto back = readText (text);

    ASSERT_EQ (back.collections.size(), 2);
    EXPECT_EQ (back.collections.getName (0), "Chords");
    EXPECT_EQ (back.collections.getValues (0), items ({ "0|-|1|-", "2|-|3|-" }));
    EXPECT_EQ (back.collections.getName (1), "curves");
    EXPECT_EQ (back.collections.getValues (1), items ({ "0 10%2C20 ", " 5" }));

    ASSERT_EQ (back.presets.size(), 2);
    expectFields (*back.presets[0],
                  { "Bass 002", "Bass", items ({ "keys", "soft" }), "Piano%20", items ({ "velocityRnd(10)", "minimumOverlapLegato" }),
                    1.5f, false, true, { { "Name", "Bass" }, { "Info", "one" }, { "Package", "Drums" } }, "Name: Bass\n  %Page 1" });

    const auto& lead = *back.presets[1];
    EXPECT_EQ (lead.name, "Lead");
    EXPECT_EQ (lead.script, "Page 1 only");
    // Without a variables line the preset keeps the defaults of init.
    EXPECT_EQ (lead.variablesFromScript.size(), 12);
    EXPECT_EQ (variable (lead, "Package"), "General Collection");
    EXPECT_EQ (lead.gainModificator, 1.0f);
}

// The page records of a preset read back come from its script's "Page " sections.
TEST (CollectionDataText, ReadPresetsGetTheirPageRecords)
{
    // A page's text runs from its "Page " line through the next page's line; the last page ends
    // before ">>>".
    const juce::String text = "StartOfCollectionData\n"
                              "EndOfCollectionData\n"
                              "StartOfCalculatedStateStrings\n"
                              "name=Soft Keys\n"
                              "script=<<<\n"
                              "Name: Soft Keys\n"
                              "Page 1\n"
                              "Action setOctave: 1\n"
                              "Page 2\n"
                              "Action shiftSteps: 2\n"
                              ">>>\n"
                              "\n"
                              "\n"
                              "EndOfCalculatedStateStrings\n";

    const auto back = readText (text);

    ASSERT_EQ (back.presets.size(), 1);
    const auto& pages = back.presets[0]->pages;
    ASSERT_EQ (pages.size(), 2);
    EXPECT_EQ (pages[0]->originalScript, "Page 1\nAction setOctave: 1\nPage 2\n");
    EXPECT_EQ (pages[1]->originalScript, "Page 2\nAction shiftSteps: 2\n");
    EXPECT_EQ (pages[1]->pageIndex, 1);
}

TEST (CollectionDataText, ReadingRulesForOddTexts)
{
    Library library;
    // read fails unless the text starts exactly with StartOfCollectionData, so a leading blank or
    // empty text returns false and leaves both containers empty.
    EXPECT_FALSE (CollectionDataText::read (" StartOfCollectionData\nkey=a\nvalues=b\n", library.collections, library.presets, nullptr));
    EXPECT_FALSE (CollectionDataText::read ("", library.collections, library.presets, nullptr));
    EXPECT_EQ (library.collections.size(), 0);
    EXPECT_EQ (library.presets.size(), 0);

    // Values without a name are dropped, a second name replaces the first, a name is used
    // once; a block of unknown keys and one that runs to the end without ">>>".
    const auto back = readText ("StartOfCollectionData\n"
                                "values=orphan\n"
                                "key=first\n"
                                "  key=second  \n"
                                "values=x\n"
                                "values=y\n"
                                "EndOfCollectionData\n"
                                "colour=red\n"
                                "-:-:-:-\n"
                                "name=Open\n"
                                "script=<<<\n"
                                "  Page 1\n"
                                "-:-:-:-\n"
                                "name=Next\n");

    // From the text above: "values=orphan" precedes any key and is dropped, and "  key=second  "
    // renames the open collection. "values=y" is ignored because the name already has values. The
    // block holding only "colour=red" makes no preset. The unclosed script of "Open" stops at the
    // separator, so "Next" still follows.
    ASSERT_EQ (back.collections.size(), 1);
    EXPECT_EQ (back.collections.getName (0), "second");
    EXPECT_EQ (back.collections.getValues (0), items ({ "x" }));

    ASSERT_EQ (back.presets.size(), 2);
    EXPECT_EQ (back.presets[0]->name, "Open");
    EXPECT_EQ (back.presets[0]->script, "  Page 1");
    EXPECT_EQ (back.presets[1]->name, "Next");

    // Without "EndOfCollectionData" there is no state section.
    EXPECT_EQ (readText ("StartOfCollectionData\nkey=a\nvalues=b\nname=P\n").presets.size(), 0);
}

// The check after writing finds what the text cannot carry.
TEST (CollectionDataText, RoundTripCheckNamesWhatDiffers)
{
    Library library;
    library.add ("Fine");
    auto& odd = library.add ("Odd");
    // Infinity doesn't come back as the same gain, so the check names this preset and field;
    // "Fine" matches and goes unnamed.
    odd.gainModificator = std::numeric_limits<float>::infinity();

    const auto text = CollectionDataText::write (library.collections, library.presets);
    EXPECT_EQ (CollectionDataText::checkRoundTrip (text, library.collections, library.presets), "preset \"Odd\": gainModificator");
    EXPECT_EQ (CollectionDataText::checkRoundTrip ("not the form", library.collections, library.presets),
               "the text does not begin with StartOfCollectionData");

    // Against an old-form writer that joins values with bare commas.
    Library commas;
    // An item holding a comma, written bare under the old rules, reads back as two items, so the
    // check names the collection.
    commas.collections.set ("c", items ({ "a,b" }));
    EXPECT_EQ (CollectionDataText::checkRoundTrip ("StartOfCollectionData\nkey=c\nvalues=a,b\nEndOfCollectionData\n",
                                                   commas.collections, commas.presets),
               "collection \"c\"");
}

//==============================================================================
class CollectionDataExport : public GeneratorFixture
{
};

TEST_F (CollectionDataExport, CopiesTheLibraryAndSaysSo)
{
    // ui records each message box shown and holds the clipboard text, which the assertions below
    // read.
    RecordingUserInteraction ui;
    auto collections = std::make_shared<PatternCollections>();
    collections->set ("Bass lines", items ({ "0|-|1,|-", "2|-" }));
    gen().patternCollections = collections;
    gen().patchModels.clear();   // only the presets of this test, not the shipped library

    auto* bass = addPatch ("Bass, deep", "Piano");
    bass->tags = items ({ "keys", "50%" });
    bass->script = "Name: Bass, deep\nPage 1\n";
    addPatch ("Pad")->isCurrentlyAvailable = false;   // every preset, filtered or not

    gen().copyCalculatedPatchesDataToClipboard();

    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Export ready");
    EXPECT_EQ (ui.boxes[0].message, "The data is in the clipboard now.");
    EXPECT_EQ (ui.boxes[0].buttons, items ({ "OK" }));
    EXPECT_EQ (ui.boxes[0].icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_FALSE (ui.boxes[0].modal);

    // The clipboard holds exactly write's text for every preset, and difference finds nothing
    // between the library and what that text reads back as.
    EXPECT_EQ (ui.clipboard, CollectionDataText::write (*collections, gen().patchModels));
    const auto back = readText (ui.clipboard);
    EXPECT_EQ (CollectionDataText::difference (*collections, gen().patchModels, back.collections, back.presets), "");
    ASSERT_EQ (back.presets.size(), 2);
    EXPECT_EQ (back.presets[0]->name, "Bass, deep");
    EXPECT_EQ (back.presets[0]->tags, items ({ "keys", "50%" }));
}

TEST_F (CollectionDataExport, TextThatWouldNotReadBackIsNotCopied)
{
    RecordingUserInteraction ui;
    ui.clipboard = "before";
    // A NaN gain fails the round-trip check, so the clipboard keeps "before" and a warning box
    // shows the check's result.
    addPatch ("Loud")->gainModificator = std::numeric_limits<float>::quiet_NaN();

    gen().copyCalculatedPatchesDataToClipboard();

    EXPECT_EQ (ui.clipboard, "before");
    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Export failed");
    EXPECT_TRUE (ui.boxes[0].message.contains ("preset \"Loud\": gainModificator")) << ui.boxes[0].message;
    EXPECT_EQ (ui.boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
}
