// The chord-row view: painting, layout, busy bar, the "Generate new variation" button,
// rows in use and the welcome box.
#include <gtest/gtest.h>

#include <BinaryData.h>

#include "core/PluginModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "subprojects/SubProjectTestSupport.h"
#include "subprojects/SubProjectTonalyx.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "ui/frame/EditorFixture.h"
#include "ui/pageheader/PageBorderComponent.h"
#include "ui/mainscreen/MainScreenComponent.h"
#include "ui/shared/Palette.h"
#include "ui/shared/PluginLookAndFeel.h"
#include "ui/subprojects/SubProjectTonalyxComponent.h"
#include "ui/subprojects/SubProjectViewBuilder.h"

using testenv::MessageRecorder;

namespace
{
// The build config of every model in this file. The welcome tests construct several models from it
// to act as separate plugin instances.
const BuildConfig chordRowFlavour { "Tonalyx", "1" };
// The welcome box must show this exact text, compared character for character, including the blank
// line before the third sentence.
const juce::String welcomeText = "Tonalyx is a flexible and powerful songwriting quorvel.\n"
                                 "The presets and extra packages will already give you a lot of material to work with.\n"
                                 "\nIt is highly recommended to watch the short quickstart tutorial.\n"
                                 "Within a few minutes, you will learn to create your own chord transformers.";

// Stands in for the control of a parameter that has none yet, so that placing and
// showing can be checked whatever controls the view layer makes.
struct StandInControl : SubProjectParameterControl
{
    void showValue (SubProjectParameter&) override {}
    juce::Component* getComponent() override { return &component; }
    juce::Component* getCaption() override { return &caption; }

    juce::Component component;
    juce::Label caption;
};

struct ChordRowView : FreshDocumentsFolder
{
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        model = std::make_unique<PluginModel> (chordRowFlavour);
        sub = dynamic_cast<SubProjectTonalyx*> (model->subProject.get());
        ASSERT_NE (sub, nullptr);

        // This must happen before ensureViewFor, because the view places whatever controls exist
        // when it is made.
        giveEveryParameterAControl();
        view = dynamic_cast<SubProjectTonalyxComponent*> (SubProjectViewBuilder::ensureViewFor (*model));
        ASSERT_NE (view, nullptr);
        view->setSize (900, 510);
    }

    void TearDown() override
    {
        // The model, and with it the view, goes before the base class clears the folder. Messages
        // posted during that teardown are delivered first.
        model.reset();
        EXPECT_TRUE (testenv::deliverPostedMessages());
        FreshDocumentsFolder::TearDown();
    }

    // Parameters that show a control get a stand-in before the view is made; the view
    // layer's own controls take their place where it makes them.
    void giveEveryParameterAControl()
    {
        for (auto* p : sub->parameters)
        {
            auto* s = dynamic_cast<SubProjectParameterString*> (p);
            // Parameters that already have a control are kept. Hidden string parameters get none,
            // which is why the layout test counts fewer placed controls than parameters.
            if (p->control == nullptr && ! (s != nullptr && s->style == "hidden"))
                p->setControl (std::make_unique<StandInControl>());
        }
    }

    // A linear search by key. On a miss it records a failure and returns the first parameter, so
    // the test continues instead of dereferencing null; this assumes the list is not empty.
    SubProjectParameter& parameter (const juce::String& key) const
    {
        for (auto* p : sub->parameters)
            if (p->key == key)
                return *p;

        ADD_FAILURE() << "no parameter " << key;
        return *sub->parameters.getFirst();
    }

    SubProjectParameterString& text (const juce::String& key) const
    {
        // The cast is not checked, so the key must name a string parameter.
        return *dynamic_cast<SubProjectParameterString*> (&parameter (key));
    }

    // A parameter counts as not shown if it has no control, no component, or a component that is
    // not visible.
    bool controlShown (const juce::String& key) const
    {
        auto* c = parameter (key).control.get();
        return c != nullptr && c->getComponent() != nullptr && c->getComponent()->isVisible();
    }

    subtest::ConceptRootGuard concepts;
    testenv::ScriptedUserInteraction ui;
    juce::Component editor;   // stands in for the editor the welcome box is shown over
    std::unique_ptr<PluginModel> model;
    SubProjectTonalyx* sub = nullptr;
    SubProjectTonalyxComponent* view = nullptr;
};

