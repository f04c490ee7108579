/*
 * Keeps a mesh's patches as parallel arrays with one entry per patch, over a single flat vertex
 * list in which a patch is the slice starting at its offset and running for its count. Adding,
 * removing or moving a patch therefore has to change the arrays together at the same index.
 * Combining, measuring, showing and painting read the slices through verticesOf. Patch numbers fit
 * a byte, with 255 kept to mean "no patch" in the per-vertex map. ensurePatches sets the back
 * pointer to the mesh, without which areas and combinations are refused.
 */
#include "surface/patches/mesh_patches.h"

#include "foundation/feedback.h"

#include <algorithm>
#include <cmath>
#include <new>

MeshPatchesOfInterest::MeshPatchesOfInterest()
{
    initOverlayColors();
}

void MeshPatchesOfInterest::initOverlayColors()
{
    // There are 256 colour slots for at most 255 patches. Slot 255 is black and belongs to no
    // patch; the others start yellow until the six presets below replace the first ones.
    m_MaxNrOfPOIs = 255;
    m_ColorR.assign(256, 255);
    m_ColorG.assign(256, 255);
    m_ColorB.assign(256, 0);
    m_ColorR[255] = m_ColorG[255] = m_ColorB[255] = 0;
    static constexpr std::uint8_t preset[6][3] = {{138, 169, 217}, {169, 214, 115}, {245, 219, 158},
                                                  {237, 120, 0},   {51, 153, 51},   {153, 51, 51}};
    for (int i = 0; i < 6; ++i) {
        m_ColorR[std::size_t(i)] = preset[i][0];
        m_ColorG[std::size_t(i)] = preset[i][1];
        m_ColorB[std::size_t(i)] = preset[i][2];
    }
}

int MeshPatchesOfInterest::usedLength() const
{
    // The furthest end of all patches is taken, not the end of the last one, because moving
    // patches can give any of them the highest offset. Offsets 5 and 0 with counts 3 and 5 end at
    // 8 and 5, so the result is 8. Without patches it is 0.
    int end = 0;
    for (int i = 0; i < m_NrOfPOIs; ++i)
        end = std::max(end, m_VertexOffsets[std::size_t(i)] + m_NrOfVertices[std::size_t(i)]);
    return end;
}

void MeshPatchesOfInterest::removePOI(int index)
{
    if (index < 0 || index >= m_NrOfPOIs)
        return;
    const std::size_t i = std::size_t(index);
    const int start = m_VertexOffsets[i], count = m_NrOfVertices[i];
    // The block is cut out and blocks behind it move up by its size. With blocks at 0 (4
    // vertices), 4 (3) and 7 (2), removing the middle one puts the last at 4. Offsets are
    // compared, not patch numbers, so this also holds after patches were reordered. An empty patch
    // occupies nothing, and no offset changes.
    if (count > 0) {
        m_Vertices.erase(m_Vertices.begin() + start, m_Vertices.begin() + start + count);
        for (int j = 0; j < m_NrOfPOIs; ++j)
            if (j != index && m_VertexOffsets[std::size_t(j)] >= start + count)
                m_VertexOffsets[std::size_t(j)] -= count;
    }
    // The colour arrays keep their fixed 256 slots, so the colours are moved down one place and
    // not erased. The loop needs the old patch count, which is lowered only further down.
    for (int j = index; j < m_NrOfPOIs - 1; ++j) {
        const std::size_t a = std::size_t(j), b = std::size_t(j + 1);
        m_ColorR[a] = m_ColorR[b];
        m_ColorG[a] = m_ColorG[b];
        m_ColorB[a] = m_ColorB[b];
    }
    m_NrOfVertices.erase(m_NrOfVertices.begin() + index);
    m_VertexOffsets.erase(m_VertexOffsets.begin() + index);
    m_LabelVertices.erase(m_LabelVertices.begin() + index);
    // The name and info lists are guarded by their own sizes, as they may be shorter than the
    // patch count.
    if (index < m_POINames.size())
        m_POINames.removeAt(index);
    if (index < m_InfoTextFiles.size())
        m_InfoTextFiles.removeAt(index);
    // The count has to drop before usedLength runs, because that loops up to m_NrOfPOIs over
    // arrays which are already one entry shorter.
    --m_NrOfPOIs;
    m_Vertices.resize(std::size_t(usedLength()));
}

