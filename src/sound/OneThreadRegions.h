#pragma once

// FluidSynth mixes its reverb and chorus inside an OpenMP parallel region that asks for one
// thread. The OpenMP runtime makes a team for every region and frees a team of one thread
// at the region's end (it keeps only larger teams), so every rendered block allocated and
// freed on the audio thread.
//
// bindInPlace() rebinds FluidSynth's import of the region entry: a region that asks for one
// thread, entered outside any other region, runs its body in place on the calling thread.
// That is the same code in the same order (its work-sharing loops and barriers see a team
// of one either way), without a team. Any other region goes to the OpenMP runtime as
// before. The binding is made once per process and holds for every thread; the code that
// FluidSynth then calls stays loaded for the life of the process.
class OneThreadRegions
{
public:
    enum class Binding
    {
        inPlace,      // FluidSynth's one-thread regions run in place
        noRegions,    // the FluidSynth in use has no OpenMP regions: nothing to bind
        unavailable   // could not bind (not an ELF system, or an unknown library layout)
    };

    // Not on the audio thread: the first call reads the library's tables and rebinds; later
    // calls rebind when useRuntimeEntry() undid it. Thread-safe.
    static Binding bindInPlace();

    // Gives FluidSynth's import the OpenMP runtime's entry again, as the library was loaded
    // (to compare the two; bindInPlace() binds again). Not while FluidSynth renders.
    static void useRuntimeEntry();

    // FluidSynth's import holds the in-place entry now.
    static bool isBoundInPlace();

    static const char* describe (Binding binding);
};