// The hint labels come in groups of three per row in this order, so row r's labels are at indices
// r*3 to r*3+2.
const char* const rowPrefixes[] { "top", "chords", "bottom", "extra" };   // the order of the hint labels
// The baseline of each row, in the same order as rowPrefixes rather than in screen order. Each
// row's hint labels sit 10 pixels below it.
const int rowBaseLines[] { 100, 31, 169, 238 };
}

//==============================================================================
TEST_F (ChordRowView, PaintsTheThemePictureAtItsOriginElseTheBuiltInBackground)
{
    PluginLookAndFeel lookAndFeel;
    model->editorHooks.lookAndFeel = &lookAndFeel;
    view->setLookAndFeel (&lookAndFeel);

    // An opaque red picture, smaller than the view, so points both inside and outside it can be
    // checked.
    juce::Image picture (juce::Image::ARGB, 120, 80, true);
    picture.clear (picture.getBounds(), juce::Colours::red);

    int size = 0;
    const auto* data = BinaryData::getNamedResource ("backgroundSubProjectTonalyx_png", size);
    // If the resource is missing, this is an empty image whose bounds contain no point, and the
    // expected colour falls back to the window colour.
    const auto builtIn = data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();

    struct Case
    {
        const char* theme;
        bool withPicture;
        bool expectPicture;   // else the built-in background, else only the window colour
    };
    // A theme with a picture shows the picture. A theme without one shows only the window colour.
    // With no theme, the built-in background shows even when a picture is set.
    const Case cases[] { { "Red", true, true }, { "Red", false, false }, { ThemeManager::noThemeName, true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.theme) + (c.withPicture ? " with picture" : " without picture"));
        lookAndFeel.themeManager.currentThemeName = c.theme;
        lookAndFeel.themeManager.themeImage = c.withPicture ? picture : juce::Image();

        const auto image = viewharness::paintWith (900, 510, [&] (juce::Graphics& g) { view->paint (g); });

        // (119, 79) is the last pixel inside the red picture and (120, 80) the first one outside
        // it, so the picture must be drawn at its own size from the origin.
        for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (119, 79), juce::Point<int> (120, 80), juce::Point<int> (500, 300) })
        {
            auto expected = Palette::windowBackground;

            if (c.expectPicture && picture.getBounds().contains (p))
                expected = juce::Colours::red;
            else if (! c.expectPicture && std::strcmp (c.theme, ThemeManager::noThemeName) == 0 && builtIn.getBounds().contains (p))
                expected = Palette::windowBackground.overlaidWith (builtIn.getPixelAt (p.x, p.y));

            EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (p.x, p.y), expected)) << p.toString();
        }
    }

    // Both references to the local look and feel are cleared before it is destroyed.
    view->setLookAndFeel (nullptr);
    model->editorHooks.lookAndFeel = nullptr;
}

TEST_F (ChordRowView, WithoutAThemeItPaintsItsOwnOpaquePictureOfItsSize)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("backgroundSubProjectTonalyx_png", size);
    ASSERT_NE (data, nullptr);
    const auto builtIn = juce::ImageCache::getFromMemory (data, size);
    ASSERT_TRUE (builtIn.isValid());
    // The built-in picture is as wide as the view and covers its top 410 rows.
    EXPECT_EQ (builtIn.getWidth(), 900);
    EXPECT_EQ (builtIn.getHeight(), 410);

    // Opaque everywhere, so no bare window colour shows through it.
    bool opaque = true;
    // Both loops stop at the first pixel that is not fully opaque.
    for (int y = 0; y < builtIn.getHeight() && opaque; ++y)
        for (int x = 0; x < builtIn.getWidth() && opaque; ++x)
            opaque = builtIn.getPixelAt (x, y).getAlpha() == 0xff;
    EXPECT_TRUE (opaque);

    PluginLookAndFeel lookAndFeel;
    model->editorHooks.lookAndFeel = &lookAndFeel;
    view->setLookAndFeel (&lookAndFeel);
    lookAndFeel.themeManager.currentThemeName = ThemeManager::noThemeName;
    lookAndFeel.themeManager.themeImage = {};

    const auto image = viewharness::paintWith (900, 510, [&] (juce::Graphics& g) { view->paint (g); });

    // Corners, inside a row, between rows, behind the button; below it the page header lies.
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (899, 409), juce::Point<int> (30, 50),
                    juce::Point<int> (500, 89), juce::Point<int> (450, 200), juce::Point<int> (780, 360) })
    {
        const auto shown = image.getPixelAt (p.x, p.y);
        EXPECT_TRUE (viewharness::sameColour (shown, builtIn.getPixelAt (p.x, p.y))) << p.toString();
        // This rules out a picture that merely matches the window colour, which would make the
        // check above prove nothing.
        EXPECT_FALSE (viewharness::sameColour (shown, Palette::windowBackground)) << p.toString();
    }

    view->setLookAndFeel (nullptr);
    model->editorHooks.lookAndFeel = nullptr;
}

