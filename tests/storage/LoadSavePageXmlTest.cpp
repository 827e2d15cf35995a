/*
 * Checks how LoadSave writes pages and patterns as XML and reads them back. It covers element
 * names, attribute order and number forms, what each reading mode takes, and which documents are
 * refused. Tests build a PluginModel for a build configuration, fill models with the pagefixtures
 * helpers and compare whole states through describePage, describePattern and describeStep strings.
 * A refused read returns false, sets errorText and leaves its target unchanged. A successful read
 * leaves errorText as it was.
 */
#include <gtest/gtest.h>

#include "harmony/ScaleModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "storage/PageFixtures.h"
#include "support/ThreadCpuTime.h"

using namespace pagefixtures;

namespace
{
// Records a failure showing the text when parsing fails, but still returns the null result so the
// caller's own checks decide.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

// Keeps the element's attribute order, which lets tests pin down the order in which the writer
// adds them.
juce::StringArray attributeNames (const juce::XmlElement& xml)
{
    juce::StringArray names;
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        names.add (xml.getAttributeName (i));
    return names;
}

// A build without sub-project (flavour "0") writes pages with version "3.0".
BuildConfig plainPlayer() { return { "Tonalyx", "0" }; }
}

// Each test gets a PluginModel built as the plain player, plus a pointer to its LoadSave.
class LoadSavePageXml : public FreshDocumentsFolder
{
protected:
    // The base SetUp runs first so the documents folder is in place before the model is
    // constructed.
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        model = std::make_unique<PluginModel> (plainPlayer());
        // The pointer is not an owner; it is valid only while model lives.
        loadSave = model->loadSave.get();
        ASSERT_NE (loadSave, nullptr);
    }

    // The model is destroyed before the base TearDown so it is gone before the folder is torn
    // down.
    void TearDown() override
    {
        model.reset();
        FreshDocumentsFolder::TearDown();
    }

    // Tests use indices 0 to 11, so the model must hold at least twelve pages.
    PageModel& page (int i) { return *model->pages[i]; }

    std::unique_ptr<PluginModel> model;
    LoadSave* loadSave = nullptr;
};

// Writing page 1 to text and parsing it again must reproduce every field in page 2.
TEST_F (LoadSavePageXml, EveryFieldOfAPageSurvivesTheDocumentText)
{
    fillPage (page (1), 0);
    const auto expected = describePage (page (1));
    // The target must differ before the read, otherwise the final comparison would pass without
    // any read.
    ASSERT_NE (expected, describePage (page (2)));

    // The last argument true puts the preset name into the element; with false the attribute stays
    // empty, as a later test shows.
    const auto text = loadSave->getXmlForPageModel (&page (1), 1, true)->toString();
    auto xml = parse (text);

    // Both flags true take the page settings and the pattern channels too, so no field is left out
    // of the comparison.
    ASSERT_TRUE (loadSave->setPageModelFromXml (&page (2), xml.get(), true, true));
    EXPECT_EQ (describePage (page (2)), expected);
}

TEST_F (LoadSavePageXml, EveryFieldOfAPageSurvivesAPageFile)
{
    fillPage (page (3), 1);
    const auto file = LoadSave::presetsDirectory().getChildFile ("Soft keys.pge");

    // With false the file carries an empty preset name, which is why the source page's name is
    // cleared before comparing.
    ASSERT_TRUE (loadSave->getXmlForPageModel (&page (3), 3, false)->writeTo (file));

    // A second instance reads the file into a page of its own.
    PluginModel other (plainPlayer());
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // A second PluginModel reads the file, so nothing shared with the first model can make the
    // comparison pass.
    ASSERT_TRUE (other.loadSave->setPageModelFromXml (other.pages[0], xml.get(), true, true));

    // The file carries an empty preset name; everything else is the page's.
    page (3).setPresetName ({});
    EXPECT_EQ (describePage (*other.pages[0]), describePage (page (3)));
}

