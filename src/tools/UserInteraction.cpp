#include "tools/UserInteraction.h"

#include "tools/DismissingUserInteraction.h"

std::atomic<UserInteraction*> UserInteraction::installed { nullptr };
std::atomic<UserInteraction*> UserInteraction::fallback { nullptr };

UserInteraction& UserInteraction::get()
{
    if (auto* replacement = installed.load())
        return *replacement;

    if (auto* framework = fallback.load())
        return *framework;

    static DismissingUserInteraction dismissing;
    return dismissing;
}

void UserInteraction::install (UserInteraction* replacement)
{
    installed.store (replacement);
}

void UserInteraction::setDefault (UserInteraction* framework)
{
    fallback.store (framework);
}