TEST_F (ChordRowView, EveryControlCaptionAndHintLabelSitsAtItsPlace)
{
    // A few places read off the layout table; the rest follow from the parameters.
    struct Place
    {
        const char* key;
        // An empty caption rectangle means showsDisplayName must be false.
        juce::Rectangle<int> control, caption;   // caption empty: none shown
    };
    const Place places[] {
        { "chordsSolo", { 33, 53, 21, 21 }, {} },
        { "chordsOctave", { 486, 31, 60, 25 }, { 486, 61, 60, 15 } },
        { "topPattern", { 184, 100, 240, 25 }, { 196, 130, 228, 15 } },
        { "topFx1", { 682, 99, 191, 21 }, { 649, 99, 33, 21 } },
        { "extraFx2", { 682, 259, 191, 21 }, { 649, 259, 33, 21 } },
        { "bottomEdit", { 359, 198, 50, 18 }, {} },
        { "bottomInputTransform", { 315, 198, 38, 18 }, {} },
        { "operationMode", { 74, 338, 193, 21 }, { 27, 338, 47, 21 } },
        { "globalInputTransform", { 289, 363, 70, 21 }, {} },
        { "fx2", { 411, 363, 214, 21 }, { 378, 363, 33, 21 } } };

    // A larger view keeps everything but the page header where it was.
    for (auto size : { juce::Point<int> (900, 510), juce::Point<int> (1200, 700) })
    {
        SCOPED_TRACE (size.toString());
        view->setSize (size.x, size.y);

        for (const auto& place : places)
        {
            auto& p = parameter (place.key);
            EXPECT_EQ (p.control->getComponent()->getBounds(), place.control) << place.key;
            EXPECT_EQ (p.showsDisplayName(), ! place.caption.isEmpty()) << place.key;
            if (p.showsDisplayName())
                EXPECT_EQ (p.control->getCaption()->getBounds(), place.caption) << place.key;
        }

        int placed = 0;
        for (auto* p : sub->parameters)
        {
            // Parameters without a control or component are skipped. Only the placed ones are
            // counted and checked against their stored bounds.
            if (p->control == nullptr || p->control->getComponent() == nullptr)
                continue;

            ++placed;
            EXPECT_EQ (p->control->getComponent()->getParentComponent(), view) << p->key;
            EXPECT_EQ (p->control->getComponent()->getBounds(), p->bounds) << p->key;
            if (p->showsDisplayName())
                EXPECT_EQ (p->control->getCaption()->getBounds(), p->labelBounds) << p->key;
        }
        // Any parameter that gains or loses a control changes this count.
        EXPECT_EQ (placed, 54);   // 63 parameters, 9 of them hidden

        // Four rows with three hint labels each.
        ASSERT_EQ (view->hintLabels.size(), 12);
        for (int row = 0; row < 4; ++row)
        {
            const int y = rowBaseLines[row];
            // The three hint columns have fixed x positions and widths. For the chords row,
            // baseline 31 gives labels at y 41.
            const juce::Rectangle<int> expected[] { { 97, y + 10, 57, 25 }, { 437, y + 10, 175, 25 }, { 654, y + 10, 219, 25 } };

            for (int which = 0; which < 3; ++which)
                EXPECT_EQ (view->hintLabels[row * 3 + which]->getBounds(), expected[which]) << rowPrefixes[row] << " " << which;
        }

        EXPECT_EQ (view->generateButton.getBounds(), juce::Rectangle<int> (676, 345, 198, 31));
        EXPECT_EQ (view->progressBar.getBounds(), juce::Rectangle<int> (676, 376, 198, 7));
        ASSERT_NE (view->getPageHeader(), nullptr);
        // The header fills the bottom 50 pixels at full width: (0, 460, 900, 50) at the first size
        // and (0, 650, 1200, 50) at the second.
        EXPECT_EQ (view->getPageHeader()->getBounds(), juce::Rectangle<int> (0, size.y - 50, size.x, 50));
    }
}

