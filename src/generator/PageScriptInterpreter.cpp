/*
 * Runs a page script against a PageScriptState: runScript splits it into lines, runLine collects
 * SelectJustOne blocks and runs one chosen line of each, runLineBody tests the conditions at a
 * line's front, applies its line setting and splits the rest at "THEN", and runStatement fills in
 * placeholders and routes each statement to target choice, arp type, event position, temporary
 * variables or a named action. A chord-change line runs its statements once per event. The state
 * carries target, event positions, temporary variables, fixedResult and the stop flag, so each
 * statement sees what earlier ones set.
 */
#include "generator/PageScriptInterpreter.h"

#include "generator/PageScriptActions.h"
#include "generator/PageScriptState.h"
#include "generator/PatchModel.h"
#include "generator/PatchPageModel.h"
#include "generator/RenderModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/StorageOwner.h"
#include "tools/LeadingNumbers.h"
#include "tools/StringTools.h"

#include <cstring>
#include <string_view>

namespace
{
// none: no condition word at the cursor, so the line body starts there; fails: the line is
// skipped; passes: the cursor has moved past the condition.
enum class Condition { none, passes, fails };

// A place in a line: conditions are read off its front by moving this along, never by
// copying the rest of the line, which would make a line of many conditions quadratic.
using Cursor = juce::String::CharPointerType;

// Compares each byte of word with one character; a shorter text fails at its terminating zero,
// which differs from every byte of word, so no read goes past it.
bool startsWith (Cursor at, const char* word)
{
    while (*word != 0)
        if (at.getAndAdvance() != (juce::juce_wchar) (juce::uint8) *word++)
            return false;

    return true;
}

juce::String replaceAll (const juce::String& text, const char* word, const juce::String& replacement)
{
    return StringTools::replaceAll (text, word, replacement);
}

juce::String afterFirstColon (const juce::String& text)
{
    return text.fromFirstOccurrenceOf (":", false, false).trim();
}

// Ticks made from script numbers, kept far from the int range's ends.
int toTicks (double value)
{
    // With both limits at 1e9, sums such as last + distance in chordChangeEvents stay below the
    // int maximum (2e9 against about 2.147e9).
    return (int) juce::jlimit (-1.0e9, 1.0e9, value);
}

//==============================================================================
// Pattern queries of the conditions (steps 0 to length - 1)

bool hasNoteStep (const PatternModel& p)
{
    // Step type 2 is a note in every query here; longestNoteRun treats type 0 as empty and type 1
    // as ending a run.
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

    // No note steps give 0.0, so "IfNoteAverageBiggerThan_" then passes only for a negative
    // threshold.
    return count > 0 ? sum / count : 0.0;
}

bool isMonotonic (const PatternModel& p)
{
    // A pattern without note steps counts as monotonic.
    for (int i = 0; i < p.length; ++i)
        if (p.steps[i]->stepType == 2 && p.steps[i]->noteValue != 0)
            return false;

    return true;
}

// The longest run of a note and the empty steps after it; with wrapAround the run open
// at the end goes on into the empty steps at the start.
int longestNoteRun (const PatternModel& p, bool wrapAround)
{
    // Counting up from this, empty steps before the first note never form a run; a note resets run
    // to 1. E.g. the steps empty, empty, note, empty give 2, or 4 with wrapAround, since the two
    // leading empties extend the run still open at the end.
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

            // A note on the last step with wrapAround starts a run of 1 that takes in the leading
            // empties.
            if (last && wrapAround)
                longest = juce::jmax (longest, 1 + leadingEmpty);
        }
        else if (type == 1)
        {
            longest = juce::jmax (longest, run);
            // A type-1 step closes the run; empties after it count for nothing until the next
            // note.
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

    // The number is read from what is left once the words and the signs are removed; e.g.
    // "IfMaximumNoteRunLength_<=3:" gives 3, and as the signs are or-ed it passes for a longest
    // run of 3 or less.
    const int n = LeadingNumbers::readInt (StringTools::replaceAll (StringTools::replaceAll (part, word, {}), wrap, {}).removeCharacters ("<>="));
    const int longest = longestNoteRun (p, part.contains (wrap));

    return (part.containsChar ('=') && longest == n)
        || (part.containsChar ('>') && longest > n)
        || (part.containsChar ('<') && longest < n);
}

bool tmpVarPasses (const PageScriptState& s, const juce::String& part)
{
    const bool notEquals = part.contains ("NotEquals");
    // E.g. "IfTmpVarBNotEquals_x:" becomes the value "x", compared with tmpVars[1] and the result
    // inverted; the first of A to D named in the part picks the variable.
    auto value = replaceAll (part, "NotEquals", "Equals");

    for (auto name : { "IfTmpVarAEquals_", "IfTmpVarBEquals_", "IfTmpVarCEquals_", "IfTmpVarDEquals_" })
        value = replaceAll (value, name, {});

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
    // position: the tick of the chord change; previous: the position of the in-range change before
    // it, or 0.
    int position;
    int previous;
};

bool chordChangeValuePasses (const ChordChangeInfo* change, int index, int low, int high)
{
    // Without a chord change (a progression without notes) the list of values is empty.
    const int count = change != nullptr ? change->noteMovements.size() : 0;

    // An index past the list passes, so the defaults (index 100, range -1000..1000) let every
    // change through unless it has more than 100 movements; a negative index fails.
    if (index >= count)
        return true;

    if (index < 0)
        return false;

    const int value = change->noteMovements[index];
    return value >= low && value <= high;
}

// "IfEventChordChange_(start, end, gap[, index, low, high]): rest": the events of the
// render; none when the line is dropped. rest is the text after the condition.
juce::Array<Event> chordChangeEvents (PageScriptState& s, const juce::String& line, juce::String& rest)
{
    // The events come from the render's chord changes, so a page that uses them is not fixed.
    s.fixedResult = false;

    const int close = line.indexOf ("):");

    // Without "):" the condition never closes and the line is dropped.
    if (close < 0)
        return {};

    rest = line.substring (close + 2).trim();
    const auto arguments = StringTools::getStringArrayFromString (
        replaceAll (replaceAll (line.substring (0, close + 2), "IfEventChordChange_(", {}), "):", {}).trim(), ",", false);

    if (arguments.size() < 3)
        return {};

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
    // start and end are fractions of the generation length and gap counts generationTimeFormat
    // units; e.g. length 1536, start 0.25, end 0.75 and gap 0.5 with a time format of 384 give the
    // range 384..1152 and a distance of 192.
    const int rangeStart = toTicks (start * length);
    const int rangeEnd = toTicks (end * length);
    const int distance = toTicks (gap * preset.generationTimeFormat);
    int last = 0;
    juce::Array<Event> events;

    for (const auto& change : preset.chordChanges)
    {
        const int p = change.position;

        // Changes before tick 11 never become events.
        if (p < rangeStart || p > rangeEnd || p < 11)
            continue;

        if (p >= last + distance && chordChangeValuePasses (&change, index, low, high))
            events.add ({ p, last });

        // last moves on at every change in range, also one that fails the gap or value test, so
        // the gap is measured from the previous change rather than the previous event.
        last = p;
    }

    // An end past 1.0 adds an event at the render's end, tested with the first chord change's
    // values.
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

    // Events at the indices nextIndex picks are removed until at most the maximum remain; a
    // negative maximum removes them all.
    while (events.size() > juce::jmax (0, s.eventFilterMaxNumberOfEvents))
        events.remove (s.nextIndex (events.size()));

    return events;
}

// The statements of a line: the pieces between its "THEN"s, trimmed, empty ones left
// out. One pass over the bytes ("THEN" is ASCII, so it never matches inside a character).
juce::StringArray splitIntoStatements (const juce::String& line)
{
    // Matched on the raw bytes, so "THEN" also splits inside a longer word.
    const std::string_view text (line.toRawUTF8(), line.getNumBytesAsUTF8());
    juce::StringArray statements;
    size_t from = 0;

    for (;;)
    {
        const auto at = text.find ("THEN", from);
        const auto piece = text.substr (from, at == std::string_view::npos ? std::string_view::npos : at - from);
        const auto statement = juce::String (juce::CharPointer_UTF8 (piece.data()),
                                             juce::CharPointer_UTF8 (piece.data() + piece.size())).trim();

        if (statement.isNotEmpty())
            statements.add (statement);

        if (at == std::string_view::npos)
            return statements;

        from = at + 4;
    }
}

// A line whose events stand for one block of statements each: the line runs as if it
// were "Action multiplyLengthUntilMinimumLength: currentRunNumberOfSteps THEN Action
// setPatternLength: currentRunNumberOfSteps THEN " and, joined by " THEN ", for every
// event "Action setEventPosition: position, previous THEN rest". The blocks are run one
// after the other rather than written out: many events times a long rest would be a text
// of that product's length. False when the line is dropped.
bool runChordChangeLine (PageScriptState& s, const juce::String& line)
{
    juce::String rest;
    const auto events = chordChangeEvents (s, line, rest);

    // No events: not even the two length statements run.
    if (events.isEmpty())
        return false;

    // The length statements run once, before all events, as they would at the front of the
    // rewritten line.
    PageScriptInterpreter::runStatement (s, "Action multiplyLengthUntilMinimumLength: currentRunNumberOfSteps");
    PageScriptInterpreter::runStatement (s, "Action setPatternLength: currentRunNumberOfSteps");
    const auto statements = splitIntoStatements (rest);

    for (const auto& event : events)
    {
        PageScriptInterpreter::runStatement (s, "Action setEventPosition: " + juce::String (event.position) + ", "
                                                    + juce::String (event.previous));

        for (const auto& statement : statements)
            PageScriptInterpreter::runStatement (s, statement);

        // A stop ends the loop after the current block; inside it, runStatement already returns at
        // once.
        if (s.stopped())
            break;
    }

    return true;
}

//==============================================================================
// Tests the condition that the line starts with at `at`; a passing one is stepped over.
// "IfEventChordChange_(" is not tested here.
Condition testCondition (PageScriptState& s, Cursor& at)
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
    auto end = at;

