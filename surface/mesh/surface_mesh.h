#pragma once
// One triangle mesh of a surface scene with everything attached to it. The
// geometry lives in plain contiguous arrays (plug-ins get their raw pointers);
// an empty array means "absent". Readers go by the counts: decimation lowers
// the counts and leaves the arrays at their old lengths.
//
//   SurfaceMesh mesh;                       // an empty slot (surfaceType -1)
//   QString why = checkMeshInvariants(mesh); // "" when consistent

#include <QString>
#include <QVector>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Ordered neighbour rings: the entries of a vertex surround it, each two
// consecutive ones (and the last with the first) spanning one triangle.
struct VertexNeighbors
{
    QVector<int> neighborCounts;
    QVector<QVector<int>> neighborLists;

    // Sizes both tables for n vertices, every ring empty.
    void resize(int n);
    int count(int v) const { return neighborCounts[v]; }
    const QVector<int>& ring(int v) const { return neighborLists[v]; }
    // Removes the entry at position k of v's ring.
    void removeAt(int v, int k);
};

// Data of another subsystem carried by a mesh (surface maps, time course,
// protocol, sphere mapping, patches, alignment, further time courses).
class MeshAttachment
{
public:
    virtual ~MeshAttachment() = default;
};

// The T held in `slot`; a fresh T made of `args` takes the slot when it holds
// none (or another kind).
template <typename T, typename... Args>
T& ensureAttachment(std::unique_ptr<MeshAttachment>& slot, Args&&... args)
{
    if (T* held = dynamic_cast<T*>(slot.get()))
        return *held;
    auto fresh = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *fresh;
    slot = std::move(fresh);
    return ref;
}

using Rgba = std::array<float, 4>;

// The mesh colours a fresh slot gets.
inline constexpr Rgba kDefaultConvexColor{1.0f, 0.7f, 0.3f, 1.0f};
inline constexpr Rgba kDefaultConcaveColor{0.3f, 0.3f, 0.3f, 1.0f};

struct SurfaceMesh
{
    // Counts and geometry.
    int nrOfVertices = 0;
    int nrOfTriangles = 0;
    int nrOfStripElements = 0;
    std::vector<float> vertexX, vertexY, vertexZ;
    std::vector<float> normalX, normalY, normalZ;
    std::vector<int> colorCodes;  // a negative code marks a deleted vertex
    float centerX = 0, centerY = 0, centerZ = 0;
    float meshRotationX = 0, meshRotationY = 0, meshRotationZ = 0;
    int surfaceType = -1;  // -1 no mesh, 0 reconstructed, 1 extended neighbours, 2 sphere
    std::vector<int> triangles;  // 3 x nrOfTriangles
    std::unique_ptr<VertexNeighbors> neighbors;

    // Display state.
    bool visible = false;
    int renderMode = 1;  // 1 smooth, 2 wireframe, 3 flat, 4 points; + 100 transparent
    Rgba convexColor = kDefaultConvexColor;
    Rgba concaveColor = kDefaultConcaveColor;
    bool slicingOn = false;
    bool sagSliceShown = false;
    int sagSlicePos = 128;
    bool corSliceShown = false;
    int corSlicePos = 128;
    bool traSliceShown = false;
    int traSlicePos = 128;
    int activeSlicePlane = 0;
    int sagCutSide = 1, corCutSide = 1, traCutSide = 1;
    std::uint32_t sagTexture = 0, corTexture = 0, traTexture = 0;
    std::uint32_t displayList = 0;
    bool useDisplayList = false;
    bool displayListValid = false;
    bool stripsValid = false;
    std::vector<int> stripElements;
    bool noDeletedRegions = true;
    std::vector<int> colorCodesUndo;
    QString fileName = QStringLiteral("untitled.srf");

    // Attached data of other subsystems.
    std::unique_ptr<MeshAttachment> surfaceMaps;
    std::unique_ptr<MeshAttachment> timeCourse;
    std::unique_ptr<MeshAttachment> protocol;
    std::unique_ptr<MeshAttachment> sphereMapping;

    // Linked (folded) mesh.
    bool linkedMeshOn = false;
    std::optional<QString> linkedMeshFile;  // empty string: the named file could not be read
    std::vector<float> linkedX, linkedY, linkedZ;
    std::vector<float> linkedNormalX, linkedNormalY, linkedNormalZ;
    std::vector<int> linkedColorCodes;
    std::array<float, 3> linkedConvexColor{0.5f, 0.5f, 0.5f};
    std::array<float, 3> linkedConcaveColor{0.25f, 0.25f, 0.25f};
    std::unique_ptr<MeshAttachment> referenceDistances;
    int linkedNrOfVertices = 0;
    int linkedNrOfTriangles = 0;

    // Further attachments.
    std::vector<std::uint8_t> vertexMask;
    std::unique_ptr<MeshAttachment> patchesOfInterest;
    std::unique_ptr<MeshAttachment> alignmentInfo;
    std::unique_ptr<MeshAttachment> multiMTCAccess;

    // Changes whenever the triangles are replaced, so that tables derived from
    // them (vertex-to-triangles) never describe another mesh.
    std::uint64_t topologyStamp = 0;
    // Content stamp (meshContentStamp) as last read from or written to its
    // file; none for a mesh that was built here and never saved.
    std::optional<std::size_t> savedContentStamp;

    bool holdsMesh() const { return surfaceType >= 0; }
    // Gives the mesh a new topology stamp; call after replacing the triangles.
    void topologyChanged();
    // Releases the linked mesh's arrays and its reference distances.
    void releaseLinkedArrays();
    // Releases the six linked arrays, the distances and the link itself.
    void dropLink(int linkedCount);
};

// The geometry and topology of a mesh (counts, coordinates, normals, codes,
// triangles, rings), without its attachments and display state.
SurfaceMesh copyOfGeometry(const SurfaceMesh& mesh);
// Moves the geometry and topology of `from` into `to`; everything else of `to` stays.
void takeGeometry(SurfaceMesh& to, SurfaceMesh&& from);

// Releases what describes the mesh's vertices one by one and would describe
// other vertices once they change: the linked mesh, strips, colour undo copy,
// surface maps, time course, protocol, sphere mapping, patches and vertex
// mask. The display list stays for its owner (the scene) to drop.
void releaseVertexAttachments(SurfaceMesh& mesh);

// A stamp of what the mesh file holds of the mesh: counts, vertices, colour
// codes, triangles and the two mesh colours (normals are derived, not counted).
std::size_t meshContentStamp(const SurfaceMesh& mesh);
// True for a mesh that differs from its file, or was never saved.
bool meshHasUnsavedChanges(const SurfaceMesh& mesh);
// The mesh as it is now is the one in its file.
void markMeshSaved(SurfaceMesh& mesh);

// True when no vertex has a negative colour code.
bool hasNoDeletedRegions(const SurfaceMesh& mesh);

// Checks the record's invariants: array lengths against the counts, every
// triangle, ring and strip index inside the mesh, rings and counts alike.
// Returns an empty string when consistent, else the first problem found.
QString checkMeshInvariants(const SurfaceMesh& mesh);
