#include "generator/PageScriptInterpreter.h"

#include "core/PluginModel.h"
#include "generator/PageScriptActions.h"
#include "generator/PageScriptState.h"
#include "generator/PatchModel.h"
#include "generator/PatchPageModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LeadingNumbers.h"
#include "tools/StringTools.h"

namespace
{
enum class Condition { none, passes, fails };

juce::String afterFirstColon (const juce::String& text)
{
    return text.fromFirstOccurrenceOf (":", false, false).trim();
}

// Ticks made from script numbers, kept far from the int range's ends.
int toTicks (double value)
{
    return (int) juce::jlimit (-1.0e9, 1.0e9, value);
}

//==============================================================================
// Pattern queries of the conditions (steps 0 to length - 1)

bool hasNoteStep (const PatternModel& p)
{
    for (int i = 0; i < p.length; ++i)
        if (p.steps[i]->stepType == 2)
            return true;

    return false;
}

double meanNoteValue (const PatternModel& p)
{
    double sum = 0.0;
    int count = 0;

    for (int i = 0; i < p.length; ++i)
    {
        if (p.steps[i]->stepType == 2)
        {
            sum += p.steps[i]->noteValue;
            ++count;
        }
    }

    return count > 0 ? sum / count : 0.0;
}

bool isMonotonic (const PatternModel& p)
{
    for (int i = 0; i < p.length; ++i)
        if (p.steps[i]->stepType == 2 && p.steps[i]->noteValue != 0)
            return false;

    return true;
}

// The longest run of a note and the empty steps after it; with wrapAround the run open
// at the end goes on into the empty steps at the start.
int longestNoteRun (const PatternModel& p, bool wrapAround)
{
    constexpr int noRun = -100000;
    const int length = p.length;
    int leadingEmpty = 0;

    while (leadingEmpty < length && p.steps[leadingEmpty]->stepType == 0)
        ++leadingEmpty;

    int run = noRun;
    int longest = 0;

    for (int i = 0; i < length; ++i)
    {
        const int type = p.steps[i]->stepType;
        const bool last = i == length - 1;

        if (type == 2)
        {
            longest = juce::jmax (longest, run);
            run = 1;

            if (last && wrapAround)
                longest = juce::jmax (longest, 1 + leadingEmpty);
        }
        else if (type == 1)
        {
            longest = juce::jmax (longest, run);
            run = noRun;
        }
        else
        {
            ++run;

            if (last)
            {
                longest = juce::jmax (longest, run);

                if (wrapAround)
                    longest = juce::jmax (longest, run + leadingEmpty);
            }
        }
    }

    return longest;
}

bool maximumNoteRunPasses (const PatternModel& p, const juce::String& part)
{
    static const juce::String word ("IfMaximumNoteRunLength_"), wrap ("_considerStartingEmptySteps");

    const int n = LeadingNumbers::readInt (part.replace (word, "").replace (wrap, "")
                                              .removeCharacters ("<>="));
    const int longest = longestNoteRun (p, part.contains (wrap));

    return (part.containsChar ('=') && longest == n)
        || (part.containsChar ('>') && longest > n)
        || (part.containsChar ('<') && longest < n);
}

bool tmpVarPasses (const PageScriptState& s, const juce::String& part)
{
    const bool notEquals = part.contains ("NotEquals");
    auto value = part.replace ("NotEquals", "Equals");

    for (auto name : { "IfTmpVarAEquals_", "IfTmpVarBEquals_", "IfTmpVarCEquals_", "IfTmpVarDEquals_" })
        value = value.replace (name, "");

    value = value.removeCharacters (":").trim();

    const char* names[] = { "TmpVarA", "TmpVarB", "TmpVarC", "TmpVarD" };

    for (int i = 0; i < 4; ++i)
        if (part.contains (names[i]))
            return (s.tmpVars[(size_t) i] == value) != notEquals;

    return false;
}

//==============================================================================
// Chord-change events

struct Event
{
    int position;
    int previous;
};

bool chordChangeValuePasses (const ChordChangeInfo* change, int index, int low, int high)
{
    // Without a chord change (a progression without notes) the list of values is empty.
    const int count = change != nullptr ? change->noteMovements.size() : 0;

    if (index >= count)
        return true;

    if (index < 0)
        return false;

    const int value = change->noteMovements[index];
    return value >= low && value <= high;
}

// Rewrites "IfEventChordChange_(start, end, gap[, index, low, high]): rest" into one block
// of statements per event; false when the line is dropped.
bool rewriteChordChangeLine (PageScriptState& s, juce::String& line)
{
    s.fixedResult = false;

    const int close = line.indexOf ("):");

    if (close < 0)
        return false;

    const auto rest = line.substring (close + 2).trim();
    const auto arguments = StringTools::getStringArrayFromString (line.substring (0, close + 2)
                                                                      .replace ("IfEventChordChange_(", "")
                                                                      .replace ("):", "")
                                                                      .trim(),
                                                                  ",", false);

    if (arguments.size() < 3)
        return false;

    const double start = LeadingNumbers::readDouble (arguments[0]);
    const double end = LeadingNumbers::readDouble (arguments[1]);
    const double gap = LeadingNumbers::readDouble (arguments[2]);
    int index = 100, low = -1000, high = 1000;

    if (arguments.size() >= 6)
    {
        index = LeadingNumbers::readInt (arguments[3]);
        const int a = LeadingNumbers::readInt (arguments[4]);
        const int b = LeadingNumbers::readInt (arguments[5]);
        low = juce::jmin (a, b);
        high = juce::jmax (a, b);
    }

    const auto& preset = s.preset;
    const int length = preset.generationLength;
    const int rangeStart = toTicks (start * length);
    const int rangeEnd = toTicks (end * length);
    const int distance = toTicks (gap * preset.generationTimeFormat);
    int last = 0;
    juce::Array<Event> events;

    for (const auto& change : preset.chordChanges)
    {
        const int p = change.position;

        if (p < rangeStart || p > rangeEnd || p < 11)
            continue;

        if (p >= last + distance && chordChangeValuePasses (&change, index, low, high))
            events.add ({ p, last });

        last = p;
    }

    if (end > 1.0 && length >= last + distance
        && chordChangeValuePasses (preset.chordChanges.isEmpty() ? nullptr : &preset.chordChanges.getReference (0),
                                   index, low, high))
        events.add ({ length, last });

    if (s.eventFilterProbability < 1.0)
    {
        juce::Array<Event> kept;

        for (const auto& event : events)
            if (! (s.pageRandom.nextDouble() > s.eventFilterProbability))
                kept.add (event);

        events = kept;
    }

    while (events.size() > juce::jmax (0, s.eventFilterMaxNumberOfEvents))
        events.remove (s.nextIndex (events.size()));

    if (events.isEmpty())
        return false;

    juce::StringArray parts { "Action multiplyLengthUntilMinimumLength: currentRunNumberOfSteps",
                              "Action setPatternLength: currentRunNumberOfSteps" };

    for (const auto& event : events)
        parts.add ("Action setEventPosition: " + juce::String (event.position) + ", " + juce::String (event.previous)
                   + " THEN " + rest);

    line = parts.joinIntoString (" THEN ");
    return true;
}

//==============================================================================
// Tests the condition that line starts with; a passing one is cut off the line.
Condition testCondition (PageScriptState& s, juce::String& line)
{
    // Words of a fixed condition part, then words whose part runs to the first ":".
    static const char* const fixedWords[] = { "IfEmpty:", "IfHashCodeForChordsAndScaleIsSet:", "IfNoteLength16:",
                                              "IfNoteLength32:" };
    static const char* const openWords[] = { "IfNoteAverageBiggerThan_", "IfMaximumNoteRunLength_",
                                             "IfMultiStringSlotContainsSection_", "IfMultiStringSlotContainsData_",
                                             "IfTmpVar" };

    const auto* pattern = s.pattern();
    juce::String word;
    juce::String part;

    for (auto w : fixedWords)
        if (line.startsWith (w))
            word = part = w;

    if (word.isEmpty())
    {
        for (auto w : openWords)
        {
            if (line.startsWith (w))
            {
                word = w;
                const int colon = line.indexOfChar (':');

                if (colon < 0)
                    return Condition::fails;

                part = line.substring (0, colon + 1);
                break;
            }
        }
    }

    if (word.isEmpty() && line.startsWith ("IfMonotonic:"))
        word = part = "IfMonotonic:";

    if (word.isEmpty() && line.startsWith ("IfEventChordChange_("))
        return rewriteChordChangeLine (s, line) ? Condition::passes : Condition::fails;

    if (word.isEmpty())
        return Condition::none;

    bool passes = false;

    if (word == "IfEmpty:")
        passes = pattern != nullptr && ! hasNoteStep (*pattern);
    else if (word == "IfHashCodeForChordsAndScaleIsSet:")
    {
        passes = s.hashCodeForChordsAndScale() != 0;
        s.fixedResult = false;
    }
    else if (word == "IfNoteLength16:")
        passes = pattern != nullptr && pattern->noteLength == 24;
    else if (word == "IfNoteLength32:")
        passes = pattern != nullptr && pattern->noteLength == 12;
    else if (word == "IfNoteAverageBiggerThan_")
        passes = pattern != nullptr
              && meanNoteValue (*pattern) > LeadingNumbers::readDouble (part.substring (word.length()));
    else if (word == "IfMaximumNoteRunLength_")
        passes = pattern != nullptr && maximumNoteRunPasses (*pattern, part);
    else if (word == "IfMultiStringSlotContainsSection_")
    {
        const auto name = part.replace (word, "").removeCharacters (":").trim();
        passes = name.isNotEmpty() && s.multiStringSlot.contains ("!!" + name);
    }
    else if (word == "IfMultiStringSlotContainsData_")
    {
        const auto data = part.replace (word, "").removeCharacters (":").trim();
        passes = data.isNotEmpty() && s.multiStringSlot.contains (data);
    }
    else if (word == "IfTmpVar")
        passes = tmpVarPasses (s, part);
    else if (word == "IfMonotonic:")
        passes = pattern != nullptr && isMonotonic (*pattern);

    if (! passes)
        return Condition::fails;

    line = line.substring (part.length()).trim();
    return Condition::passes;
}

void applyLineSetting (PageScriptState& s, const juce::String& line)
{
    const auto value = afterFirstColon (line);
    // A value of its own; the statements after a "THEN" are not part of it.
    const auto ownValue = value.upToFirstOccurrenceOf ("THEN", false, false).trim();
    auto& record = s.record;

    if (line.startsWith ("Pitch:"))
    {
        record.pitch = LeadingNumbers::readInt (value);
    }
    else if (line.startsWith ("Velocity:"))
    {
        record.velocity = ownValue;

        if (ownValue.contains ("fixed"))
        {
            const int v = LeadingNumbers::readInt (ownValue.replace ("fixed", ""));
            s.preset.gainModificator = v >= 99 ? 1.0f : v >= 80 ? 1.15f : v >= 65 ? 1.45f : v >= 40 ? 2.0f : 3.0f;
        }
    }
    else if (line.startsWith ("Input:"))
    {
        record.input = ownValue;
    }
    else if (line.startsWith ("EventFilterReset"))
    {
        s.eventFilterProbability = 1.0;
        s.eventFilterMaxNumberOfEvents = 10000;
    }
    else if (line.startsWith ("EventFilterProbability:"))
    {
        s.eventFilterProbability = LeadingNumbers::readDouble (value);
    }
    else if (line.startsWith ("EventFilterMaxNumberOfEvents:"))
    {
        s.eventFilterMaxNumberOfEvents = LeadingNumbers::readInt (value);
    }
}

juce::String replacePlaceholders (PageScriptState& s, juce::String statement)
{
    const std::pair<const char*, juce::String> eventValues[] = {
        { "eventPositionRangeStartInCurrentSteps", juce::String (s.eventPositionRangeStartInCurrentSteps) },
        { "eventPositionRangeStartRelative", StringTools::toExactNumberText (s.eventPositionRangeStartRelative) },
        { "eventPositionRangeStart", juce::String (s.eventPositionRangeStart) },
        { "eventPositionInCurrentSteps", juce::String (s.eventPositionInCurrentSteps) },
        { "eventPositionRelative", StringTools::toExactNumberText (s.eventPositionRelative) },
        { "eventPosition", juce::String (s.eventPosition) },
    };

    // Event positions are positions in the render: a page that reads one is not fixed.
    if (statement.contains ("eventPosition"))
        s.fixedResult = false;

    for (const auto& placeholder : eventValues)
        statement = statement.replace (placeholder.first, placeholder.second);

    const char* tmpNames[] = { "tmpVarA", "tmpVarB", "tmpVarC", "tmpVarD" };

    for (size_t i = 0; i < 4; ++i)
        statement = statement.replace (tmpNames[i], s.tmpVars[i]);

    return statement;
}

void chooseTarget (PageScriptState& s, const juce::String& statement)
{
    const int n = LeadingNumbers::readInt (afterFirstColon (statement));
    s.target.reset();

    if (s.page == nullptr || n < 1)
        return;

    int found = 0;

    for (int id : s.page->patternIds)
    {
        auto* pattern = s.model.getPatternModelForId (id);

        if (pattern != nullptr && pattern->active != 0 && ++found == n)
        {
            s.target = std::make_unique<PatternTransformer> (&s.model, pattern, s.pageSeed);
            return;
        }
    }
}

void setEventPosition (PageScriptState& s, const juce::String& statement)
{
    const auto values = StringTools::getStringArrayFromString (afterFirstColon (statement), ",", false);

    if (values.isEmpty())
        return;

    s.eventPosition = LeadingNumbers::readInt (values[0]);
    s.eventPositionRangeStart = values.size() > 1 ? LeadingNumbers::readInt (values[1]) : 0;

    const auto* pattern = s.pattern();

    if (pattern == nullptr)
        return;

    const int length = s.generationLength();
    auto inSteps = [pattern] (int ticks) { return pattern->noteLength > 0 ? juce::jmin (512, ticks / pattern->noteLength) : 0; };
    auto relative = [length] (int ticks) { return length > 0 ? juce::jlimit (0.0, 1.0, (double) ticks / length) : 0.0; };

    s.eventPositionInCurrentSteps = inSteps (s.eventPosition);
    s.eventPositionRelative = relative (s.eventPosition);
    s.eventPositionRangeStartInCurrentSteps = inSteps (s.eventPositionRangeStart);
    s.eventPositionRangeStartRelative = relative (s.eventPositionRangeStart);
}

void setTmpVar (PageScriptState& s, const juce::String& statement)
{
    const auto name = statement.upToFirstOccurrenceOf (":", false, false).trim();
    const auto value = afterFirstColon (statement);
    const char* names[] = { "setTmpVarA", "setTmpVarB", "setTmpVarC", "setTmpVarD" };

    for (size_t i = 0; i < 4; ++i)
        if (name == names[i])
            s.tmpVars[i] = value;
}

void runAction (PageScriptState& s, const juce::String& statement)
{
    if (s.pattern() == nullptr || ! statement.contains ("Action "))
        return;

    const auto text = statement.replace ("Action ", "");
    const int colon = text.indexOfChar (':');

    if (colon < 0)
        return;

    const auto name = text.substring (0, colon).trim();
    auto arguments = text.substring (colon + 1).trim();

    if (arguments.contains ("currentRunNumberOfSteps"))
    {
        // The render's length decides the value: a page that reads it is not fixed.
        arguments = arguments.replace ("currentRunNumberOfSteps", juce::String (s.currentRunNumberOfSteps()));
        s.fixedResult = false;
    }

    PageScriptActions::run (s, name, arguments);
}

juce::StringArray splitIntoStatements (const juce::String& line)
{
    juce::StringArray statements;
    int from = 0;

    for (;;)
    {
        const int at = line.indexOf (from, "THEN");
        const auto piece = line.substring (from, at < 0 ? line.length() : at).trim();

        if (piece.isNotEmpty())
            statements.add (piece);

        if (at < 0)
            return statements;

        from = at + 4;
    }
}

// A line from its conditions on (step 2 of a line).
void runLineBody (PageScriptState& s, const juce::String& text)
{
    auto line = text.trim();

    for (;;)
    {
        const auto condition = testCondition (s, line);

        if (condition == Condition::fails)
            return;

        if (condition == Condition::none)
            break;
    }

    applyLineSetting (s, line);

    for (const auto& statement : splitIntoStatements (line))
        PageScriptInterpreter::runStatement (s, statement);
}
}