TEST_F (ChordRowView, PatternModeArpAndFxCaptionsAreLeftAlignedTheOthersCentred)
{
    // A centred "Pattern" caption would run under the row's Repeat button.
    const std::pair<const char*, juce::Justification> captions[] {
        { "chordsPattern", juce::Justification::centredLeft }, { "topFx1", juce::Justification::centredLeft },
        { "operationMode", juce::Justification::centredLeft }, { "arpMode", juce::Justification::centredLeft },
        { "fx2", juce::Justification::centredLeft }, { "chordsOctave", juce::Justification::centred },
        { "topChannel", juce::Justification::centred }, { "extraSpeed", juce::Justification::centred } };

    for (const auto& [key, justification] : captions)
    {
        auto* caption = dynamic_cast<juce::Label*> (parameter (key).control->getCaption());
        ASSERT_NE (caption, nullptr) << key;
        // Only the flags are compared, so two Justification objects built differently but meaning
        // the same still match.
        EXPECT_EQ (caption->getJustificationType().getFlags(), justification.getFlags()) << key;
    }
}

TEST_F (ChordRowView, HintLabelsAreFaintCentredAndAboveTheControls)
{
    const juce::String texts[] { "xxxxxx", "xxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxx" };
    // The highest child index of any control, or -1 if none; each hint label must come after it.
    int lastControlIndex = -1;
    for (auto* p : sub->parameters)
        if (p->control != nullptr)
            lastControlIndex = juce::jmax (lastControlIndex, view->getIndexOfChildComponent (p->control->getComponent()));

    for (int i = 0; i < view->hintLabels.size(); ++i)
    {
        auto& label = *view->hintLabels[i];
        // The three placeholder texts repeat for every row, chosen by the label's position within
        // its group.
        EXPECT_EQ (label.getText(), texts[i % 3]);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0x80000000));
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f);
        // A higher child index means JUCE paints the label after the controls, on top of them.
        EXPECT_GT (view->getIndexOfChildComponent (&label), lastControlIndex);
    }
}

//==============================================================================
TEST_F (ChordRowView, RowsInUseShowTheirSettingsAndTheOthersTheirHints)
{
    struct Case
    {
        const char* pattern;
        const char* solo;
        bool inUse;
    };
    // A row is in use when it has a real pattern or solo is On. "Nothing" with solo Off is the
    // only case that is not in use.
    const Case cases[] { { "Nothing", "Off", false }, { "Nothing", "On", true }, { "Top line", "Off", true },
                         { "Two chords", "On", true } };

    // These settings are shown only for a row in use. The row's Pattern and Edit controls stay
    // visible in every case.
    const char* const settings[] { "Velocity", "Octave", "Repeat", "Speed", "Solo", "Mute", "Channel", "Fx1", "Fx2",
                                   "InputTransform" };

    for (int row = 0; row < 4; ++row)
    {
        const juce::String prefix = rowPrefixes[row];

        for (const auto& c : cases)
        {
            SCOPED_TRACE (prefix + " " + c.pattern + " solo " + c.solo);
            for (auto* p : sub->parameters)
                p->init (0);
            text (prefix + "Pattern").setValue (c.pattern, -1, false);
            text (prefix + "Solo").setValue (c.solo, -1, false);

            // The view refreshes on every message of the sub-project.
            sub->sendActionMessage (SubProject::noChangedParametersMessage);
            EXPECT_TRUE (testenv::deliverPostedMessages());

            // The model's own judgement must agree with what the view shows.
            EXPECT_EQ (SubProjectTonalyx::isRowInUse (prefix == "top" ? sub->top : prefix == "chords" ? sub->chords
                                                      : prefix == "bottom" ? sub->bottom : sub->extra), c.inUse);

            for (const auto* suffix : settings)
            {
                EXPECT_EQ (controlShown (prefix + suffix), c.inUse) << suffix;
                if (parameter (prefix + suffix).showsDisplayName())
                    EXPECT_EQ (parameter (prefix + suffix).control->getCaption()->isVisible(), c.inUse) << suffix;
            }

            EXPECT_TRUE (controlShown (prefix + "Pattern"));
            EXPECT_TRUE (controlShown (prefix + "Edit"));

            for (int which = 0; which < 3; ++which)
                EXPECT_EQ (view->hintLabels[row * 3 + which]->isVisible(), ! c.inUse) << which;
        }
    }
}

