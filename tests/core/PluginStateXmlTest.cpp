/*
 * Checks the plugin's state XML, which has one root element holding a "general" element followed
 * by one "page" element per page. The tests fill a model and read the tree back into a second
 * model through the host's binary form. They check that a cached copy set with setCachedXml is
 * handed out, unchanged by later edits, until deleteCachedXml, and that each getXml call returns
 * an element of its own. Stored state files for three build flavours must load into the expected
 * model and be written back byte for byte.
 */
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "generator/GeneratorModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "storage/PageFixtures.h"

using namespace pagefixtures;

using PluginStateXmlTest = FreshDocumentsFolder;

namespace
{
// Gives every page of the model values of its own.
void fillAllPages (PluginModel& model)
{
    // Page i gets swing 0.5 + i / 100 and a pattern of length i + 1 in slot 2 + i; for page 3 that
    // is swing 0.53 and a length-4 pattern in slot 5.
    for (int i = 0; i < 12; ++i)
    {
        auto& page = *model.pages[i];
        fillPage (page, i);
        page.setSwing (0.5 + i / 100.0);
        patternInSlot (page, 2 + i)->setActive (1, true);
        patternInSlot (page, 2 + i)->setLength (i + 1);
    }
}
}

TEST_F (PluginStateXmlTest, TwelvePagesAndTheGeneralElementRoundTrip)
{
    // Flavour "0" builds without a sub project, so each page element below is expected to have no
    // subProject child.
    PluginModel source (BuildConfig { "Tonalyx", "0" });
    fillAllPages (source);
    source.currentPageNumber = 7;
    source.internalChangeNumber = 321;
    source.synthAudioSource->soundMode = 2;
    source.synthAudioSource->soundName = "Soft Strings";

    auto state = source.stateXml.getXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), juce::String ("Embrosa"));
    // Thirteen children: the general element plus twelve pages.
    ASSERT_EQ (state->getNumChildElements(), 13);

    auto* general = state->getChildElement (0);
    EXPECT_EQ (general->getTagName(), juce::String ("general"));
    const juce::StringArray expectedGeneral { "version", "numberOfPages", "currentPageNumber",
                                              "internalChangeNumber", "soundNumber", "soundName" };
    // Attribute names are compared by position, so the order of the general attributes is checked
    // as well as their values.
    ASSERT_EQ (general->getNumAttributes(), expectedGeneral.size());
    for (int i = 0; i < expectedGeneral.size(); ++i)
        EXPECT_EQ (general->getAttributeName (i), expectedGeneral[i]);

    EXPECT_EQ (general->getStringAttribute ("version"), juce::String ("1.0"));
    EXPECT_EQ (general->getStringAttribute ("numberOfPages"), juce::String ("12"));
    EXPECT_EQ (general->getStringAttribute ("currentPageNumber"), juce::String ("7"));
    EXPECT_EQ (general->getStringAttribute ("internalChangeNumber"), juce::String ("321"));
    // The sound mode is written under the attribute name soundNumber.
    EXPECT_EQ (general->getStringAttribute ("soundNumber"), juce::String ("2"));
    EXPECT_EQ (general->getStringAttribute ("soundName"), juce::String ("Soft Strings"));

    for (int i = 0; i < 12; ++i)
    {
        // Page elements follow the general element, so page i is child i + 1.
        auto* page = state->getChildElement (i + 1);
        EXPECT_EQ (page->getTagName(), juce::String ("page"));
        EXPECT_EQ (page->getStringAttribute ("index"), juce::String (i));
        EXPECT_EQ (page->getStringAttribute ("presetName"), "Piano/Soft keys " + juce::String (i));   // included
        // Without a sub project each page carries "3.0"; the next test expects "2.6.0" when one is
        // present.
        EXPECT_EQ (page->getStringAttribute ("versionCode"), juce::String ("3.0"));
        EXPECT_EQ (page->getChildByName ("subProject"), nullptr);
    }

    // Through the host's binary form and back into another instance, page by page.
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*state, block);
    // getXmlFromBinary returns null when the block cannot be read back, which the next assertion
    // catches.
    auto restored = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (restored, nullptr);

    PluginModel target (BuildConfig { "Tonalyx", "0" });
    // Pages are placed by their index attribute rather than by their order among the children.
    for (auto* child : restored->getChildWithTagNameIterator ("page"))
    {
        const int index = child->getIntAttribute ("index");
        ASSERT_TRUE (target.loadSave->setPageModelFromXml (target.pages[index], child, true, true));
    }

    // describePage turns a whole page into one comparable value, and the streamed message names
    // the page that differs.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (describePage (*target.pages[i]), describePage (*source.pages[i])) << "page " << i;
}

TEST_F (PluginStateXmlTest, WithASubProjectPagesCarryItsVersion)
{
    PluginModel model (BuildConfig { "Tonalyx", "1" });
    ASSERT_NE (model.subProject, nullptr);

    // With a sub project the page version code comes from it, and every page element must carry
    // it.
    EXPECT_EQ (model.loadSave->getPageVersionCode(), juce::String ("2.6.0"));

    auto state = model.stateXml.getXml();
    auto pages = 0;
    for (auto* page : state->getChildWithTagNameIterator ("page"))
    {
        EXPECT_EQ (page->getStringAttribute ("versionCode"), juce::String ("2.6.0"));
        ++pages;
    }
    EXPECT_EQ (pages, 12);
}