// A page file's jump array of any length gives the page the jumps a scale holds, and
// twice as long a one costs no more; the page written next carries only those.
TEST_F (LoadSavePageXml, ALongScaleJumpArrayGivesThePageTheJumpsAScaleHolds)
{
    // Quadratic reading would make the cost grow about four times when the text doubles; the limit
    // allows 2.5.
    constexpr double maxGrowthForTwiceTheText = 2.5;
    const int lengths[] = { 200000, 400000 };
    double cost[2] {};
    fillPage (page (2), 0);

    for (int i = 0; i < 2; ++i)
    {
        // The seven-character block is repeated lengths[i] / 7 times: 200000 gives 28571 blocks,
        // 199997 characters, and 400000 gives 399994.
        const auto text = juce::String::repeatedString ("0221222", lengths[i] / 7);
        // A fresh element is written from page 2, then its jump array is overwritten with the long
        // text.
        auto xml = loadSave->getXmlForPageModel (&page (2), 1, true);
        xml->setAttribute ("scaleNoteJumpArray", text);

        // The measured work resets page 1's jump array before each read, so every run parses the
        // long text from the same start.
        cost[i] = testenv::leastThreadCpuSeconds (2, [&]
        {
            page (1).scaleModel.setScaleNoteJumpArrayFromString ("0");
            ASSERT_TRUE (loadSave->setPageModelFromXml (&page (1), xml.get(), true, true));
        });

        // Writing page 1 again shows what the read kept: exactly maxJumps characters, the start of
        // the long text.
        const auto jumps = loadSave->getXmlForPageModel (&page (1), 1, true)->getStringAttribute ("scaleNoteJumpArray");
        EXPECT_EQ (jumps.length(), ScaleModel::maxJumps);
        EXPECT_TRUE (text.startsWith (jumps));
    }

    EXPECT_LT (testenv::costGrowth (cost[0], cost[1]), maxGrowthForTwiceTheText);
}

TEST_F (LoadSavePageXml, PageElementHasItsAttributesInOrderAndDoublesInTheFrameworksForm)
{
    fillPage (page (0), 0);
    // Index -1 is written as given; the writer does not check it against the page.
    auto xml = loadSave->getXmlForPageModel (&page (0), -1, true);

    EXPECT_EQ (xml->getTagName(), juce::String ("page"));
    EXPECT_EQ (attributeNames (*xml),
               juce::StringArray ({ "versionCode", "index", "patternTriggerType", "arpType", "swing",
                                    "speedModificator", "swingType", "inputTransform", "presetName",
                                    "subProjectGeneratedDataBefore", "tags", "octaveShift", "deterministicFactor",
                                    "scaleRootNote", "scaleNumber", "scaleNoteJumpArray" }));

    EXPECT_EQ (xml->getStringAttribute ("versionCode"), juce::String ("3.0"));
    EXPECT_EQ (xml->getStringAttribute ("index"), juce::String ("-1"));
    // Doubles keep a decimal point even when whole, as "2.0" shows for speedModificator.
    EXPECT_EQ (xml->getStringAttribute ("swing"), juce::String ("0.6"));
    EXPECT_EQ (xml->getStringAttribute ("speedModificator"), juce::String ("2.0"));
    EXPECT_EQ (xml->getStringAttribute ("swingType"), juce::String ("8"));
    EXPECT_EQ (xml->getStringAttribute ("inputTransform"), juce::String ("7,0,0,0,0,0,0_1001"));
    EXPECT_EQ (xml->getStringAttribute ("presetName"), juce::String ("Piano/Soft keys 0"));
    EXPECT_EQ (xml->getStringAttribute ("subProjectGeneratedDataBefore"), juce::String ("1"));
    EXPECT_EQ (xml->getStringAttribute ("tags"), juce::String ("piano,soft"));
    EXPECT_EQ (xml->getStringAttribute ("octaveShift"), juce::String ("-1"));
    EXPECT_EQ (xml->getStringAttribute ("scaleRootNote"), juce::String ("9"));
    EXPECT_EQ (xml->getStringAttribute ("scaleNumber"), juce::String ("3"));
    EXPECT_EQ (xml->getStringAttribute ("scaleNoteJumpArray"), juce::String ("0331221"));

    // Without the preset name the attribute is still there, empty.
    auto withoutName = loadSave->getXmlForPageModel (&page (0), 0, false);
    EXPECT_TRUE (withoutName->hasAttribute ("presetName"));
    EXPECT_EQ (withoutName->getStringAttribute ("presetName"), juce::String());

    // One "pattern" child per slot, numbered by slot, and nothing else in this build.
    ASSERT_EQ (xml->getNumChildElements(), 30);
    for (int i = 0; i < 30; ++i)
    {
        EXPECT_EQ (xml->getChildElement (i)->getTagName(), juce::String ("pattern"));
        EXPECT_EQ (xml->getChildElement (i)->getStringAttribute ("index"), juce::String (i));
    }
}

