#include "sound/OneThreadRegions.h"

#include <atomic>
#include <mutex>
#include <fluidsynth.h>

// The process-wide lock below is glibc's.
#if defined(__linux__) && defined(__GLIBC__) && (defined(__x86_64__) || defined(__aarch64__))
 #define TONALYX_REBINDS_REGIONS 1
 #include <cstdint>
 #include <cstring>
 #include <dlfcn.h>
 #include <elf.h>
 #include <link.h>
 #include <sys/mman.h>
 #include <unistd.h>
#else
 #define TONALYX_REBINDS_REGIONS 0
#endif

namespace
{
using RegionBody = void (*) (void*);
using RegionEntry = void (*) (RegionBody, void*, unsigned, unsigned);
using LevelQuery = int (*)();

// What an in-place entry answers when it is called without a body: where it sends the
// regions it does not run in place. Every copy of this code lays it out so.
struct EntryAnswer
{
    RegionEntry runtimeEntry;
    LevelQuery runtimeLevel;
};

// The runtime's entry and level query, taken from the import before this copy bound it.
std::atomic<RegionEntry> runtimeEntry { nullptr };
std::atomic<LevelQuery> runtimeLevel { nullptr };
}

// What FluidSynth calls in place of the runtime's entry: the same arguments. Hidden, so that
// this copy's own references never resolve to another copy's.
extern "C" __attribute__ ((visibility ("hidden")))
void tonalyxEnterRegion (RegionBody body, void* data, unsigned numThreads, unsigned flags)
{
    // Another copy asks where the regions go.
    if (body == nullptr)
    {
        *static_cast<EntryAnswer*> (data) = { runtimeEntry.load (std::memory_order_acquire),
                                               runtimeLevel.load (std::memory_order_acquire) };
        return;
    }

    // One thread asked for, and no region around: a team would hold only this thread.
    if (numThreads == 1 && runtimeLevel.load (std::memory_order_acquire)() == 0)
    {
        body (data);
        return;
    }

    runtimeEntry.load (std::memory_order_acquire) (body, data, numThreads, flags);
}

#if TONALYX_REBINDS_REGIONS
// The same entry under the name by which every copy of this code in the process, in any
// bundle, knows an import that runs one-thread regions in place. Executables export it too
// (see tonalyx_core's link options).
extern "C" __attribute__ ((visibility ("default"), alias ("tonalyxEnterRegion")))
void tonalyx_one_thread_regions_in_place_v1 (RegionBody, void*, unsigned, unsigned);

namespace
{
constexpr const char* inPlaceEntryName = "tonalyx_one_thread_regions_in_place_v1";

struct LoadedObject
{
    ElfW(Addr) bias = 0;
    const char* name = nullptr;
    const ElfW(Phdr)* headers = nullptr;
    int numHeaders = 0;
};

// The loaded object whose segments hold the address.
bool findObjectHolding (const void* address, LoadedObject& found)
{
    struct Search
    {
        ElfW(Addr) address;
        LoadedObject* result;
        bool found;
    } search { (ElfW(Addr)) address, &found, false };

    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* context) -> int
    {
        auto& s = *static_cast<Search*> (context);

        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& h = info->dlpi_phdr[i];
            const auto start = info->dlpi_addr + h.p_vaddr;

            if (h.p_type == PT_LOAD && s.address >= start && s.address < start + h.p_memsz)
            {
                *s.result = { info->dlpi_addr, info->dlpi_name, info->dlpi_phdr, info->dlpi_phnum };
                s.found = true;
                return 1;
            }
        }

        return 0;
    }, &search);

    return search.found;
}

// The loader made the pages that lie wholly inside the object's relocation read-only
// segment read-only after relocating (a page it shares with other data stays writable).
bool isOnReadOnlyPage (const LoadedObject& object, std::uintptr_t pageStart, std::uintptr_t pageSize)
{
    for (int i = 0; i < object.numHeaders; ++i)
    {
        const auto& h = object.headers[i];

        if (h.p_type != PT_GNU_RELRO)
            continue;

        const auto start = (std::uintptr_t) (object.bias + h.p_vaddr) & ~(pageSize - 1);
        const auto end = (std::uintptr_t) (object.bias + h.p_vaddr + h.p_memsz) & ~(pageSize - 1);

        if (pageStart >= start && pageStart + pageSize <= end)
            return true;
    }

    return false;
}

