#pragma once

// The moment between a name's check and its use, where a test stands in for another user
// who swaps the name (puts a link in its place). Nothing is called unless a test set it.
class NameSwapHook
{
public:
    NameSwapHook() = delete;

    using Hook = void (*) (const char* path);

    // Set by a test for the calls that follow; nullptr takes it back.
    static void set (Hook hook);

    // Called with the full path of a name the run made, right before the run acts on it.
    static void at (const char* path);
};
