/*
 * Holds one pattern step: it reads and writes the step token, keeps the kind flags, the note
 * values and the effects, and tells listeners about changes. A token is parsed into a ParsedToken
 * outside any lock. applyParsed then writes it under the model's lock, collecting messages in a
 * ModelMessageList that changeLocked sends once the lock is released. Single-field setters store
 * under the lock and notify directly. Writing back goes through tokenFor and getExtraDataString,
 * so a token read and written again keeps its marks. Messages leave only while mayNotify holds.
 */
#include "model/StepData.h"
#include "model/ModelSupport.h"
#include "model/PatternModel.h"
#include "model/PatternTextTools.h"

#include <cmath>
#include <limits>

namespace
{
// Makes a change under the model's lock (no model, no lock) and sends its messages after.
template <typename Change>
void changeLocked (ModelOwner* lockModel, MessageRoute route, Change&& change)
{
    // Messages are gathered here and sent only after the lock's scope ends, so listeners never run
    // while the lock is held.
    ModelMessageList messages;
    {
        ModelLock lock (lockModel);
        change (&messages);
    }
    messages.send (route);
}

// "-" followed by digits, or digits (at least one digit).
bool isIntegerText (const juce::String& text)
{
    // For example, "-" leaves an empty remainder and "--5" leaves "-5"; both are rejected.
    auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    return digits.isNotEmpty() && digits.containsOnly ("0123456789");
}

// Finds open + text + ")" (the first ")" after open); true with the text between.
bool findMark (const juce::String& token, const char* open, juce::String& inner)
{
    const int p = token.indexOf (open);

    if (p < 0)
        return false;

    const int start = p + (int) std::strlen (open);
    // The search for ")" starts after the opening mark, so "B(2)" gives start 2, end 3 and inner
    // "2". "B()" gives true with an empty inner text.
    const int end = token.indexOfChar (start, ')');

    if (end < 0)
        return false;

    inner = token.substring (start, end);
    return true;
}

// Applies one effect the way StepData::setExtraDataValue does; true when it would send
// "extradataChange".
bool applyEffectValue (StepEffects& effects, juce::juce_wchar key, const juce::Array<int>& values)
{
    // No change and no message when the stored list has the same size and the same values, or when
    // both lists are empty.
    if (const auto* stored = effects.find (key))
        if (stored->size() == values.size() && (values.isEmpty() || *stored == values))
            return false;

    // A first value of 0 deletes the key, so {0,5} removes the effect. An empty list is stored as
    // it is.
    if (! values.isEmpty() && values.getUnchecked (0) == 0)
        effects.remove (key);
    else
        effects.set (key, values);

    return true;
}

const double velocitySteps[] = { 14.0 / 127.0, 28.0 / 127.0, 42.0 / 127.0, 56.0 / 127.0, 71.0 / 127.0,
                                 85.0 / 127.0, 100.0 / 127.0, 113.0 / 127.0, 1.0 };
}

//==============================================================================
StepData::StepData (const juce::String& token, int stepIndex, PatternModel* pattern, bool isSilent)
    : patternModel (pattern), index (stepIndex), silent (isSilent)
{
    // Nobody can listen yet, so reading the token sends nothing.
    if (token != "-")
    {
        // The constructor passes a null list, so no message is collected.
        auto parsed = parseToken (token);
        applyParsed (parsed, nullptr);
    }
}

StepData::~StepData() = default;

ModelOwner* StepData::getModelOwner() const noexcept
{
    // Unlike lockingModel, this gives the owner even when the pattern is detached.
    return patternModel != nullptr ? patternModel->owner : nullptr;
}

ModelOwner* StepData::lockingModel() const noexcept
{
    return patternModel != nullptr && ! patternModel->isDetached() ? patternModel->owner : nullptr;
}

bool StepData::mayNotify() const
{
    // A silent step never notifies. A step without a pattern notifies unless it is silent.
    return ! silent && (patternModel == nullptr || patternModel->mayNotify());
}

void StepData::notify (const char* message)
{
    if (mayNotify())
        sendModelMessage (patternModel != nullptr ? patternModel->messageRoute() : MessageRoute (nullptr), *this, message);
}

void StepData::addMessage (ModelMessageList* messages, const char* message)
{
    // A message is dropped when the list is null or the step may not notify.
    if (messages != nullptr && mayNotify())
        messages->add (this, message);
}