// Keeps the code that the rebound import points to loaded for the life of the process.
bool keepThisCodeLoaded()
{
    Dl_info self {};

    if (dladdr (reinterpret_cast<void*> (&tonalyxEnterRegion), &self) == 0 || self.dli_fname == nullptr)
        return false;

    if (dlopen (self.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr)
        return true;

    // The program itself (it has no name among the loaded objects) is never unloaded.
    LoadedObject object;
    return findObjectHolding (reinterpret_cast<void*> (&tonalyxEnterRegion), object)
        && object.name != nullptr && object.name[0] == 0;
}

bool isImportSlot (ElfW(Xword) info)
{
   #if defined(__x86_64__)
    const auto type = ELF64_R_TYPE (info);
    return type == R_X86_64_JUMP_SLOT || type == R_X86_64_GLOB_DAT;
   #else
    const auto type = ELF64_R_TYPE (info);
    return type == R_AARCH64_JUMP_SLOT || type == R_AARCH64_GLOB_DAT;
   #endif
}

// FluidSynth's library and the slots of its import of the region entry (one in practice).
constexpr int maxSlots = 4;

struct Import
{
    OneThreadRegions::Binding found = OneThreadRegions::Binding::unavailable;
    LoadedObject library;
    void** slots[maxSlots] {};
    int numSlots = 0;
};

Import findImport()
{
    using Binding = OneThreadRegions::Binding;
    Import import;

    // The library that defines FluidSynth's functions, and its loader record.
    const auto* fluidFunction = reinterpret_cast<const void*> (&fluid_synth_write_float);
    Dl_info info {};

    if (dladdr (fluidFunction, &info) == 0 || info.dli_fname == nullptr || info.dli_saddr != fluidFunction
        || info.dli_sname == nullptr || std::strcmp (info.dli_sname, "fluid_synth_write_float") != 0)
        return import;

    LoadedObject object;
    void* handle = dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    link_map* map = nullptr;

    if (handle == nullptr || dlinfo (handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr
        || ! findObjectHolding (fluidFunction, object) || object.bias != map->l_addr)
    {
        if (handle != nullptr)
            dlclose (handle);

        return import;
    }

    // Its dynamic table: symbols, their names and the relocations of its imports. The
    // loader may have made the addresses absolute already.
    const auto absolute = [bias = map->l_addr] (ElfW(Addr) a) { return a < bias ? a + bias : a; };
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela)* tables[2] = { nullptr, nullptr };
    std::size_t sizes[2] = { 0, 0 };
    bool relocationsWithAddend = true;

    for (const auto* d = map->l_ld; d->d_tag != DT_NULL; ++d)
    {
        switch (d->d_tag)
        {
            case DT_SYMTAB:   symbols = reinterpret_cast<const ElfW(Sym)*> (absolute (d->d_un.d_ptr)); break;
            case DT_STRTAB:   names = reinterpret_cast<const char*> (absolute (d->d_un.d_ptr)); break;
            case DT_JMPREL:   tables[0] = reinterpret_cast<const ElfW(Rela)*> (absolute (d->d_un.d_ptr)); break;
            case DT_PLTRELSZ: sizes[0] = d->d_un.d_val; break;
            case DT_PLTREL:   relocationsWithAddend = d->d_un.d_val == DT_RELA; break;
            case DT_RELA:     tables[1] = reinterpret_cast<const ElfW(Rela)*> (absolute (d->d_un.d_ptr)); break;
            case DT_RELASZ:   sizes[1] = d->d_un.d_val; break;
            default:          break;
        }
    }

    if (symbols == nullptr || names == nullptr || ! relocationsWithAddend)
    {
        dlclose (handle);
        return import;
    }

    for (int t = 0; t < 2; ++t)
    {
        for (std::size_t i = 0; tables[t] != nullptr && i < sizes[t] / sizeof (ElfW(Rela)); ++i)
        {
            const auto& r = tables[t][i];

            if (! isImportSlot (r.r_info) || ELF64_R_SYM (r.r_info) == 0)
                continue;

            if (std::strcmp (names + symbols[ELF64_R_SYM (r.r_info)].st_name, "GOMP_parallel") != 0)
                continue;

            if (import.numSlots == maxSlots)
            {
                dlclose (handle);
                return import;
            }

            import.slots[import.numSlots++] = reinterpret_cast<void**> (map->l_addr + r.r_offset);
        }
    }

    dlclose (handle); // FluidSynth stays loaded: the program links it
    import.found = import.numSlots == 0 ? Binding::noRegions : Binding::inPlace;
    import.library = object;
    return import;
}

const Import& fluidImport()
{
    static const Import import = findImport();
    return import;
}

// An entry that runs one-thread regions in place, whichever copy of this code stored it.
bool runsOneThreadRegionsInPlace (void* entry)
{
    Dl_info info {};

    return entry != nullptr && dladdr (entry, &info) != 0 && info.dli_saddr == entry
        && info.dli_sname != nullptr && std::strcmp (info.dli_sname, inPlaceEntryName) == 0;
}

// The level query of the runtime that defines the entry.
LevelQuery levelQueryBeside (void* entry)
{
    Dl_info info {};

    if (dladdr (entry, &info) == 0 || info.dli_fname == nullptr)
        return nullptr;

    void* handle = dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);

    if (handle == nullptr)
        return nullptr;

    auto* level = reinterpret_cast<LevelQuery> (dlsym (handle, "omp_get_level"));
    dlclose (handle); // the runtime stays loaded: FluidSynth links it
    return level;
}

