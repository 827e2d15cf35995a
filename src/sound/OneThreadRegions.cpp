#include "sound/OneThreadRegions.h"

#include <atomic>
#include <mutex>
#include <fluidsynth.h>

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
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

std::atomic<RegionEntry> runtimeEntry { nullptr };
std::atomic<LevelQuery> runtimeLevel { nullptr };

// The slots of FluidSynth's import of the region entry (one in practice).
constexpr int maxSlots = 4;
std::atomic<void**> boundSlots[maxSlots] {};

// What FluidSynth calls in place of the runtime's entry: the same arguments.
void enterRegion (RegionBody body, void* data, unsigned numThreads, unsigned flags)
{
    // One thread asked for, and no region around: a team would hold only this thread.
    if (numThreads == 1 && runtimeLevel.load (std::memory_order_acquire)() == 0)
    {
        body (data);
        return;
    }

    runtimeEntry.load (std::memory_order_acquire) (body, data, numThreads, flags);
}

#if TONALYX_REBINDS_REGIONS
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

    if (dladdr (reinterpret_cast<void*> (&enterRegion), &self) == 0 || self.dli_fname == nullptr)
        return false;

    if (dlopen (self.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr)
        return true;

    // The program itself (it has no name among the loaded objects) is never unloaded.
    LoadedObject object;
    return findObjectHolding (reinterpret_cast<void*> (&enterRegion), object)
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

// Stores the entry in the slot, lifting the write protection of its page for the store.
bool storeInSlot (const LoadedObject& object, void** slot, void* entry)
{
    const auto pageSize = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    const auto first = (std::uintptr_t) slot & ~(pageSize - 1);
    const auto last = ((std::uintptr_t) (slot + 1) - 1) & ~(pageSize - 1);
    const auto length = (std::size_t) (last - first + pageSize);

    if (mprotect ((void*) first, length, PROT_READ | PROT_WRITE) != 0)
        return false;

    __atomic_store_n (slot, entry, __ATOMIC_RELEASE);

    if (isOnReadOnlyPage (object, first, pageSize) && isOnReadOnlyPage (object, last, pageSize))
        mprotect ((void*) first, length, PROT_READ);

    return true;
}

LoadedObject fluidLibrary;

OneThreadRegions::Binding bind()
{
    using Binding = OneThreadRegions::Binding;

    // The library that defines FluidSynth's functions, and its loader record.
    const auto* fluidFunction = reinterpret_cast<const void*> (&fluid_synth_write_float);
    Dl_info info {};

    if (dladdr (fluidFunction, &info) == 0 || info.dli_fname == nullptr || info.dli_saddr != fluidFunction
        || info.dli_sname == nullptr || std::strcmp (info.dli_sname, "fluid_synth_write_float") != 0)
        return Binding::unavailable;

    LoadedObject object;
    void* handle = dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    link_map* map = nullptr;

    if (handle == nullptr || dlinfo (handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr
        || ! findObjectHolding (fluidFunction, object) || object.bias != map->l_addr)
    {
        if (handle != nullptr)
            dlclose (handle);

        return Binding::unavailable;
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
        return Binding::unavailable;
    }

    void** slots[maxSlots] {};
    int numSlots = 0;

    for (int t = 0; t < 2; ++t)
    {
        for (std::size_t i = 0; tables[t] != nullptr && i < sizes[t] / sizeof (ElfW(Rela)); ++i)
        {
            const auto& r = tables[t][i];

            if (! isImportSlot (r.r_info) || ELF64_R_SYM (r.r_info) == 0)
                continue;

            if (std::strcmp (names + symbols[ELF64_R_SYM (r.r_info)].st_name, "GOMP_parallel") != 0)
                continue;

            if (numSlots == maxSlots)
            {
                dlclose (handle);
                return Binding::unavailable;
            }

            slots[numSlots++] = reinterpret_cast<void**> (map->l_addr + r.r_offset);
        }
    }

    if (numSlots == 0)
    {
        dlclose (handle);
        return Binding::noRegions;
    }

    // The runtime's own entry and level, as FluidSynth would find them.
    auto* entry = reinterpret_cast<RegionEntry> (dlsym (handle, "GOMP_parallel"));
    auto* level = reinterpret_cast<LevelQuery> (dlsym (handle, "omp_get_level"));
    dlclose (handle); // FluidSynth stays loaded: the program links it

    if (entry == nullptr || level == nullptr || ! keepThisCodeLoaded())
        return Binding::unavailable;

    runtimeEntry.store (entry, std::memory_order_release);
    runtimeLevel.store (level, std::memory_order_release);
    fluidLibrary = object;

    for (int i = 0; i < numSlots; ++i)
        boundSlots[i].store (slots[i]);

    return Binding::inPlace;
}

// Every slot holds the entry.
bool storeInSlots (void* entry)
{
    for (const auto& s : boundSlots)
        if (auto* slot = s.load())
            if (__atomic_load_n (slot, __ATOMIC_ACQUIRE) != entry && ! storeInSlot (fluidLibrary, slot, entry))
                return false;

    return true;
}
#else
OneThreadRegions::Binding bind()
{
    return OneThreadRegions::Binding::unavailable;
}

bool storeInSlots (void*)
{
    return false;
}
#endif

std::mutex bindingLock;
}

OneThreadRegions::Binding OneThreadRegions::bindInPlace()
{
    const std::lock_guard<std::mutex> sl (bindingLock);
    static const Binding found = bind();

    if (found != Binding::inPlace)
        return found;

    return storeInSlots (reinterpret_cast<void*> (&enterRegion)) ? Binding::inPlace : Binding::unavailable;
}

void OneThreadRegions::useRuntimeEntry()
{
    const std::lock_guard<std::mutex> sl (bindingLock);

    if (auto entry = runtimeEntry.load())
        storeInSlots (reinterpret_cast<void*> (entry));
}

bool OneThreadRegions::isBoundInPlace()
{
    bool any = false;

    for (const auto& s : boundSlots)
    {
        if (auto* slot = s.load())
        {
            if (__atomic_load_n (slot, __ATOMIC_ACQUIRE) != reinterpret_cast<void*> (&enterRegion))
                return false;

            any = true;
        }
    }

    return any;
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
