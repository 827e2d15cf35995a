#pragma once

#include <juce_core/juce_core.h>

#include "support/TestEnvironment.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace testenv
{
// For the life of the guard the process writes numbers with a decimal comma, as under a
// host that set a German locale: the C++ global locale and the C locale's LC_NUMERIC.
// Where de_DE.UTF-8 is not installed it is compiled into a folder of the test's own.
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

        if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        {
            const auto folder = homeFolder().getChildFile ("locales");
            folder.createDirectory();
            juce::ChildProcess localedef;
            if (localedef.start ({ "localedef", "-i", "de_DE", "-f", "UTF-8", folder.getChildFile ("de_DE.UTF-8").getFullPathName() }))
                localedef.waitForProcessToFinish (60000);
            setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
            setLocPath = true;
            std::setlocale (LC_NUMERIC, "de_DE.UTF-8");
        }
    }

    ~DecimalCommaLocale()
    {
        std::setlocale (LC_NUMERIC, "C");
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
    bool setLocPath = false;
};
}