TEST_F (ChordRowView, SwitchingPagesShowsTheRowsInUseOnTheNewPage)
{
    // Both values are written for page 1, so page 0 keeps the defaults and the rows in use differ
    // between the pages.
    text ("topPattern").setValue ("Top line", 1, false);
    text ("fx1").setValue ("Remove note stops", 1, false);
    MessageRecorder messages (*sub);

    // Going 1, 0, 1 checks the switch in both directions and back again.
    for (int page : { 1, 0, 1 })
    {
        SCOPED_TRACE (page);
        messages.messages.clear();
        model->setCurrentPageNumber (page, false);
        // The view is checked only once regeneration for the new page has reported its verdict.
        subtest::waitForRegenerationVerdict (messages);

        EXPECT_EQ (controlShown ("topVelocity"), page == 1);
        EXPECT_EQ (view->hintLabels[0]->isVisible(), page != 1);
        EXPECT_EQ (view->generateButton.isEnabled(), page == 1);
    }
}

TEST_F (ChordRowView, MultiPlayInTheChordsRowHidesItsRepeatButton)
{
    struct Case
    {
        const char* pattern;
        const char* fx1;
        const char* fx2;
        bool repeatShown;
    };
    // A MultiPlay entry in either FX slot hides the chords Repeat button. A row set to "Nothing"
    // is not in use, so its Repeat button is hidden anyway.
    const Case cases[] { { "04s beat", "Nothing", "Nothing", true },
                         { "04s beat", "Nothing", "Make it MultiPlay (no repeat)", false },
                         { "04s beat", "Make it MultiPlay (play once)", "Nothing", false },
                         { "04s beat", "Make it MultiPlay (repeat forever)", "Remove note stops", false },
                         { "04s beat", "Remove note stops", "Pattern length * 2", true },
                         { "Nothing", "Nothing", "Nothing", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pattern) + " / " + c.fx1 + " / " + c.fx2);
        text ("chordsPattern").setValue (c.pattern, -1, false);
        text ("chordsFx1").setValue (c.fx1, -1, false);
        text ("chordsFx2").setValue (c.fx2, -1, false);

        // Both refreshes agree: the rows' and the one for every message.
        sub->checkTheEditAndInputTransformButtons();
        EXPECT_EQ (controlShown ("chordsRepeat"), c.repeatShown);
        sub->checkVisibilitiesEtc();
        EXPECT_EQ (controlShown ("chordsRepeat"), c.repeatShown);
        // The parameter's own visibility flag must agree with its control.
        EXPECT_EQ (parameter ("chordsRepeat").isVisible, c.repeatShown);

        // The other rows' Repeat buttons follow only their own row.
        text ("topPattern").setValue ("Top line", -1, false);
        sub->checkTheEditAndInputTransformButtons();
        EXPECT_TRUE (controlShown ("topRepeat"));
        // The top row is reset so the next case starts with it out of use.
        text ("topPattern").setValue ("Nothing", -1, false);
    }
}

