#pragma once

#include <juce_core/juce_core.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>

namespace testenv
{
// For the life of the guard the process writes numbers with a decimal comma, as under a
// host that called setlocale (LC_ALL, "de_DE.UTF-8"): the C locale as a whole and the C++
// global locale. `scripts/setup tests` generates de_DE.UTF-8; where it is still missing it is
// compiled into a folder of the test's own.
class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
    {
        struct CommaPunct : std::numpunct<char>
        {
            char do_decimal_point() const override { return ','; }
        };

        previous = std::locale::global (std::locale (std::locale::classic(), new CommaPunct));

        if (const char* current = std::setlocale (LC_ALL, nullptr))
            previousC = current;

        if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr)
        {
            const auto folder = homeFolder().getChildFile ("locales");
            folder.createDirectory();
            juce::ChildProcess localedef;
            if (localedef.start ({ "localedef", "-i", "de_DE", "-f", "UTF-8", folder.getChildFile ("de_DE.UTF-8").getFullPathName() }))
                localedef.waitForProcessToFinish (60000);
            setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
            setLocPath = true;
            std::setlocale (LC_ALL, "de_DE.UTF-8");
        }
    }

    ~DecimalCommaLocale()
    {
        std::setlocale (LC_ALL, previousC.c_str());
        if (setLocPath)
            unsetenv ("LOCPATH");
        std::locale::global (previous);
    }

    // Both the C and the C++ formatting write "0,5".
    static bool isActive()
    {
        char buffer[16];
        std::snprintf (buffer, sizeof (buffer), "%g", 0.5);
        std::ostringstream out;
        out << 0.5;
        return juce::String (buffer) == "0,5" && out.str() == "0,5";
    }

private:
    std::locale previous;
    std::string previousC { "C" };
    bool setLocPath = false;
};

// Runs check once under the "C" locale and once more under a decimal comma, each run
// named in the failures it reports. Where no decimal-comma locale can be had the test
// fails.
template <typename Check>
void inEachNumberLocale (Check&& check)
{
    {
        SCOPED_TRACE ("locale C");
        check();
    }

    DecimalCommaLocale comma;
    ASSERT_TRUE (DecimalCommaLocale::isActive()) << "de_DE.UTF-8 is not installed: run scripts/setup tests";
    SCOPED_TRACE ("locale de_DE.UTF-8");
    check();
}
}