//==============================================================================
int StepData::readInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    const bool negative = *p == '-';

    if (negative)
        ++p;

    // The limit is one above INT_MAX so that "-2147483648" reads back exactly as INT_MIN.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 value = 0;

    for (;;)
    {
        const auto c = *p;

        if (c < '0' || c > '9')
            break;

        // Clamping after every digit keeps the int64 from overflowing: value*10+9 stays far below
        // its range. For example, "99999999999" stops at 2147483648.
        value = juce::jmin (limit, value * 10 + (juce::int64) (c - '0'));
        ++p;
    }

    // value is at most 2^31 here, so negating it still fits an int. "-99999999999" gives INT_MIN.
    if (negative)
        return (int) -value;

    // Reading stops at the first non-digit, so "12-3" gives 12. An empty text or a lone "-" gives
    // 0, because the loop sees the terminator first.
    return (int) juce::jmin (value, (juce::int64) std::numeric_limits<int>::max());
}

StepData::ParsedToken StepData::parseToken (const juce::String& token)
{
    ParsedToken r;
    auto t = token.trim();

    juce::String block;
    // Only the first "{...}" block is taken out. Without a closing "}", the brace stays in the
    // text, and the leftover check at the end then gives note value 0.
    const int open = t.indexOfChar ('{');

    if (open >= 0)
    {
        const int close = t.indexOfChar (open, '}');

        if (close >= 0)
        {
            block = t.substring (open, close + 1);
            t = PatternTextTools::removeEvery (t, block, false);
        }
    }

    // The kind is tested after the block is removed, so "#{-(55)}" is a stop that carries effects.
    if (t == "#")
    {
        r.kind = ParsedToken::stop;
    }
    else if (t == "-")
    {
        r.kind = ParsedToken::empty;
    }
    else
    {
        r.kind = ParsedToken::note;

        auto addNoteMessage = [&r] (const char* message)
        {
            // Messages beyond the array's capacity are dropped.
            if (r.numNoteMessages < (int) (sizeof (r.noteMessages) / sizeof (r.noteMessages[0])))
                r.noteMessages[r.numNoteMessages++] = message;
        };

        auto setVelocity = [&] (double v)
        {
            // The velocity starts at 1.0, so "V(100)" records no message. Each differing value
            // adds one message.
            if (v != r.velocity)
            {
                r.velocity = v;
                addNoteMessage (velocityChangeMessage);
            }
        };

        juce::String inner;

        // Octave: "B(n)" or "B" (+1)
        bool octaveRead = false;

        // A "B(...)" mark with integer text sets the shift. Otherwise any remaining 'B' means +1,
        // and every 'B' is stripped, so "2BB" gives shift 1.
        if (findMark (t, "B(", inner) && isIntegerText (inner))
        {
            r.octaveShift = readInteger (inner);
            t = PatternTextTools::removeEvery (t, "B(" + inner + ")", false);
            octaveRead = true;
        }

        if (! octaveRead && t.containsChar ('B'))
        {
            r.octaveShift = 1;
            t = t.removeCharacters ("B");
        }

        // A message goes only for a non-zero shift, so "B(0)" sends none.
        if (r.octaveShift != 0)
            addNoteMessage (octaveShiftChangeMessage);

        // Velocity in percent: digits only; a minus sign is not accepted
        if (findMark (t, "V(", inner))
        {
            // The mark is removed even when its text is rejected, so "V(-5)" leaves the velocity
            // at 1.0. "V(92)" gives 0.92.
            t = PatternTextTools::removeEvery (t, "V(" + inner + ")", false);

            if (inner.containsOnly ("0123456789"))
                setVelocity (readInteger (inner) / 100.0);
        }

        // Velocity steps "V1" to "V9": the highest one present wins
        if (t.containsChar ('V'))
        {
            // The loop runs in ascending order, and each present mark that changes the velocity
            // adds a message. "V3V7" ends at the seventh step and records two velocityChange
            // messages.
            for (int k = 1; k <= 9; ++k)
            {
                const juce::String mark ("V" + juce::String (k));

                if (t.contains (mark))
                {
                    setVelocity (velocitySteps[k - 1]);
                    t = PatternTextTools::removeEvery (t, mark, false);
                }
            }
        }

        // Strum
        if (findMark (t, "S(", inner))
        {
            t = PatternTextTools::removeEvery (t, "S(" + inner + ")", false);

            // The strum accepts a sign, so "S(-3)" gives -3. A message goes only when the result
            // is non-zero.
            if (inner.containsOnly ("-0123456789"))
                r.strum = readInteger (inner);

            if (r.strum != 0)
                addNoteMessage (strumChangeMessage);
        }

        // Marker (no message)
        r.marker = 0;

        if (findMark (t, "M(", inner))
        {
            t = PatternTextTools::removeEvery (t, "M(" + inner + ")", false);

            if (inner.containsOnly ("-0123456789"))
                r.marker = readInteger (inner);
        }

        // Note value; anything left over that is not a number gives 0
        if (t.containsOnly ("-0123456789"))
            r.noteValue = readInteger (t);

        if (r.noteValue != 0)
            addNoteMessage (noteValueChangeMessage);
    }

    // Effects are read for every kind. An empty block just clears the map and counts nothing.
    parseEffectsText (block, r.effects, r.numEffectMessages);
    return r;
}

