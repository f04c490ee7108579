#pragma once
// The records of the bridge removal: voxel positions, the block fringe queue,
// the newest-first list, cuts and choices, and the byte volumes indexed
// [x][y][z] with one extra plane on each axis.
//
// Byte convention of the object and inverse volumes during the cut search:
// bits 0..5 the label (0 the other side, 63 not yet labelled, 1..62 peeling
// layers), bit 6 the fringe bit (waiting in a queue), bit 7 the fluid bit
// (taken into the region).
//
//   TopologyVolume vol(dimX, dimY, dimZ);
//   vol(x, y, z) = 63;

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct voxT {
    int x = 0;
    int y = 0;
    int z = 0;
};

inline constexpr unsigned char kFringeBit = 64;
inline constexpr unsigned char kFluidBit = 128;
inline constexpr unsigned char kLabelMask = 63;
inline constexpr unsigned char kUnlabelled = 63;

// A byte volume indexed [x][y][z] from -1 to dim on each axis (one plane
// around the data), z running fastest in memory.
class TopologyVolume
{
public:
    TopologyVolume() = default;
    TopologyVolume(int dimX, int dimY, int dimZ)
        : m_sy(dimY + 2), m_sz(dimZ + 2), m_data(size_t(dimX + 2) * size_t(dimY + 2) * size_t(dimZ + 2), 0)
    {}
    size_t index(int x, int y, int z) const
    {
        return (size_t(x + 1) * size_t(m_sy) + size_t(y + 1)) * size_t(m_sz) + size_t(z + 1);
    }
    size_t size() const { return m_data.size(); }
    unsigned char& operator()(int x, int y, int z) { return m_data[index(x, y, z)]; }
    unsigned char operator()(int x, int y, int z) const { return m_data[index(x, y, z)]; }
    unsigned char& operator[](size_t i) { return m_data[i]; }
    unsigned char operator[](size_t i) const { return m_data[i]; }
    unsigned char& at(const voxT& v) { return (*this)(v.x, v.y, v.z); }
    unsigned char at(const voxT& v) const { return (*this)(v.x, v.y, v.z); }
    // Index steps of one voxel along y and z (x is m_sy * m_sz).
    size_t strideY() const { return size_t(m_sz); }
    size_t strideX() const { return size_t(m_sy) * size_t(m_sz); }
    bool empty() const { return m_data.empty(); }

private:
    int m_sy = 0;
    int m_sz = 0;
    std::vector<unsigned char> m_data;
};

// A first-in first-out queue of voxels in fixed-size blocks, allocated when
// written and released when read empty. Holds blockSize * nBlocks - 1 voxels.
class arrayFringeQueueC
{
public:
    arrayFringeQueueC(int blockSize, int nBlocks);
    arrayFringeQueueC(const arrayFringeQueueC&) = delete;
    arrayFringeQueueC& operator=(const arrayFringeQueueC&) = delete;

    // False (the voxel dropped) when the queue is full.
    bool push(const voxT& v);
    // False when empty.
    bool pop(voxT& v);
    int count() const { return m_count; }
    // Blocks currently allocated.
    int allocatedBlocks() const;

private:
    std::vector<std::unique_ptr<voxT[]>> m_blocks;
    int m_blockSize;
    int m_nBlocks;
    int m_writeBlock = 0;
    int m_writePos = 0;
    int m_readBlock = 0;
    int m_readPos = 0;
    int m_count = 0;
};

// A list used as a stack: iteration gives the newest element first.
template <typename T>
class psq
{
public:
    bool stackpush(const T& item)
    {
        m_items.push_back(item);
        return true;
    }
    int count() const { return int(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    // The newest and the oldest element.
    const T& first() const { return m_items.back(); }
    const T& last() const { return m_items.front(); }
    auto begin() const { return m_items.rbegin(); }
    auto end() const { return m_items.rend(); }
    void clear() { m_items.clear(); }
    // The i-th element in iteration order (0 the newest).
    const T& at(int i) const { return m_items[m_items.size() - 1 - size_t(i)]; }

private:
    std::vector<T> m_items;   // oldest first
};

// The voxels the growth took across one topological defect.
struct cutC {
    psq<voxT> outerVox;   // touching the other side through a face
    psq<voxT> innerVox;
    float damage = 0.0f;
    bool assignedF = false;
    int voxelCount() const { return outerVox.count() + innerVox.count(); }
    // Bounds of outerVox (min x, y, z, max x, y, z), kept for the adjacency test.
    mutable int outerBounds[6] = {0, 0, 0, -1, -1, -1};
    mutable bool outerBoundsKnown = false;
};

// Touching positive and negative cuts, of which one side is applied.
struct choiceC {
    int id = 0;
    psq<cutC*> positiveCuts;
    float positiveDamage = 0.0f;
    psq<cutC*> negativeCuts;
    float negativeDamage = 0.0f;
};

// Cells of the 3x3x3 block around a voxel: 9x + 3y + z for offsets + 1.
inline constexpr int index3x3(int x, int y, int z) { return 9 * x + 3 * y + z; }
inline constexpr bool in3x3Block(int x, int y, int z)
{
    return x >= 0 && x <= 2 && y >= 0 && y <= 2 && z >= 0 && z <= 2;
}

// Neighbour rows of the 27 cells, each closed by 99: pas any of 26, eas
// through a face or an edge, sas through a face. Cell 13 is in no row.
struct NeighbourTables {
    int pas[27][17];
    int eas[27][13];
    int sas[27][5];
};
void initPasEasNSas(NeighbourTables& tables);