TEST_F (LoadSavePageXml, FilledPatternAndStepElements)
{
    fillPage (page (0), 0);
    // Slot 0's pattern is written with index 4: the index attribute is whatever the caller passes,
    // not the slot.
    auto xml = loadSave->getXmlForPatternModel (patternInSlot (page (0), 0), 4);

    EXPECT_EQ (attributeNames (*xml),
               juce::StringArray ({ "versionCode", "index", "version", "active", "hasBeenTouched", "length",
                                    "weight", "startHere", "inputSource", "repeat", "inputTransform",
                                    "octShift", "gate", "mode", "noteLength", "channel" }));
    // A pattern element carries both versionCode and version, each "1.0".
    EXPECT_EQ (xml->getStringAttribute ("versionCode"), juce::String ("1.0"));
    EXPECT_EQ (xml->getStringAttribute ("index"), juce::String ("4"));
    EXPECT_EQ (xml->getStringAttribute ("version"), juce::String ("1.0"));
    EXPECT_EQ (xml->getStringAttribute ("gate"), juce::String ("0.8"));
    EXPECT_EQ (xml->getStringAttribute ("length"), juce::String ("6"));
    EXPECT_EQ (xml->getStringAttribute ("channel"), juce::String ("5"));

    // A filled pattern holds one patternsteps child; its length matches the pattern's and it holds
    // one step element per step.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    auto* steps = xml->getChildElement (0);
    EXPECT_EQ (steps->getTagName(), juce::String ("patternsteps"));
    EXPECT_EQ (attributeNames (*steps), juce::StringArray ({ "length", "version" }));
    EXPECT_EQ (steps->getStringAttribute ("length"), juce::String ("6"));
    ASSERT_EQ (steps->getNumChildElements(), 6);

    // A note step (stepType 2) writes its note attributes after index, stepType and extraData.
    auto* note = steps->getChildElement (0);
    EXPECT_EQ (attributeNames (*note),
               juce::StringArray ({ "index", "stepType", "extraData", "noteValue", "octaveShift", "strum", "velocity" }));
    EXPECT_EQ (note->getStringAttribute ("stepType"), juce::String ("2"));
    EXPECT_EQ (note->getStringAttribute ("noteValue"), juce::String ("2"));
    EXPECT_EQ (note->getStringAttribute ("strum"), juce::String ("30"));
    EXPECT_EQ (note->getStringAttribute ("velocity"), juce::String ("0.75"));
    EXPECT_EQ (note->getStringAttribute ("extraData"), juce::String ("{n(50,2)}"));

    // A stop step (stepType 1) writes only index and stepType.
    auto* stop = steps->getChildElement (1);
    EXPECT_EQ (attributeNames (*stop), juce::StringArray ({ "index", "stepType" }));
    EXPECT_EQ (stop->getStringAttribute ("index"), juce::String ("1"));
    EXPECT_EQ (stop->getStringAttribute ("stepType"), juce::String ("1"));

    // An empty step (stepType 0) still writes extraData when it carries an effect.
    auto* emptyWithEffect = steps->getChildElement (2);
    EXPECT_EQ (attributeNames (*emptyWithEffect), juce::StringArray ({ "index", "stepType", "extraData" }));
    EXPECT_EQ (emptyWithEffect->getStringAttribute ("stepType"), juce::String ("0"));

    // A note at full velocity writes 1.0.
    auto* plainNote = steps->getChildElement (4);
    EXPECT_EQ (plainNote->getStringAttribute ("velocity"), juce::String ("1.0"));
    EXPECT_EQ (plainNote->getStringAttribute ("noteValue"), juce::String ("4"));
}

TEST_F (LoadSavePageXml, UnfilledPatternsAreWrittenWithTwoAttributesAndReadBackAsReset)
{
    // Page 5 is untouched: thirty unfilled patterns.
    auto xml = loadSave->getXmlForPageModel (&page (5), 5, true);
    ASSERT_EQ (xml->getNumChildElements(), 30);

    // Each unfilled child holds only versionCode and index, with no patternsteps.
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (attributeNames (*child), juce::StringArray ({ "versionCode", "index" }));
        EXPECT_EQ (child->getNumChildElements(), 0);
    }

    // A missing pattern is written the same way.
    EXPECT_EQ (attributeNames (*loadSave->getXmlForPatternModel (nullptr, 3)), juce::StringArray ({ "versionCode", "index" }));

    // Reading it into a filled page resets every pattern and nothing else comes along.
    fillPage (page (6), 0);
    // Page 9 and page 5 are untouched; after the read page 6 must equal page 5, so none of its
    // filled values remain.
    ASSERT_TRUE (loadSave->setPageModelFromXml (&page (6), xml.get(), true, true));
    EXPECT_EQ (describePage (page (6)), describePage (page (5)));
}

