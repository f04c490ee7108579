/*
 * Keeps a mesh record coherent while its geometry is copied, moved, stripped of attachments or
 * compared with its file. Two stamps carry most of this: the topology stamp is a number drawn from
 * one shared counter, while the content stamp is a hash of the data and decides whether a mesh
 * counts as unsaved. Both the hash and the invariant check go by the counts, so leftover array
 * tails are ignored.
 */
#include "surface/mesh/surface_mesh.h"

#include "foundation/content_stamp.h"

#include <QHashFunctions>

#include <algorithm>
#include <atomic>

namespace {
// Starts at 1, so no drawn stamp equals the 0 of a fresh record; atomic, so meshes built on
// different threads still get different stamps.
std::atomic<std::uint64_t> g_nextTopologyStamp{1};
}

void VertexNeighbors::resize(int n)
{
    neighborCounts.fill(0, n);
    // Cleared first because resizing alone would keep the old rings of the first n vertices.
    neighborLists.clear();
    neighborLists.resize(n);
}

// One-sided: the removed neighbour still lists v until its own ring is edited too.
void VertexNeighbors::removeAt(int v, int k)
{
    neighborLists[v].removeAt(k);
    neighborCounts[v] = int(neighborLists[v].size());
}

void SurfaceMesh::topologyChanged()
{
    topologyStamp = g_nextTopologyStamp.fetch_add(1);
}

void SurfaceMesh::releaseLinkedArrays()
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    for (auto* a : {&linkedX, &linkedY, &linkedZ, &linkedNormalX, &linkedNormalY, &linkedNormalZ})
        std::vector<float>().swap(*a);
    std::vector<int>().swap(linkedColorCodes);
    referenceDistances.reset();
}

// `linkedCount` is stored as both linked counts, so it serves as a state value and not as an array
// length.
void SurfaceMesh::dropLink(int linkedCount)
{
    linkedMeshFile.reset();
    releaseLinkedArrays();
    linkedNrOfVertices = linkedCount;
    linkedNrOfTriangles = linkedCount;
    linkedMeshOn = false;
}

// The copy has default colours and centre and no saved stamp, so a copied mesh counts as unsaved.
SurfaceMesh copyOfGeometry(const SurfaceMesh& m)
{
    SurfaceMesh c;
    c.surfaceType = m.surfaceType;
    c.nrOfVertices = m.nrOfVertices;
    c.nrOfTriangles = m.nrOfTriangles;
    c.vertexX = m.vertexX;
    c.vertexY = m.vertexY;
    c.vertexZ = m.vertexZ;
    c.normalX = m.normalX;
    c.normalY = m.normalY;
    c.normalZ = m.normalZ;
    c.colorCodes = m.colorCodes;
    c.triangles = m.triangles;
    if (m.neighbors)
        c.neighbors = std::make_unique<VertexNeighbors>(*m.neighbors);
    // Same triangles, same stamp: tables derived from the source fit the copy as well.
    c.topologyStamp = m.topologyStamp;
    return c;
}

// `surfaceType` of `to` is kept. `from` keeps its counts although its arrays are gone, so it must
// not be used as a mesh afterwards.
void takeGeometry(SurfaceMesh& to, SurfaceMesh&& from)
{
    to.nrOfVertices = from.nrOfVertices;
    to.nrOfTriangles = from.nrOfTriangles;
    to.vertexX = std::move(from.vertexX);
    to.vertexY = std::move(from.vertexY);
    to.vertexZ = std::move(from.vertexZ);
    to.normalX = std::move(from.normalX);
    to.normalY = std::move(from.normalY);
    to.normalZ = std::move(from.normalZ);
    to.colorCodes = std::move(from.colorCodes);
    to.triangles = std::move(from.triangles);
    to.neighbors = std::move(from.neighbors);
    to.topologyChanged();
}

void releaseVertexAttachments(SurfaceMesh& m)
{
    // Without any trace of a link the linked counts stay as they are instead of becoming -1.
    if (m.linkedMeshOn || m.linkedMeshFile || !m.linkedX.empty())
        m.dropLink(-1);
    std::vector<int>().swap(m.stripElements);
    m.nrOfStripElements = 0;
    m.stripsValid = false;
    std::vector<int>().swap(m.colorCodesUndo);
    m.surfaceMaps.reset();
    m.timeCourse.reset();
    m.protocol.reset();
    m.sphereMapping.reset();
    m.patchesOfInterest.reset();
    std::vector<std::uint8_t>().swap(m.vertexMask);
}

namespace {

template <typename T>
std::size_t stampOf(const std::vector<T>& values, std::size_t count, std::size_t seed)
{
    // The smaller length wins: with 120 values and a count of 100 the last 20 are left out, and a
    // short array is not overrun.
    return contentStamp(values.data(), std::min(values.size(), count) * sizeof(T), seed);
}

}  // namespace

