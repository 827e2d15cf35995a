/*
 * The parameter kinds of a sub-project are a double, an int, a string shown as a combo box or a
 * two-state button, and a text state component, each keeping one value per page. Each registers
 * itself in its sub-project's parameters array and listens to its own messages. A message
 * therefore redraws the control, may draw a new seed and restarts the sub-project's timer. The
 * double, int and string kinds store through storeValue, and all four reset through initToDefault.
 * Each writes its value as the XML attribute named by its key and as a "key: value; " checksum
 * text.
 */
#include "subprojects/SubProjectParameter.h"
#include "subprojects/SubProjectBase.h"
#include "tools/LeadingNumbers.h"
#include "tools/StringTools.h"


namespace
{
// The setValue of the kinds that notify: stores a value that differs from the page's and
// sends "valueChange" when it is the current page and notify is set.
template <typename Parameter, typename Value>
void storeValue (Parameter& parameter, const Value& value, int page, bool notify)
{
    const int p = parameter.resolvePage (page);

    if (value == parameter.values.get (p))   // NaN never compares equal, so it always counts as a change
        return;

    parameter.values.set (p, value);

    // Values stored for other pages notify nothing; their controls catch up on the page-change
    // message.
    if (notify && p == parameter.currentPage.load())
        parameter.sendActionMessage (SubProjectParameter::valueChangeMessage);
}

// The init of every kind: the default on pages 0 to 11, then the message in any case.
template <typename Parameter>
void initToDefault (Parameter& parameter, int page)
{
    const int p = parameter.resolvePage (page);

    if (juce::isPositiveAndBelow (p, PerPageValues<decltype (parameter.defaultValue)>::numPages))
        parameter.values.set (p, parameter.defaultValue);

    // Through the parameter's own listener this redraws and restarts the timer without a new seed.
    parameter.sendActionMessage (SubProjectParameter::valueChangeWithoutNewSeedMessage);
}
} // namespace

//==============================================================================
SubProjectParameter::SubProjectParameter (SubProject* owner, const juce::String& k, const juce::String& name,
                                          int width, int height, int x, int y)
    : key (k), displayName (name), bounds (x, y, width, height), subProject (owner)
{
}

SubProjectParameter::~SubProjectParameter()
{
    removeActionListener (this);

    // Leaving the array takes the parameter out of checksums, XML and page moves.
    if (subProject != nullptr)
        subProject->parameters.removeFirstMatchingValue (this);
}

void SubProjectParameter::registerWithSubProject()
{
    // Listening to itself routes every message it sends through actionListenerCallback below.
    addActionListener (this);

    if (subProject != nullptr)
        subProject->parameters.add (this);

    // The message is delivered later on the message thread. It redraws then and, once the
    // sub-project responds to changes, starts the timer.
    sendActionMessage (valueChangeWithoutNewSeedMessage);
}

void SubProjectParameter::setControl (std::unique_ptr<SubProjectParameterControl> newControl)
{
    control = std::move (newControl);
    // A new control shows the current value at once.
    showValueInControl();
}

void SubProjectParameter::showValueInControl()
{
    if (control != nullptr)
        control->showValue (*this);
}

void SubProjectParameter::captionClicked()
{
    if (! resetOnCaptionClick)
        return;

    // init sends the message without a new seed; the valueChange after it also draws a new seed
    // when newSeedOnValueChange is set.
    init (-1);
    sendActionMessage (valueChangeMessage);
}

void SubProjectParameter::actionListenerCallback (const juce::String& message)
{
    // Every message redraws, whatever its kind.
    showValueInControl();

    if (subProject == nullptr)
        return;

    // Only a plain value change can draw a new seed; page-change and without-new-seed messages
    // keep the seed.
    if (message == valueChangeMessage && newSeedOnValueChange)
        subProject->createNewRndSeed();

    // Example: a parameter whose value type is "string" restarts the timer at 2 ms, any other at
    // parameterChangeDelayMs (400 unless changed). Each restart resets a pending tick.
    if (subProject->respondsToParameterChanges)
        subProject->startTimer (getValueType() == "string" ? 2 : subProject->parameterChangeDelayMs);
}

