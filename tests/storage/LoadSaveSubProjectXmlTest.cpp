// The page XML of a build with a sub-project carries the sub-project's parameters.
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "subprojects/SubProject.h"
#include "subprojects/SubProjectParameter.h"

namespace
{
// Both tests build their model or processor from this one config, so the saving side and the
// reading side are built alike.
const BuildConfig mainProduct { "Tonalyx", "1" };

// Some text parameter of the chord-row sub-project, with a value that differs from its default.
struct ChangedParameter
{
    juce::String key, value;
};

// Appends "-changed" to the first text parameter's current value on the given page, so the new
// value differs from the old one whatever it was, and returns the key and value for later
// comparison.
ChangedParameter changeSomeParameter (SubProject& sub, int page)
{
    for (auto* p : sub.parameters)
        if (auto* text = dynamic_cast<SubProjectParameterString*> (p))
        {
            const auto value = text->getValue (page) + "-changed";
            text->setValue (value, page, false);
            return { p->key, value };
        }

    // With no text parameter the test fails here, and the empty result keeps the later comparisons
    // from passing by chance.
    ADD_FAILURE() << "the sub-project has no text parameter";
    return {};
}
}

TEST (LoadSaveSubProjectXml, PageParametersAndSeedTravelWithThePluginState)
{
    ArdentixAudioProcessor a (mainProduct);
    auto& subA = *a.pluginModel.subProject;
    const auto changed = changeSomeParameter (subA, 3);

    // Page 3 is saved alone, and its "subProject" child must carry the changed value as an
    // attribute named by the parameter's key.
    auto pageXml = a.pluginModel.loadSave->getXmlForPageModel (a.pluginModel.pages[3], 3, false);
    auto* element = pageXml->getChildByName ("subProject");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute (changed.key), changed.value);
    // the element follows the thirty patterns
    EXPECT_EQ (pageXml->getChildElement (pageXml->getNumChildElements() - 1), element);

    // The whole plugin state then goes into a second processor, so the value must also survive a
    // full save and load, not only the page XML.
    juce::MemoryBlock state;
    a.getStateInformation (state);

    ArdentixAudioProcessor b (mainProduct);
    b.setStateInformation (state.getData(), (int) state.getSize());

    // Finds the parameter in b by key, giving nullptr if the key is missing or the parameter is
    // not a text parameter.
    auto* parameter = [&]() -> SubProjectParameterString*
    {
        for (auto* p : b.pluginModel.subProject->parameters)
            if (p->key == changed.key)
                return dynamic_cast<SubProjectParameterString*> (p);
        return nullptr;
    }();

    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->getValue (3), changed.value);
    // The seed of page 3 must come back too, although the test never sets it.
    EXPECT_EQ (b.pluginModel.subProject->getSeedForPage (3), subA.getSeedForPage (3));
}

TEST (LoadSaveSubProjectXml, PageOfAnotherProductIsRefusedWithTheSubProjectsReason)
{
    PluginModel model (mainProduct);
    auto xml = model.loadSave->getXmlForPageModel (model.pages[1], 1, false);
    // A different projectName on the subProject element makes the page look like another product's
    // file.
    xml->getChildByName ("subProject")->setAttribute ("projectName", "SomeOtherProject");

    // errorText is cleared first, so the expected message can only come from this load.
    model.loadSave->errorText = {};
    EXPECT_FALSE (model.loadSave->setPageModelFromXml (model.pages[1], xml.get(), true, true));
    EXPECT_EQ (model.loadSave->errorText, "The file was saved by a different product.");
}