bool MeshPatchesOfInterest::appendPOI(const QString& name, const std::vector<std::int32_t>& vertices)
{
    if (m_NrOfPOIs >= m_MaxNrOfPOIs) {
        showInfoMessageBox(QStringLiteral("INFO: Maximum number of POIs (%1) reached").arg(m_MaxNrOfPOIs));
        return false;
    }
    const int start = usedLength();
    // Entries behind the last used block are cut off first, so that the new block begins exactly
    // at the offset recorded for it. The patch takes whatever colour already stands in its slot.
    m_Vertices.resize(std::size_t(start));
    m_Vertices.insert(m_Vertices.end(), vertices.begin(), vertices.end());
    m_NrOfVertices.push_back(std::int32_t(vertices.size()));
    m_VertexOffsets.push_back(start);
    // The first vertex carries the label; -1 marks a patch without vertices.
    m_LabelVertices.push_back(vertices.empty() ? -1 : vertices.front());
    m_POINames.append(name);
    m_InfoTextFiles.append(QString());
    ++m_NrOfPOIs;
    return true;
}

std::vector<std::int32_t> MeshPatchesOfInterest::verticesOf(int index) const
{
    if (index < 0 || index >= m_NrOfPOIs)
        return {};
    const auto begin = m_Vertices.begin() + m_VertexOffsets[std::size_t(index)];
    // The slice is returned as a copy, so a caller may change the store while it still uses the
    // result.
    return {begin, begin + m_NrOfVertices[std::size_t(index)]};
}

bool MeshPatchesOfInterest::defineCombinationPOI(bool intersection)
{
    if (!m_Mesh || m_NrOfPOIs < 1)
        return false;
    if (m_NrOfPOIs >= m_MaxNrOfPOIs) {
        showInfoMessageBox(QStringLiteral("INFO: Maximum number of POIs (%1) reached").arg(m_MaxNrOfPOIs));
        return false;
    }
    const int n = m_Mesh->nrOfVertices;
    const std::size_t k = m_CombinationPOIs.size();
    std::vector<std::int32_t> result;
    try {
        // Counts for each vertex how many of the chosen patches contain it. For {1,2,3} and
        // {2,3,4} the counts of vertices 1 to 4 are 1, 2, 2, 1: the union takes all four, and the
        // intersection takes 2 and 3, whose count equals k = 2. The intersection relies on a patch
        // listing a vertex once, since a repeat would be counted again.
        std::vector<std::uint32_t> counter(std::size_t(std::max(n, 0)), 0);
        for (const int p : m_CombinationPOIs)
            for (const std::int32_t v : verticesOf(p))
                if (v >= 0 && v < n)
                    ++counter[std::size_t(v)];
        for (int v = 0; v < n; ++v)
            if (intersection ? counter[std::size_t(v)] == k : counter[std::size_t(v)] != 0)
                result.push_back(v);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Not enough memory !"));
        return false;
    }
    // k is tested as well because with no patch chosen every count is 0 and equals k, so an
    // intersection would take in the whole mesh.
    if (result.empty() || k == 0) {
        showInfoMessageBox(QStringLiteral("ERROR: No voxels in computed POI! POI will not be added!"));
        return false;
    }
    return appendPOI(QString(), result);
}

namespace {

// Splits name by the convention; false without "_".
bool splitName(const QString& name, bool subjectFirst, QString& subject, QString& area)
{
    // Subject first splits at the first "_", area first at the last one. "S1_V1_left" and
    // "V1_left_S1" both give subject "S1" and area "V1_left", so area names may contain "_" but
    // subject names may not.
    const qsizetype at = subjectFirst ? name.indexOf(QLatin1Char('_')) : name.lastIndexOf(QLatin1Char('_'));
    if (at < 0)
        return false;
    const QString before = name.left(at), after = name.mid(at + 1);
    subject = subjectFirst ? before : after;
    area = subjectFirst ? after : before;
    return true;
}

}  // namespace

