#pragma once
// The allocation of the two large package buffers. A failed allocation is a
// user-visible failure, so it returns null instead of throwing. The loader
// takes the allocator as a parameter: tests pass one that fails.

#include <cstddef>
#include <cstdint>
#include <memory>

// Must return memory from new uint8_t[] (or null).
using PackageAllocator = uint8_t* (*)(size_t bytes);

// new (std::nothrow) uint8_t[bytes]: the allocator of every real load.
uint8_t* AllocateWithNew(size_t bytes);

std::unique_ptr<uint8_t[]> AllocatePackageBuffer(size_t bytes, PackageAllocator allocator);
