/*
 * Holds the plug-in window's views as children: the main screen, the pattern page, the generator
 * or identity view, the MIDI converter and the news banner. Every view except the banner is
 * stretched to fill the frame. The model's flavour and identity flags decide which views are
 * visible at the start, and other code shows and hides them afterwards. The frame also links
 * itself to the model: it installs the converter dialog hook, listens to the news service, and
 * puts an escape-key listener on the top-level window that cancels the first open editor, in a
 * fixed order.
 */
#include "ui/frame/FullScreenComponent.h"

#include "core/PluginModel.h"
#include "library/TvlUpdatesAndMessages.h"
#include "ui/generator/GeneratorViewWrapperComponent.h"
#include "ui/generator/alverine/AlverineMainComponentHolder.h"
#include "ui/patterneditor/PatternExtraDataComponent.h"

FullScreenComponent::FullScreenComponent (PluginModel* m)
    : model (m), mainScreen (m), patternPage (m), newsBanner (m->updatesAndMessages.get())
{
    jassert (model != nullptr);

    mainScreen.setComponentID (mainScreenId);
    patternPage.setComponentID (patternPageId);
    newsBanner.setComponentID (newsBannerId);

    // The generator and the converter flavours cover the window with their own view.
    mainScreen.setVisible (! (model->isFlavour ("2") || model->isFlavour ("3")));
    // addChildComponent keeps each view's own visibility, so the pattern page starts hidden unless
    // something shows it.
    addChildComponent (mainScreen);
    addChildComponent (patternPage);

    juce::Component* ownView = nullptr;

    // The identity takes precedence over flavour "2", so with it the generator view is never
    // built. Without a generator, a blank component fills the slot.
    if (model->isAlverineIdentity)
    {
        // The identity's frame works on the generator, which only flavour "2" has.
        if (model->generatorModel != nullptr)
            alverineSlot = std::make_unique<AlverineMainComponentHolder> (model);
        else
            alverineSlot = std::make_unique<juce::Component>();

        alverineSlot->setComponentID (alverineHolderId);
        ownView = alverineSlot.get();
    }
    else if (model->isFlavour ("2") && model->generatorModel != nullptr)
    {
        generatorSlot = std::make_unique<GeneratorViewWrapperComponent> (model);
        generatorSlot->setComponentID (generatorViewId);
        ownView = generatorSlot.get();
    }

    if (ownView != nullptr)
    {
        // The view stays hidden while the settings folder cannot be written. In flavour "2", paint
        // then draws the error text in its place.
        ownView->setVisible (! model->settingsFolderNotWritable);
        addChildComponent (ownView);
    }

    // Every slot ends up non-null, because resized sets bounds through both pointers without
    // checking them.
    for (auto* slot : { &generatorSlot, &alverineSlot })
    {
        if (*slot == nullptr)
        {
            *slot = std::make_unique<juce::Component>();
            addChildComponent (slot->get());
        }
    }

    addChildComponent (newsBanner);

    // The news service makes one pass per instance; later editors show what it found.
    auto& news = *model->updatesAndMessages;
    news.addActionListener (this);

    // While passCounter is below 1, the service is started. Otherwise the banner is shown at once
    // if an earlier pass left information to show.
    if (news.passCounter < 1)
        news.startThread();
    else if (news.showInformation)
        showNewsBanner();

    // The second argument is 0 in flavour "3" and 1 otherwise. handleEscapeKey cancels the
    // converter only in mode 1.
    midiConverter = std::make_unique<MidiConverterComponent> (model, model->isFlavour ("3") ? 0 : 1);
    midiConverter->setComponentID (midiConverterId);
    midiConverter->setVisible (model->isFlavour ("3"));
    addChildComponent (*midiConverter);
    // The hook captures this; the destructor sets the hook back to null.
    model->editorHooks.showMidiConverterDialog = [this] { showMidiConverter(); };

    // Made with the frame rather than on its first paint, so nothing is added while painting.
    PatternExtraDataComponent::createInstanceIfNeeded (model, *this);
}

FullScreenComponent::~FullScreenComponent()
{
    // Closing the editor over an open import gives the pattern back as it was.
    if (midiConverter->isVisible())
        midiConverter->doCancel();

    // Detaches from the window before the frame goes, so the window keeps no pointer to this
    // frame's escape listener.
    listenToTheWindowsKeys (nullptr);
    PatternExtraDataComponent::deleteInstance (model, *this);
    generatorSlot.reset();
    alverineSlot.reset();
    midiConverter.reset();
    model->editorHooks.showMidiConverterDialog = nullptr;
    model->updatesAndMessages->removeActionListener (this);
}

void FullScreenComponent::paint (juce::Graphics& g)
{
    // The main screen shows this text in flavours "0" and "1"; the generator's frame shows it here.
    if (model->isFlavour ("2") && model->settingsFolderNotWritable)
    {
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        g.drawMultiLineText (model->settingsFolderErrorText, 0, getHeight() / 2, getWidth(), juce::Justification::centred);
    }
}

void FullScreenComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    patternPage.setBounds (0, 0, w, h);
    // A 480 by 135 banner, centred horizontally, with 10 px of space below it. For example, in an
    // 800 by 600 frame it sits at (160, 455).
    newsBanner.setBounds ((w - 480) / 2, h - 145, 480, 135);

    for (auto* view : { generatorSlot.get(), alverineSlot.get(), static_cast<juce::Component*> (midiConverter.get()), static_cast<juce::Component*> (&mainScreen) })
        view->setBounds (0, 0, w, h);

    // Called after every child has its bounds.
    model->fullScreenWasLaidOut();
}

void FullScreenComponent::actionListenerCallback (const juce::String& message)
{
    // A second message while the banner is already up does not reload it.
    if (message == TvlUpdatesAndMessages::showInformationMessage && ! newsBanner.isVisible())
        showNewsBanner();
}

void FullScreenComponent::showNewsBanner()
{
    newsBanner.setDisplayFromModel();
    newsBanner.setVisible (true);
}

void FullScreenComponent::showMidiConverter()
{
    // Its place in the stack already puts it over the pattern editor.
    midiConverter->setVisible (true);
}

void FullScreenComponent::parentHierarchyChanged()
{
    // A frame without a parent would be its own top level, so null is passed instead and no key
    // listener is attached.
    listenToTheWindowsKeys (getParentComponent() != nullptr ? getTopLevelComponent() : nullptr);
}

void FullScreenComponent::listenToTheWindowsKeys (juce::Component* topLevel)
{
    // Attaching to the same window again is skipped, so the listener is never added twice.
    if (keysSource.getComponent() == topLevel)
        return;

    if (keysSource != nullptr)
        keysSource->removeKeyListener (&escapeKeyListener);

    keysSource = topLevel;

    if (topLevel != nullptr)
        topLevel->addKeyListener (&escapeKeyListener);
}

bool FullScreenComponent::handleEscapeKey()
{
    // The order sets the priority: the effects panel first, then the converter, then the pattern
    // page. One key press cancels only the first of them that is open.
    if (auto* effects = PatternExtraDataComponent::_instances[model]; effects != nullptr && effects->isVisible())
    {
        effects->cancel();
        return true;
    }

    if (midiConverter->isVisible() && midiConverter->mode == 1)
    {
        midiConverter->doCancel();
        return true;
    }

    if (patternPage.isVisible())
    {
        patternPage.doCancel();
        return true;
    }

    // Returning false leaves the key unhandled, so it goes on to the window's other listeners.
    return false;
}

bool FullScreenComponent::EscapeKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return key == juce::KeyPress::escapeKey && frame.handleEscapeKey();
}
