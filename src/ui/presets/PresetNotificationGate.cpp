/*
 * Remembers the last file let through and its time, so that only a quick repeat of that same file
 * is dropped.
 */
#include "ui/presets/PresetNotificationGate.h"

bool PresetNotificationGate::allows (const juce::String& file, double nowMs) const
{
    // Example: the same file at 1000 ms, then at 1300 ms, is dropped; at 1400 ms it passes. A time
    // earlier than the last one also passes.
    return file != lastFile || nowMs - lastMs >= repeatWindowMs || nowMs < lastMs;
}

void PresetNotificationGate::notified (const juce::String& file, double nowMs)
{
    lastFile = file;
    lastMs = nowMs;
}
