#include "core/HostMidiOutput.h"

#include "tools/ResidentMemory.h"

void HostMidiOutput::prepare (int numBytes)
{
    spare.clear();
    ResidentMemory::reserve (spare, numBytes);
    spareReady = true;
}

void HostMidiOutput::deliver (const juce::MidiBuffer& events, juce::MidiBuffer& host)
{
    // The framework's arrays do not tell their room: the storage handed over is known by its address.
    if (spareReady && host.data.getRawDataPointer() != handedOver)
    {
        host.swapWith (spare);
        spare.clear();
        handedOver = host.data.getRawDataPointer();
        spareReady = false;
    }

    host.data.clearQuick();
    host.data.addArray (events.data.getRawDataPointer(), events.data.size());
}
