#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>
#include <atomic>
#include <memory>

#include "subprojects/PerPageValues.h"

namespace juce { class Component; class XmlElement; }
class SubProject;
class SubProjectParameter;

// What a parameter needs of the control that shows it (a slider, combo box or button of
// the sub-project's view). The view layer implements it; its callbacks call setValue,
// toggleClicked, performAction or captionClicked on the parameter.
class SubProjectParameterControl
{
public:
    virtual ~SubProjectParameterControl() = default;

    // Shows the value of the parameter's current page without calling back into it.
    virtual void showValue (SubProjectParameter& parameter) = 0;

    // The combo-box entries were replaced (SubProjectParameterString::replaceValues).
    virtual void entriesChanged (SubProjectParameter&) {}

    // The control and its caption, for the sub-project's view to add and place.
    virtual juce::Component* getComponent() { return nullptr; }
    virtual juce::Component* getCaption()   { return nullptr; }
};

// One setting of a sub-project with one value per page. The parameter sends its messages
// to itself: "valueChange" (a change on the current page made with notification, or a
// caption click), "valueChangeWithoutNewRndGenerate" (constructed, reset, loaded) and
// "changePageNumber" (its current page moved). On each of them it shows its value in its
// control and restarts the sub-project's parameter timer; "valueChange" also draws a new
// seed for the page when newSeedOnValueChange is set.
//
// Page -1 in every operation means the parameter's current page.
// Threads: message thread, except that currentPage is moved by a page switch that may
// run on the audio thread.
class SubProjectParameter : public juce::ActionBroadcaster,
                            public juce::ActionListener
{
public:
    static constexpr const char* valueChangeMessage = "valueChange";
    static constexpr const char* valueChangeWithoutNewSeedMessage = "valueChangeWithoutNewRndGenerate";
    static constexpr const char* changePageNumberMessage = "changePageNumber";

    SubProjectParameter (SubProject* owner, const juce::String& key, const juce::String& displayName,
                         int width, int height, int x, int y);
    ~SubProjectParameter() override;

    //==============================================================================
    // Sets the page's value to the default (pages 0 to 11 only), then sends
    // "valueChangeWithoutNewRndGenerate".
    virtual void init (int page) = 0;
    virtual juce::String getValueType() const = 0;
    // "key: value; " as it goes into the checksum text.
    virtual juce::String getString (int page) const = 0;
    virtual bool isDefaultValue (int page) const = 0;
    virtual bool showsDisplayName() const { return showDisplayName; }

    // The value as an attribute of the page's "subProject" element, named by the key.
    virtual void writeToXml (juce::XmlElement& xml, int page) const = 0;
    // Takes the attribute (the default when it is missing) without notification.
    virtual void readFromXml (const juce::XmlElement& xml, int page) = 0;

    // The caption's click: resets the current page's value and sends "valueChange",
    // unless resetOnCaptionClick is clear.
    void captionClicked();

    // Takes ownership of the control and lets it show the current value.
    void setControl (std::unique_ptr<SubProjectParameterControl> newControl);

    int resolvePage (int page) const noexcept { return page == -1 ? currentPage.load() : page; }

    void actionListenerCallback (const juce::String& message) override;

    //==============================================================================
    bool excludeFromChecksum = false;
    bool includeDefaultInChecksum = true;
    bool newSeedOnValueChange = true;
    bool isVisible = true;
    juce::String key;
    juce::String displayName;
    juce::Rectangle<int> bounds;        // of the control in the sub-project's view
    std::atomic<int> currentPage { 0 };
    bool showDisplayName = false;
    juce::Rectangle<int> labelBounds;   // of the caption
    bool labelLeftAligned = false;      // caption text left-aligned instead of centred
    bool resetOnCaptionClick = true;
    std::unique_ptr<SubProjectParameterControl> control;
    SubProject* subProject = nullptr;

protected:
    // Appends the parameter to the sub-project's list and sends
    // "valueChangeWithoutNewRndGenerate"; each kind calls it at the end of its constructor.
    void registerWithSubProject();
    void showValueInControl();

    JUCE_DECLARE_NON_COPYABLE (SubProjectParameter)
};

//==============================================================================
// A number set with a slider (step 0.01).
class SubProjectParameterDouble : public SubProjectParameter
{
public:
    SubProjectParameterDouble (SubProject* owner, const juce::String& key, const juce::String& displayName,
                               int width, int height, int x, int y,
                               double minValue, double maxValue, double defaultValue,
                               const juce::String& valueSuffix = {});

    double getValue (int page) const { return values.get (resolvePage (page)); }
    // Stores a value that differs from the page's (NaN always differs), unclamped;
    // "valueChange" when it is the current page and notify is set.
    void setValue (double value, int page, bool notify);

