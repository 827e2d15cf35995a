#include "BlockThread.h"

#include <juce_events/juce_events.h>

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
