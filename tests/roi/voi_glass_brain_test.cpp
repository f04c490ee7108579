// VOIs as meshes: segments written into the secondary volume, one coloured
// mesh per VOI merged into Clusters.srf, and the refusals of the glass brain.
#include "roi/voi_glass_brain.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/scene/surface_scene.h"
#include "tests/roi/voi_test_lists.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Edge length in x and y, and the default number of slices. The strides in at() use it too, and
// they stay valid for a volume with fewer slices.
constexpr int kN = 48;

// Every voxel starts at 100, which differs from the segment values 226 and 7. The file name points
// into the temporary folder, and the tests expect the written files beside it.
void makeVmr(CerebrixZnDoc& doc, const QTemporaryDir& dir, int dimZ = kN)
{
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.FileName = dir.filePath(QStringLiteral("anat.vmr"));
    doc.ResolutionX = kN;
    doc.ResolutionY = kN;
    doc.DimZ = dimZ;
    doc.VoxelSizeX = doc.VoxelSizeY = doc.VoxelSizeZ = 1.0f;
    doc.VMRData.assign(std::size_t(kN) * kN * std::size_t(dimZ), 100);
}

// Stored triples of a cube of side `side` from (x, y, z).
std::vector<std::int32_t> cube(int x0, int y0, int z0, int side)
{
    std::vector<std::int32_t> t;
    // The order is x fastest, then y, then z, and the upper ends are exclusive: a cube of side 8
    // from x = 8 covers 8 to 15 and adds 512 triples.
    for (int z = z0; z < z0 + side; ++z)
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
                t.insert(t.end(), {x, y, z});
    return t;
}

// Element of a voxel with x fastest: (1, 2, 3) gives 1 + 2 * 48 + 3 * 2304 = 7009. Nothing is
// checked, so callers must pass coordinates inside the volume.
std::size_t at(int x, int y, int z)
{
    return std::size_t(x) + std::size_t(y) * kN + std::size_t(z) * kN * kN;
}

}  // namespace

TEST(VoiSegments, WriteInsideTheVolumeAndRefuseTalairachOnOtherGrids)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    VoiList list;
    // Four voxels: two inside, with 47 the last valid index, and two just outside in x. Without a
    // check on x, (48, 0, 0) would land on the element of (0, 1, 0), and the count of 226 below
    // would notice it.
    addTestVoi(list, "a", {1, 2, 3, 47, 47, 47, 48, 0, 0, -1, 5, 5});
    CerebrixZnDoc doc;
    makeVmr(doc, dir);
    ASSERT_TRUE(makeSegmentFromVOI(list, doc, 0, 226));
    EXPECT_EQ(doc.SecondaryVMRName, "VOI_Segments.vmr");
    EXPECT_EQ(doc.SecondaryVMRFileName, QDir(dir.path()).filePath("VOI_Segments.vmr"));
    ASSERT_EQ(doc.SecondaryVMRData.size(), std::size_t(kN) * kN * kN);
    EXPECT_EQ(doc.SecondaryVMRData[at(1, 2, 3)], 226);
    EXPECT_EQ(doc.SecondaryVMRData[at(47, 47, 47)], 226);
    const std::size_t set = std::count(doc.SecondaryVMRData.begin(), doc.SecondaryVMRData.end(), 226);
    EXPECT_EQ(set, 2u) << "voxels outside the volume are skipped";
    // A second VOI goes into the same volume.
    addTestVoi(list, "b", {4, 4, 4});
    ASSERT_TRUE(makeSegmentFromVOI(list, doc, 1, 7));
    EXPECT_EQ(doc.SecondaryVMRData[at(4, 4, 4)], 7);
    // The first segment survives, so the second call adds to the secondary volume and does not
    // clear it.
    EXPECT_EQ(doc.SecondaryVMRData[at(1, 2, 3)], 226);

    // The copy differs in its coordinate flag, and the new document has 48 x 48 x 40 voxels, so it
    // cannot meet the 256 cube that the message asks for.
    VoiList tal = list;
    tal.voiCoordsTAL = true;
    CerebrixZnDoc flat;
    makeVmr(flat, dir, 40);
    EXPECT_FALSE(makeSegmentFromVOI(tal, flat, 0, 226));
    EXPECT_TRUE(feedback.hasMessageContaining(
        "ERROR: VOI was defined in TAL space. This requires a VMR resolution is 256x256x256."));
    // The refusal comes before the secondary volume is allocated.
    EXPECT_TRUE(flat.SecondaryVMRData.empty());
}