TEST_F (LoadSavePageXml, AllFourReadingModesOfAPage)
{
    struct Case
    {
        // withPageSettings is the third argument of setPageModelFromXml and withChannels the
        // fourth.
        bool withPageSettings, withChannels;
    };

    // All four flag combinations run against the same source page and a reused target page.
    for (auto c : { Case { true, true }, Case { false, true }, Case { true, false }, Case { false, false } })
    {
        SCOPED_TRACE (juce::String ("settings ") + (c.withPageSettings ? "true" : "false")
                      + ", channels " + (c.withChannels ? "true" : "false"));

        // The source page is refilled each round before it is written.
        fillPage (page (0), 0);
        auto xml = loadSave->getXmlForPageModel (&page (0), 0, true);

        // The target has settings and channels of its own.
        auto& target = page (7);
        // Each value here differs from what the source element carries, so every expectation shows
        // which side a field came from.
        target.setPatternTriggerType (0);
        target.setSwing (0.55);
        target.setSwingType (16);
        target.setSpeedModificator (0.5);
        target.setPresetName ("Own");
        target.setOctaveShift (2);
        target.setDeterministicFactor (3);
        target.subProjectGeneratedDataBefore = false;
        target.scaleModel.setRootNote (4);
        target.scaleModel.setScaleNumber (1);
        // Captured after the root and scale changes so it can be compared when settings are
        // skipped.
        const auto ownJumps = target.scaleModel.getScaleNoteJumpArrayAsString();
        patternInSlot (target, 0)->setChannel (11);
        patternInSlot (target, 1)->setChannel (12);

        ASSERT_TRUE (loadSave->setPageModelFromXml (&target, xml.get(), c.withPageSettings, c.withChannels));

        // Always from the element: trigger type, tags, input transformation, arpeggio type
        // and the patterns.
        EXPECT_EQ (target.patternTriggerType, 2);
        EXPECT_EQ (target.tags, juce::String ("piano,soft"));
        EXPECT_EQ (target.inputTransformer.dataString, juce::String ("7,0,0,0,0,0,0_1001"));
        EXPECT_EQ (target.arpType, 1);
        EXPECT_EQ (patternInSlot (target, 0)->weight, 7);
        EXPECT_EQ (patternInSlot (target, 1)->weight, 8);

        // With settings, swing, swing type, speed, preset name, octave shift, deterministic
        // factor, the generated-data mark and the whole scale come from the element.
        if (c.withPageSettings)
        {
            EXPECT_DOUBLE_EQ (target.swing, 0.6);
            EXPECT_EQ (target.swingType, 8);
            EXPECT_DOUBLE_EQ (target.speedModificator, 2.0);
            EXPECT_EQ (target.presetName, juce::String ("Piano/Soft keys 0"));
            EXPECT_EQ (target.octaveShift, -1);
            EXPECT_EQ (target.deterministicFactor, 7);
            EXPECT_TRUE (target.subProjectGeneratedDataBefore);
            EXPECT_EQ (target.scaleModel.rootNote, 9);
            EXPECT_EQ (target.scaleModel.scaleNumber, 3);
            EXPECT_EQ (target.scaleModel.getScaleNoteJumpArrayAsString(), juce::String ("0331221"));
        }
        else
        {
            EXPECT_DOUBLE_EQ (target.swing, 0.55);
            EXPECT_EQ (target.swingType, 16);
            EXPECT_DOUBLE_EQ (target.speedModificator, 0.5);
            EXPECT_EQ (target.presetName, juce::String ("Own"));
            EXPECT_EQ (target.octaveShift, 2);
            EXPECT_EQ (target.deterministicFactor, 3);
            EXPECT_FALSE (target.subProjectGeneratedDataBefore);
            EXPECT_EQ (target.scaleModel.rootNote, 4);
            EXPECT_EQ (target.scaleModel.scaleNumber, 1);
            EXPECT_EQ (target.scaleModel.getScaleNoteJumpArrayAsString(), ownJumps);
        }

        if (c.withChannels)
        {
            // Channels come from each pattern element, 5 and 6 for the first two slots.
            EXPECT_EQ (patternInSlot (target, 0)->channel, 5);
            EXPECT_EQ (patternInSlot (target, 1)->channel, 6);
            EXPECT_EQ (patternInSlot (target, 2)->channel, 1);   // reset, not in the file
        }
        else
        {
            // Without channels, the patterns that were read keep the channels the target had.
            EXPECT_EQ (patternInSlot (target, 0)->channel, 11);
            EXPECT_EQ (patternInSlot (target, 1)->channel, 12);
        }
    }
}

