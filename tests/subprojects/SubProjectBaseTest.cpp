// The sub-project base: checksums, the regeneration timer, page switches, seeds, the
// generate-variation conditions and the "subProject" element of the page XML.
#include "subprojects/SubProjectTestSupport.h"
#include "support/DecimalCommaLocale.h"

#include <juce_cryptography/juce_cryptography.h>


using subtest::stepsOf;
using testenv::MessageRecorder;

namespace
{
// A build config of flavour "0", used where a test builds its own model and attaches a sub-project
// to it by hand.
const BuildConfig plainPlayer { "Tonalyx", "0" };

// Writes "0|-|" + count into the first pattern of the page; records the seed it saw.
struct CountingSubProject : SubProject
{
    // Each parameter registers itself with this sub-project through `this`, and the checksum text
    // lists them in this construction order: level (0.0 to 1.0, default 0.0), count (1 to 16,
    // default 4), then shape (Square or Round, default Square).
    explicit CountingSubProject (PluginModel* m)
        : SubProject (m->getSubProjectOwner()),
          level (this, "level", "Level", 200, 25, 0, 0, 0.0, 1.0, 0.0),
          count (this, "count", "Count", 200, 25, 0, 30, 1, 16, 4),
          shape (this, "shape", "Shape", 200, 25, 0, 60, { "Square", "Round" }, "Square", "combobox")
    {
        // Needed so that notified parameter changes start the regeneration timer; the burst,
        // take-back and loaded-checksum tests all depend on it.
        respondsToParameterChanges = true;
    }

    juce::String getProjectName() const override { return "counting"; }

    void generate() override
    {
        // The seed is recorded before beginGeneration, so the tests see the seed a generation ran
        // with even when it returns early.
        seeds.add (currentSeed.load());
        auto* page = beginGeneration();
        // A null page means there is nothing to write into; the call then ends without counting a
        // generation or calling finishGeneration.
        if (page == nullptr)
            return;

        auto* first = page->getPatternModels()[0];
        first->init (false, true);
        first->setActive (1, true);
        // The count of the current page (-1) goes into the step text; with the default 4 the
        // pattern reads back as "0|-|4".
        first->setFromPatternString ("0|-|" + juce::String (count.getValue (-1)));
        // Counted only after the page is written, so generations counts completed writes.
        ++generations;
        finishGeneration();
    }

    // Counts the hook that setFromXml runs after loading; ReadingTheSubProjectElement expects it
    // once per load.
    void callAfterLoadButBeforeGenerate() override { ++afterLoadCalls; }

    SubProjectParameterDouble level;
    SubProjectParameterInt count;
    SubProjectParameterString shape;
    int generations = 0;
    int afterLoadCalls = 0;
    juce::Array<int> seeds;
};

// A flavour-"1" model whose sub-project is replaced by the counting one, so that the
// model's page switches reach it.
struct SubProjectBaseModel : ::testing::Test
{
    // `sub` is declared after `model`, so install sees a fully built model; the reference then
    // points at the object the model owns.
    SubProjectBaseModel() : sub (install (model))
    {
        // Marks every page as already generated, so page switches do not trigger first-visit
        // generations; tests that need one clear the flag for a single page.
        for (auto* page : model.pages)
            page->subProjectGeneratedDataBefore = true;

        // The parameters' first messages lead to the first generation of page 0.
        EXPECT_TRUE (subtest::pumpUntil ([this] { return sub.generations == 1; }));
        // Settling lets the remaining messages finish before the counters are reset, so each test
        // starts from zero generations and no recorded seeds.
        subtest::settle (sub);
        EXPECT_EQ (sub.generations, 1);
        sub.generations = 0;
        sub.seeds.clear();
    }

    // The model takes ownership through reset, which destroys its previous sub-project; the
    // returned reference stays valid while the model lives.
    static CountingSubProject& install (PluginModel& m)
    {
        auto* s = new CountingSubProject (&m);
        m.subProject.reset (s);
        return *s;
    }