QStringList MeshPatchesOfInterest::getSubjectIDsFromPOINames()
{
    QStringList subjects;
    if (m_NrOfPOIs == 0)
        return subjects;
    m_AreaNames.clear();
    // Fills two results in one pass, the returned subjects and m_AreaNames, each without repeats
    // and in order of first appearance. One name that cannot be split voids both, so a caller
    // never gets a partial list.
    for (const QString& name : std::as_const(m_POINames)) {
        QString subject, area;
        if (!splitName(name, m_SubjectIDFirst, subject, area)) {
            showInfoMessageBox(QStringLiteral("INFO - Can not analyze POI names\n\nSubject ID's and area names must "
                                              "be separated by \"_\" token."));
            m_AreaNames.clear();
            return {};
        }
        if (!m_AreaNames.contains(area))
            m_AreaNames.append(area);
        if (!subjects.contains(subject))
            subjects.append(subject);
    }
    return subjects;
}

QString MeshPatchesOfInterest::getSubjectIDFromPOI(int index) const
{
    QString subject, area;
    // A name that cannot be split gives an empty string without a message, unlike the listing
    // above.
    if (index < 0 || index >= m_POINames.size() || !splitName(m_POINames[index], m_SubjectIDFirst, subject, area))
        return {};
    return subject;
}

float MeshPatchesOfInterest::getPOIArea(int index) const
{
    // -1 tells a failed request apart from a patch whose area really is 0.
    if (!m_Mesh || index < 0 || index >= m_NrOfPOIs)
        return -1.0f;
    const SurfaceMesh& m = *m_Mesh;
    const int n = m.nrOfVertices;
    std::vector<std::uint8_t> in;
    try {
        in.assign(std::size_t(std::max(n, 0)), 0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("Insufficient memory!"));
        return -1.0f;
    }
    // Marks the patch's vertices in a mask so that the triangle loop can test a corner directly.
    // Vertices with a negative colour code are left out, and with them each triangle they touch.
    for (const std::int32_t v : verticesOf(index))
        if (v >= 0 && v < n && m.colorCodes[std::size_t(v)] >= 0)
            in[std::size_t(v)] = 1;
    float sum = 0.0f;
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int a = m.triangles[std::size_t(3 * t)], b = m.triangles[std::size_t(3 * t + 1)],
                  c = m.triangles[std::size_t(3 * t + 2)];
        // A triangle counts only if all three corners are in the mask, so those across the patch
        // border add nothing.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n || !in[std::size_t(a)] || !in[std::size_t(b)] ||
            !in[std::size_t(c)])
            continue;
        const double ux = double(m.vertexX[std::size_t(b)]) - m.vertexX[std::size_t(a)];
        const double uy = double(m.vertexY[std::size_t(b)]) - m.vertexY[std::size_t(a)];
        const double uz = double(m.vertexZ[std::size_t(b)]) - m.vertexZ[std::size_t(a)];
        const double vx = double(m.vertexX[std::size_t(c)]) - m.vertexX[std::size_t(a)];
        const double vy = double(m.vertexY[std::size_t(c)]) - m.vertexY[std::size_t(a)];
        const double vz = double(m.vertexZ[std::size_t(c)]) - m.vertexZ[std::size_t(a)];
        // The cross product of two edges has twice the triangle's area as its length. For (0,0,0),
        // (3,0,0) and (0,4,0) it is (0,0,12), which gives 0.5 * 12 = 6.
        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        sum += float(0.5 * std::sqrt(cx * cx + cy * cy + cz * cz));
    }
    return sum;
}

void MeshPatchesOfInterest::deleteStringTextureLabels()
{
    // Raising the counters is the whole effect here; no label is freed. They are unsigned, so they
    // wrap round instead of overflowing.
    for (std::uint32_t& g : m_LabelGenerations)
        ++g;
}

void MeshPatchesOfInterest::deleteStringTextureLabel(int index)
{
    if (index >= 0 && index < 256)
        ++m_LabelGenerations[std::size_t(index)];
}

bool MeshPatchesOfInterest::hasAscendingOffsets() const
{
    for (int i = 1; i < m_NrOfPOIs; ++i)
        if (m_VertexOffsets[std::size_t(i)] < m_VertexOffsets[std::size_t(i - 1)])
            return false;
    return true;
}

bool MeshPatchesOfInterest::markColorForVertex(int poiIndex, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    // Index 255 is refused although the slot exists, because it means "no patch". The three
    // outputs then keep their old values.
    if (poiIndex < 0 || poiIndex >= 255)
        return false;
    r = m_ColorR[std::size_t(poiIndex)];
    g = m_ColorG[std::size_t(poiIndex)];
    b = m_ColorB[std::size_t(poiIndex)];
    return true;
}