//==============================================================================
SubProjectParameterDouble::SubProjectParameterDouble (SubProject* owner, const juce::String& k, const juce::String& name,
                                                      int width, int height, int x, int y,
                                                      double minV, double maxV, double defaultV,
                                                      const juce::String& suffix)
    : SubProjectParameter (owner, k, name, width, height, x, y),
      minValue (minV), maxValue (maxV), defaultValue (defaultV), valueSuffix (suffix), values (defaultV)
{
    // Registration runs in the derived constructor, after values and bounds are set.
    registerWithSubProject();
}

void SubProjectParameterDouble::setValue (double value, int page, bool notify)
{
    storeValue (*this, value, page, notify);
}

void SubProjectParameterDouble::init (int page)
{
    initToDefault (*this, page);
}

juce::String SubProjectParameterDouble::numberText (double value)
{
    // The checksum must not change with the locale a host sets (a decimal comma).
    return StringTools::toGeneralNumberText (value);
}

juce::String SubProjectParameterDouble::getString (int page) const
{
    return key + ": " + numberText (getValue (page)) + "; ";
}

bool SubProjectParameterDouble::isDefaultValue (int page) const
{
    // Exact comparison: a value that only rounds to the default still counts as changed.
    return getValue (page) == defaultValue;
}

void SubProjectParameterDouble::writeToXml (juce::XmlElement& xml, int page) const
{
    xml.setAttribute (key, getValue (page));
}

void SubProjectParameterDouble::readFromXml (const juce::XmlElement& xml, int page)
{
    // A missing attribute reads as the default. Reading never notifies, and the caller sends the
    // messages afterwards.
    setValue (LeadingNumbers::readDoubleAttribute (xml, key, defaultValue), page, false);
}

//==============================================================================
SubProjectParameterInt::SubProjectParameterInt (SubProject* owner, const juce::String& k, const juce::String& name,
                                                int width, int height, int x, int y,
                                                int minV, int maxV, int defaultV, const juce::String& suffix)
    : SubProjectParameter (owner, k, name, width, height, x, y),
      minValue (minV), maxValue (maxV), defaultValue (defaultV), valueSuffix (suffix), values (defaultV)
{
    registerWithSubProject();
}

void SubProjectParameterInt::setValue (int value, int page, bool notify)
{
    storeValue (*this, value, page, notify);
}

void SubProjectParameterInt::init (int page)
{
    initToDefault (*this, page);
}

juce::String SubProjectParameterInt::getString (int page) const
{
    return key + ": " + juce::String (getValue (page)) + "; ";
}

bool SubProjectParameterInt::isDefaultValue (int page) const
{
    return getValue (page) == defaultValue;
}

void SubProjectParameterInt::writeToXml (juce::XmlElement& xml, int page) const
{
    xml.setAttribute (key, getValue (page));
}

void SubProjectParameterInt::readFromXml (const juce::XmlElement& xml, int page)
{
    // A missing attribute gives the default instead of a parsed number.
    setValue (xml.hasAttribute (key) ? LeadingNumbers::readInt (xml.getStringAttribute (key)) : defaultValue,
              page, false);
}

//==============================================================================
SubProjectParameterString::SubProjectParameterString (SubProject* owner, const juce::String& k, const juce::String& name,
                                                      int width, int height, int x, int y,
                                                      const juce::StringArray& list, const juce::String& defaultV,
                                                      const juce::String& controlStyle)
    : SubProjectParameter (owner, k, name, width, height, x, y),
      defaultValue (defaultV), values (defaultV), entries (list), style (controlStyle)
{
    // With fewer than two entries, firstState and secondState are not set here.
    if (list.size() >= 2)
    {
        // Example: entries {"off", "on"} give firstState "off" and secondState "on"; style
        // "buttonInv" swaps them.
        const bool inverted = style == "buttonInv";
        firstState = list[inverted ? 1 : 0];
        secondState = list[inverted ? 0 : 1];
    }

    // Combo item IDs start at 1, and an entry beginning with "----" is added with its flag set.
    if (isComboBoxStyle())
        for (int i = 0; i < list.size(); ++i)
            comboItems.add ({ i + 1, list[i], list[i].startsWith ("----") });

    registerWithSubProject();
}