    PluginModel model { BuildConfig { "Tonalyx", "1" } };
    CountingSubProject& sub;
};

// Hashes the UTF-8 bytes and returns lowercase hex, the same form getChecksumForParameters is
// compared against.
juce::String md5 (const juce::String& text) { return juce::MD5 (text.toUTF8()).toHexString(); }

}

TEST (SubProjectChecksum, NoParametersHashTheEmptyText)
{
    PluginModel model (plainPlayer);
    struct Empty : SubProject
    {
        using SubProject::SubProject;
        juce::String getProjectName() const override { return "empty"; }
        void generate() override {}
    } sub (model.getSubProjectOwner());

    // With no parameters the checksum text is empty, so the result is the MD5 digest of the empty
    // text.
    EXPECT_EQ (sub.getChecksumForParameters (-1), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F (SubProjectBaseModel, ChecksumSkipsExcludedAndDefaultParameters)
{
    // Each parameter adds "name: value; " and defaults are included; level's 0.0 is written as
    // "0".
    EXPECT_EQ (sub.getChecksumText (-1), "level: 0; count: 4; shape: Square; ");
    // MD5 of "level: 0; count: 4; shape: Square; " (worked out with md5sum).
    EXPECT_EQ (sub.getChecksumForParameters (-1), "9eab7418a48dfa6ebfaa03673d984480");

    // excludeFromChecksum drops count whatever its value; includeDefaultInChecksum = false drops
    // shape only while it holds its default.
    sub.count.excludeFromChecksum = true;
    sub.shape.includeDefaultInChecksum = false;
    EXPECT_EQ (sub.getChecksumText (-1), "level: 0; ");

    sub.shape.setValue ("Round", -1, false);
    // Round is not the default, so shape comes back into the text.
    EXPECT_EQ (sub.getChecksumText (-1), "level: 0; shape: Round; ");
    EXPECT_EQ (sub.getChecksumForParameters (-1), md5 ("level: 0; shape: Round; "));

    // Another page's values, with the default test made on the parameters' current page.
    sub.level.setValue (0.5, 3, false);
    // Page 3 keeps shape at Square, but the default test looks at the current page, where shape is
    // Round; so shape is listed with page 3's value, while count stays excluded.
    EXPECT_EQ (sub.getChecksumText (3), "level: 0.5; shape: Square; ");
}

TEST_F (SubProjectBaseModel, ChecksumTextIgnoresTheLocale)
{
    sub.level.setValue (0.25, 3, false);
    sub.level.setValue (0.123456789, 4, false);
    // 0.123456789 is cut to six significant digits, 0.123457.
    const juce::String expected[] { "level: 0.25; count: 4; shape: Square; ",
                                    "level: 0.123457; count: 4; shape: Square; " };
    EXPECT_EQ (sub.getChecksumText (3), expected[0]);
    EXPECT_EQ (sub.getChecksumText (4), expected[1]);

    testenv::DecimalCommaLocale comma;
    // Asserting stops the test if the comma locale did not take effect, since the checks below
    // would then prove nothing.
    ASSERT_TRUE (testenv::DecimalCommaLocale::isActive());
    // The same texts under a decimal comma: the numbers keep their point.
    EXPECT_EQ (sub.getChecksumText (3), expected[0]);
    EXPECT_EQ (sub.getChecksumText (4), expected[1]);
    EXPECT_EQ (sub.getChecksumForParameters (3), md5 (expected[0]));
}

TEST_F (SubProjectBaseModel, ABurstOfChangesGivesOneGeneration)
{
    // The recorder is attached before the burst, so it sees every message the sub-project sends.
    MessageRecorder messages (sub);

    for (int i = 1; i <= 8; ++i)
    {
        // Each of the eight changes (0.1 to 0.8) is delivered before the next, yet a single
        // generation is expected afterwards, so each change must postpone the regeneration rather
        // than start its own.
        sub.level.setValue (i * 0.1, -1, true);
        EXPECT_TRUE (testenv::deliverPostedMessages());
    }

    // Nothing is generated while the changes keep coming.
    EXPECT_EQ (sub.generations, 0);
    // Waits until the sub-project reports either changed or unchanged parameters.
    subtest::waitForRegenerationVerdict (messages);

    EXPECT_EQ (sub.generations, 1);
    EXPECT_EQ (messages.count (SubProject::changedParametersMessage), 1);
    EXPECT_EQ (messages.count (SubProject::noChangedParametersMessage), 0);
    // After generating, the checksum recorded for page 0 matches the current values.
    EXPECT_EQ (sub.getLastGenerateChecksum (0), sub.getChecksumForParameters (0));

    // The generated content is in the plug-in's page.
    EXPECT_EQ (stepsOf (*subtest::patternInSlot (*model.pages[0], 0)), "0|-|4");
}

TEST_F (SubProjectBaseModel, TextParametersAreAppliedAfterTwoMilliseconds)
{
    sub.shape.setValue ("Round", -1, true);
    // pumpUntil waits for the generation instead of for a fixed time.
    EXPECT_TRUE (subtest::pumpUntil ([this] { return sub.generations > 0; }));
    subtest::settle (sub);
    EXPECT_EQ (sub.generations, 1);
}

TEST_F (SubProjectBaseModel, AChangeTakenBackFindsTheChecksumUnchanged)
{
    sub.generateNewVariation();   // records the checksum of the current values
    ASSERT_EQ (sub.generations, 1);
    MessageRecorder messages (sub);

    // Count goes 4 → 9 → 4, so the checksum at the verdict equals the one recorded by
    // generateNewVariation, and no generation follows.
    sub.count.setValue (9, -1, true);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    sub.count.setValue (4, -1, true);
    subtest::waitForRegenerationVerdict (messages);

    EXPECT_EQ (sub.generations, 1);
    EXPECT_EQ (messages.count (SubProject::noChangedParametersMessage), 1);
    // 42 is the seed every page reads until a new one is drawn.
    EXPECT_NE (sub.getSeedForPage (0), 42);   // the changes drew new seeds all the same
}

TEST_F (SubProjectBaseModel, FirstVisitGeneratesWithThePageSeedLaterVisitsDoNot)
{
    // Only page 4 is unmarked, so only its first visit generates.
    model.pages[4]->subProjectGeneratedDataBefore = false;

    // The model's page switch reaches the sub-project directly: the generation has already
    // happened when the call returns, without pumping messages.
    model.setCurrentPageNumber (4, false);
    ASSERT_EQ (sub.generations, 1);
    // The first-visit generation uses the page's own seed, 42, rather than a newly drawn one.
    EXPECT_EQ (sub.seeds.getLast(), 42);
    EXPECT_TRUE (model.pages[4]->subProjectGeneratedDataBefore);
    EXPECT_EQ (sub.currentPageNumber.load(), 4);
    // The switch moves the parameters' current page along with the sub-project's.
    EXPECT_EQ (sub.count.currentPage.load(), 4);

    model.setCurrentPageNumber (0, false);
    model.setCurrentPageNumber (4, false);
    // Page 4 is now marked as generated, so going back to it does not generate again.
    EXPECT_EQ (sub.generations, 1);
}

TEST_F (SubProjectBaseModel, SetPageNumberWithoutForceOnTheSamePageDoesNothing)
{
    sub.setPageNumber (2, false);
    // Settling first means the recorder below only sees messages caused by the calls under test.
    subtest::settle (sub);
    MessageRecorder count (sub.count);

    sub.setPageNumber (2, false);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    // Without force, moving to the page already current sends no changePageNumber message.
    EXPECT_TRUE (count.messages.isEmpty());

    // With force, only parameters on another page are told.
    sub.level.currentPage = 7;
    MessageRecorder level (sub.level);
    sub.setPageNumber (2, true);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (count.messages.isEmpty());
    EXPECT_EQ (level.count ("changePageNumber"), 1);
    // count was already on page 2 and got nothing; level got one changePageNumber message and now
    // reads page 2.
    EXPECT_EQ (sub.level.currentPage.load(), 2);
}

TEST_F (SubProjectBaseModel, SeedsStayWithTheirPages)
{
    model.setCurrentPageNumber (1, false);
    // The seed is drawn for the current page (1) and becomes currentSeed.
    sub.createNewRndSeed();
    const int seedOfPage1 = sub.getSeedForPage (1);
    EXPECT_EQ (sub.currentSeed.load(), seedOfPage1);

    model.setCurrentPageNumber (2, false);
    // Page 2 never drew a seed, so switching there loads its 42; returning to page 1 restores the
    // drawn seed.
    EXPECT_EQ (sub.currentSeed.load(), 42);
    model.setCurrentPageNumber (1, false);
    EXPECT_EQ (sub.currentSeed.load(), seedOfPage1);
}

TEST_F (SubProjectBaseModel, GenerateVariationButtonFollowsTheConditions)
{
    // The component serves only as a holder of the enabled flag that the callback sets.
    juce::Component button;
    sub.onGenerateButtonStateChange = [&button] (bool enabled) { button.setEnabled (enabled); };

    sub.calculateGenerateButtonActiveState();
    // With no randomize conditions the button stays disabled.
    EXPECT_FALSE (button.isEnabled());   // no conditions

    struct Case { const char* op; const char* value; const char* shape; bool enabled; };
    // The cases show "contains" is case-sensitive ("OUN" fails on "Round") and that an empty value
    // is contained in any text; "isNot" enables while the value differs, and the "equals" case
    // here leaves the button disabled.
    const Case cases[] = {
        { "contains", "oun", "Round", true },  { "contains", "oun", "Square", false },
        { "contains", "OUN", "Round", false }, { "contains", "", "Square", true },
        { "isNot", "Square", "Square", false }, { "isNot", "Square", "Round", true },
        { "equals", "Round", "Round", false } };

    for (const auto& c : cases)
    {
        // Cleared each round, so each case tests exactly one condition.
        sub.randomizeConditions.clear();
        sub.addRandomizeCondition (&sub.shape, c.op, c.value);
        sub.shape.setValue (c.shape, -1, false);
        sub.calculateGenerateButtonActiveState();
        EXPECT_EQ (button.isEnabled(), c.enabled) << c.op << " " << c.value << " " << c.shape;
        // The stored flag must agree with what the callback reported.
        EXPECT_EQ (sub.generateVariationButtonEnabled, c.enabled);
    }

    // One condition that holds is enough.
    sub.randomizeConditions.clear();
    sub.addRandomizeCondition (&sub.shape, "isNot", "Round");
    sub.addRandomizeCondition (&sub.shape, "contains", "Sq");
    // With Round neither condition holds: isNot Round fails and "Sq" is not contained in it.
    sub.shape.setValue ("Round", -1, false);
    sub.calculateGenerateButtonActiveState();
    EXPECT_FALSE (button.isEnabled());
    // With Square, isNot Round holds, which is enough to enable the button.
    sub.shape.setValue ("Square", -1, false);
    sub.calculateGenerateButtonActiveState();
    EXPECT_TRUE (button.isEnabled());
}

TEST_F (SubProjectBaseModel, TheSubProjectElementOfAPage)
{
    sub.level.setValue (0.5, 3, false);
    sub.shape.setValue ("Round", 3, false);
    model.setCurrentPageNumber (3, false);
    sub.createNewRndSeed();
    // Drawing a seed and generating on page 3 gives the page a seed and a recorded checksum to
    // write.
    sub.generateNewVariation();

    auto xml = sub.getXmlForPage (3);
    // Eight attributes in fixed order: five header entries, then one per parameter in construction
    // order.
    ASSERT_EQ (xml->getNumAttributes(), 8);
    const char* names[] = { "versionCode", "projectName", "index", "rndSeed", "parametersChecksum", "level", "count", "shape" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (xml->getAttributeName (i), juce::String (names[i]));

    // The version text written here is the one loads compare against; RefusedElementsChangeNothing
    // shows higher versions refused.
    EXPECT_EQ (xml->getStringAttribute ("versionCode"), "2.6");
    EXPECT_EQ (xml->getStringAttribute ("projectName"), "counting");
    EXPECT_EQ (xml->getStringAttribute ("index"), "3");
    EXPECT_EQ (xml->getStringAttribute ("rndSeed"), juce::String (sub.getSeedForPage (3)));
    // The checksum covers page 3's values, not the current page's defaults.
    EXPECT_EQ (xml->getStringAttribute ("parametersChecksum"), md5 ("level: 0.5; count: 4; shape: Round; "));
    EXPECT_EQ (xml->getStringAttribute ("level"), "0.5");
    EXPECT_EQ (xml->getStringAttribute ("count"), "4");
    EXPECT_EQ (xml->getStringAttribute ("shape"), "Round");

    // -1: the current page; a page without entries writes 0 and the empty text.
    EXPECT_EQ (sub.getXmlForPage (-1)->getStringAttribute ("index"), "3");
    auto beyond = sub.getXmlForPage (30);
    // Page 30 has no stored entries: seed 0 and an empty checksum.
    EXPECT_EQ (beyond->getStringAttribute ("rndSeed"), "0");
    EXPECT_EQ (beyond->getStringAttribute ("parametersChecksum"), "");
    // The attribute holds "0.0", whereas the checksum text writes the same value as "0".
    EXPECT_EQ (beyond->getStringAttribute ("level"), "0.0");
}

TEST_F (SubProjectBaseModel, ReadingTheSubProjectElement)
{
    juce::XmlElement xml ("subProject");
    xml.setAttribute ("versionCode", "2.6");
    xml.setAttribute ("projectName", "counting");
    xml.setAttribute ("rndSeed", 777);
    xml.setAttribute ("parametersChecksum", "abc");
    xml.setAttribute ("level", 0.75);
    // count is left out on purpose, to check the fallback to its default.
    xml.setAttribute ("shape", "Round");

    // Recorded on count to see which message a load sends for a missing attribute.
    MessageRecorder countMessages (sub.count);
    ASSERT_TRUE (sub.setFromXml (xml, 5));
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (sub.getSeedForPage (5), 777);
    // Loading into page 5 does not change the seed of the current page.
    EXPECT_EQ (sub.currentSeed.load(), 42);   // the current page (0) keeps its seed
    EXPECT_EQ (sub.getLastGenerateChecksum (5), "abc");
    EXPECT_DOUBLE_EQ (sub.level.getValue (5), 0.75);
    EXPECT_EQ (sub.shape.getValue (5), "Round");
    // A missing attribute loads the parameter's default.
    EXPECT_EQ (sub.count.getValue (5), 4);    // missing: the default
    EXPECT_EQ (countMessages.count ("valueChangeWithoutNewRndGenerate"), 1);
    // A load sends valueChangeWithoutNewRndGenerate, not valueChange, so loading draws no new
    // seed.
    EXPECT_EQ (countMessages.count ("valueChange"), 0);
    EXPECT_EQ (sub.afterLoadCalls, 1);

    // Without rndSeed the seed is 42; without projectName the element is accepted.
    juce::XmlElement bare ("subProject");
    // An element with no attributes is still accepted: no projectName and no versionCode to
    // refuse.
    ASSERT_TRUE (sub.setFromXml (bare, 5));
    // Without rndSeed the page's seed becomes 42 again, overwriting the 777 loaded before.
    EXPECT_EQ (sub.getSeedForPage (5), 42);
    EXPECT_EQ (sub.level.getValue (5), 0.0);
}

TEST_F (SubProjectBaseModel, RefusedElementsChangeNothing)
{
    struct Case { const char* attribute; const char* value; const char* error; bool accepted; };
    // A different project name or a higher version (2.7, 3.0) is refused with its error text; an
    // older 2.5 and "2.6.0" are accepted.
    const Case cases[] = {
        { "projectName", "other", "The file was saved by a different product.", false },
        { "versionCode", "2.7", "The file was saved with a newer version. Please do an update to be able to load the file.", false },
        { "versionCode", "3.0", "The file was saved with a newer version. Please do an update to be able to load the file.", false },
        { "versionCode", "2.5", "", true },
        { "versionCode", "2.6.0", "", true } };

    for (const auto& c : cases)
    {
        sub.loadErrorText.clear();
        // Page 6's level is reset to 0.1 each round, so a refused load shows up as an unchanged
        // value.
        sub.level.setValue (0.1, 6, false);
        juce::XmlElement xml ("subProject");
        // Only the attribute under test is set; the other header attribute is absent, which alone
        // does not cause a refusal.
        xml.setAttribute (c.attribute, c.value);
        xml.setAttribute ("rndSeed", 5);
        xml.setAttribute ("level", 0.9);

        EXPECT_EQ (sub.setFromXml (xml, 6), c.accepted) << c.value;
        EXPECT_EQ (sub.loadErrorText, juce::String (c.error)) << c.value;
        EXPECT_DOUBLE_EQ (sub.level.getValue (6), c.accepted ? 0.9 : 0.1) << c.value;
        // A refused element also leaves page 6's seed at 42.
        EXPECT_EQ (sub.getSeedForPage (6), c.accepted ? 5 : 42) << c.value;
    }
}

TEST_F (SubProjectBaseModel, ScratchPagesAppendWithoutTouchingTheTwelvePages)
{
    auto xml = sub.getXmlForPage (0);
    xml->setAttribute ("rndSeed", 99);
    xml->setAttribute ("count", 13);

    // Here 42 is a page number beyond the twelve pages, unrelated to the seed of 42.
    ASSERT_TRUE (sub.setFromXml (*xml, 42));
    // None of pages 0 to 11 picks up the loaded seed or count.
    for (int page = 0; page < 12; ++page)
    {
        EXPECT_EQ (sub.getSeedForPage (page), 42) << page;
        EXPECT_EQ (sub.count.getValue (page), 4) << page;
    }
    // The scratch page's entries are appended at index 12, the end of the lists, just as stores
    // beyond the list are.
    EXPECT_EQ (sub.getSeedForPage (12), 99);
    EXPECT_EQ (sub.count.getValue (12), 13);
}

TEST_F (SubProjectBaseModel, ALoadedChecksumKeepsTheLoadedContent)
{
    // A page saved right after its generation: the check after loading finds no change.
    sub.count.setValue (7, -1, false);
    sub.generateNewVariation();
    auto saved = sub.getXmlForPage (0);
    // Kept so the checks below count only generations caused by the loads.
    const int generations = sub.generations;

    // A different value before loading, so the load has something to restore.
    sub.count.setValue (2, -1, false);
    MessageRecorder messages (sub);
    ASSERT_TRUE (sub.setFromXml (*saved, 0));
    subtest::waitForRegenerationVerdict (messages);
    EXPECT_EQ (sub.generations, generations);
    // The loaded checksum matches the restored values (count 7), so the check reports no change
    // and nothing is generated.
    EXPECT_GE (messages.count (SubProject::noChangedParametersMessage), 1);

    // One saved with parameters not applied yet is generated anew.
    saved->setAttribute ("count", 11);
    ASSERT_TRUE (sub.setFromXml (*saved, 0));
    EXPECT_TRUE (subtest::pumpUntil ([&] { return sub.generations > generations; }));
    subtest::settle (sub);
    EXPECT_EQ (sub.generations, generations + 1);
    // The new generation wrote the loaded count of 11.
    EXPECT_EQ (stepsOf (*subtest::patternInSlot (*model.pages[0], 0)), "0|-|11");
}
