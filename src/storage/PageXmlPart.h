#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// A part of every "page" element that is written and read by its owner rather than by
// the page files: the sub-project's "subProject" child.
class PageXmlPart
{
public:
    virtual ~PageXmlPart() = default;

    // The name written as "projectName"; an element of another name is refused.
    virtual juce::String getProjectName() const = 0;

    // The element for page index (-1: the current page).
    virtual std::unique_ptr<juce::XmlElement> getXmlForPage (int index) = 0;

    // Reads the element into page (-1: the current page). False when refused; then
    // everything stays as it was and getLoadErrorText() says why.
    virtual bool setFromXml (const juce::XmlElement& xml, int page) = 0;
    virtual juce::String getLoadErrorText() const = 0;
};
