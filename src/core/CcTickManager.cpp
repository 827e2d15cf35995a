/*
 * Runs pitch-bend jobs from a fixed pool of maxJobs slots: addJob takes a free slot, each
 * processTick writes a bend for every queued job (state -1) and advances all jobs, and jobs past
 * the end go back to the pool. reset returns every job at once and schedules a centre bend for
 * each channel that had a queued job, written at the next processTick. The arrays are preallocated
 * to maxJobs, the most any of them holds.
 */
#include "core/CcTickManager.h"

#include "core/MidiFileRecorder.h"
#include "tools/ResidentMemory.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <cmath>
#include <limits>

CcTickManager::CcTickManager (int ticks)
    : ticksPerQuarter (ticks)
{
    channelsToRecentre.ensureStorageAllocated (maxJobs);
    jobs.ensureStorageAllocated (maxJobs);
    freeJobs.ensureStorageAllocated (maxJobs);
    finishedJobs.ensureStorageAllocated (maxJobs);

    // Handed out from the front so that job storage is used in order.
    for (int i = maxJobs; --i >= 0;)
        freeJobs.add (&storage[(size_t) i]);
}

CcTickManager::~CcTickManager() = default;

void CcTickManager::makeStorageResident()
{
    ResidentMemory::reserve (channelsToRecentre, maxJobs);
    ResidentMemory::reserve (jobs, maxJobs);
    ResidentMemory::reserve (freeJobs, maxJobs);
    ResidentMemory::reserve (finishedJobs, maxJobs);
}

void CcTickManager::reset()
{
    // The recentring waits for processTick, which has an output buffer to write into.
    resetPending = true;

    for (auto* job : jobs)
    {
        // Only queued jobs are ones processTick sends bends for; the contains check recentres each
        // channel once.
        if (job->state == -1 && ! channelsToRecentre.contains (job->channel))
            channelsToRecentre.add (job->channel);

        freeJobs.add (job);
    }

    // clearQuick keeps the allocated storage, so later adds do not allocate.
    jobs.clearQuick();
}

PitchBendJob* CcTickManager::findQueuedJobForChannel (int channel) noexcept
{
    for (auto* job : jobs)
        if (job->channel == channel && job->state == -1)
            return job;

    return nullptr;
}

PitchBendJob* CcTickManager::addJob() noexcept
{
    // Null when all maxJobs slots are busy; callers must handle that.
    if (freeJobs.isEmpty())
        return nullptr;

    auto* job = freeJobs.removeAndReturn (freeJobs.size() - 1);
    *job = PitchBendJob();
    jobs.add (job);
    return job;
}

juce::uint8 CcTickManager::pitchBendStatus (int channel) noexcept
{
    // Channels are 1-based and clamp: 0 or less maps to channel 1 (nibble 0), above 16 to 16.
    // Channel 3 gives status 0xE2.
    const int nibble = channel > 16 ? 15 : (channel < 1 ? 0 : channel - 1);
    return (juce::uint8) (0xE0 | nibble);
}

// A job whose increment is not a positive number (a length of 0, or a step shorter than a
// tick) is over at once: it sends the centre value and ends.
static double effectiveIncrement (double increment) noexcept
{
    return increment > 0.0 ? increment : std::numeric_limits<double>::infinity();
}