TEST(VoiGlassBrain, OneColouredMeshPerVoiMergedIntoClusters)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    VoiList list;
    addTestVoi(list, "left", cube(8, 16, 16, 8));
    // The cubes share their y and z range and differ in x alone, 8 to 15 against 30 to 37, which
    // leaves a gap for the separation check below.
    addTestVoi(list, "right", cube(30, 16, 16, 8));
    list.overlayColorsR[0] = 255, list.overlayColorsG[0] = 0, list.overlayColorsB[0] = 0;
    list.overlayColorsR[1] = 0, list.overlayColorsG[1] = 0, list.overlayColorsB[1] = 255;
    // The code packs red, green and blue below a top byte of 0x3F: (255, 0, 0) becomes 0x3FFF0000.
    const int red = voiMeshColourCode(list, 0), blue = voiMeshColourCode(list, 1);
    EXPECT_EQ(red, 0x3FFF0000);
    EXPECT_EQ(blue, 0x3F0000FF);

    CerebrixZnDoc doc;
    makeVmr(doc, dir);
    SurfaceScene scene;
    QObject view;
    // The lookup holds references to the local scene and view, so it is replaced by an empty one
    // after the call, before they go out of scope.
    setSceneOfViewLookup([&](QObject* v) { return v == &view ? &scene : nullptr; });
    int opened = 0, prepared = 0;
    GlassBrainHost host;
    // The callbacks play the part of the main window. The first gives the document a 3D view,
    // which the lookup then turns into the scene.
    host.surfaceModule = [&] {
        ++opened;
        doc.Has3DView = true;
        doc.Linked3DView = &view;
    };
    // The weights tell the calls apart: the sum 1 expected below means exactly one call, made with
    // false, while a call with true would add 10.
    host.prepareView = [&](bool option) { prepared += option ? 10 : 1; };
    ASSERT_TRUE(makeGlassBrainFromVOIs(list, doc, host, false));
    setSceneOfViewLookup({});
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(prepared, 1);
    EXPECT_FALSE(doc.ShowSecondaryVMR);
    EXPECT_EQ(scene.view.translationZ, -500.0f);
    EXPECT_EQ(scene.view.axesMode, 3);
    EXPECT_TRUE(QFileInfo(dir.filePath("Clusters.srf")).isFile());

    // The merged mesh holds both cubes, each in its colour, apart in space.
    ASSERT_EQ(scene.meshCount, 1);
    const SurfaceMesh& m = *scene.current();
    ASSERT_GT(m.nrOfVertices, 0);
    // The first nrOfVertices entries are the ones compared, so spare entries at the end of the
    // array would not count as colours.
    std::set<int> codes(m.colorCodes.begin(), m.colorCodes.begin() + m.nrOfVertices);
    EXPECT_EQ(codes, (std::set<int>{red, blue}));
    // A gap along any one axis is enough, so the test does not depend on which mesh axis the
    // voxels' x becomes.
    bool separated = false;
    for (int axis = 0; axis < 3; ++axis) {
        float redMax = -1e9f, redMin = 1e9f, blueMax = -1e9f, blueMin = 1e9f;
        for (int v = 0; v < m.nrOfVertices; ++v) {
            const std::vector<float>& coords = axis == 0 ? m.vertexX : axis == 1 ? m.vertexY : m.vertexZ;
            const float c = coords[std::size_t(v)];
            if (m.colorCodes[std::size_t(v)] == red)
                redMax = std::max(redMax, c), redMin = std::min(redMin, c);
            else
                blueMax = std::max(blueMax, c), blueMin = std::min(blueMin, c);
        }
        separated = separated || redMax < blueMin || blueMax < redMin;
    }
    EXPECT_TRUE(separated) << "each colour covers one cube";

    // The saved file is the merged mesh.
    SurfaceScene reread;
    ASSERT_TRUE(reread.loadMesh(dir.filePath("Clusters.srf")));
    EXPECT_EQ(reread.current()->nrOfVertices, m.nrOfVertices);
}

TEST(VoiGlassBrain, RefusalsLeaveTheDocument)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    VoiList list;
    addTestVoi(list, "a", cube(8, 8, 8, 6));
    CerebrixZnDoc doc;
    makeVmr(doc, dir);
    GlassBrainHost host;
    // The callback returns without setting Has3DView, so the conversion has to stop before it
    // writes Clusters.srf.
    host.surfaceModule = [] {};  // no 3D view comes up
    EXPECT_FALSE(makeGlassBrainFromVOIs(list, doc, host, false));
    EXPECT_FALSE(doc.ShowSecondaryVMR);
    EXPECT_FALSE(QFileInfo(dir.filePath("Clusters.srf")).exists());

    VoiList empty;
    EXPECT_FALSE(makeGlassBrainFromVOIs(empty, doc, host, false));

    // Without the standard brain in the program's folder nothing starts.
    EXPECT_FALSE(convertVMPToSRFGlassBrain(list, doc, host, dir.path()));
    EXPECT_TRUE(feedback.hasMessageContaining("TalairachBrain.vmr"));
    // The list still holds its VOI: the missing brain is noticed before the map's clusters could
    // change it.
    EXPECT_EQ(list.nrOfVOIs, 1);
}