void StepData::parseEffectsText (const juce::String& text, StepEffects& effects, int& numMessages)
{
    effects.clear();
    numMessages = 0;

    // Braces and spaces are removed everywhere, and the text is cut at each ')'. In each piece,
    // character 0 is the key and substring(2) skips the key and the character after it.
    const auto stripped = text.removeCharacters ("{} ");

    if (stripped.isEmpty())
        return;

    juce::StringArray pieces;
    PatternTextTools::split (stripped, ')', std::numeric_limits<int>::max(), pieces);

    juce::Array<int> values;

    for (const auto& piece : pieces)
    {
        if (piece.trim().isEmpty())
            continue;

        const auto key = piece[0];
        const auto valueText = piece.substring (2).trim();

        values.clearQuick();

        if (valueText.isNotEmpty())
        {
            juce::StringArray valueTexts;
            PatternTextTools::split (valueText, ',', std::numeric_limits<int>::max(), valueTexts);

            for (const auto& v : valueTexts)
            {
                const auto trimmed = v.trim();
                // A value that is not sign-and-digits reads as 0. As the first value, that removes
                // the key.
                values.add (trimmed.containsOnly ("-0123456789") ? readInteger (trimmed) : 0);
            }
        }

        // The map starts empty, so every key counts a message, even "n(0)", which stores nothing.
        // A repeated key with the same values counts none.
        if (applyEffectValue (effects, key, values))
            ++numMessages;
    }
}

//==============================================================================
juce::String StepData::tokenFor (bool empty, bool stop, bool note, int noteValue, int octaveShift,
                                 double velocity, int strum, int marker, const juce::String& effectsBlock)
{
    // Empty is tested before stop. The stop-non-chord-notes form has none of the three flags set,
    // so it falls to the "!note" case and is written as "-".
    if (empty)
        return "-" + effectsBlock;

    if (stop)
        return "#" + effectsBlock;

    if (! note)
        return "-" + effectsBlock;

    juce::String s (noteValue);

    // A shift of 1 is written as a bare "B", which is how a bare 'B' is read.
    if (octaveShift == 1)
        s << "B";
    else if (octaveShift != 0)
        s << "B(" << octaveShift << ")";

    // Truncated toward zero; values outside the int range are held at its ends. A value
    // the multiplication's rounding error away from a whole percent is that percent:
    // 0.57 * 100 is 56.99999999999999, and "V(57)" must write back as "V(57)", not lose a
    // percent on every save.
    auto percent = velocity * 100.0;
    int d = 0;

    if (std::abs (percent - std::round (percent)) < 1.0e-12)
        percent = std::round (percent);

    // NaN writes "V(0)". A velocity of 1.005 gives 100.5, which truncates to 100, so no mark is
    // written.
    if (! std::isnan (percent))
        d = (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                (double) std::numeric_limits<int>::max(), percent);

    // 100 percent is left out because a token without a velocity mark reads as 1.0.
    if (d != 100)
        s << "V(" << d << ")";

    if (strum != 0)
        s << "S(" << strum << ")";

    if (marker != 0)
        s << "M(" << marker << ")";

    return s + effectsBlock;
}

juce::String StepData::getString() const
{
    return tokenFor (isEmpty, isStop, isNote, noteValue, octaveShift, velocity, strum, marker, getExtraDataString());
}

juce::String StepData::getExtraDataString() const
{
    juce::String entries;

    extraData.forEach ([&] (juce::juce_wchar key, const juce::Array<int>& values)
    {
        // Keys outside extraDataKeys, empty lists and lists starting with 0 are not written. A
        // step with only these effects saves no block.
        if (! extraDataKeys.containsChar (key) || values.isEmpty() || values.getUnchecked (0) == 0)
            return;

        entries << juce::String::charToString (key) << "(";

        for (int i = 0; i < values.size(); ++i)
        {
            if (i > 0)
                entries << ",";

            entries << values.getUnchecked (i);
        }

        entries << ")";
    });

    return entries.isEmpty() ? juce::String() : "{" + entries + "}";
}

