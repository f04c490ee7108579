/*
 * Counts how often each 16-bit value occurs in a volume's central box, with several threads at
 * work. countRows clips a piece to the box, borrows a table through take, adds its rows and
 * returns the table through give; totals sums the tables at the end. The mutex covers only the
 * lists of tables, so the counting itself runs without a lock.
 */
#include "anatomy/central_value_counts.h"

#include "foundation/value_counts.h"

#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

// A table of counts that no other thread holds while it counts.
struct CentralValueCounts::Table {
    ValueCountTables counts;
    // Started once, on creation. A table taken again from the free list goes on from its earlier
    // counts.
    Table() { counts.start(); }
};

CentralValueCounts::CentralValueCounts(int dimX, int dimY, int dimZ)
    : m_box(centralV16Box(dimX, dimY, dimZ)), m_dimX(dimX)
{
}

CentralValueCounts::~CentralValueCounts() = default;

// Makes a new table only when none is free, so their number follows how many pieces are counted at
// the same moment, not how many pieces there are.
CentralValueCounts::Table* CentralValueCounts::take()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (!m_free.empty()) {
            Table* t = m_free.back();
            m_free.pop_back();
            return t;
        }
    }
    auto fresh = std::make_unique<Table>();   // made outside the lock
    const std::lock_guard<std::mutex> lock(m_lock);
    // The unique_ptr keeps a table's address fixed when the vector grows, so pointers held by
    // threads and by m_free stay valid.
    m_tables.push_back(std::move(fresh));
    return m_tables.back().get();
}

void CentralValueCounts::give(Table* table)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_free.push_back(table);
}

void CentralValueCounts::countRows(const std::uint16_t* slice, int z, int y0, int y1)
{
    y0 = std::max(y0, m_box.y0);
    y1 = std::min(y1, m_box.y1);
    // Leaves before a table is taken, so pieces outside the box cost no memory.
    if (m_box.count() == 0 || z < m_box.z0 || z >= m_box.z1 || y0 >= y1)
        return;
    Table* t = take();
    // Handed back however the count ends.
    struct Give {
        CentralValueCounts& counts;
        Table* table;
        ~Give() { counts.give(table); }
    } give{*this, t};
    const std::size_t width = std::size_t(m_box.x1 - m_box.x0);
    for (int y = y0; y < y1; ++y)
        t->counts.add(slice + std::size_t(y) * std::size_t(m_dimX) + std::size_t(m_box.x0), width);
}

std::vector<std::uint64_t> CentralValueCounts::totals() const
{
    std::vector<std::uint64_t> sum(ValueCountTables::kValues, 0);
    // Guards the list of tables, not the counts inside them.
    const std::lock_guard<std::mutex> lock(m_lock);
    for (const std::unique_ptr<Table>& t : m_tables)
        t->counts.addTo(sum);
    return sum;
}

std::vector<std::uint64_t> countCentralValuesOnWorkers(const std::uint16_t* v16, int dimX, int dimY, int dimZ,
                                                       int threads)
{
    CentralValueCounts counts(dimX, dimY, dimZ);
    const V16CentralBox& box = counts.box();
    // An empty box gives all zeros, and leaving here keeps a width of 0 out of the division below.
    if (box.count() == 0)
        return counts.totals();
    // Pieces of about 32,768 voxels: many per thread, each a few rows of one slice.
    const int width = box.x1 - box.x0;
    // A box 200 wide gives 163 rows, or 32,600 voxels, per piece. 200 rows then make (200 + 162) /
    // 163 = 2 pieces per slice, the second one shorter.
    const int rowsPerPiece = std::max(1, 32768 / width);
    const int piecesPerSlice = (box.y1 - box.y0 + rowsPerPiece - 1) / rowsPerPiece;
    const qint64 pieces = qint64(piecesPerSlice) * (box.z1 - box.z0);
    const std::size_t sliceValues = std::size_t(dimX) * std::size_t(dimY);
    // Piece numbers run through the rows of a slice first: with 2 pieces per slice, k = 5 is the
    // second piece of slice z0 + 2.
    const auto countPiece = [&](qint64 k) {
        const int z = box.z0 + int(k / piecesPerSlice);
        const int y0 = box.y0 + int(k % piecesPerSlice) * rowsPerPiece;
        counts.countRows(v16 + std::size_t(z) * sliceValues, z, y0, std::min(box.y1, y0 + rowsPerPiece));
    };
    // The worker loop takes an int index, so a larger number of pieces is counted on the caller's
    // thread.
    if (threads <= 1 || pieces < 2 || pieces > std::numeric_limits<int>::max()) {
        for (qint64 k = 0; k < pieces; ++k)
            countPiece(k);
    } else {
        forEachIndexOnWorkers(threads, int(pieces), [&](int k) { countPiece(k); });
    }
    return counts.totals();
}