TEST_F (LoadSavePageXml, PatternChildrenOutsideTheSlotsOrWithoutIndexAreSkipped)
{
    // Indices 30 and -1 fall outside slots 0 to 29, the third pattern has no index and "something"
    // is not a pattern, so only the slot-2 pattern is taken.
    auto xml = parse (R"(<page versionCode="3.0" index="0">
                           <pattern versionCode="1.0" index="30" active="1" length="5"/>
                           <pattern versionCode="1.0" index="-1" active="1" length="6"/>
                           <pattern versionCode="1.0" active="1" length="7"/>
                           <pattern versionCode="1.0" index="2" active="1" length="3"/>
                           <something index="4" active="1"/>
                         </page>)");

    // Filling first shows that slots the element does not address are reset rather than left
    // filled.
    fillPage (page (4), 0);
    ASSERT_TRUE (loadSave->setPageModelFromXml (&page (4), xml.get(), true, true));

    // Reset patterns show active 0 and length 4.
    for (int slot = 0; slot < 30; ++slot)
    {
        auto* p = patternInSlot (page (4), slot);
        EXPECT_EQ (p->active, slot == 2 ? 1 : 0) << slot;
        EXPECT_EQ (p->length, slot == 2 ? 3 : 4) << slot;
    }
}

TEST_F (LoadSavePageXml, PageWithoutChildrenIsReadAndResetsEveryPattern)
{
    fillPage (page (8), 0);
    auto xml = parse (R"(<PAGE patternTriggerType="0"/>)");   // tags compare ignoring case

    // The element has no versionCode, so it counts as 1.0 and is accepted.
    ASSERT_TRUE (loadSave->setPageModelFromXml (&page (8), xml.get(), true, true));
    EXPECT_EQ (page (8).patternTriggerType, 0);
    EXPECT_EQ (page (8).tags, juce::String());           // reset, then absent
    // Fields missing from the element take their reset values, swing 0.5 for example.
    EXPECT_DOUBLE_EQ (page (8).swing, 0.5);
    // Page 9 is never touched, so its slot 0 shows what a reset pattern looks like.
    EXPECT_EQ (describePattern (*patternInSlot (page (8), 0)), describePattern (*patternInSlot (page (9), 0)));
}

TEST_F (LoadSavePageXml, ARefusedPageStaysExactlyAsItWas)
{
    struct Case
    {
        const char* document;
        const char* error;
    };

    // Wrong root tags give the format error. versionCode 3.1 or 10.0, above the 3.0 this build
    // writes, gives the newer-version error. "10.0" shows that versions compare by number, since
    // as text it would sort before "3.0".
    const Case cases[] = {
        { R"(<pattern versionCode="1.0" index="0"/>)", "File format not compatible." },
        { R"(<pages versionCode="3.0"/>)", "File format not compatible." },
        { R"(<page versionCode="3.1" patternTriggerType="0"/>)",
          "The file was saved with a newer version. Please do an update to be able to load the file." },
        { R"(<page versionCode="10.0" patternTriggerType="0"/>)",
          "The file was saved with a newer version. Please do an update to be able to load the file." },
    };

    fillPage (page (10), 0);
    const auto before = describePage (page (10));

    for (const auto& c : cases)
    {
        // errorText is cleared each round so the expectation sees only this read's message.
        loadSave->errorText = {};
        auto xml = parse (c.document);

        EXPECT_FALSE (loadSave->setPageModelFromXml (&page (10), xml.get(), true, true)) << c.document;
        EXPECT_EQ (loadSave->errorText, juce::String (c.error)) << c.document;
        // The description must match the one taken before any read, so a refusal changes nothing
        // on the page.
        EXPECT_EQ (describePage (page (10)), before) << c.document;
    }

    // No element at all counts as a wrong format.
    loadSave->errorText = {};
    EXPECT_FALSE (loadSave->setPageModelFromXml (&page (10), nullptr, true, true));
    EXPECT_EQ (loadSave->errorText, juce::String ("File format not compatible."));
}

