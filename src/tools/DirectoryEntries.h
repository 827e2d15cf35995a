#pragma once

#include <cstdint>

// One entry of a folder as getdents64 lists it: a listing that allocates nothing, for code
// that must not touch the allocator (a stop that holds the other threads).
struct DirectoryEntry
{
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;      // bytes up to the next entry
    unsigned char type;
    char name[1];               // ends with a 0
};