//==============================================================================
TEST_F (ChordRowView, TheButtonIsEnabledOnlyWhileRandomnessDecidesSomething)
{
    struct Case
    {
        const char* key;
        const char* value;
        bool enabled;
    };
    // Each case starts from a fresh page.
    const Case cases[] { { nullptr, nullptr, false },
                         { "chordsPattern", "Random groove", true },
                         { "chordsPattern", "Two chords", false },
                         { "bottomFx2", "Remove notes (S)", true },
                         { "fx1", "Pick only one melody row", true },
                         { "topPattern", "Top line", false } };

    MessageRecorder messages (*sub);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key != nullptr ? juce::String (c.key) + " " + c.value : juce::String ("fresh page"));
        for (auto* p : sub->parameters)
            p->init (0);
        // The sub-project settles after the reset, and old messages are cleared, so only this
        // case's regeneration is waited for.
        subtest::settle (*sub);
        messages.messages.clear();

        // A change as the user makes it: the page is generated anew and the view follows.
        if (c.key != nullptr)
        {
            // Passing true takes the path of a user change, which regenerates the page.
            text (c.key).setValue (c.value, -1, true);
            subtest::waitForRegenerationVerdict (messages);
        }
        else
        {
            // Without a change there is no regeneration, so the view is refreshed from the model
            // directly.
            view->setDisplayFromModel();
        }

        EXPECT_EQ (view->generateButton.isEnabled(), c.enabled);
    }
}

TEST_F (ChordRowView, GeneratingANewVariationDrawsASeedAndShowsTheBusyBarForOnePeriod)
{
    MessageRecorder messages (*sub);
    text ("chordsPattern").setValue ("Random groove", -1, true);
    subtest::waitForRegenerationVerdict (messages);
    ASSERT_TRUE (view->generateButton.isEnabled());
    // The bar from the regeneration above must be gone first, or the click's bar could not be told
    // apart from it.
    ASSERT_TRUE (subtest::pumpUntil ([&] { return ! view->progressBar.isVisible(); }));

    const int seedBefore = sub->getSeedForPage (0);
    ASSERT_FALSE (view->progressBar.isVisible());

    const auto clickedAt = juce::Time::getMillisecondCounter();
    view->generateButton.triggerClick();
    subtest::pumpUntil ([&] { return view->progressBar.isVisible(); });

    EXPECT_NE (sub->getSeedForPage (0), seedBefore);
    // The last generation's checksum must match the current parameters, which now include the new
    // seed.
    EXPECT_EQ (sub->getLastGenerateChecksum (0), sub->getChecksumForParameters (0));   // generated with the new seed
    EXPECT_GT (subtest::activePatterns (*model->pages[0]).size(), 0);
    EXPECT_EQ (view->getTimerInterval(), SubProjectTonalyxComponent::busyFirstPeriodMs);

    // The generation ran inside the click: the first timer call hides the bar.
    EXPECT_TRUE (subtest::pumpUntil ([&] { return ! view->progressBar.isVisible(); }));
    // At least the first period, minus 10 ms of slack for timer granularity, must have passed
    // since the click.
    EXPECT_GE (juce::Time::getMillisecondCounter() - clickedAt, (juce::uint32) SubProjectTonalyxComponent::busyFirstPeriodMs - 10);
    EXPECT_FALSE (view->isTimerRunning());
    // Hiding the bar also stops the timer and resets progress to zero.
    EXPECT_EQ (view->progress, 0.0);
}

TEST_F (ChordRowView, TheBusyBarWaitsInShortStepsWhileAGenerationRuns)
{
    // The flag is set by hand; no generation actually runs.
    sub->isGenerating = true;
    view->showBusyIndicator();
    EXPECT_TRUE (view->progressBar.isVisible());
    EXPECT_EQ (view->progress, 2.0);

    // After the first period, the timer keeps polling at the shorter repeat period for as long as
    // the flag is set.
    subtest::pumpUntil ([&] { return view->getTimerInterval() == SubProjectTonalyxComponent::busyRepeatPeriodMs; });
    EXPECT_EQ (view->getTimerInterval(), SubProjectTonalyxComponent::busyRepeatPeriodMs);
    MessageRecorder::pump (250);   // a fixed time: the bar stays while the generation runs
    EXPECT_TRUE (view->progressBar.isVisible());

    // When the generation ends, the next short step hides the bar: no first period again.
    sub->isGenerating = false;
    EXPECT_EQ (view->getTimerInterval(), SubProjectTonalyxComponent::busyRepeatPeriodMs);
    // The callback is called directly, so the test does not wait for the timer.
    view->timerCallback();
    EXPECT_FALSE (view->progressBar.isVisible());
    EXPECT_FALSE (view->isTimerRunning());
}