TEST_F (PluginStateXmlTest, AFrozenStateIsHandedOutUntilItIsDeleted)
{
    PluginModel model (BuildConfig { "Tonalyx", "0" });
    auto& state = model.stateXml;
    auto& page = *model.pages[0];

    page.setSwing (0.6);
    // The cache is a snapshot of the state at swing 0.6; later edits to the model must not show
    // through it.
    state.setCachedXml (state.getXml());
    ASSERT_TRUE (state.hasCachedXml());
    const auto frozen = state.getXml()->toString();

    page.setSwing (0.7);
    model.currentPageNumber = 3;
    EXPECT_EQ (state.getXml()->toString(), frozen);
    // Read twice, to show that handing out the cached state does not use it up.
    EXPECT_EQ (state.getXml()->toString(), frozen);

    state.deleteCachedXml();
    EXPECT_FALSE (state.hasCachedXml());
    auto fresh = state.getXml();
    EXPECT_NE (fresh->toString(), frozen);
    // Once the cache is gone the tree is built from the model again: child 1 is page 0 with swing
    // 0.7, and child 0 holds current page 3.
    EXPECT_EQ (fresh->getChildElement (1)->getStringAttribute ("swing"), juce::String ("0.7"));
    EXPECT_EQ (fresh->getChildElement (0)->getStringAttribute ("currentPageNumber"), juce::String ("3"));
}

TEST_F (PluginStateXmlTest, EachCallReturnsAnElementOfItsOwn)
{
    PluginModel model (BuildConfig { "Tonalyx", "0" });
    auto& state = model.stateXml;
    // With a cached tree set, each getXml still returns an element of its own, so changes a caller
    // makes do not reach the cache.
    state.setCachedXml (state.getXml());

    auto first = state.getXml();
    first->setAttribute ("changedByTheCaller", 1);
    first->deleteAllChildElements();

    auto second = state.getXml();
    EXPECT_FALSE (second->hasAttribute ("changedByTheCaller"));
    // The second copy still has all thirteen children, although the first copy lost its children.
    EXPECT_EQ (second->getNumChildElements(), 13);
}

// States written by an earlier build (tests/data/states) read into a fresh instance to
// the model that wrote them, and are written back byte for byte.
TEST_F (PluginStateXmlTest, SavedStatesReadToTheSameModelAndBackToTheSameBytes)
{
    // TONALYX_TEST_DATA_DIR is supplied by the build; each flavour has a stored state file in the
    // states folder.
    const auto folder = juce::File (TONALYX_TEST_DATA_DIR).getChildFile ("states");

    for (const char* f : { "0", "1", "2" })
    {
        SCOPED_TRACE (f);
        juce::MemoryBlock saved;
        ASSERT_TRUE (folder.getChildFile (juce::String ("flavour-") + f + ".state").loadFileAsData (saved));

        ArdentixAudioProcessor p (BuildConfig { "Tonalyx", f });
        juce::MemoryBlock fresh;
        p.getStateInformation (fresh);
        // A fresh instance must write something different from the stored state, so the equality
        // after loading shows the load took effect.
        ASSERT_NE (fresh, saved);

        p.setStateInformation (saved.getData(), (int) saved.getSize());
        juce::MemoryBlock written;
        p.getStateInformation (written);
        EXPECT_EQ (written, saved);

        auto& model = p.pluginModel;

        // A flavour with a generator model checks only generator values and skips the page checks.
        if (auto* gen = model.generatorModel.get())
        {
            EXPECT_DOUBLE_EQ (gen->bpm, 96.0);
            EXPECT_DOUBLE_EQ (gen->swing, 0.56);
            EXPECT_EQ (gen->octaveShift, 1);
            EXPECT_EQ (gen->scaleModel.rootNote, 3);
            continue;
        }

        EXPECT_EQ (model.currentPageNumber, 5);
        EXPECT_EQ (model.internalChangeNumber, 77);
        EXPECT_EQ (model.synthAudioSource->soundMode.load(), 2);
        // The sound name holds non-ASCII text, an ampersand and quotes, which must survive XML
        // escaping and reading.
        EXPECT_EQ (model.synthAudioSource->soundName, juce::String::fromUTF8 ("Warm Pad \xc3\xbc & \"2\""));
        EXPECT_FLOAT_EQ (model.synthAudioSource->previewGain.load(), 1.0f);

        for (int i = 0; i < 12; ++i)
        {
            auto& page = *model.pages[i];
            EXPECT_DOUBLE_EQ (page.swing, 0.5 + i / 100.0) << i;
            // Even pages use swing type 8 and odd pages 16; octave shift cycles -1, 0, 1, so page
            // 4 gets 4 % 3 - 1 = 0.
            EXPECT_EQ (page.swingType, i % 2 == 0 ? 8 : 16) << i;
            EXPECT_EQ (page.octaveShift, i % 3 - 1) << i;
            EXPECT_EQ (page.presetName, "Page " + juce::String (i));

            // The slot wraps at numPatterns, so the last pages reuse the first slots.
            auto& pattern = *patternInSlot (page, (i + 2) % PageModel::numPatterns);
            EXPECT_EQ (pattern.active, 1) << i;
            EXPECT_EQ (pattern.channel, 1 + i) << i;
            EXPECT_EQ (pattern.getPatternStringForArea (0, pattern.length),
                       i % 2 == 0 ? "0|1{v(50,-10)}|2S(5)|#|-|3B" : "3|2|-|1V(60)") << i;
        }
    }
}
