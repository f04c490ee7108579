/*
 * Edits a VoiList in place. The voxels of all VOIs lie in one flat array of triples, and
 * voiFirstVoxel and voiNrOfVoxels, both counted in voxels, mark each VOI's block. The edits keep
 * these blocks in list order without gaps, so a change of size moves the starts of all later VOIs.
 * Combining and checking mark voxels on a 256-cube grid and read the result back by scanning it.
 */
#include "roi/voi_edit.h"

#include "foundation/feedback.h"
#include "roi/voi_file.h"

#include <algorithm>
#include <new>

namespace {

// 16,777,216 cells: 16 MiB for the byte grid of checkVOI, 32 MiB for the 16-bit grid of
// defineCombinationVOI.
constexpr size_t kGridCells = size_t(256) * 256 * 256;

size_t gridIndex(const VoiVoxel& g)
{
    // x runs fastest: cell (1, 2, 3) is 1 + 512 + 196608 = 197121. Callers test onWorkGrid first,
    // since a negative coordinate would wrap to a huge index.
    return size_t(g.x) + 256 * size_t(g.y) + 65536 * size_t(g.z);
}

template <typename T>
bool allocateGrid(std::vector<T>& grid)
{
    try {
        // The scans rely on cells starting at 0. A failed allocation ends in a message and false
        // instead of an exception leaving the edit.
        grid.assign(kGridCells, T(0));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Not enough memory !"));
        return false;
    }
    return true;
}

// Stored triple of a work-grid cell in the list's coordinate system.
VoiVoxel storedOfCell(const VoiList& list, int x, int y, int z)
{
    const VoiVoxel g{x, y, z};
    return list.voiCoordsTAL ? gridToTalairach(g) : g;
}

// Triples of every cell for which keep(cell) holds, in slice, row, column order.
template <typename T, typename Keep>
std::vector<std::int32_t> cellsInScanOrder(const VoiList& list, const std::vector<T>& grid, Keep keep)
{
    std::vector<std::int32_t> out;
    for (int z = 0; z < 256; ++z)
        for (int y = 0; y < 256; ++y) {
            const T* row = grid.data() + 256 * size_t(y) + 65536 * size_t(z);
            for (int x = 0; x < 256; ++x)
                if (keep(row[x])) {
                    const VoiVoxel s = storedOfCell(list, x, y, z);
                    out.insert(out.end(), {s.x, s.y, s.z});
                }
        }
    return out;
}

// Replaces the voxels of VOI i by `voxels` (triples), moving the later VOIs.
void replaceVoxels(VoiList& list, int i, const std::vector<std::int32_t>& voxels)
{
    // Starts and counts are in voxels, the array in single coordinates, hence the factor 3. The
    // index i has to be valid.
    const size_t first = size_t(list.voiFirstVoxel[size_t(i)]) * 3;
    const size_t old = size_t(list.voiNrOfVoxels[size_t(i)]) * 3;
    list.voiVoxels.erase(list.voiVoxels.begin() + qsizetype(first), list.voiVoxels.begin() + qsizetype(first + old));
    list.voiVoxels.insert(list.voiVoxels.begin() + qsizetype(first), voxels.begin(), voxels.end());
    // Taken before the count is overwritten. A VOI cut from 10 to 7 voxels gives -3, and a
    // following VOI that began at 10 then begins at 7.
    const int delta = int(voxels.size() / 3) - list.voiNrOfVoxels[size_t(i)];
    list.voiNrOfVoxels[size_t(i)] = int(voxels.size() / 3);
    for (int k = i + 1; k < list.nrOfVOIs; ++k)
        list.voiFirstVoxel[size_t(k)] += delta;
}

void appendVoxels(VoiList& list, const std::vector<std::int32_t>& triples)
{
    // The new block begins where the last one ends. Name and colour are left to the caller.
    const int start = list.nrOfVOIs > 0 ? list.voiFirstVoxel.back() + list.voiNrOfVoxels.back() : 0;
    list.voiFirstVoxel.push_back(start);
    list.voiNrOfVoxels.push_back(int(triples.size() / 3));
    list.voiVoxels.insert(list.voiVoxels.end(), triples.begin(), triples.end());
    ++list.nrOfVOIs;
}

}  // namespace