    void init (int page) override;
    juce::String getValueType() const override { return "double"; }
    juce::String getString (int page) const override;
    bool isDefaultValue (int page) const override;
    void writeToXml (juce::XmlElement& xml, int page) const override;
    void readFromXml (const juce::XmlElement& xml, int page) override;

    // The general decimal form with six significant digits ("0.5", "0.123457", "1.23457e+06"),
    // whatever the process locale.
    static juce::String numberText (double value);

    double minValue, maxValue, defaultValue;
    juce::String valueSuffix;
    PerPageValues<double> values;
};

//==============================================================================
// A whole number set with a slider (step 1).
class SubProjectParameterInt : public SubProjectParameter
{
public:
    SubProjectParameterInt (SubProject* owner, const juce::String& key, const juce::String& displayName,
                            int width, int height, int x, int y,
                            int minValue, int maxValue, int defaultValue,
                            const juce::String& valueSuffix = {});

    int getValue (int page) const { return values.get (resolvePage (page)); }
    void setValue (int value, int page, bool notify);

    void init (int page) override;
    juce::String getValueType() const override { return "int"; }
    juce::String getString (int page) const override;
    bool isDefaultValue (int page) const override;
    void writeToXml (juce::XmlElement& xml, int page) const override;
    void readFromXml (const juce::XmlElement& xml, int page) override;

    int minValue, maxValue, defaultValue;
    juce::String valueSuffix;
    PerPageValues<int> values;
};

//==============================================================================
// A text chosen from a list: a combo box ("combobox", "comboboxWithArrows"), a toggle
// button between two states ("button": off state entry 0; "buttonInv": off state entry 1)
// or no control at all ("hidden" and any other style).
class SubProjectParameterString : public SubProjectParameter
{
public:
    SubProjectParameterString (SubProject* owner, const juce::String& key, const juce::String& displayName,
                               int width, int height, int x, int y,
                               const juce::StringArray& entries, const juce::String& defaultValue,
                               const juce::String& style);

    juce::String getValue (int page) const { return values.get (resolvePage (page)); }
    void setValue (const juce::String& value, int page, bool notify);

    void init (int page) override;
    juce::String getValueType() const override { return "string"; }
    juce::String getString (int page) const override;
    bool isDefaultValue (int page) const override;
    bool showsDisplayName() const override;
    void writeToXml (juce::XmlElement& xml, int page) const override;
    void readFromXml (const juce::XmlElement& xml, int page) override;

    bool isComboBoxStyle() const { return style == "combobox" || style == "comboboxWithArrows"; }
    bool isButtonStyle() const   { return style == "button" || style == "buttonInv"; }

    // The toggle button: on while the current page's value differs from firstState; a
    // click switches between the two states.
    bool isToggleOn() const { return getValue (-1) != firstState; }
    void toggleClicked();

    // New combo-box entries (combo-box styles only): every non-empty entry becomes an item
    // with its index + 1 as id; "----" is an ordinary item here. Values are kept.
    void replaceValues (const juce::StringArray& newEntries);

    // An item of the combo box: separators (entries starting with "----" as constructed)
    // use up an id but are drawn as a line.
    struct ComboItem
    {
        int id = 0;
        juce::String text;
        bool isSeparator = false;
    };

    juce::String defaultValue;
    juce::String firstState, secondState;
    PerPageValues<juce::String> values;
    juce::StringArray entries;
    juce::Array<ComboItem> comboItems;
    juce::String style;
};

//==============================================================================
// A text per page that belongs to an action button ("button" style) rather than to a
// choice: setting it sends nothing, and its messages only recompute the state.
class SubProjectStateComponent : public SubProjectParameter
{
public:
    SubProjectStateComponent (SubProject* owner, const juce::String& key, const juce::String& displayName,
                              int width, int height, int x, int y,
                              const juce::String& defaultValue, const juce::String& style);

    virtual void calculateDataString (int page) = 0;
    virtual void performAction() = 0;
    virtual void triggerDrawing() = 0;

    juce::String getValue (int page) const { return values.get (resolvePage (page)); }
    // Stores a differing text silently (no message, no seed, no timer).
    void setValue (const juce::String& value, int page, bool notify);

    void init (int page) override;
    juce::String getValueType() const override { return "stateComponent"; }
    juce::String getString (int page) const override;
    bool isDefaultValue (int page) const override;
    bool showsDisplayName() const override;
    void writeToXml (juce::XmlElement& xml, int page) const override;
    void readFromXml (const juce::XmlElement& xml, int page) override;

    void actionListenerCallback (const juce::String& message) override;

    juce::String defaultValue;
    PerPageValues<juce::String> values;
    juce::String style;
};