TEST_F (ChordRowView, OnlyTheChangedParametersMessageShowsTheBusyBar)
{
    // This message refreshes the view only; the bar appears only for the changed-parameters
    // message below.
    sub->sendActionMessage (SubProject::noChangedParametersMessage);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_FALSE (view->progressBar.isVisible());

    sub->sendActionMessage (SubProject::changedParametersMessage);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (view->progressBar.isVisible());
    EXPECT_TRUE (view->isTimerRunning());
}

//==============================================================================
// The welcome box comes from the message loop a moment after the editor asked for it.
bool welcomeBoxesBecome (testenv::ScriptedUserInteraction& ui, int count)
{
    // This returns at once if the count has already been reached. The fixed pump then leaves
    // enough time for one extra box to appear, and the function reports whether the count is
    // exact.
    subtest::pumpUntil ([&] { return ui.boxes.size() >= count; });
    MessageRecorder::pump (SubProjectTonalyx::welcomeDelayMs + 50);   // time for one too many
    return ui.boxes.size() == count;
}

TEST_F (ChordRowView, WelcomeBoxOncePerMachineAndPerInstance)
{
    // The marker starts absent; each test starts from a fresh folder.
    const auto marker = LoadSave::settingsDirectory().getChildFile ("instructionsShown.dat");
    ASSERT_FALSE (marker.exists());
    model->editorHooks.editor = &editor;

    // This queues the answer the scripted interaction gives to the next box.
    ui.answerBox ("Cancel");
    sub->showBoardingInstructions();
    ASSERT_TRUE (welcomeBoxesBecome (ui, 1));
    const auto& box = ui.boxes.getReference (0);
    EXPECT_EQ (box.title, "Welcome!");
    EXPECT_EQ (box.message, welcomeText);
    EXPECT_EQ (box.buttons, (juce::StringArray { "Watch quickstart tutorial", "Cancel" }));
    EXPECT_EQ (box.owner, &editor);
    EXPECT_FALSE (box.modal);
    EXPECT_TRUE (marker.existsAsFile());
    // The marker is empty; only its existence records that the box was shown.
    EXPECT_EQ (marker.getSize(), 0);
    EXPECT_TRUE (ui.urls.isEmpty());   // Cancel opens nothing

    // Once per instance, even without the marker; once per machine for new instances.
    marker.deleteFile();
    // The marker is gone, but this instance has already shown the box, so the count stays at one.
    sub->showBoardingInstructions();
    EXPECT_TRUE (welcomeBoxesBecome (ui, 1));

    // A new model acts as a new instance. The marker was deleted, so it shows the box, and the
    // queued answer opens the tutorial link.
    PluginModel second (chordRowFlavour);
    second.editorHooks.editor = &editor;
    ui.answerBox ("Watch quickstart tutorial");
    second.subProject->showBoardingInstructions();
    ASSERT_TRUE (welcomeBoxesBecome (ui, 2));
    EXPECT_EQ (ui.urls, (juce::StringArray { PluginModel::makerSiteUrl ("embrosa-quickstart/") }));

    PluginModel third (chordRowFlavour);
    third.editorHooks.editor = &editor;
    // The second instance wrote the marker again, so this new instance stays quiet.
    third.subProject->showBoardingInstructions();
    EXPECT_TRUE (welcomeBoxesBecome (ui, 2));
}

