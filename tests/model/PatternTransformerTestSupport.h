#pragma once

#include <gtest/gtest.h>
#include <functional>
#include <string>

#include "model/PatternModel.h"
#include "model/PatternTransformer.h"

// Draws of juce::Random for the seeds the tables use. Worked out in a separate script
// from the generator's recurrence (s' = (s * 0x5DEECE66D + 11) mod 2^48, draw = bits 16
// to 47 of s'), not from the code under test. nextInt(n) = (unsigned draw * n) >> 32.
//
// Seed 42:
//   #  draw         nextDouble  nextInt 2 3 4 5  lowest bit  nextInt(9999)
//   0    16159453   0.003762            0 0 0 0  1              37
//   1  3013487599   0.701632            1 2 2 3  1            7015
//   2  3954661394   0.920766            1 2 3 4  0            9206
//   3  2279211276   0.530670            1 1 2 2  0            5306
//   4  1770001318   0.412111            0 1 1 2  0            4120
//   5  2360378237   0.549568            1 1 2 2  1            5495
//   6  1015914512   0.236536            0 0 0 1  0            2365
//   7  3131334855   0.729071            1 2 2 3  1            7289
//   8  4200066137   0.977904            1 2 3 4  1            9778
// Seed 7:
//   0     2693242   0.000627            0 0 0 0  0
//   1   505774798   0.117760            0 0 0 0  0
//   2  3671424921   0.854820            1 2 3 4  1
//   3  2443752955   0.568981            1 1 2 2  1
namespace transformertest
{
using Operation = std::function<void (PatternTransformer&)>;

// One row: the operation runs on a scratch pattern read from input.
struct Case
{
    std::string name;
    int seed;
    std::string input;
    Operation op;
    std::string expected;
    int noteLength = 24;
    bool active = true;
};

inline std::string wholeString (const PatternModel& p)
{
    return p.getPatternStringForArea (0, p.length).toStdString();
}

inline std::string run (const Case& c)
{
    PatternModel pattern (c.input, nullptr);
    pattern.setNoteLength (c.noteLength);
    pattern.setActive (c.active ? 1 : 0, false);

    PatternTransformer transformer (nullptr, &pattern, c.seed);
    c.op (transformer);
    return wholeString (pattern);
}

template <size_t N>
void runTable (const Case (&cases)[N])
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (run (c), c.expected);
    }
}

inline std::string repeated (const char* token, int count)
{
    juce::StringArray tokens;

    for (int i = 0; i < count; ++i)
        tokens.add (token);

    return tokens.joinIntoString ("|").toStdString();
}
}

#define OP(...) [] (PatternTransformer& t) { __VA_ARGS__; }