//==============================================================================
// Changes without locking

void StepData::makeEmpty (ModelMessageList* messages)
{
    // Each make method sets all four kind flags, so exactly one form holds and stepType matches
    // it.
    isEmpty = true;
    isStop = isNote = stopNonChordNotes = false;
    stepType = 0;
    addMessage (messages, setEmptyChangeMessage);
}

void StepData::makeStop (ModelMessageList* messages)
{
    isStop = true;
    isEmpty = isNote = stopNonChordNotes = false;
    stepType = 1;
    addMessage (messages, setStopChangeMessage);
}

// makeNote resets the note values but leaves the marker and the effects as they are.
void StepData::makeNote (ModelMessageList* messages)
{
    isNote = true;
    isEmpty = isStop = stopNonChordNotes = false;
    stepType = 2;
    noteValue = 0;
    octaveShift = 0;
    strum = 0;
    velocity = 1.0;
    addMessage (messages, setNoteChangeMessage);
}

void StepData::makeStopNonChordNotes (ModelMessageList* messages)
{
    isEmpty = isStop = isNote = false;
    stopNonChordNotes = true;
    // stepType 1 is shared with the plain stop form.
    stepType = 1;
    addMessage (messages, setStopNonChordNotesChangeMessage);
}

void StepData::clearEffects (ModelMessageList* messages)
{
    // No message when there were no effects.
    if (extraData.isEmpty())
        return;

    extraData.clear();
    addMessage (messages, extradataChangeMessage);
}

void StepData::applyParsed (ParsedToken& parsed, ModelMessageList* messages)
{
    switch (parsed.kind)
    {
        case ParsedToken::stop:  makeStop (messages); break;
        case ParsedToken::empty: makeEmpty (messages); break;
        case ParsedToken::note:
        default:
            makeNote (messages);
            noteValue = parsed.noteValue;
            octaveShift = parsed.octaveShift;
            velocity = parsed.velocity;
            strum = parsed.strum;
            marker = parsed.marker;

            // The note messages follow setNoteChange, in the order the marks were read.
            for (int i = 0; i < parsed.numNoteMessages; ++i)
                addMessage (messages, parsed.noteMessages[i]);
            break;
    }

    // The parsed effects were read into an empty map, which is what clearing and
    // reading the block gives; the old ones go back with the parsed token.
    const bool hadEffects = ! extraData.isEmpty();
    extraData.swapWith (parsed.effects);

    // The messages are one for dropping old effects, one per parsed entry, then completeChange
    // last.
    if (hadEffects)
        addMessage (messages, extradataChangeMessage);

    for (int i = 0; i < parsed.numEffectMessages; ++i)
        addMessage (messages, extradataChangeMessage);

    addMessage (messages, completeChangeMessage);
}

int StepData::copyValuesFrom (const StepData& other)
{
    isEmpty = other.isEmpty;
    isStop = other.isStop;
    isNote = other.isNote;
    stopNonChordNotes = other.stopNonChordNotes;
    stepType = other.stepType;
    noteValue = other.noteValue;
    octaveShift = other.octaveShift;
    strum = other.strum;
    velocity = other.velocity;
    marker = other.marker;

    // One message for the effects that were there, one for each effect taken.
    const bool hadEffects = ! extraData.isEmpty();
    // Note-field changes carry no message here; only the effect count is returned.
    const int numTaken = extraData.copyWrittenEntriesFrom (other.extraData, extraDataKeys);
    return (hadEffects ? 1 : 0) + numTaken;
}

void StepData::copyFrom (const StepData& other, ModelMessageList* messages)
{
    const int numMessages = copyValuesFrom (other);

    for (int i = 0; i < numMessages; ++i)
        addMessage (messages, extradataChangeMessage);
}

template <typename Other, typename Fn>
void StepData::forEachContentValue (Other& other, Fn&& fn)
{
    // index, patternModel, activityLight and silent are not visited. A new content field must be
    // added here so that both the copy and the swap take it.
    fn (isEmpty, other.isEmpty);
    fn (isStop, other.isStop);
    fn (isNote, other.isNote);
    fn (stopNonChordNotes, other.stopNonChordNotes);
    fn (stepType, other.stepType);
    fn (noteValue, other.noteValue);
    fn (octaveShift, other.octaveShift);
    fn (velocity, other.velocity);
    fn (strum, other.strum);
    fn (marker, other.marker);
    fn (extraData, other.extraData);
}

void StepData::copyContentFrom (const StepData& other)
{
    forEachContentValue (other, [] (auto& mine, const auto& theirs) { mine = theirs; });
}