std::size_t meshContentStamp(const SurfaceMesh& m)
{
    // Clamped before the conversion, since a negative int would become a huge size_t.
    const std::size_t n = std::size_t(std::max(m.nrOfVertices, 0));
    const std::size_t t = 3 * std::size_t(std::max(m.nrOfTriangles, 0));
    std::size_t h = qHashMulti(0, m.nrOfVertices, m.nrOfTriangles, m.surfaceType);
    for (const auto* axis : {&m.vertexX, &m.vertexY, &m.vertexZ})
        h = stampOf(*axis, n, h);
    h = stampOf(m.colorCodes, n, h);
    h = stampOf(m.triangles, t, h);
    h = contentStamp(m.convexColor.data(), sizeof m.convexColor, h);
    return contentStamp(m.concaveColor.data(), sizeof m.concaveColor, h);
}

bool meshHasUnsavedChanges(const SurfaceMesh& mesh)
{
    // An empty slot is never unsaved; the stamp is computed only when there is a saved one to
    // compare with.
    return mesh.holdsMesh() && (!mesh.savedContentStamp || *mesh.savedContentStamp != meshContentStamp(mesh));
}

void markMeshSaved(SurfaceMesh& mesh)
{
    mesh.savedContentStamp = meshContentStamp(mesh);
}

bool hasNoDeletedRegions(const SurfaceMesh& mesh)
{
    const int n = std::min<int>(mesh.nrOfVertices, int(mesh.colorCodes.size()));
    for (int i = 0; i < n; ++i)
        if (mesh.colorCodes[i] < 0)
            return false;
    return true;
}

QString checkMeshInvariants(const SurfaceMesh& m)
{
    if (!m.holdsMesh())
        return {};
    const int nV = m.nrOfVertices, nT = m.nrOfTriangles;
    // Must precede the size_t conversions below.
    if (nV < 0 || nT < 0)
        return QStringLiteral("negative counts");
    const size_t v = size_t(nV);
    // Only shorter arrays are faults; longer ones are normal after decimation.
    for (const auto* a : {&m.vertexX, &m.vertexY, &m.vertexZ, &m.normalX, &m.normalY, &m.normalZ})
        if (a->size() < v)
            return QStringLiteral("a coordinate or normal array is shorter than the vertex count");
    if (m.colorCodes.size() < v)
        return QStringLiteral("the colour codes are fewer than the vertices");
    if (m.triangles.size() < size_t(nT) * 3)
        return QStringLiteral("the triangle array is shorter than the triangle count");
    // Three entries per triangle: a bad index at i = 7 is reported as triangle 2.
    for (size_t i = 0; i < size_t(nT) * 3; ++i)
        if (m.triangles[i] < 0 || m.triangles[i] >= nV)
            return QStringLiteral("triangle %1 names vertex %2 outside the mesh").arg(i / 3).arg(m.triangles[i]);
    if (!m.neighbors)
        return QStringLiteral("no neighbour table");
    // Both tables are measured before the loop indexes them.
    if (m.neighbors->neighborCounts.size() < nV || m.neighbors->neighborLists.size() < nV)
        return QStringLiteral("the neighbour table is shorter than the vertex count");
    for (int i = 0; i < nV; ++i) {
        const auto& ring = m.neighbors->neighborLists[i];
        if (ring.size() != m.neighbors->neighborCounts[i])
            return QStringLiteral("vertex %1 has %2 neighbours listed but a count of %3")
                .arg(i)
                .arg(ring.size())
                .arg(m.neighbors->neighborCounts[i]);
        for (int w : ring)
            if (w < 0 || w >= nV)
                return QStringLiteral("vertex %1 names neighbour %2 outside the mesh").arg(i).arg(w);
    }
    if (m.nrOfStripElements > 0) {
        if (m.stripElements.size() < size_t(m.nrOfStripElements))
            return QStringLiteral("the strip array is shorter than its count");
        // -1 is accepted as the one entry that names no vertex.
        for (int i = 0; i < m.nrOfStripElements; ++i)
            if (m.stripElements[i] < -1 || m.stripElements[i] >= nV)
                return QStringLiteral("strip entry %1 names vertex %2 outside the mesh").arg(i).arg(m.stripElements[i]);
    }
    if (m.linkedMeshOn) {
        for (const auto* a : {&m.linkedX, &m.linkedY, &m.linkedZ, &m.linkedNormalX, &m.linkedNormalY, &m.linkedNormalZ})
            if (a->size() < v)
                return QStringLiteral("the linked mesh is shorter than the mesh");
    }
    return {};
}
