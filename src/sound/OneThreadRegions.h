#pragma once

// FluidSynth mixes its reverb and chorus inside an OpenMP parallel region that asks for one
// thread. The OpenMP runtime makes a team for every region and frees a team of one thread
// at the region's end (it keeps only larger teams), so every rendered block allocated and
// freed on the audio thread.
//
// bindInPlace() rebinds FluidSynth's import of the region entry: a region that asks for one
// thread, entered outside any other region, runs its body in place on the calling thread.
// That is the same code in the same order (its work-sharing loops and barriers see a team
// of one either way), without a team. Any other region goes to the OpenMP runtime that the
// import held before, as before. The binding holds for every thread; the code that
// FluidSynth then calls stays loaded for the life of the process.
//
// A process may hold several copies of this code (each plug-in bundle has its own) and one
// FluidSynth. The copies agree on the import: one that already runs one-thread regions in
// place, whichever copy stored it, is left as it is, and all stores are made under one
// process-wide lock, so that none makes the page read-only again while another stores.
class OneThreadRegions
{
public:
    enum class Binding
    {
        inPlace,      // FluidSynth's one-thread regions run in place
        noRegions,    // the FluidSynth in use has no OpenMP regions: nothing to bind
        unavailable   // could not bind (not an ELF system, an unknown library layout, or
                      // the library's page could not be made writable and read-only again)
    };

    // Not on the audio thread: the first call reads the library's tables; a call binds when
    // the import does not run one-thread regions in place (useRuntimeEntry() undid it, in
    // this copy or another). Thread-safe, also between copies.
    static Binding bindInPlace();

    // Gives FluidSynth's import the OpenMP runtime's entry again, whichever copy bound it
    // (to compare the two; bindInPlace() binds again). Not on the audio thread.
    static void useRuntimeEntry();

    // FluidSynth's import runs one-thread regions in place now (bound by any copy).
    static bool isBoundInPlace();

    static const char* describe (Binding binding);
};