// Takes the entry the import holds for the runtime's, with its runtime's level query. Not an
// entry in FluidSynth's own library (an import not resolved yet), nor this copy's.
bool takeAsRuntime (const LoadedObject& library, void* held)
{
    LoadedObject holder;

    if (held == reinterpret_cast<void*> (&tonalyxEnterRegion) || ! findObjectHolding (held, holder)
        || holder.headers == library.headers)
        return false;

    auto* level = levelQueryBeside (held);

    if (level == nullptr)
        return false;

    runtimeEntry.store (reinterpret_cast<RegionEntry> (held), std::memory_order_release);
    runtimeLevel.store (level, std::memory_order_release);
    return true;
}

enum class Store { made, slotChanged, failed };

// Called with the loader's lock held: nothing here may take another (no dladdr, dlopen, dlsym).
Store exchangeUnderLock (const LoadedObject& library, void** slot, void* expected, void* entry)
{
    const auto pageSize = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    const auto first = (std::uintptr_t) slot & ~(pageSize - 1);
    const auto last = ((std::uintptr_t) (slot + 1) - 1) & ~(pageSize - 1);
    const auto length = (std::size_t) (last - first + pageSize);
    const bool readOnly = isOnReadOnlyPage (library, first, pageSize) && isOnReadOnlyPage (library, last, pageSize);

    if (mprotect ((void*) first, length, PROT_READ | PROT_WRITE) != 0)
        return Store::failed;

    void* held = expected;
    const bool stored = __atomic_compare_exchange_n (slot, &held, entry, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);

    if (readOnly && mprotect ((void*) first, length, PROT_READ) != 0)
    {
        // Not left changed on a page the loader made read-only and that now stays writable.
        if (stored)
            __atomic_store_n (slot, expected, __ATOMIC_RELEASE);

        return Store::failed;
    }

    return stored ? Store::made : Store::slotChanged;
}

