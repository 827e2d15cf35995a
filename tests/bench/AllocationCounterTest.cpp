// The benchmark's and the tests' allocation counter sees every way of taking memory from
// the heap, the aligned ones that libraries' runtimes use among them.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace
{
// Called through pointers the compiler cannot see through: it may not drop the pair.
void* (*volatile callMalloc) (std::size_t) = std::malloc;
// reallocarray, aligned_alloc, posix_memalign, memalign and valloc are taken unqualified from the
// C library headers included above. The counter has to see each of them, not only malloc and free.
void* (*volatile callCalloc) (std::size_t, std::size_t) = std::calloc;
void* (*volatile callRealloc) (void*, std::size_t) = std::realloc;
void* (*volatile callReallocarray) (void*, std::size_t, std::size_t) = reallocarray;
void* (*volatile callAlignedAlloc) (std::size_t, std::size_t) = aligned_alloc;
int (*volatile callPosixMemalign) (void**, std::size_t, std::size_t) = posix_memalign;
void* (*volatile callMemalign) (std::size_t, std::size_t) = memalign;
void* (*volatile callValloc) (std::size_t) = valloc;
void (*volatile callFree) (void*) = std::free;

// One row of the table: a label for the failure trace, a function that takes one block, and the
// matching function that gives it back. Each row must count exactly one allocation and one free.
struct AllocationCase
{
    const char* name;
    void* (*take)();
    void (*giveBack) (void*);
};

// Every C-style row frees through the volatile free pointer, so the release is as hidden from the
// optimiser as the allocation.
void freeIt (void* p) { callFree (p); }

// The alignas on the type makes a plain new-expression ask for 64-byte alignment, which the second
// test checks on the returned address.
struct alignas (64) WideBlock
{
    char bytes[64];
};

// The operators themselves, as a new-expression calls them (one the compiler cannot drop).
constexpr auto wide = std::align_val_t (64);

// Each way of taking is paired with its proper release: the sized delete for sized operator new,
// the array delete for new[], and aligned deletes with the same align_val_t. realloc and
// reallocarray of null act as fresh allocations.
const AllocationCase cases[] = {
    { "malloc", [] { return callMalloc (24); }, freeIt },
    { "calloc", [] { return callCalloc (3, 8); }, freeIt },
    { "realloc of null", [] { return callRealloc (nullptr, 24); }, freeIt },
    { "reallocarray of null", [] { return callReallocarray (nullptr, 3, 8); }, freeIt },
    { "aligned_alloc", [] { return callAlignedAlloc (64, 128); }, freeIt },
    { "posix_memalign", []
      {
          // posix_memalign reports success through its int result, not through p. A non-zero
          // result yields null here, so ASSERT_NE fails that row.
          void* p = nullptr;
          return callPosixMemalign (&p, 64, 128) == 0 ? p : nullptr;
      }, freeIt },
    { "memalign", [] { return callMemalign (64, 128); }, freeIt },
    { "valloc", [] { return callValloc (128); }, freeIt },
    { "operator new", [] { return ::operator new (24); }, [] (void* p) { ::operator delete (p, 24); } },
    { "operator new[]", [] { return ::operator new[] (24); }, [] (void* p) { ::operator delete[] (p); } },
    { "aligned operator new", [] { return ::operator new (64, wide); }, [] (void* p) { ::operator delete (p, 64, wide); } },
    { "aligned operator new[]", [] { return ::operator new[] (128, wide); }, [] (void* p) { ::operator delete[] (p, wide); } },
    { "aligned nothrow operator new", [] { return ::operator new (64, wide, std::nothrow); }, [] (void* p) { ::operator delete (p, wide); } },
};
}

TEST (AllocationCounter, CountsEachAllocationFunctionAndItsFree)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // SCOPED_TRACE allocates before counting starts, so only take and giveBack fall inside the
        // counted window.
        allocations::startCounting();
        void* p = c.take();
        c.giveBack (p);
        const auto allocated = allocations::stopCounting();
        const auto freed = allocations::countedFrees();

        // p is only compared after it has been given back, never dereferenced, so checking it
        // after the counts is harmless.
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (allocated, 1u);
        EXPECT_EQ (freed, 1u);
    }
}

// Memory taken with alignment is aligned as asked, and what it cannot give it refuses.
TEST (AllocationCounter, AlignedAllocationsKeepTheirContract)
{
    void* p = nullptr;
    ASSERT_EQ (callPosixMemalign (&p, 256, 100), 0);
    EXPECT_EQ ((std::uintptr_t) p % 256, 0u);
    callFree (p);

    // Any non-null marker will do (here the address of p). On failure posix_memalign must leave
    // the out-pointer unchanged.
    void* untouched = &p;
    void* q = untouched;
    EXPECT_EQ (callPosixMemalign (&q, 24, 100), EINVAL) << "not a power of two";
    EXPECT_EQ (q, untouched);

    // aligned_alloc is given a size that is a multiple of the alignment: 4096 bytes at 4096.
    void* r = callAlignedAlloc (4096, 4096);
    ASSERT_NE (r, nullptr);
    EXPECT_EQ ((std::uintptr_t) r % 4096, 0u);
    callFree (r);

    // (SIZE_MAX / 2) * 4 does not fit in size_t. reallocarray must return null rather than a block
    // of the wrapped, smaller size.
    void* s = callReallocarray (nullptr, (std::size_t) -1 / 2, 4);
    EXPECT_EQ (s, nullptr) << "the product overflows";

    auto* block = new WideBlock();
    EXPECT_EQ ((std::uintptr_t) block % alignof (WideBlock), 0u);
    delete block;
}