TEST_F (ChordRowView, AnEditorClosedBeforeTheWelcomeBoxLeavesItToTheNextInstance)
{
    const auto marker = LoadSave::settingsDirectory().getChildFile ("instructionsShown.dat");
    model->editorHooks.editor = &editor;

    sub->showBoardingInstructions();
    // The editor is cleared before the delayed box comes due, so no box appears and no marker is
    // written.
    model->editorHooks.editor = nullptr;
    EXPECT_TRUE (welcomeBoxesBecome (ui, 0));
    EXPECT_FALSE (marker.exists());

    // The instance's next editor shows it (hosts close and reopen editors right away).
    model->editorHooks.editor = &editor;
    // The same instance asks again with an editor, shows the box and only then writes the marker.
    sub->showBoardingInstructions();
    EXPECT_TRUE (welcomeBoxesBecome (ui, 1));
    EXPECT_TRUE (marker.existsAsFile());
    marker.deleteFile();
    model->editorHooks.editor = nullptr;

    PluginModel next (chordRowFlavour);
    next.editorHooks.editor = &editor;
    next.subProject->showBoardingInstructions();
    EXPECT_TRUE (welcomeBoxesBecome (ui, 2));
    EXPECT_TRUE (marker.existsAsFile());

    // An instance that has gone by then shows nothing.
    marker.deleteFile();
    {
        // This model is destroyed before the delay passes, so its box never appears.
        PluginModel gone (chordRowFlavour);
        gone.editorHooks.editor = &editor;
        gone.subProject->showBoardingInstructions();
    }
    EXPECT_TRUE (welcomeBoxesBecome (ui, 2));
}

TEST_F (ChordRowView, AMarkerThatCannotBeWrittenStillLetsTheBoxShow)
{
    const auto marker = LoadSave::settingsDirectory().getChildFile ("instructionsShown.dat");
    // A non-empty folder at the marker path keeps the marker file from being written.
    ASSERT_TRUE (marker.createDirectory().wasOk());   // a folder that is not empty can't be replaced by a file
    ASSERT_TRUE (marker.getChildFile ("keep").replaceWithText ("x"));
    model->editorHooks.editor = &editor;

    sub->showBoardingInstructions();
    EXPECT_TRUE (welcomeBoxesBecome (ui, 1));

    PluginModel next (chordRowFlavour);
    next.editorHooks.editor = &editor;
    next.subProject->showBoardingInstructions();
    // With no marker written, a new instance shows the box again; once per machine cannot be kept,
    // but the box is never lost.
    EXPECT_TRUE (welcomeBoxesBecome (ui, 2));
}

//==============================================================================
TEST_F (ChordRowView, TheViewIsMadeOnceAndOutlivesTheScreensThatShowIt)
{
    // The SafePointer becomes null when the view is deleted, which is what the last check relies
    // on.
    juce::Component::SafePointer<juce::Component> kept (view);

    // Each screen lives only for one pass of the loop, like an editor that is opened and closed.
    for (int editor = 0; editor < 2; ++editor)
    {
        MainScreenComponent screen (model.get());
        screen.setSize (900, 560);
        EXPECT_EQ (SubProjectViewBuilder::ensureViewFor (*model), view);
        EXPECT_EQ (view->getParentComponent(), &screen);
        // The view sits below the screen's top 50 pixels, at the size the fixture gave it.
        EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (0, 50, 900, 510));
    }

    // Destroying a screen detaches the view without deleting it.
    EXPECT_EQ (view->getParentComponent(), nullptr);
    ASSERT_NE (kept, nullptr);

    // The view goes with the sub-project and stops listening first.
    model.reset();
    EXPECT_EQ (kept, nullptr);
}

//==============================================================================
class ChordRowEditor : public EditorFixture {};

TEST_F (ChordRowEditor, TheFirstEditorOfAMachineShowsTheWelcomeBoxOverTheView)
{
    auto& editor = open (chordRowFlavour);
    ASSERT_TRUE (pumpUntil ([&] { return ui.boxes.size() > 0; }));
    EXPECT_EQ (ui.boxes.getReference (0).title, "Welcome!");
    EXPECT_EQ (ui.boxes.getReference (0).owner, &editor);

    auto* view = dynamic_cast<SubProjectTonalyxComponent*> (model().subProject->mainComponent);
    ASSERT_NE (view, nullptr);
    EXPECT_TRUE (view->isVisible());
    // The view shown is inside the same editor the welcome box is shown over.
    EXPECT_EQ (view->findParentComponentOfClass<ArdentixAudioProcessorEditor>(), &editor);

    // A second editor of the same instance and a new instance keep quiet.
    openEditor();
    makeProcessor (chordRowFlavour);
    openEditor();
    // A fixed wait gives any second box a chance to appear before the count is checked.
    MessageRecorder::pump (100);   // a fixed time: no second welcome box
    EXPECT_EQ (ui.boxes.size(), 1);
}
