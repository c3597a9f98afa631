#pragma once
// Heap allocations made by this benchmark program so far. The program replaces the global
// operator new (bench/alloc_counter.cpp), so every allocation of every library is counted;
// benchmarks read the count around the frames they measure.
namespace bench {

long AllocationCount();

}  // namespace bench