// Puts the entry in the slot if it still holds the expected one, lifting the write
// protection of the slot's page for the store. glibc holds its lock on the list of loaded
// objects while dl_iterate_phdr calls back: every copy of this code in the process stores
// there, one at a time, so none makes the page read-only again while another stores.
Store exchangeInSlot (const LoadedObject& library, void** slot, void* expected, void* entry)
{
    struct Exchange
    {
        const LoadedObject& library;
        void** slot;
        void* expected;
        void* entry;
        Store result;
    } exchange { library, slot, expected, entry, Store::failed };

    dl_iterate_phdr ([] (dl_phdr_info*, size_t, void* context) -> int
    {
        auto& e = *static_cast<Exchange*> (context);
        e.result = exchangeUnderLock (e.library, e.slot, e.expected, e.entry);
        return 1;
    }, &exchange);

    return exchange.result;
}

// Other copies may store between a look at the slot and the store: a few more looks.
constexpr int maxAttempts = 100;

// The slot runs one-thread regions in place: as another copy left it, or bound here.
bool bindSlot (const LoadedObject& library, void** slot)
{
    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        void* held = __atomic_load_n (slot, __ATOMIC_ACQUIRE);

        if (runsOneThreadRegionsInPlace (held))
            return true;

        if (! takeAsRuntime (library, held))
            return false;

        const auto store = exchangeInSlot (library, slot, held, reinterpret_cast<void*> (&tonalyxEnterRegion));

        if (store != Store::slotChanged)
            return store == Store::made;
    }

    return false;
}

// The slot holds the runtime's entry that the in-place entry in it, any copy's, sends to.
void unbindSlot (const LoadedObject& library, void** slot)
{
    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        void* held = __atomic_load_n (slot, __ATOMIC_ACQUIRE);

        if (! runsOneThreadRegionsInPlace (held))
            return;

        EntryAnswer answer {};
        reinterpret_cast<RegionEntry> (held) (nullptr, &answer, 0, 0);

        if (answer.runtimeEntry == nullptr
            || exchangeInSlot (library, slot, held, reinterpret_cast<void*> (answer.runtimeEntry)) != Store::slotChanged)
            return;
    }
}

OneThreadRegions::Binding bindSlots()
{
    using Binding = OneThreadRegions::Binding;
    const auto& import = fluidImport();

    if (import.found != Binding::inPlace)
        return import.found;

    static const bool kept = keepThisCodeLoaded();

    if (! kept)
        return Binding::unavailable;

    for (int i = 0; i < import.numSlots; ++i)
        if (! bindSlot (import.library, import.slots[i]))
            return Binding::unavailable;

    return Binding::inPlace;
}

void unbindSlots()
{
    const auto& import = fluidImport();

    if (import.found == OneThreadRegions::Binding::inPlace)
        for (int i = 0; i < import.numSlots; ++i)
            unbindSlot (import.library, import.slots[i]);
}

bool slotsRunInPlace()
{
    const auto& import = fluidImport();

    if (import.found != OneThreadRegions::Binding::inPlace)
        return false;

    for (int i = 0; i < import.numSlots; ++i)
        if (! runsOneThreadRegionsInPlace (__atomic_load_n (import.slots[i], __ATOMIC_ACQUIRE)))
            return false;

    return true;
}
}
#else
namespace
{
OneThreadRegions::Binding bindSlots()
{
    return OneThreadRegions::Binding::unavailable;
}

void unbindSlots() {}

bool slotsRunInPlace()
{
    return false;
}
}
#endif

namespace
{
std::mutex bindingLock; // this copy's calls, one at a time
}

OneThreadRegions::Binding OneThreadRegions::bindInPlace()
{
    const std::lock_guard<std::mutex> sl (bindingLock);
    return bindSlots();
}

void OneThreadRegions::useRuntimeEntry()
{
    const std::lock_guard<std::mutex> sl (bindingLock);
    unbindSlots();
}

bool OneThreadRegions::isBoundInPlace()
{
    return slotsRunInPlace();
}

const char* OneThreadRegions::describe (Binding binding)
{
    switch (binding)
    {
        case Binding::inPlace:     return "one-thread regions run in place";
        case Binding::noRegions:   return "the synthesiser has no parallel regions";
        case Binding::unavailable: return "could not bind the synthesiser's parallel regions";
    }

    return "";
}
