/*
 * Counts the heap allocations and frees made by one marked thread by replacing malloc and its
 * relatives and every form of operator new and delete with versions that record the call and then
 * forward to glibc's internal allocator. startCounting resets the counters and marks the calling
 * thread, stopCounting unmarks it and returns the allocations seen, and countedFrees returns the
 * frees. In sanitizer builds the replacements are compiled out and isAvailable reports false, so
 * the counters stay at zero. If TONALYX_BENCH_TRACE is set, the first ten counted events print a
 * call stack to standard error.
 */
#include "AllocationCounter.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // Sanitizer runtimes intercept the allocation functions themselves, so replacing them as well
 // would clash.
 #define TONALYX_REPLACES_ALLOCATION 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define TONALYX_REPLACES_ALLOCATION 0
 #endif
#endif
#ifndef TONALYX_REPLACES_ALLOCATION
 // Any build without those sanitizer markers gets the replacements.
 #define TONALYX_REPLACES_ALLOCATION 1
#endif

#include <cerrno>
#include <cstdlib>
#include <new>
#include <execinfo.h>
#include <unistd.h>

// Every heap allocation of the program goes through here: operator new (aligned or not),
// and every C allocation function, the aligned ones too (libraries' runtimes use those).
extern "C" void* __libc_malloc (std::size_t);
// Calling these glibc entry points reaches the real allocator without going back through the
// replacements below, which would otherwise call themselves.
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void* __libc_valloc (std::size_t);
extern "C" void* __libc_pvalloc (std::size_t);
extern "C" void __libc_free (void*);

namespace
{
// Only the thread that switched counting on is counted (the audio thread of the benchmark).
thread_local bool countThisThread = false;
// Both counters are reset by startCounting and only incremented while the current thread's flag is
// set.
std::atomic<std::size_t> count { 0 };
std::atomic<std::size_t> freeCount { 0 };

// With TONALYX_BENCH_TRACE set, the first counted allocations print their call stack.
int tracesLeft = -1;

// tracesLeft is -1 until the first startCounting, which sets it once to 10 or 0, so the trace
// budget covers all counting runs together, not each run.
void trace (const char* separator, std::size_t length)
{
    if (tracesLeft <= 0)
        return;

    --tracesLeft;
    // Counting is off while the stack is taken and printed, so any allocation made by backtrace is
    // neither counted nor traced.
    countThisThread = false;
    void* frames[24];
    const int n = backtrace (frames, 24);
    (void) ::write (2, separator, length);
    backtrace_symbols_fd (frames, n, 2);
    countThisThread = true;
}

inline void note()
{
    if (! countThisThread)
        return;

    count.fetch_add (1, std::memory_order_relaxed);
    static const char separator[] = "---- allocation\n";
    trace (separator, sizeof (separator) - 1);
}

inline void noteFree (const void* p)
{
    // free(nullptr) is not counted, so freeCount only counts real blocks.
    if (! countThisThread || p == nullptr)
        return;

    freeCount.fetch_add (1, std::memory_order_relaxed);
    static const char separator[] = "---- free\n";
    trace (separator, sizeof (separator) - 1);
}
}

#if TONALYX_REPLACES_ALLOCATION
extern "C" void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t n, std::size_t size)
{
    note();
    return __libc_calloc (n, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    note();
    return __libc_realloc (p, size);
}

// The product is checked for overflow first: with a 64-bit size_t, n = 2^33 and size = 2^31 gives
// n > (2^64 - 1) / 2^31 = 2^33 - 1, so the call fails with ENOMEM. Otherwise it goes through
// realloc, which counts it once.
extern "C" void* reallocarray (void* p, std::size_t n, std::size_t size)
{
    if (size != 0 && n > (std::size_t) -1 / size)
    {
        errno = ENOMEM;
        return nullptr;
    }

    return realloc (p, n * size);
}

extern "C" void* memalign (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

// aligned_alloc uses the same glibc entry point as memalign.
extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    // The call is counted before its alignment is checked, so a rejected call still counts.
    note();

    // The alignment must be a nonzero power of two that is a multiple of sizeof(void*). With
    // 8-byte pointers, 16 passes, 4 fails the multiple test, and 24 fails the power-of-two test
    // because 24 & 23 = 16. On failure *out is left unchanged.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;

    void* p = __libc_memalign (alignment, size);

    if (p == nullptr)
        return ENOMEM;

    *out = p;
    return 0;
}

extern "C" void* valloc (std::size_t size)
{
    note();
    return __libc_valloc (size);
}

extern "C" void* pvalloc (std::size_t size)
{
    note();
    return __libc_pvalloc (size);
}

extern "C" void free (void* p)
{
    noteFree (p);
    __libc_free (p);
}

namespace
{
// Goes through the replaced malloc so the allocation is counted once there. Size 0 becomes 1 so
// that new still gets its own block, and a null result turns into bad_alloc as throwing new
// requires.
void* allocate (std::size_t size)
{
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (void* p = memalign ((std::size_t) alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
}

// Each delete form below, sized or not, reaches the replaced free and is counted there.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }

// The aligned forms pass the align_val_t value straight to memalign as its alignment.
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return memalign ((std::size_t) a, size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return memalign ((std::size_t) a, size == 0 ? 1 : size);
}
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }

#endif

namespace allocations
{
// False means the counts below can only ever be zero in this build.
bool isAvailable() noexcept
{
    return TONALYX_REPLACES_ALLOCATION != 0;
}

void startCounting()
{
    // Only the first call runs this, so the environment variable is read once.
    if (tracesLeft < 0)
    {
        void* warm[2];
        backtrace (warm, 2); // loads what backtrace needs before counting starts
        tracesLeft = std::getenv ("TONALYX_BENCH_TRACE") != nullptr ? 10 : 0;
    }

    // The counters are reset before the flag is set, so counts from an earlier run never leak into
    // this one.
    count = 0;
    freeCount = 0;
    countThisThread = true;
}

std::size_t stopCounting()
{
    // The flag is cleared before the read, so allocations made after this point are not counted.
    countThisThread = false;
    return count.load();
}

std::size_t countedFrees()
{
    return freeCount.load();
}
}
