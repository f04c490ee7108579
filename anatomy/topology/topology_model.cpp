/*
 * Implements the voxel queue of the growth and the neighbour rows of the 3x3x3 block. The queue is
 * a ring of blocks: push writes at one position, pop reads at another, and both step from block to
 * block and wrap at the last. Equal positions mean empty, which is why one slot stays unused. The
 * neighbour rows are independent of the queue and are computed from the cell coordinates.
 */
#include "anatomy/topology/topology_model.h"

#include <algorithm>
#include <cstdlib>

arrayFringeQueueC::arrayFringeQueueC(int blockSize, int nBlocks)
    : m_blocks(size_t(std::max(nBlocks, 1))), m_blockSize(std::max(blockSize, 1)), m_nBlocks(std::max(nBlocks, 1))
{}

// The two tests find the write position right behind the read position, within a block or across a
// block border. With 2 blocks of 4 the eighth push without a pop is refused.
bool arrayFringeQueueC::push(const voxT& v)
{
    if (m_writeBlock == m_readBlock && m_writePos + 1 == m_readPos)
        return false;
    if (m_writePos == m_blockSize - 1 && m_readBlock == (m_writeBlock + 1) % m_nBlocks && m_readPos == 0)
        return false;
    auto& block = m_blocks[size_t(m_writeBlock)];
    if (!block)
        block = std::make_unique<voxT[]>(size_t(m_blockSize));
    block[size_t(m_writePos)] = v;
    ++m_count;
    if (++m_writePos == m_blockSize) {
        m_writePos = 0;
        m_writeBlock = (m_writeBlock + 1) % m_nBlocks;
    }
    return true;
}

bool arrayFringeQueueC::pop(voxT& v)
{
    if (m_readPos == m_writePos && m_readBlock == m_writeBlock)
        return false;
    v = m_blocks[size_t(m_readBlock)][size_t(m_readPos)];
    --m_count;
    // If the write position has wrapped into this same block, newer voxels lie in its front part,
    // so the block is kept.
    if (m_readPos == m_blockSize - 1 && m_readBlock != m_writeBlock)
        m_blocks[size_t(m_readBlock)].reset();
    if (++m_readPos == m_blockSize) {
        m_readPos = 0;
        m_readBlock = (m_readBlock + 1) % m_nBlocks;
    }
    return true;
}

int arrayFringeQueueC::allocatedBlocks() const
{
    return int(std::count_if(m_blocks.begin(), m_blocks.end(), [](const auto& b) { return bool(b); }));
}

// Cell 4, the middle of a side, has the fullest rows: 16, 12 and 4 entries, which leaves exactly
// one place for the closing 99. The row of cell 13 holds nothing but 99.
void initPasEasNSas(NeighbourTables& t)
{
    for (int c = 0; c < 27; ++c) {
        std::fill(std::begin(t.pas[c]), std::end(t.pas[c]), 99);
        std::fill(std::begin(t.eas[c]), std::end(t.eas[c]), 99);
        std::fill(std::begin(t.sas[c]), std::end(t.sas[c]), 99);
        if (c == 13)
            continue;
        const int cx = c / 9, cy = (c / 3) % 3, cz = c % 3;
        int np = 0, ne = 0, ns = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const int x = cx + dx, y = cy + dy, z = cz + dz;
                    if ((dx == 0 && dy == 0 && dz == 0) || !in3x3Block(x, y, z))
                        continue;
                    const int d = index3x3(x, y, z);
                    if (d == 13)
                        continue;
                    const int nonZero = std::abs(dx) + std::abs(dy) + std::abs(dz);
                    t.pas[c][np++] = d;
                    if (nonZero < 3)
                        t.eas[c][ne++] = d;
                    if (nonZero == 1)
                        t.sas[c][ns++] = d;
                }
    }
}
