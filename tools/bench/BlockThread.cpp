#include "BlockThread.h"

#include <juce_events/juce_events.h>

namespace
{
// A host's audio thread has run for a while before a plug-in's first block, so its stack
// is resident; a new thread's is not. Touched before the first block, so that the page
// faults the blocks take are the plug-in's.
__attribute__ ((noinline)) void touchStack()
{
    volatile char stack[256 * 1024];

    for (std::size_t i = 0; i < sizeof (stack); i += 1024)
        stack[i] = 0;
}
}

BlockThread::BlockThread (ProcessFn fn, int warmUp, int maxRecordedBlocks)
    : process (std::move (fn)), warmUpBlocks (warmUp), timer (maxRecordedBlocks, true)
{
}

BlockThread::~BlockThread()
{
    stop();
    if (thread.joinable())
        thread.join();
}

void BlockThread::start()
{
    thread = std::thread ([this] { runBlocks(); });
}

void BlockThread::runBlocks()
{
    touchStack();

    for (int block = 0; ! stopRequested.load() && ! timer.isFull(); ++block)
    {
        const bool measuring = block >= warmUpBlocks;
        if (measuring)
            warmedUp = true;

        const int workBefore = work != nullptr ? work->load() : 0;
        timer.begin();
        process (block);
        const int workAfter = work != nullptr ? work->load() : 0;
        const bool overlapsWork = work == nullptr || (workBefore & 1) != 0 || workAfter != workBefore;
        const bool record = measuring && overlapsWork;
        timer.end (record);

        if (after)
            after (block, record);
    }

    done = true;
}

void BlockThread::serveMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

BlockTimer::Figures BlockThread::finish()
{
    while (isRunning())
        serveMessages (5);

    thread.join();
    return timer.figures();
}

BlockTimer::Figures BlockThread::run()
{
    start();
    return finish();
}
