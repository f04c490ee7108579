#pragma once
// How often each 16-bit value occurs in a volume's central box
// (centralV16Box), counted piece by piece by any number of threads at once:
// each piece into a table no other thread holds at that moment, the tables
// added up at the end. Counts are sums, so the totals are the same for every
// thread count and every order of the pieces. A series load counts each
// slice's central rows as it lands, while they are still in the cache.
//
//   CentralValueCounts counts(dimX, dimY, dimZ);
//   forEachIndexOnWorkers(threads, dimZ, [&](int z) { load(z); counts.countSlice(v16 + z * dimX * dimY, z); });
//   const std::vector<std::uint64_t> totals = counts.totals();

#include "document/v16_file.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CentralValueCounts
{
public:
    CentralValueCounts(int dimX, int dimY, int dimZ);
    ~CentralValueCounts();
    CentralValueCounts(const CentralValueCounts&) = delete;
    CentralValueCounts& operator=(const CentralValueCounts&) = delete;

    const V16CentralBox& box() const { return m_box; }
    // Counts the box's voxels in rows y0 .. y1 - 1 of slice z, whose dimX x
    // dimY values start at `slice`; rows and slices outside the box add
    // nothing. Any thread may call it at any time. Throws std::bad_alloc.
    void countRows(const std::uint16_t* slice, int z, int y0, int y1);
    void countSlice(const std::uint16_t* slice, int z) { countRows(slice, z, m_box.y0, m_box.y1); }
    // Everything counted so far, 65,536 entries (call it once the counting
    // threads are done). Throws std::bad_alloc.
    std::vector<std::uint64_t> totals() const;

private:
    struct Table;
    Table* take();
    void give(Table* table);

    V16CentralBox m_box;
    int m_dimX = 0;
    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<Table>> m_tables;
    std::vector<Table*> m_free;
};

// The counts of the central box of a volume in memory, in pieces of a few
// rows over `threads` threads (1: on the caller alone). Throws std::bad_alloc.
std::vector<std::uint64_t> countCentralValuesOnWorkers(const std::uint16_t* v16, int dimX, int dimY, int dimZ,
                                                       int threads);