void SubProjectParameterString::setValue (const juce::String& value, int page, bool notify)
{
    storeValue (*this, value, page, notify);
}

void SubProjectParameterString::init (int page)
{
    initToDefault (*this, page);
}

juce::String SubProjectParameterString::getString (int page) const
{
    return key + ": " + getValue (page) + "; ";
}

bool SubProjectParameterString::isDefaultValue (int page) const
{
    return getValue (page) == defaultValue;
}

bool SubProjectParameterString::showsDisplayName() const
{
    // Button styles never show the name, whatever showDisplayName says.
    return isButtonStyle() ? false : showDisplayName;
}

void SubProjectParameterString::writeToXml (juce::XmlElement& xml, int page) const
{
    xml.setAttribute (key, getValue (page));
}

void SubProjectParameterString::readFromXml (const juce::XmlElement& xml, int page)
{
    setValue (xml.getStringAttribute (key, defaultValue), page, false);
}

void SubProjectParameterString::toggleClicked()
{
    // Any value other than firstState, including one loaded from XML, toggles to firstState.
    setValue (getValue (-1) == firstState ? secondState : firstState, -1, true);
}

void SubProjectParameterString::replaceValues (const juce::StringArray& newEntries)
{
    if (! isComboBoxStyle())
        return;

    entries = newEntries;
    comboItems.clearQuick();

    // Empty entries are skipped, but IDs keep their index, so {"a", "", "b"} gives IDs 1 and 3.
    // Unlike the constructor, this never sets the flag.
    for (int i = 0; i < newEntries.size(); ++i)
        if (newEntries[i].isNotEmpty())
            comboItems.add ({ i + 1, newEntries[i], false });

    // The control rebuilds its list from the new items.
    if (control != nullptr)
        control->entriesChanged (*this);
}

//==============================================================================
SubProjectStateComponent::SubProjectStateComponent (SubProject* owner, const juce::String& k, const juce::String& name,
                                                    int width, int height, int x, int y,
                                                    const juce::String& defaultV, const juce::String& controlStyle)
    : SubProjectParameter (owner, k, name, width, height, x, y),
      defaultValue (defaultV), values (defaultV), style (controlStyle)
{
    registerWithSubProject();
}

// The notify flag is ignored, so storing derived state sends no message and cannot re-enter
// calculateDataString.
void SubProjectStateComponent::setValue (const juce::String& value, int page, bool)
{
    const int p = resolvePage (page);

    if (value != values.get (p))
        values.set (p, value);
}

void SubProjectStateComponent::init (int page)
{
    initToDefault (*this, page);
}

juce::String SubProjectStateComponent::getString (int page) const
{
    return key + ": " + getValue (page) + "; ";
}

bool SubProjectStateComponent::isDefaultValue (int page) const
{
    return getValue (page) == defaultValue;
}

bool SubProjectStateComponent::showsDisplayName() const
{
    // Only the exact style "button" hides the name.
    return style == "button" ? false : showDisplayName;
}

void SubProjectStateComponent::writeToXml (juce::XmlElement& xml, int page) const
{
    xml.setAttribute (key, getValue (page));
}

void SubProjectStateComponent::readFromXml (const juce::XmlElement& xml, int page)
{
    setValue (xml.getStringAttribute (key, defaultValue), page, false);
}

void SubProjectStateComponent::actionListenerCallback (const juce::String&)
{
    // Registration, init, page moves and finalize all arrive here. Without a control, the state is
    // not recalculated.
    if (control != nullptr)
        calculateDataString (-1);
}