int CcTickManager::computeValue (const PitchBendJob& job) noexcept
{
    const double p = job.progress;
    int direction = job.direction;
    double x = p;
    bool firstHalfOfRoundTrip = false;

    // Directions 3 and 4 are round trips: the first half runs direction 6 or 5 over doubled
    // progress, the second half comes back with 1 or 2. At progress 0.75 the second half uses x =
    // 0.5.
    if (job.direction == 3)
    {
        if (p <= 0.5) { direction = 6; x = 2.0 * p; firstHalfOfRoundTrip = true; }
        else          { direction = 1; x = 2.0 * (p - 0.5); }
    }
    else if (job.direction == 4)
    {
        if (p <= 0.5) { direction = 5; x = 2.0 * p; firstHalfOfRoundTrip = true; }
        else          { direction = 2; x = 2.0 * (p - 0.5); }
    }

    x = juce::jlimit (0.0, 1.0, x);

    double y = x;

    switch (job.curve)
    {
        // Curve 2 is a logistic S-curve centred at 0.5; curves 3 and 4 swap ease-out and ease-in
        // between the two halves of a round trip.
        case 2:  y = 1.0 / (1.0 + std::exp (-10.0 * (x - 0.5))); break;
        case 3:  y = firstHalfOfRoundTrip ? 1.0 - std::pow (1.0 - x, 2.4) : std::pow (x, 2.4); break;
        case 4:  y = firstHalfOfRoundTrip ? std::pow (x, 2.4) : 1.0 - std::pow (1.0 - x, 2.4); break;
        default: break;
    }

    double v = 0.0;

    // On a job's last tick, the one after which progress passes 1, v stays 0, which maps to the
    // centre 8192.
    if (! (p + effectiveIncrement (job.increment) > 1.0))
    {
        switch (direction)
        {
            // Directions 1 and 2 start at plus or minus 4 x amount and return to 0; 5 and 6 move
            // from 0 out to minus or plus 4 x amount.
            case 1:  v = (4.0 - 4.0 * y) * job.amount; break;
            case 2:  v = (4.0 * y - 4.0) * job.amount; break;
            case 5:  v = -4.0 * y * job.amount; break;
            case 6:  v = 4.0 * y * job.amount; break;
            default: break;
        }
    }

    if (! std::isfinite (v))
        v = 0.0;

    // Amounts above 100 would leave the 14-bit range; the bend stops at its ends instead.
    const float vf = (float) juce::jlimit (-4.0, 4.0, v);
    // Positive values map into 8192..16383 and the rest into 0..8192: v = 4 gives 8191 + 8192 =
    // 16383, v = 2 gives 4095.5 + 8192, truncated to 12287, v = 0 gives 8192 and v = -4 gives 0.
    const int value = vf > 0.0f ? (int) ((vf * 8191.0f) * 0.25f + 8192.0f)
                                : (int) (((vf + 4.0f) * 8192.0f) * 0.25f);
    return juce::jlimit (0, 16383, value);
}

void CcTickManager::processTick (juce::MidiBuffer& out, int pos, MidiFileRecorder* recorder,
                                 juce::MidiMessageCollector* collector, double sampleRate, double nowMs)
{
    if (resetPending)
    {
        for (int channel : channelsToRecentre)
            out.addEvent (juce::MidiMessage (pitchBendStatus (channel), 0x00, 0x40), pos);

        resetPending = false;
        channelsToRecentre.clearQuick();
    }

    if (jobs.isEmpty())
        return;

    double collectorTime = 0.0;

    if (collector != nullptr)
    {
        if (nowMs < 0.0)
            nowMs = juce::Time::getMillisecondCounterHiRes();

        // Collector messages are stamped in seconds: the current time plus the event's offset into
        // the block.
        collectorTime = nowMs * 0.001 + (sampleRate > 0.0 ? pos / sampleRate : 0.0);
    }

    // Finished jobs are collected first and removed after the loop, since removing from jobs while
    // iterating over it would skip entries.
    finishedJobs.clearQuick();

    for (auto* job : jobs)
    {
        if (job->state == -1)
        {
            const int value = computeValue (*job);
            // The 14-bit value goes out as its low then high 7 bits: 12287 becomes 0x7F, 0x5F.
            juce::MidiMessage message (pitchBendStatus (job->channel), value & 0x7f, (value >> 7) & 0x7f);

            out.addEvent (message, pos);

            if (recorder != nullptr)
                recorder->addMessage (message);

            if (collector != nullptr)
            {
                message.setTimeStamp (collectorTime);
                collector->addMessageToQueue (message);
            }
        }

        // Every job advances, queued or not; a non-positive increment makes progress infinite, so
        // the job ends on this tick.
        job->progress += effectiveIncrement (job->increment);

        if (job->progress > 1.0)
            finishedJobs.add (job);
    }

    for (auto* job : finishedJobs)
    {
        jobs.removeFirstMatchingValue (job);
        // Back in the pool, so addJob can hand the slot out again.
        freeJobs.add (job);
    }
}
