#pragma once

#include <juce_core/juce_core.h>
#include <cstdlib>

namespace testenv
{
// Sets (or, without a value, removes) one environment variable of the test process for
// the guard's life, so that the programs a test starts inherit it; the old value comes back.
class ScopedEnvironmentVariable
{
public:
    explicit ScopedEnvironmentVariable (const char* variableName, const char* value = nullptr)
        : name (variableName), previous (std::getenv (variableName)), hadValue (std::getenv (variableName) != nullptr)
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    ~ScopedEnvironmentVariable()
    {
        if (hadValue)
            ::setenv (name, previous.toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    juce::String previous;
    bool hadValue;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
};
}