void appendVoi(VoiList& list, const QString& name, const std::vector<VoiVoxel>& internalVoxels, const AcPoint& ac,
               bool radiological, bool talairachWhenEmpty)
{
    if (list.nrOfVOIs == 0) {
        // A first VOI starts the list afresh: an edit of a list without VOIs, asked about by nothing.
        const VoisReplaceGranted edit(list);
        // While the grant above lives, mayReplaceVOIs returns without its save question, even if
        // the list is marked as modified.
        mayReplaceVOIs(list).clearVois();
        list.voiFileName.clear();
        // Has to be set before the loop below, which picks the coordinate conversion by it.
        list.voiCoordsTAL = talairachWhenEmpty;
    }
    std::vector<std::int32_t> triples;
    triples.reserve(internalVoxels.size() * 3);
    for (const VoiVoxel& v : internalVoxels) {
        const VoiVoxel s = list.voiCoordsTAL ? internalToTalairach(v, ac, radiological) : v;
        triples.insert(triples.end(), {s.x, s.y, s.z});
    }
    list.voiNames.append(name);
    appendVoxels(list, triples);
    list.voiModified = true;
}

bool defineCombinationVOI(VoiList& list, bool intersection)
{
    std::vector<int> vois;
    // Indices outside the list are dropped without a message.
    for (const int i : list.voiCombinationIndices)
        if (list.validVoi(i))
            vois.push_back(i);
    // Cells count in 16 bits, so p + 1 and k have to fit; a wrapped count would match the wrong
    // cells.
    if (vois.size() > 65534) {
        showWarningMessageBox(QStringLiteral("ERROR: Not enough memory !"));
        return false;
    }
    // Cell count = number of VOIs holding the cell so far; a VOI raises a
    // cell only from the count of the VOIs before it, so repeats inside one
    // VOI count once and the union needs only "not 0".
    std::vector<std::uint16_t> grid;
    if (!allocateGrid(grid))
        return false;
    for (size_t p = 0; p < vois.size(); ++p) {
        const int i = vois[p];
        const int* c = list.voiVoxels.data() + size_t(list.voiFirstVoxel[size_t(i)]) * 3;
        for (int k = 0; k < list.voiNrOfVoxels[size_t(i)]; ++k, c += 3) {
            const VoiVoxel g = voiGridCell(list, c);
            // Voxels off the grid cannot be marked and so do not reach the result.
            if (!onWorkGrid(g))
                continue;
            std::uint16_t& cell = grid[gridIndex(g)];
            // For the intersection of A, B and C, a cell in all three goes 0, 1, 2, 3. A cell in A
            // and C only stays at 1, because C raises only cells that stand at 2. A voxel repeated
            // in B finds the cell already at 2 and changes nothing.
            if (intersection ? cell == p : cell == 0)
                cell = std::uint16_t(intersection ? p + 1 : 1);
        }
    }
    const std::uint16_t k = std::uint16_t(vois.size());
    // Without k > 0, an intersection of no VOIs would match each untouched cell, the whole grid.
    const std::vector<std::int32_t> triples = cellsInScanOrder(
        list, grid, [intersection, k](std::uint16_t c) { return intersection ? (k > 0 && c == k) : c != 0; });
    if (triples.empty()) {
        showInfoMessageBox(QStringLiteral("ERROR: No voxels in computed ROI! ROI will not be added!"));
        return false;
    }
    appendVoxels(list, triples);
    return true;
}

bool checkVOI(VoiList& list, int voi)
{
    if (!list.validVoi(voi))
        return false;
    std::vector<std::uint8_t> grid;
    if (!allocateGrid(grid))
        return false;
    const QString name = list.voiNames.value(voi);
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// Verifying VOI \"%1\", list of voxels with multiple entries (CX coord system): ").arg(name));
    bool clean = true;
    const int* c = list.voiVoxels.data() + size_t(list.voiFirstVoxel[size_t(voi)]) * 3;
    for (int k = 0; k < list.voiNrOfVoxels[size_t(voi)]; ++k, c += 3) {
        const VoiVoxel g = voiGridCell(list, c);
        // Voxels off the grid take no part in the check.
        if (!onWorkGrid(g))
            continue;
        std::uint8_t& cell = grid[gridIndex(g)];
        // The cell is tested before it is marked, so the first entry of a voxel is not logged:
        // three equal entries give two log lines.
        if (cell != 0) {
            appendLogLine(QStringLiteral("// voxel: %1 %2 %3 ").arg(g.x).arg(g.y).arg(g.z));
            clean = false;
        }
        cell = 1;
    }
    if (clean) {
        showInfoMessageBox(QStringLiteral("  VOI \"%1\" OK  - no multiple voxel entries. ").arg(name));
        return true;
    }
    if (showYesNoMessageBox(QStringLiteral("  VOI \"%1\" NOT OK  - multiple voxel entries found (see log window).\n \n"
                                           "  Do you want to correct this VOI ? ")
                                .arg(name))) {
        // The grid holds each cell once, so scanning it drops the repeats; the voxels lose their
        // former order.
        replaceVoxels(list, voi, cellsInScanOrder(list, grid, [](std::uint8_t v) { return v != 0; }));
        list.voiModified = true;
    }
    // Also false after a correction: the result tells how the VOI was found, not how it was left.
    return false;
}