TEST_F (LoadSavePageXml, OlderOrEqualPageVersionsAreReadAndASuccessKeepsTheLastError)
{
    // A stale message is planted to show that successful reads leave it in place.
    loadSave->errorText = "earlier refusal";

    // Each of these versions, whatever its number of dotted parts, counts as not newer than 3.0.
    for (auto* version : { "3.0", "2.6.0", "1.0", "3.0.0", "" })
    {
        const auto text = juce::String (R"(<page versionCode=")") + version + R"(" patternTriggerType="0"/>)";
        auto xml = parse (text);
        // The trigger type is set to 2 before each read, so the expected 0 can only come from the
        // element.
        page (11).setPatternTriggerType (2);
        EXPECT_TRUE (loadSave->setPageModelFromXml (&page (11), xml.get(), true, true)) << version;
        EXPECT_EQ (page (11).patternTriggerType, 0) << version;
    }

    // Without "versionCode" the page counts as "1.0".
    auto xml = parse (R"(<page patternTriggerType="1"/>)");
    EXPECT_TRUE (loadSave->setPageModelFromXml (&page (11), xml.get(), true, true));

    EXPECT_EQ (loadSave->errorText, juce::String ("earlier refusal"));
}

TEST_F (LoadSavePageXml, NumbersAreReadLeniently)
{
    // Each value is read from its leading number: " 2x" gives 2, "0.66abc" 0.66, "8th" 8, "+1" 1,
    // "none" 0 and "1.5e0" 1.5.
    auto xml = parse (R"(<page versionCode="3.0" patternTriggerType=" 2x" swing="0.66abc" swingType="8th"
                               octaveShift="+1" deterministicFactor="none" speedModificator="1.5e0"/>)");

    ASSERT_TRUE (loadSave->setPageModelFromXml (&page (1), xml.get(), true, true));
    EXPECT_EQ (page (1).patternTriggerType, 2);
    EXPECT_DOUBLE_EQ (page (1).swing, 0.66);
    EXPECT_EQ (page (1).swingType, 8);
    EXPECT_EQ (page (1).octaveShift, 1);
    EXPECT_EQ (page (1).deterministicFactor, 0);
    EXPECT_DOUBLE_EQ (page (1).speedModificator, 1.5);
}

//==============================================================================
// Patterns on their own

TEST_F (LoadSavePageXml, PatternRoundTripsThroughItsDocumentAndAFile)
{
    auto& source = *patternInSlot (page (0), 0);
    fillPattern (source, 2);

    auto& target = *patternInSlot (page (1), 3);
    auto xml = parse (loadSave->getXmlForPatternModel (&source, 0)->toString());
    // The third argument false reads the whole pattern, not only length and steps; the fourth
    // takes the channel.
    ASSERT_TRUE (loadSave->setPatternModelFromXml (&target, xml.get(), false, true));
    EXPECT_EQ (describePattern (target), describePattern (source));

    // The same element is written to a .ptn file in the patterns folder; parsed back, it must give
    // an equal pattern.
    const auto file = LoadSave::patternsDirectory().getChildFile ("pattern.ptn");
    ASSERT_TRUE (loadSave->getXmlForPatternModel (&source, 0)->writeTo (file));
    auto& other = *patternInSlot (page (2), 0);
    auto fromFile = juce::parseXML (file);
    ASSERT_TRUE (loadSave->setPatternModelFromXml (&other, fromFile.get(), false, true));
    EXPECT_EQ (describePattern (other), describePattern (source));
}

TEST_F (LoadSavePageXml, PastingAPatternTakesOnlyItsLengthAndSteps)
{
    auto& source = *patternInSlot (page (0), 0);
    fillPattern (source, 0);

    auto& target = *patternInSlot (page (1), 0);
    // The target's settings differ from the source's, so each expectation shows they were kept.
    target.setActive (1, true);
    target.setWeight (42);
    target.setMode (3);
    target.setNoteLength (48);
    target.setChannel (9);
    target.setGate (0.3);

    auto xml = loadSave->getXmlForPatternModel (&source, 0);
    // With the third argument true, the read takes only length and steps. Everything else stays,
    // the channel included, even though the fourth argument is true.
    ASSERT_TRUE (loadSave->setPatternModelFromXml (&target, xml.get(), true, true));

    EXPECT_EQ (target.active, 1);
    EXPECT_EQ (target.weight, 42);
    EXPECT_EQ (target.mode, 3);
    EXPECT_EQ (target.noteLength, 48);
    EXPECT_EQ (target.channel, 9);
    EXPECT_DOUBLE_EQ (target.gate, 0.3);
    EXPECT_EQ (target.length, source.length);

    // Only the first source.length steps are compared.
    for (int i = 0; i < source.length; ++i)
        EXPECT_EQ (describeStep (*target.steps[i]), describeStep (*source.steps[i])) << i;
}

TEST_F (LoadSavePageXml, ChannelIsReadOnlyWithTheSecondBool)
{
    auto& source = *patternInSlot (page (0), 0);
    fillPattern (source, 1);   // channel 6
    auto xml = loadSave->getXmlForPatternModel (&source, 0);

    auto& target = *patternInSlot (page (1), 0);
    target.setChannel (14);
    // Both flags false: the full pattern is read, giving weight 8 from the source, but the channel
    // stays 14.
    ASSERT_TRUE (loadSave->setPatternModelFromXml (&target, xml.get(), false, false));
    EXPECT_EQ (target.channel, 14);
    EXPECT_EQ (target.weight, 8);

    // With the channel flag on, channel 6 comes from the same element.
    ASSERT_TRUE (loadSave->setPatternModelFromXml (&target, xml.get(), false, true));
    EXPECT_EQ (target.channel, 6);
}

TEST_F (LoadSavePageXml, ARefusedPatternStaysExactlyAsItWas)
{
    struct Case
    {
        const char* document;
        const char* error;
    };

    // A page or step element is the wrong format for a pattern. Pattern versions 1.1 and 2 are
    // newer than the 1.0 written.
    const Case cases[] = {
        { R"(<page versionCode="3.0"/>)", "File format not compatible." },
        { R"(<step index="0" stepType="2"/>)", "File format not compatible." },
        { R"(<pattern versionCode="1.1" index="0" active="1" length="9"/>)",
          "The file was saved with a newer version. Please do an update to be able to load the file." },
        { R"(<pattern versionCode="2" index="0" active="1" length="9"/>)",
          "The file was saved with a newer version. Please do an update to be able to load the file." },
    };

    auto& pattern = *patternInSlot (page (3), 0);
    fillPattern (pattern, 0);
    const auto before = describePattern (pattern);

    for (const auto& c : cases)
    {
        // Both reading modes must refuse the same documents and leave the pattern unchanged.
        for (bool stepsOnly : { false, true })
        {
            loadSave->errorText = {};
            auto xml = parse (c.document);
            EXPECT_FALSE (loadSave->setPatternModelFromXml (&pattern, xml.get(), stepsOnly, true)) << c.document;
            EXPECT_EQ (loadSave->errorText, juce::String (c.error)) << c.document;
            EXPECT_EQ (describePattern (pattern), before) << c.document;
        }
    }
}

TEST_F (LoadSavePageXml, OlderPatternVersionsAreRead)
{
    // "1.0.0" and "1" equal 1.0 and "0.9" is older, so every one is accepted.
    for (auto* version : { "1.0", "0.9", "1.0.0", "1" })
    {
        auto& pattern = *patternInSlot (page (3), 1);
        // The length is reset to 4 before each read, so the expected 9 can only come from this
        // element.
        pattern.setLength (4);
        auto xml = parse (juce::String (R"(<pattern versionCode=")") + version + R"(" index="0" active="1" length="9"/>)");
        EXPECT_TRUE (loadSave->setPatternModelFromXml (&pattern, xml.get(), false, true)) << version;
        EXPECT_EQ (pattern.length, 9) << version;
    }
}

TEST_F (LoadSavePageXml, StepElementEdgeCases)
{
    // The pattern has length 4. The second patternsteps has no length attribute, and its step 3
    // does not take effect.
    auto xml = parse (R"(<pattern versionCode="1.0" index="0" active="1" length="4">
                           <patternsteps length="4" version="1.0">
                             <step index="0" stepType="2" noteValue="5" octaveShift="-1" velocity="0.5"/>
                             <step index="1" stepType="5" noteValue="7" strum="9" velocity="0.3"/>
                             <step index="6" stepType="1"/>
                             <step index="-1" stepType="2" noteValue="9"/>
                             <step stepType="2" noteValue="9"/>
                             <step index="3" noteValue="9"/>
                           </patternsteps>
                           <patternsteps version="1.0">
                             <step index="3" stepType="2"/>
                           </patternsteps>
                         </pattern>)");

    auto& pattern = *patternInSlot (page (0), 5);
    // Filling first lets the expectations show that steps the element does not fill end up empty.
    fillPattern (pattern, 0);
    ASSERT_TRUE (loadSave->setPatternModelFromXml (&pattern, xml.get(), false, true));

    // The length 4 comes from the pattern element's own attribute.
    ASSERT_EQ (pattern.length, 4);
    // stepType 2 without "strum": a note with strum 0.
    EXPECT_EQ (describeStep (*pattern.steps[0]), juce::String ("type 2 empty 0 stop 0 note 1 fx  value 5 oct -1 strum 0 vel 0.500000"));
    // stepType 5 changes nothing: the step stays empty and its note attributes are ignored.
    EXPECT_EQ (describeStep (*pattern.steps[1]), juce::String ("type 0 empty 1 stop 0 note 0 fx "));
    // index 6 addresses step 6 modulo 4 = 2.
    EXPECT_EQ (describeStep (*pattern.steps[2]), juce::String ("type 1 empty 0 stop 1 note 0 fx "));
    // Negative or missing index, a missing stepType and a "patternsteps" without "length"
    // leave step 3 empty.
    EXPECT_EQ (describeStep (*pattern.steps[3]), juce::String ("type 0 empty 1 stop 0 note 0 fx "));
}

TEST_F (LoadSavePageXml, ThreeAttributesMakeAFilledPattern)
{
    auto& pattern = *patternInSlot (page (0), 0);

    // versionCode, index and length make three attributes, so the element counts as filled and
    // length 12 is read.
    auto filled = parse (R"(<pattern versionCode="1.0" index="0" length="12"/>)");
    ASSERT_TRUE (loadSave->setPatternModelFromXml (&pattern, filled.get(), false, true));
    EXPECT_EQ (pattern.length, 12);

    // Two attributes: unfilled, the length is not read.
    auto unfilled = parse (R"(<pattern versionCode="1.0" length="12"/>)");
    ASSERT_TRUE (loadSave->setPatternModelFromXml (&pattern, unfilled.get(), false, true));
    // The length falls back to 4, the reset value also seen in the skipping test.
    EXPECT_EQ (pattern.length, 4);
}

TEST_F (LoadSavePageXml, HasBeenTouchedFromTheFileOverridesTheMarkOfTheActiveSetter)
{
    auto& pattern = *patternInSlot (page (0), 0);
    // Setting active marks the pattern touched, but the file's hasBeenTouched 0 is applied
    // afterwards and wins.
    auto xml = parse (R"(<pattern versionCode="1.0" index="0" active="1" hasBeenTouched="0" length="4"/>)");
    ASSERT_TRUE (loadSave->setPatternModelFromXml (&pattern, xml.get(), false, true));
    EXPECT_EQ (pattern.active, 1);
    EXPECT_EQ (pattern.hasBeenTouched, 0);

    // An inactive but touched pattern keeps hasBeenTouched 1 with active 0.
    auto touchedOnly = parse (R"(<pattern versionCode="1.0" index="0" active="0" hasBeenTouched="1" length="3"/>)");
    ASSERT_TRUE (loadSave->setPatternModelFromXml (&pattern, touchedOnly.get(), false, true));
    EXPECT_EQ (pattern.active, 0);
    EXPECT_EQ (pattern.hasBeenTouched, 1);

    // Such a pattern is written in full again.
    auto written = loadSave->getXmlForPatternModel (&pattern, 0);
    // The touched inactive pattern writes length 3 and its patternsteps child, unlike the
    // two-attribute form of an untouched pattern.
    EXPECT_EQ (written->getStringAttribute ("length"), juce::String ("3"));
    EXPECT_EQ (written->getNumChildElements(), 1);
}

//==============================================================================
// The page version depends on the build

using LoadSavePageVersions = FreshDocumentsFolder;

TEST_F (LoadSavePageVersions, ABuildWithASubProjectRefusesPagesOfTheBuildWithout)
{
    // Flavour "1" gives a model with a sub-project, as the assertion checks.
    PluginModel model (BuildConfig { "Tonalyx", "1" });
    ASSERT_NE (model.subProject, nullptr);
    auto& page = *model.pages[3];
    page.setPatternTriggerType (2);

    // 3.0, the plain player's version, counts as newer for this build. The read is refused with
    // the newer-version message and the trigger type stays at 2.
    auto refused = parse (R"(<page versionCode="3.0" patternTriggerType="0"/>)");
    EXPECT_FALSE (model.loadSave->setPageModelFromXml (&page, refused.get(), true, true));
    EXPECT_EQ (model.loadSave->errorText,
               juce::String ("The file was saved with a newer version. Please do an update to be able to load the file."));
    EXPECT_EQ (page.patternTriggerType, 2);

    // 2.6.0, 2.6 and 2.5.9 are all accepted, so this build's limit lies at or above 2.6.0 and
    // below 3.0.
    for (auto* version : { "2.6.0", "2.6", "2.5.9" })
    {
        page.setPatternTriggerType (2);
        auto accepted = parse (juce::String (R"(<page versionCode=")") + version + R"(" patternTriggerType="0"/>)");
        EXPECT_TRUE (model.loadSave->setPageModelFromXml (&page, accepted.get(), true, true)) << version;
        EXPECT_EQ (page.patternTriggerType, 0) << version;
    }
}

TEST_F (LoadSavePageVersions, TheGeneratorReadsPagesOfAnyVersionButNotNewerPatterns)
{
    PluginModel model (BuildConfig { "Tonalyx", "2" });
    auto& page = *model.pages[0];

    // Page versions as high as 99.0 are still read by this build.
    for (auto* version : { "3.0", "99.0" })
    {
        page.setPatternTriggerType (2);
        auto xml = parse (juce::String (R"(<page versionCode=")") + version + R"(" patternTriggerType="0"/>)");
        EXPECT_TRUE (model.loadSave->setPageModelFromXml (&page, xml.get(), true, true)) << version;
        EXPECT_EQ (page.patternTriggerType, 0) << version;
    }

    auto* pattern = patternInSlot (page, 0);
    // Patterns keep their own version check: 1.5 is refused with the newer-version message.
    auto newerPattern = parse (R"(<pattern versionCode="1.5" index="0" active="1" length="9"/>)");
    EXPECT_FALSE (model.loadSave->setPatternModelFromXml (pattern, newerPattern.get(), false, true));
    EXPECT_EQ (model.loadSave->errorText,
               juce::String ("The file was saved with a newer version. Please do an update to be able to load the file."));
}