    // Fixed words end at their own ":"; none starts with another, so at most one matches.
    for (auto w : fixedWords)
    {
        if (startsWith (at, w))
        {
            word = part = w;
            end = at + (int) std::strlen (w);
        }
    }

    if (word.isEmpty())
    {
        // An open word's part runs to the first ":" after it, e.g. "IfNoteAverageBiggerThan_3.5:".
        for (auto w : openWords)
        {
            if (startsWith (at, w))
            {
                word = w;
                auto colon = at;

                while (! colon.isEmpty() && *colon != ':')
                    ++colon;

                // An open word whose ":" never comes fails, skipping the line.
                if (colon.isEmpty())
                    return Condition::fails;

                end = colon + 1;
                part = juce::String (at, end);
                break;
            }
        }
    }

    if (word.isEmpty() && startsWith (at, "IfMonotonic:"))
    {
        word = part = "IfMonotonic:";
        end = at + word.length();
    }

    if (word.isEmpty())
        return Condition::none;

    bool passes = false;

    if (word == "IfEmpty:")
        passes = pattern != nullptr && ! hasNoteStep (*pattern);
    else if (word == "IfHashCodeForChordsAndScaleIsSet:")
    {
        passes = s.hashCodeForChordsAndScale() != 0;
        // Reading the hash clears fixedResult whatever the outcome.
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
        const auto name = StringTools::replaceAll (part, word, {}).removeCharacters (":").trim();
        // A section is looked for as "!!name" in the slot text, data as written; an empty name or
        // data fails.
        passes = name.isNotEmpty() && s.multiStringSlot.contains ("!!" + name);
    }
    else if (word == "IfMultiStringSlotContainsData_")
    {
        const auto data = StringTools::replaceAll (part, word, {}).removeCharacters (":").trim();
        passes = data.isNotEmpty() && s.multiStringSlot.contains (data);
    }
    else if (word == "IfTmpVar")
        passes = tmpVarPasses (s, part);
    else if (word == "IfMonotonic:")
        passes = pattern != nullptr && isMonotonic (*pattern);

