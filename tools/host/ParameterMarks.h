#pragma once

#include <atomic>
#include <memory>

// The parameters that the controllers of a call's input changed (JUCE's hosting sends a
// controller as a parameter change): each goes to the processor once, with its latest
// value, in the order of the parameters' indices, as JUCE's own call sends them.
//
// Only these: a JUCE-made plug-in's own edits are its processor's already (its editor
// and its processor share one instance), and the host's re-reading of the values after a
// restore or a reset is no change to send.
class ParameterMarks
{
public:
    explicit ParameterMarks (int numParameters);

    void mark (int index, float value);

    // Calls back (index, value) for each marked parameter and clears the marks; no heap call.
    template <typename Callback>
    void takeMarked (Callback&& callback)
    {
        if (! anyMarked)
            return;

        for (int i = 0; i < count; ++i)
            if (marks[(size_t) i])
            {
                marks[(size_t) i] = false;
                callback (i, values[(size_t) i]);
            }

        anyMarked = false;
    }

private:
    const int count;
    std::unique_ptr<float[]> values;
    std::unique_ptr<bool[]> marks;
    bool anyMarked = false;
};
