/*
 * Allocates package buffers without throwing and gives the result, possibly null, to an owning
 * array.
 */
#include "package/PackageBuffers.h"

#include <new>

uint8_t* AllocateWithNew(size_t bytes)
{
    return new (std::nothrow) uint8_t[bytes];
}

std::unique_ptr<uint8_t[]> AllocatePackageBuffer(size_t bytes, PackageAllocator allocator)
{
    return std::unique_ptr<uint8_t[]>(allocator(bytes));
}