void removeVOI(VoiList& list, int voi)
{
    if (!list.validVoi(voi))
        return;
    // Emptying the block first moves the later starts back. This needs the VOI's entries and the
    // old nrOfVOIs, so the erasing and the decrement come after it.
    replaceVoxels(list, voi, {});
    list.voiNrOfVoxels.erase(list.voiNrOfVoxels.begin() + voi);
    list.voiFirstVoxel.erase(list.voiFirstVoxel.begin() + voi);
    // Later VOIs take the colour entries one place up; the last entry keeps its value.
    for (int i = voi; i + 1 < std::min(list.nrOfVOIs, 256); ++i) {
        // Removing VOI 1 of 4 copies colour 2 to 1 and 3 to 2. The loop bound keeps i + 1 below
        // 256.
        list.overlayColorsR[size_t(i)] = list.overlayColorsR[size_t(i) + 1];
        list.overlayColorsG[size_t(i)] = list.overlayColorsG[size_t(i) + 1];
        list.overlayColorsB[size_t(i)] = list.overlayColorsB[size_t(i) + 1];
    }
    list.voiNames.removeAt(voi);
    --list.nrOfVOIs;
}

bool moveSelectedVOI(VoiList& list, int voi, int step)
{
    const int other = voi + step;
    if (!list.validVoi(voi) || !list.validVoi(other))
        return false;
    // A step of 0 is a success without any work.
    if (voi == other)
        return true;
    // The two blocks may differ in size, which moves everything between them, so the arrays are
    // rebuilt aside. Counts 2, 5, 3 with the outer two swapped become 3, 5, 2 with starts 0, 3, 8.
    std::vector<std::int32_t> voxels, counts, starts;
    voxels.reserve(list.voiVoxels.size());
    for (int i = 0; i < list.nrOfVOIs; ++i) {
        const int from = i == voi ? other : (i == other ? voi : i);
        const auto first = list.voiVoxels.begin() + qsizetype(list.voiFirstVoxel[size_t(from)]) * 3;
        starts.push_back(int(voxels.size() / 3));
        counts.push_back(list.voiNrOfVoxels[size_t(from)]);
        voxels.insert(voxels.end(), first, first + qsizetype(counts.back()) * 3);
    }
    list.voiVoxels.swap(voxels);
    list.voiNrOfVoxels.swap(counts);
    list.voiFirstVoxel.swap(starts);
    list.voiNames.swapItemsAt(voi, other);
    const size_t a = size_t(VoiList::colourEntry(voi)), b = size_t(VoiList::colourEntry(other));
    std::swap(list.overlayColorsR[a], list.overlayColorsR[b]);
    std::swap(list.overlayColorsG[a], list.overlayColorsG[b]);
    std::swap(list.overlayColorsB[a], list.overlayColorsB[b]);
    return true;
}

void mirrorVOIsLeftRight(VoiList& list, int dimZ)
{
    // Writing k + 2 on the left keeps an empty array from wrapping the unsigned size. Mirroring
    // twice restores the list: with dimZ = 256, slice 10 goes to 245 and back to 10.
    for (size_t k = 0; k + 2 < list.voiVoxels.size(); k += 3) {
        if (list.voiCoordsTAL)
            list.voiVoxels[k] = -list.voiVoxels[k];
        else
            list.voiVoxels[k + 2] = dimZ - 1 - list.voiVoxels[k + 2];
    }
    list.voiModified = true;
}
