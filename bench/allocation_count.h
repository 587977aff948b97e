// Counts the process's heap allocations (malloc, calloc, realloc and the
// aligned kinds, from every library and thread) while counting is on. The
// program that links allocation_count.cpp replaces glibc's allocator entry
// points with counting ones that forward to glibc's own.
#pragma once

#include <cstdint>

void CountAllocations(bool on);
// -1 when this build cannot count (the sanitizers bring an allocator of their own).
std::int64_t AllocationsCounted();
