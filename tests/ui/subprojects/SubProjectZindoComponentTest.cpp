// The rhythm sub-project's view, and the page header of both sub-projects' views: it
// follows the model's current page by itself, after a page switch and after a restore.
#include "subprojects/SubProjectTestSupport.h"

#include "core/PluginProcessor.h"
#include "storage/FreshDocumentsFolder.h"
#include "ui/pageheader/PageBorderComponent.h"
#include "ui/subprojects/SubProjectTonalyxComponent.h"
#include "ui/subprojects/SubProjectViewBuilder.h"
#include "ui/subprojects/SubProjectViewLayout.h"
#include "ui/subprojects/SubProjectZindoComponent.h"


namespace
{
// The fixture builds a rhythm model and asks the builder for its view. Members are initialised in
// declaration order, so model exists before sub and view read it. view is null if the builder
// makes another type.
struct ZindoView : ::testing::Test
{
    PluginModel model { BuildConfig { "Zindo", "1" } };
    SubProjectZindo& sub = *dynamic_cast<SubProjectZindo*> (model.subProject.get());
    SubProjectZindoComponent* view = dynamic_cast<SubProjectZindoComponent*> (SubProjectViewBuilder::ensureViewFor (model));
};

// The header of the sub-project's view, made through the view builder as the main
// screen makes it.
PageBorderComponent* headerOfView (PluginModel& model)
{
    // ensureViewFor is used rather than reading mainComponent so that a view exists even if none
    // was made yet. A second call returns the same view.
    auto* view = SubProjectViewBuilder::ensureViewFor (model);

    // Each sub-project's view type has its own getPageHeader, so the view is tried as each type in
    // turn. A null result for any other type lets callers stop with ASSERT_NE instead of crashing.
    if (auto* zindo = dynamic_cast<SubProjectZindoComponent*> (view))
        return zindo->getPageHeader();

    if (auto* tonalyx = dynamic_cast<SubProjectTonalyxComponent*> (view))
        return tonalyx->getPageHeader();

    return nullptr;
}

// Reads the swing the header shows by looking for a direct child named "swingSlider". Only one
// level of children is searched.
double swingShownBy (PageBorderComponent& header)
{
    for (auto* child : header.getChildren())
        if (child->getName() == "swingSlider")
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                return slider->getValue();

    // The failure is recorded without aborting, and returning 0.0 keeps the callers' comparisons
    // well formed.
    ADD_FAILURE() << "no swing slider";
    return 0.0;
}

// Each entry becomes one instance of the parameterised suite below.
const BuildConfig bothSubProjects[] { { "Tonalyx", "1" }, { "Zindo", "1" } };
}

TEST_F (ZindoView, PlacesItsButtonBarAndHeader)
{
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (sub.mainComponent, view);
    EXPECT_EQ (SubProjectViewBuilder::ensureViewFor (model), view);   // made once
    ASSERT_NE (view->getPageHeader(), nullptr);
    EXPECT_EQ (view->getPageHeader()->getPageModel(), model.pages[0]);

    // At 900 by 465 the header takes the bottom 50 pixels (465 - 50 = 415), and the busy bar
    // starts at the button's bottom edge (278 + 50 = 328).
    view->setSize (900, 465);
    EXPECT_EQ (view->generateVariationButton.getBounds(), juce::Rectangle<int> (652, 278, 200, 50));
    EXPECT_EQ (view->progressBar.getBounds(), juce::Rectangle<int> (652, 328, 200, 7));
    EXPECT_EQ (view->getPageHeader()->getBounds(), juce::Rectangle<int> (0, 415, 900, 50));
    EXPECT_EQ (sub.velocity.labelBounds, juce::Rectangle<int> (347, 99, 200, 15));

    // Controls that the view layer hands to the parameters are added and placed.
    struct SliderControl : SubProjectParameterControl
    {
        // The control keeps the text the parameter sends, so the test can check what showValue
        // received.
        void showValue (SubProjectParameter& p) override { text = p.getString (-1); }
        juce::Component* getComponent() override { return &slider; }
        juce::Component* getCaption() override { return &caption; }
        juce::Component slider, caption;
        juce::String text;
    };
    auto* control = new SliderControl();
    sub.noteDuration.setControl (std::unique_ptr<SubProjectParameterControl> (control));
    auto* hidden = new SliderControl();
    // dropOutFactor is marked invisible before its control is attached, so the check on hidden
    // shows that layout leaves such controls hidden.
    sub.dropOutFactor.isVisible = false;
    sub.dropOutFactor.setControl (std::unique_ptr<SubProjectParameterControl> (hidden));
    // The controls are added first and then resized is called, so they are parented and placed
    // before the checks. The caption sits 30 pixels below the slider's top (207 + 30 = 237).
    SubProjectViewLayout::addControls (sub, *view);
    view->resized();
    EXPECT_EQ (control->text, "noteDuration: 2; ");
    EXPECT_EQ (control->slider.getParentComponent(), view);
    EXPECT_EQ (control->slider.getBounds(), juce::Rectangle<int> (48, 207, 200, 25));
    EXPECT_EQ (control->caption.getBounds(), juce::Rectangle<int> (48, 237, 200, 15));
    EXPECT_TRUE (control->slider.isVisible());
    EXPECT_FALSE (hidden->slider.isVisible());

    // At only 30 pixels high, the header fills the whole view from y 0 instead of keeping its
    // 50-pixel band at the bottom.
    view->setSize (900, 30);
    EXPECT_EQ (view->getPageHeader()->getBounds(), juce::Rectangle<int> (0, 0, 900, 30));

    // A generation started by a parameter change shows the busy bar for a while.
    subtest::settle (sub);
    sub.dropOutFactor.setValue (0.2, -1, true);
    // While the busy bar is shown, progress is 2.0. Once it hides again, progress is back to 0.0.
    ASSERT_TRUE (subtest::pumpUntil ([this] { return view->progressBar.isVisible(); }));
    EXPECT_DOUBLE_EQ (view->progress, 2.0);
    EXPECT_TRUE (subtest::pumpUntil ([this] { return ! view->progressBar.isVisible(); }));
    EXPECT_DOUBLE_EQ (view->progress, 0.0);
}

