#pragma once

#include <juce_core/juce_core.h>

// One value per page. The list starts with twelve entries; a read at an index outside it
// gives T() (0 or the empty text), a store at or beyond its end appends the value at the
// end (no gap is filled), and a store at a negative index does nothing.
template <typename T>
class PerPageValues
{
public:
    static constexpr int numPages = 12;

    explicit PerPageValues (const T& initial = T())
    {
        values.ensureStorageAllocated (numPages + 4);

        for (int i = 0; i < numPages; ++i)
            values.add (initial);
    }

    T get (int page) const
    {
        return juce::isPositiveAndBelow (page, values.size()) ? values.getReference (page) : T();
    }

    void set (int page, const T& value)
    {
        if (page < 0)
            return;

        if (page < values.size())
            values.set (page, value);
        else
            values.add (value);
    }

    int size() const noexcept { return values.size(); }

private:
    juce::Array<T> values;
};