MeshPatchesOfInterest* patchesOf(const SurfaceMesh& mesh)
{
    // Null both when nothing is attached and when the attachment is of another type, so callers
    // have to test the result.
    return dynamic_cast<MeshPatchesOfInterest*>(mesh.patchesOfInterest.get());
}

MeshPatchesOfInterest& ensurePatches(SurfaceMesh& mesh)
{
    MeshPatchesOfInterest& p = ensureAttachment<MeshPatchesOfInterest>(mesh.patchesOfInterest);
    // Set on each call and not just at creation, so the pointer follows the mesh.
    p.m_Mesh = &mesh;  // meshes move between scene slots
    return p;
}

int countMarkedVertices(const SurfaceMesh& mesh, int paintIndex)
{
    // -1 means there is no mesh, while 0 means a mesh without marks of this index.
    if (!mesh.holdsMesh())
        return -1;
    // Each paint index covers an even code and the odd one after it: index 3 stands for 10006 and
    // 10007.
    const int even = 10000 + 2 * paintIndex;
    int n = 0;
    for (int v = 0; v < mesh.nrOfVertices; ++v) {
        const int c = mesh.colorCodes[std::size_t(v)];
        n += c == even || c == even + 1;
    }
    return n;
}

std::vector<std::int32_t> markedVertices(const SurfaceMesh& mesh, int entry)
{
    std::vector<std::int32_t> out;
    const int even = 10000 + 2 * entry;
    // Walking the mesh in order makes the result ascending and free of repeats.
    for (int v = 0; v < mesh.nrOfVertices; ++v) {
        const int c = mesh.colorCodes[std::size_t(v)];
        if (c == even || c == even + 1)
            out.push_back(v);
    }
    return out;
}

bool moveSelectedPOI(MeshPatchesOfInterest& s, int index, int delta)
{
    const int other = index + delta;
    if (index < 0 || index >= s.m_NrOfPOIs || other < 0 || other >= s.m_NrOfPOIs)
        return false;
    const std::size_t a = std::size_t(index), b = std::size_t(other);
    // Only the bookkeeping changes places; the vertices stay where they are in the flat list. The
    // offsets may then no longer ascend, and replacePOIVertices refuses such a store.
    std::swap(s.m_VertexOffsets[a], s.m_VertexOffsets[b]);
    std::swap(s.m_NrOfVertices[a], s.m_NrOfVertices[b]);
    std::swap(s.m_LabelVertices[a], s.m_LabelVertices[b]);
    std::swap(s.m_ColorR[a], s.m_ColorR[b]);
    std::swap(s.m_ColorG[a], s.m_ColorG[b]);
    std::swap(s.m_ColorB[a], s.m_ColorB[b]);
    s.m_POINames.swapItemsAt(index, other);
    s.m_InfoTextFiles.swapItemsAt(index, other);
    return true;
}

void showSelectedPOIs(MeshPatchesOfInterest& s, const SurfaceMesh& mesh, const std::vector<bool>& selectedRows)
{
    s.m_VertexPOIIndex.assign(std::size_t(std::max(mesh.nrOfVertices, 0)), 255);
    s.m_ShowPOI.assign(std::size_t(s.m_NrOfPOIs), 0);
    // Stops before 255 so that no patch number can be mistaken for the "no patch" value filled in
    // above. Rows missing from selectedRows count as not selected. Where shown patches overlap,
    // the one with the higher number takes the vertex.
    for (int i = 0; i < s.m_NrOfPOIs && i < 255; ++i) {
        if (std::size_t(i) >= selectedRows.size() || !selectedRows[std::size_t(i)])
            continue;
        s.m_ShowPOI[std::size_t(i)] = 1;
        for (const std::int32_t v : s.verticesOf(i))
            if (v >= 0 && v < mesh.nrOfVertices)
                s.m_VertexPOIIndex[std::size_t(v)] = std::uint8_t(i);
    }
}

bool paintPOIAsMarkedRegion(const MeshPatchesOfInterest& s, SurfaceMesh& mesh, int index)
{
    if (index < 0 || index > 254 || index >= s.m_NrOfPOIs)
        return false;
    for (const std::int32_t v : s.verticesOf(index))
        if (v >= 0 && v < mesh.nrOfVertices)
            mesh.colorCodes[std::size_t(v)] = 10000 + 2 * index;
    return true;
}
