#pragma once

#include <functional>
#include <memory>

#include "subprojects/SubProjectParameter.h"

class SubProjectTonalyx;
class PageModel;

// Receives the result of an editor that another view opened.
class CallBackReceiver
{
public:
    virtual ~CallBackReceiver() = default;
    virtual void callback (juce::String result) = 0;
    virtual void finalize (juce::String result) = 0;
};

// The "Edit" button of a chord row. Its state per page is the concept it last looked at,
// "|" and "editable" (the concept has exactly one file, which holds one active pattern)
// or "noneditable". Choosing another concept clears the row's own pattern.
// The click (performAction) opens the pattern page editor; that belongs to the view
// layer, which sets onAction and reports the editor's result through callback/finalize.
class EditButton : public SubProjectStateComponent,
                   public CallBackReceiver
{
public:
    EditButton (SubProjectTonalyx* owner, const juce::String& key, int width, int height, int x, int y,
                SubProjectParameterString& patternParameter, SubProjectParameterString& ownPatternParameter);
    ~EditButton() override;

    void calculateDataString (int page) override;
    void performAction() override;
    void triggerDrawing() override;

    // The confirmed pattern string becomes the row's own pattern (empty: the concept's).
    void callback (juce::String result) override;
    // Regenerates the page with its seed.
    void finalize (juce::String result) override;

    bool isEditable() const;
    bool hasOwnPattern() const { return ownPattern.getValue (-1).isNotEmpty(); }

    std::function<void (EditButton&)> onAction;

    SubProjectParameterString& pattern;
    SubProjectParameterString& ownPattern;
    SubProjectTonalyx& tonalyx;

private:
    std::unique_ptr<PageModel> scratchPage;
};

// The "CFX" button of a row (and "Page CFX" of the page): edits an input transformation
// text kept in a hidden parameter. Its state is always "clickable". The click opens the
// input-transformation editor (view layer, through onAction), which reports through
// callback/finalize.
class InputTransformButton : public SubProjectStateComponent,
                             public CallBackReceiver
{
public:
    InputTransformButton (SubProjectTonalyx* owner, const juce::String& key, const juce::String& displayName,
                          int width, int height, int x, int y, SubProjectParameterString& dataParameter);

    void calculateDataString (int page) override;
    void performAction() override;
    void triggerDrawing() override;
    void callback (juce::String result) override;
    void finalize (juce::String result) override;

    bool hasTransformation() const { return data.getValue (-1).isNotEmpty(); }

    std::function<void (InputTransformButton&)> onAction;

    SubProjectParameterString& data;
    SubProjectTonalyx& tonalyx;
};