void StepData::swapContentWith (StepData& other) noexcept
{
    // A moved effects list takes its storage along: no allocation.
    forEachContentValue (other, [] (auto& mine, auto& theirs) { std::swap (mine, theirs); });
}

void StepData::copyFromOnAudioThread (const StepData& other)
{
    const int numMessages = copyValuesFrom (other);

    // Messages go straight through notify, without a list or a lock.
    for (int i = 0; i < numMessages; ++i)
        notify (extradataChangeMessage);
}

//==============================================================================
// Public setters: the change is made under the model's lock, the messages are sent after.

void StepData::setFromString (const juce::String& token)
{
    // Parsing happens before the lock, so the lock covers only applying the values.
    auto parsed = parseToken (token);
    changeLocked (lockingModel(), patternModel != nullptr ? patternModel->messageRoute() : MessageRoute (nullptr), [&] (ModelMessageList* messages) { applyParsed (parsed, messages); });
}

void StepData::setAsEmpty()
{
    changeLocked (lockingModel(), patternModel != nullptr ? patternModel->messageRoute() : MessageRoute (nullptr), [this] (ModelMessageList* messages) { makeEmpty (messages); });
}

void StepData::setAsStop()
{
    changeLocked (lockingModel(), patternModel != nullptr ? patternModel->messageRoute() : MessageRoute (nullptr), [this] (ModelMessageList* messages) { makeStop (messages); });
}

void StepData::setAsNote()
{
    changeLocked (lockingModel(), patternModel != nullptr ? patternModel->messageRoute() : MessageRoute (nullptr), [this] (ModelMessageList* messages) { makeNote (messages); });
}

void StepData::setAsStopNonChordNotes()
{
    changeLocked (lockingModel(), patternModel != nullptr ? patternModel->messageRoute() : MessageRoute (nullptr), [this] (ModelMessageList* messages) { makeStopNonChordNotes (messages); });
}

void StepData::setNoteValue (int value)
{
    // The message depends on storeLocked reporting a change.
    if (storeLocked (lockingModel(), noteValue, value))
        notify (noteValueChangeMessage);
}

void StepData::setOctaveShift (int shift)
{
    if (storeLocked (lockingModel(), octaveShift, shift))
        notify (octaveShiftChangeMessage);
}

void StepData::setVelocityD (double v)
{
    if (storeLocked (lockingModel(), velocity, v))
        notify (velocityChangeMessage);
}

void StepData::setStrum (int value)
{
    if (storeLocked (lockingModel(), strum, value))
        notify (strumChangeMessage);
}

void StepData::setActivityLight (int on)
{
    if (on != 0)
    {
        activityLight.fetch_add (1);
    }
    else
    {
        int current = activityLight.load();

        // The count drops only while it is positive. compare_exchange_weak reloads current on
        // failure, so concurrent offs never push it below 0.
        while (current > 0 && ! activityLight.compare_exchange_weak (current, current - 1))
        {
        }
    }

    // The message goes even when the count did not change.
    notify (activityLightMessage);
}

void StepData::clearExtraDataValues()
{
    changeLocked (lockingModel(), patternModel != nullptr ? patternModel->messageRoute() : MessageRoute (nullptr), [this] (ModelMessageList* messages) { clearEffects (messages); });
}

void StepData::setExtraDataValue (const juce::String& key, const juce::Array<int>& values)
{
    bool changed = false;
    {
        ModelLock lock (lockingModel());
        // Only the key's first character is used.
        changed = applyEffectValue (extraData, key[0], values);
    }

    if (changed)
        notify (extradataChangeMessage);
}

void StepData::setExtraDataValuesFromString (const juce::String& text)
{
    StepEffects parsed;
    int numMessages = 0;
    // The text is parsed before the lock. The swap then replaces every effect at once, with the
    // same messages as applyParsed but no completeChange.
    parseEffectsText (text, parsed, numMessages);

    bool hadEffects = false;
    {
        ModelLock lock (lockingModel());
        hadEffects = ! extraData.isEmpty();
        extraData.swapWith (parsed);
    }

    if (hadEffects)
        notify (extradataChangeMessage);

    for (int i = 0; i < numMessages; ++i)
        notify (extradataChangeMessage);
}

void StepData::copyDataFromOtherModel (const StepData* other)
{
    // A null source changes nothing and sends nothing.
    if (other == nullptr)
        return;

    changeLocked (lockingModel(), patternModel != nullptr ? patternModel->messageRoute() : MessageRoute (nullptr), [this, other] (ModelMessageList* messages) { copyFrom (*other, messages); });
}
