#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <memory>

#include "model/PatternTransformer.h"

class RenderModel;
class GeneratorModel;
class PatchModel;
class PatchPageModel;
class PageModel;
class PatternModel;
class PatternCollections;
struct RenderSettings;

// The working state of one run of a page script: the scratch page, the current target,
// slots, tmp vars, the page random, the event filter and position and the fixed result.
// Made at the start of a run and given up at its end.
struct PageScriptState
{
    // The text a script makes (a tmp var, the debug display) is at most this long, and
    // filling in its placeholders makes a statement at most twice this much longer than
    // written: a script that doubles a tmp var line by line would need memory without end.
    static constexpr int maxTextLength = 64 * 1024;
    static constexpr int maxFilledInGrowth = 2 * maxTextLength;

    PageScriptState (PatchPageModel& record, RenderModel& model, const RenderSettings* settings);
    ~PageScriptState();

    PatchPageModel& record;
    PatchModel& preset;
    RenderModel& model;                   // owns the scratch page's patterns
    GeneratorModel* generator = nullptr;  // may be null (tools, tests)
    const RenderSettings* settings = nullptr;

    PageModel* page = nullptr;            // the scratch page (owned by the record)
    std::unique_ptr<PatternTransformer> target;

    std::array<juce::String, 6> slots;    // "0|-|-|-" at the start
    juce::String multiStringSlot;
    std::array<juce::String, 4> tmpVars;  // TmpVarA to TmpVarD

    juce::Random pageRandom;
    int pageSeed = 0;

    double eventFilterProbability = 1.0;
    int eventFilterMaxNumberOfEvents = 10000;

    int eventPosition = 0;
    int eventPositionRangeStart = 0;
    int eventPositionInCurrentSteps = 0;
    int eventPositionRangeStartInCurrentSteps = 0;
    double eventPositionRelative = 0.0;
    double eventPositionRangeStartRelative = 0.0;

    bool fixedResult = true;

    bool selectBlockOpen = false;
    juce::StringArray selectBlockLines;
    juce::Array<int> selectBlockLineNumbers;

    int lineNumber = 0;        // the line being run, from 1
    juce::String errorText;    // why the run stopped before its end; empty when it did not
    int errorLine = 0;         // the line at which it stopped


    //==============================================================================
    // The current target's pattern; null without a target.
    PatternModel* pattern() const noexcept;
    // Read from the render's settings, else from the generator (0 / null without one).
    int hashCodeForChordsAndScale() const;
    const PatternCollections* collections() const;
    const juce::StringPairArray* developerMap() const;
    bool devMode() const;
    int generationLength() const;
    // The number of steps the target's pattern plays over the render, at most 512.
    int currentRunNumberOfSteps() const;
    // A random entry of a collection (page random); empty, drawing nothing, when the
    // collection is missing or empty.
    juce::String randomPickFrom (const juce::String& collectionName);
    // abs (next int) of the page random as unsigned, modulo n (n > 0).
    int nextIndex (int n);
    // Seeds the page random from a seed text as the page seed is made; returns the seed.
    int seedFromText (const juce::String& seedText);
    static juce::uint32 absoluteValue (int value) noexcept;
    // Ends the run at the current line, with the reason; the first reason is kept.
    void stop (const juce::String& reason);
    bool stopped() const noexcept { return errorLine != 0; }

    JUCE_DECLARE_NON_COPYABLE (PageScriptState)
};