void PageScriptInterpreter::runScript (PageScriptState& state, const juce::String& script)
{
    juce::StringArray lines;
    lines.addLines (script.replace ("\r\n", "\n").replaceCharacter ('\r', '\n'));

    for (const auto& line : lines)
        runLine (state, line);
}

void PageScriptInterpreter::runLine (PageScriptState& s, const juce::String& line)
{
    if (s.selectBlockOpen)
    {
        if (line.contains ("EndOfSelectJustOne"))
        {
            s.selectBlockOpen = false;

            if (s.selectBlockLines.isEmpty())
                return;

            const auto chosen = s.selectBlockLines[s.nextIndex (s.selectBlockLines.size())];
            s.selectBlockLines.clear();
            runLineBody (s, chosen);
        }
        else if (line.trim().isNotEmpty())
        {
            s.selectBlockLines.add (line);
        }

        return;
    }

    if (line.contains ("EndOfSelectJustOne"))
        return;

    if (line.contains ("SelectJustOne"))
    {
        s.selectBlockOpen = true;
        return;
    }

    runLineBody (s, line);
}

void PageScriptInterpreter::runStatement (PageScriptState& s, const juce::String& text)
{
    const auto statement = replacePlaceholders (s, text);

    if (statement.contains ("Action target"))
    {
        chooseTarget (s, statement);
    }
    else if (statement.contains ("setArpType"))
    {
        const auto value = afterFirstColon (statement);

        if (s.page != nullptr && value == "ARP_CONSTANT_DIRECTION")
            s.page->setArpType (0);
        else if (s.page != nullptr && value == "ARP_OCTAVE_CYCLE")
            s.page->setArpType (1);

        return;
    }
    else if (statement.contains ("setEventPosition"))
    {
        setEventPosition (s, statement);
    }
    else if (statement.contains ("setTmpVar"))
    {
        setTmpVar (s, statement);
    }

    runAction (s, statement);
}