// A model alone leaves mainComponent null. Only the builder makes and attaches the view, and for
// this sub-project it gives no parameter a control.
TEST (ZindoViewBuilder, TheModelMakesNoViewTheBuilderMakesOneWithoutControls)
{
    PluginModel fresh { BuildConfig { "Zindo", "1" } };
    EXPECT_EQ (fresh.subProject->mainComponent, nullptr);

    auto* made = SubProjectViewBuilder::ensureViewFor (fresh);
    ASSERT_NE (dynamic_cast<SubProjectZindoComponent*> (made), nullptr);
    EXPECT_EQ (fresh.subProject->mainComponent, made);

    // Besides its button, busy bar and header the rhythm view shows no controls.
    EXPECT_EQ (made->getNumChildComponents(), 3);
    // Each parameter's control must still be null, and its key is reported if it is not.
    for (auto* parameter : fresh.subProject->parameters)
        EXPECT_EQ (parameter->control, nullptr) << parameter->key;
}

// Each instance runs in a fresh documents folder with one BuildConfig as its parameter.
class SubProjectHeaderFollowsTheModel : public FreshDocumentsFolder,
                                        public ::testing::WithParamInterface<BuildConfig>
{
};

TEST_P (SubProjectHeaderFollowsTheModel, PageSwitchesWithoutAnEditor)
{
    PluginModel model { GetParam() };
    auto* header = headerOfView (model);
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getPageModel(), model.pages[0]);

    // The pages go forward, back to the first page and then to a middle page. The header is
    // checked only after messages are pumped, because it follows the model asynchronously.
    for (const int page : { 5, 11, 0, 3 })
    {
        model.setCurrentPageNumber (page, false);
        EXPECT_TRUE (subtest::pumpUntil ([&] { return header->getPageModel() == model.pages[page]; })) << page;
    }
}

TEST_P (SubProjectHeaderFollowsTheModel, ARestoreShowsTheRestoredPageWithItsValues)
{
    // The full processor is used so that the state goes through getStateInformation and
    // setStateInformation.
    ArdentixAudioProcessor processor { GetParam() };
    auto& model = processor.pluginModel;
    auto* header = headerOfView (model);
    ASSERT_NE (header, nullptr);

    model.setCurrentPageNumber (7, false);
    model.pages[7]->setSwing (0.7);
    // Posted messages are delivered before saving, so the saved state is taken after the page and
    // swing changes have been handled.
    EXPECT_TRUE (testenv::deliverPostedMessages (2));
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // After saving page 7 with swing 0.7, both the page and page 7's swing are changed, so the
    // restore has to bring back both.
    model.setCurrentPageNumber (2, false);
    model.pages[7]->setSwing (0.55);
    ASSERT_TRUE (subtest::pumpUntil ([&] { return header->getPageModel() == model.pages[2]; }));

    processor.setStateInformation (state.getData(), (int) state.getSize());
    // The page number is checked straight after the restore without pumping. Only the header waits
    // for messages.
    ASSERT_EQ (model.currentPageNumber.load(), 7);
    EXPECT_TRUE (subtest::pumpUntil ([&] { return header->getPageModel() == model.pages[7]; }));
    EXPECT_TRUE (subtest::pumpUntil ([&] { return swingShownBy (*header) == 0.7; }));
    EXPECT_DOUBLE_EQ (model.pages[7]->swing, 0.7);
    EXPECT_DOUBLE_EQ (swingShownBy (*header), 0.7);

    // The same page restored again with other values: the header shows them too.
    model.pages[7]->setSwing (0.6);
    // This time the header already shows page 7, so restoring the same state must update the value
    // even though the page number does not change.
    EXPECT_TRUE (subtest::pumpUntil ([&] { return swingShownBy (*header) == 0.6; }));
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (subtest::pumpUntil ([&] { return swingShownBy (*header) == 0.7; }));
    EXPECT_EQ (header->getPageModel(), model.pages[7]);
}

// Each instance is named after its product identity, giving one Tonalyx and one Zindo run.
INSTANTIATE_TEST_SUITE_P (BothSubProjects, SubProjectHeaderFollowsTheModel, ::testing::ValuesIn (bothSubProjects),
                          [] (const auto& info) { return info.param.productIdentity.toStdString(); });