    if (! passes)
        return Condition::fails;

    // A passing condition leaves the cursor on the next word, so conditions chain: "IfEmpty:
    // IfNoteLength16: Action ..." runs only when both pass.
    at = end.findEndOfWhitespace();
    return Condition::passes;
}

void applyLineSetting (PageScriptState& s, const juce::String& line)
{
    // Runs on the line after its conditions and before its statements; runLineBody then also
    // splits the same line into statements.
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
            const int v = LeadingNumbers::readInt (replaceAll (ownValue, "fixed", {}));
            // E.g. "Velocity: fixed 85" gives 1.15; 99 or more gives 1.0 and anything below 40
            // gives 3.0.
            s.preset.gainModificator = v >= 99 ? 1.0f : v >= 80 ? 1.15f : v >= 65 ? 1.45f : v >= 40 ? 2.0f : 3.0f;
        }
    }
    else if (line.startsWith ("Input:"))
    {
        record.input = ownValue;
    }
    else if (line.startsWith ("EventFilterReset"))
    {
        // Back to keeping every event, with a maximum of 10000.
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

// Fills in one placeholder; false, and the run stopped, when that would make the
// statement grow beyond its bound.
bool fillIn (PageScriptState& s, juce::String& statement, const char* name, const juce::String& value, juce::int64 maxLength)
{
    const int count = StringTools::countOf (statement, name);

    if (count == 0)
        return true;

    // The grown length is worked out in 64 bits before replacing; e.g. a 100-character statement
    // with three "tmpVarA" (7 characters) and a 1000-character value would reach 100 + 3 × 993 =
    // 3079.
    const auto grown = (juce::int64) statement.length() + (juce::int64) count * (value.length() - (int) std::strlen (name));

    if (grown > maxLength)
    {
        s.stop ("the statement would grow by more than " + juce::String (PageScriptState::maxFilledInGrowth)
                + " characters with its placeholders filled in");
        return false;
    }

    statement = StringTools::replaceAll (statement, name, value);
    return true;
}

// The statement with its placeholders filled in; false when the run stopped.
bool replacePlaceholders (PageScriptState& s, juce::String& statement)
{
    // Longer names come before the names they start with, "eventPosition" last; filling in
    // "eventPosition" first would replace the front of the longer names.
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

    // The bound is set once from the statement as written, so it limits the growth of all
    // placeholders together.
    const auto maxLength = (juce::int64) statement.length() + PageScriptState::maxFilledInGrowth;

    for (const auto& placeholder : eventValues)
        if (! fillIn (s, statement, placeholder.first, placeholder.second, maxLength))
            return false;

    // Filled in after the event values, so a temporary variable holding an event placeholder name
    // stays as text.
    const char* tmpNames[] = { "tmpVarA", "tmpVarB", "tmpVarC", "tmpVarD" };

    for (size_t i = 0; i < 4; ++i)
        if (! fillIn (s, statement, tmpNames[i], s.tmpVars[i], maxLength))
            return false;

    return true;
}

void chooseTarget (PageScriptState& s, const juce::String& statement)
{
    // n counts the page's active patterns in order from 1: "Action target: 2" picks the second
    // active one; n below 1, no page or no such pattern leaves no target.
    const int n = LeadingNumbers::readInt (afterFirstColon (statement));
    s.target.reset();

    if (s.page == nullptr || n < 1)
        return;

    int found = 0;

    for (int id : s.page->patternIds)
    {
        auto* pattern = s.model.getOwner().getPatternModelForId (id);

        if (pattern != nullptr && pattern->active != 0 && ++found == n)
        {
            s.target = std::make_unique<PatternTransformer> (&s.model.getOwner(), pattern, s.pageSeed);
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

    // Without a pattern only the tick values change; the step and relative values keep their
    // earlier ones.
    if (pattern == nullptr)
        return;

    const int length = s.generationLength();
    // Steps are ticks over the pattern's note length, at most 512; the relative value is ticks
    // over the generation length, kept in 0..1. E.g. tick 768 with a note length of 24 and a
    // length of 1536 gives step 32 and 0.5.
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
    {
        // Exact names only; a value too long stops the run and the variable keeps its old value,
        // and the message names it without "set".
        if (name == names[i])
        {
            if (value.length() > PageScriptState::maxTextLength)
                s.stop (juce::String (names[i]).substring (3) + " would be longer than "
                        + juce::String (PageScriptState::maxTextLength) + " characters");
            else
                s.tmpVars[i] = value;
        }
    }
}

void runAction (PageScriptState& s, const juce::String& statement)
{
    if (s.pattern() == nullptr || ! statement.contains ("Action "))
        return;

    // Removes every "Action " in the statement; the name runs to the first ":" of what is left.
    const auto text = replaceAll (statement, "Action ", {});
    const int colon = text.indexOfChar (':');

    if (colon < 0)
        return;

    const auto name = text.substring (0, colon).trim();
    auto arguments = text.substring (colon + 1).trim();

    if (arguments.contains ("currentRunNumberOfSteps"))
    {
        // The render's length decides the value: a page that reads it is not fixed.
        arguments = replaceAll (arguments, "currentRunNumberOfSteps", juce::String (s.currentRunNumberOfSteps()));
        s.fixedResult = false;
    }

    // An unknown name is ignored.
    PageScriptActions::run (s, name, arguments);
}

// A line from its conditions on (step 2 of a line).
void runLineBody (PageScriptState& s, const juce::String& text)
{
    auto at = text.getCharPointer().findEndOfWhitespace();

    for (;;)
    {
        // Its rewritten line starts with no condition word: no further condition and no
        // line setting is read from it.
        if (startsWith (at, "IfEventChordChange_("))
        {
            // A chord-change condition takes the rest of the line, even after passing conditions
            // before it.
            runChordChangeLine (s, juce::String (at));
            return;
        }

        const auto condition = testCondition (s, at);

        if (condition == Condition::fails)
            return;

        if (condition == Condition::none)
            break;
    }

    const auto line = juce::String (at).trimEnd();
    // The setting is applied before any statement of the same line runs.
    applyLineSetting (s, line);

    for (const auto& statement : splitIntoStatements (line))
    {
        // A statement that stops the run ends the line here.
        if (s.stopped())
            return;

        PageScriptInterpreter::runStatement (s, statement);
    }
}
}

void PageScriptInterpreter::runScript (PageScriptState& state, const juce::String& script)
{
    juce::StringArray lines;
    // CRLF and lone CR both become line feeds; lineNumber counts from 1.
    lines.addLines (replaceAll (script, "\r\n", "\n").replaceCharacter ('\r', '\n'));

    for (int i = 0; i < lines.size() && ! state.stopped(); ++i)
    {
        state.lineNumber = i + 1;
        runLine (state, lines[i]);
    }
}

void PageScriptInterpreter::runLine (PageScriptState& s, const juce::String& line)
{
    if (s.selectBlockOpen)
    {
        // "EndOfSelectJustOne" is tested before "SelectJustOne", which it contains; inside a block
        // a "SelectJustOne" line is collected like any other.
        if (line.contains ("EndOfSelectJustOne"))
        {
            s.selectBlockOpen = false;

            // An empty block runs nothing.
            if (s.selectBlockLines.isEmpty())
                return;

            const int chosen = s.nextIndex (s.selectBlockLines.size());
            const auto chosenLine = s.selectBlockLines[chosen];
            const auto blockEnd = s.lineNumber;
            // The chosen line runs under its own line number, so a stop names it; the block's end
            // is restored after.
            s.lineNumber = s.selectBlockLineNumbers[chosen];
            s.selectBlockLines.clear();
            s.selectBlockLineNumbers.clear();
            runLineBody (s, chosenLine);
            s.lineNumber = blockEnd;
        }
        else if (line.trim().isNotEmpty())
        {
            // Only non-blank lines become candidates.
            s.selectBlockLines.add (line);
            s.selectBlockLineNumbers.add (s.lineNumber);
        }

        return;
    }

    // A closing word without an open block is ignored.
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
    auto statement = text;

    // Placeholders are filled in before the statement's kind is decided, so a temporary variable
    // may carry the statement's key words.
    if (s.stopped() || ! replacePlaceholders (s, statement))
        return;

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

        // setArpType returns here; every other statement also goes to runAction, which acts only
        // on "Action " statements while a pattern exists.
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
