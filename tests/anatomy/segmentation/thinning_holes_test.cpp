// Thinning keeps the object's 6-components, the background's 26-components
// and the Euler number (skimage); its two local tests on hand-made blocks;
// hole filling against binary_fill_holes; cropping with the volumes and maps
// on the same grid; framing.

#include "anatomy/segmentation/thinning.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/anatomy/segmentation/segmentation_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Object and background component counts and the Euler number of vol == value.
std::vector<double> topology(const TestVolume& v, int value)
{
    // Takes its own imports rather than kPythonPrologue, because pythonNumbers passes no output
    // path: the sizes start at argv[2], where the prologue expects dst. The padding of one voxel
    // joins all background at the border into one outside component. Objects are labelled through
    // faces only and the background through faces, edges and corners, and connectivity=1 gives the
    // Euler number the same face connection as the objects.
    return pythonNumbers(v, R"(
import sys, numpy as np
from scipy import ndimage
from skimage.measure import euler_number
nx, ny, nz, value = [int(a) for a in sys.argv[2:6]]
seg = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(nz, ny, nx) == value
seg = np.pad(seg, 1)
_, objects = ndimage.label(seg, structure=ndimage.generate_binary_structure(3, 1))
_, background = ndimage.label(~seg, structure=np.ones((3, 3, 3)))
print(objects, background, euler_number(seg, connectivity=1))
)",
                         {QString::number(value)});
}

TEST(Thinning, KeepsTopologyAndThins)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "skimage");
    // Blobs of 100: skin erosion (anchored voxels next to 0) and
    // skeletonisation (blobs inside 200, so no voxel is anchored).
    for (const bool skeleton : {false, true}) {
        SCOPED_TRACE(skeleton ? "skeleton" : "skin");
        TestVolume v = blobVolume(26, 24, 22, 5150u, 14, 100);
        // Flattens the noise to a single value, so the blobs differ from their surroundings only
        // by 100 against 200 or 0.
        for (auto& b : v.data)
            b = b == 100 ? 100 : (skeleton ? 200 : 0);
        for (int z = 0; z < v.dimZ; ++z)   // the outer layer holds no segment voxel
            for (int y = 0; y < v.dimY; ++y)
                for (int x = 0; x < v.dimX; ++x)
                    if (!x || !y || !z || x == v.dimX - 1 || y == v.dimY - 1 || z == v.dimZ - 1)
                        v.data[v.at(x, y, z)] = skeleton ? 200 : 0;
        const auto before = topology(v, 100);
        const auto count = std::count(v.data.begin(), v.data.end(), 100);
        if (skeleton)
            skeletonizeSegment(v.view(), 100, 0);
        else
            erodeOneSkinLayer(v.view(), 100, 0);
        // A strict decrease is required, since a pass that deleted nothing would also keep the
        // topology.
        EXPECT_LT(std::count(v.data.begin(), v.data.end(), 100), count);
        EXPECT_EQ(topology(v, 100), before);
    }
}

// The cube spans 2 to 5 on each axis. Its whole surface lies next to 0 and is anchored, and the
// inner 2x2x2 voxels touch no background while that surface stands, so nothing may change.
TEST(Thinning, SolidCubeIsAnchoredForTheSkeleton)
{
    TestVolume v{8, 8, 8, std::vector<unsigned char>(512, 0)};
    for (int z = 2; z <= 5; ++z)
        for (int y = 2; y <= 5; ++y)
            for (int x = 2; x <= 5; ++x)
                v.data[v.at(x, y, z)] = 100;
    const auto before = v.data;
    skeletonizeSegment(v.view(), 100, 0);
    EXPECT_EQ(v.data, before);
}

TEST(Thinning, LocalTests)
{
    // Background components of the 19-block.
    int flags[19];
    // A flag of 1 stands for background and 0 for object, so only the centre is object here and
    // the 18 neighbours form one background component.
    std::fill(flags, flags + 19, 1);
    flags[9] = 0;
    EXPECT_EQ(countBackgroundComponents(flags), 1);
    // A one-voxel wall x = const through the centre splits the background in two.
    const int wall[19] = {1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1};
    int split[19];
    // The 19 positions run slice by slice: 0 to 4, 5 to 13 with the centre at 9, and 14 to 18.
    // Clearing the nine with dx == 0 leaves ten background flags, five on each side of the wall.
    for (int i = 0; i < 19; ++i)
        split[i] = wall[i] == 0 ? 0 : 1;
    // positions with dx == 0: 0, 2, 4, 6, 9, 12, 14, 16, 18
    for (int i : {0, 2, 4, 6, 9, 12, 14, 16, 18})
        split[i] = 0;
    EXPECT_EQ(countBackgroundComponents(split), 2);
    // All zero means no background at all, which counts as 0 components, not 1.
    EXPECT_EQ(countBackgroundComponents(std::vector<int>(19, 0).data()), 0);

    // A line along x: never deletable across it; its end passes along it.
    TestVolume v{7, 5, 5, std::vector<unsigned char>(175, 0)};
    for (int x = 1; x <= 4; ++x)
        v.data[v.at(x, 2, 2)] = 100;
    struct Case {
        int x, dx, dy, dz;
        bool simple;
    };
    // Voxel 2 lies inside the line, and removing it would cut voxel 1 off from 3 and 4. For the
    // ends 4 and 1 the direction points outwards, to the empty voxels 5 and 0.
    const Case cases[] = {{2, 0, 1, 0, false}, {2, 0, 0, -1, false}, {4, 1, 0, 0, true}, {1, -1, 0, 0, true}};
    CerebrixZnDoc doc;
    for (const Case& c : cases)
        EXPECT_EQ(doc.checkPlanesSimple(v.data.data(), c.x, 2, 2, 7, 5, 5, c.dx, c.dy, c.dz, 100), c.simple)
            << c.x << " " << c.dx << c.dy << c.dz;
}

TEST(HoleFilling, MatchesBinaryFillHoles)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Labels from 226 up, except 245, count as object beside the value itself, and the whole
    // filled object is written as value. A 235 that belongs to the object therefore comes out as
    // 240 even outside any hole.
    const char* script = R"(
value = args[0]
seg = (vol == value) | ((vol >= 226) & (vol != 245))
out = vol.copy()
out[ndimage.binary_fill_holes(seg)] = value
save(out)
)";
    TestVolume v = blobVolume(30, 28, 26, 2718u, 40, 240);
    // Hollow shells with labels 235 in and around them.
    for (int z = 0; z < v.dimZ; ++z)
        for (int y = 0; y < v.dimY; ++y)
            for (int x = 0; x < v.dimX; ++x) {
                const double r = std::hypot(x - 14.0, y - 13.0, z - 12.0);
                // The shell is closed for face steps: one step changes r by at most 1, so no path
                // gets from r < 6 to r >= 7.5 without landing in it.
                if (r >= 6.0 && r < 7.5)
                    v.data[v.at(x, y, z)] = 240;
                if (r < 1.0 || (r >= 9.0 && r < 9.5 && x < 8))
                    v.data[v.at(x, y, z)] = 235;
                // Comes last so that it also overwrites blobs reaching the border; no object voxel
                // is left in the outer layer.
                if (!x || !y || !z || x == v.dimX - 1 || y == v.dimY - 1 || z == v.dimZ - 1)
                    v.data[v.at(x, y, z)] = 3;
            }
    const auto expected = pythonVolume(v, QString(kPythonPrologue) + script, {"240"});
    CerebrixZnDoc doc;
    setAnatomicalVolume(doc, v);
    doc.fillHolesInSegmentedVMR(240);
    // If the script fails, expected is empty and countDifferences returns the full volume size, so
    // the check can't pass without a reference.
    EXPECT_EQ(countDifferences(doc.VMRData, expected), 0u);
    EXPECT_EQ(doc.VMRData[v.at(14, 13, 12)], 240);   // the cavity's 235 centre
}

TEST(Cropping, EveryVolumeOfTheGridAndTheMapBoxFollow)
{
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    const int nx = 200, ny = 12, nz = 10;
    doc.ResolutionX = nx;
    doc.ResolutionY = ny;
    doc.DimZ = doc.SecondaryDimZ = nz;
    const size_t n = size_t(nx) * ny * nz;
    doc.VMRData.assign(n, 0);
    doc.V16Data.resize(n);
    doc.SecondaryVMRData.resize(n);
    doc.GradientVolume.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // There are 24000 voxels, fewer than 60000, so each V16 value equals its own index and a
        // voxel taken from the wrong place shows up.
        doc.V16Data[i] = std::uint16_t(i % 60000);
        doc.SecondaryVMRData[i] = (unsigned char)(i % 251);
        doc.GradientVolume[i] = (unsigned char)(i % 241);
    }
    auto at = [&](int x, int y, int z) { return (size_t(z) * ny + y) * nx + x; };
    // These two voxels alone are in the range 1 to 255 and span the crop box. In x, 50 to 149
    // widened by 1 gives 49 to 150, which is 102 columns.
    doc.VMRData[at(50, 3, 4)] = 100;
    doc.VMRData[at(149, 5, 6)] = 7;
    doc.OffsetX = 5;
    doc.vmpNrOfMaps = 1;
    doc.vmpXStart = 60, doc.vmpXEnd = 120, doc.vmpYStart = 0, doc.vmpYEnd = 11, doc.vmpZStart = 0, doc.vmpZEnd = 9;
    // Pyramid levels and SavedTra belong to the old grid; the crop has to drop them rather than
    // shift them.
    doc.PyramidLevels[1].assign(10, 1);
    doc.NrOfPyramidLevels = 1;
    doc.SavedTra.assign(10, 1);
    const auto v16 = doc.V16Data;
    const auto secondary = doc.SecondaryVMRData;

    doc.minimizeVMRDims(1, 255, 1);
    ASSERT_EQ(doc.ResolutionX, 102);
    EXPECT_EQ(doc.ResolutionY, 5);   // y 3..5 widened by 1
    EXPECT_EQ(doc.DimZ, 5);          // z 4..6 widened by 1
    EXPECT_EQ(doc.OffsetX, 5 + 49);
    const size_t m = size_t(102) * 5 * 5;
    // Sizes are asserted, not just expected, because the loop below indexes these vectors with the
    // new dimensions.
    ASSERT_EQ(doc.V16Data.size(), m);
    ASSERT_EQ(doc.SecondaryVMRData.size(), m);
    ASSERT_EQ(doc.GradientVolume.size(), m);
    EXPECT_EQ(doc.SecondaryDimZ, 5);
    // New (x, y, z) is old (x + 49, y + 2, z + 3).
    for (const auto& p : {std::array<int, 3>{0, 0, 0}, {101, 4, 4}, {1, 1, 1}, {100, 3, 3}}) {
        // The points include both extreme corners: (101, 4, 4) is new index 2549, the last of
        // 2550, and comes from old (150, 6, 7).
        const size_t newIndex = (size_t(p[2]) * 5 + p[1]) * 102 + p[0];
        const size_t oldIndex = at(p[0] + 49, p[1] + 2, p[2] + 3);
        EXPECT_EQ(doc.V16Data[newIndex], v16[oldIndex]);
        EXPECT_EQ(doc.SecondaryVMRData[newIndex], secondary[oldIndex]);
    }
    // The map box moves by the crop's start, 60 - 49 = 11, and is not clamped to the new volume:
    // its z start becomes 0 - 3 = -3.
    EXPECT_EQ(doc.vmpXStart, 11);
    EXPECT_EQ(doc.vmpXEnd, 71);
    EXPECT_EQ(doc.vmpZStart, -3);
    EXPECT_EQ(doc.NrOfPyramidLevels, 0);
    EXPECT_TRUE(doc.PyramidLevels[1].empty());
    EXPECT_TRUE(doc.SavedTra.empty());
    // The cross moves to the middle of the new x size, 102 / 2.
    EXPECT_EQ(doc.CrossX, 51.0f);

    // No value in range: a message and nothing changes.
    const auto kept = doc.VMRData;
    // The cropped volume holds only 0, 7 and 100, so nothing falls in 250 to 255.
    doc.minimizeVMRDims(250, 255, 0);
    EXPECT_TRUE(feedback.hasMessageContaining("No values in specified range found"));
    EXPECT_EQ(doc.VMRData, kept);
    EXPECT_EQ(doc.ResolutionX, 102);
}

TEST(Framing, CentresTheSource)
{
    struct Case {
        int sourceX, targetX;
        int firstSource, lastSource;   // source x at target x 0 and at the last target x (-1: zero)
    };
    // An odd difference puts the extra column at the high end: 255 to 256 pads only the last
    // column, and 257 to 256 drops only source x 256. From 10 to 6, two columns go on each side,
    // leaving 2 to 7.
    const Case cases[] = {{255, 256, 0, -1}, {257, 256, 0, 255}, {10, 6, 2, 7}, {6, 10, -1, -1}};
    CerebrixZnDoc doc;
    for (const Case& c : cases) {
        std::vector<unsigned char> source(size_t(c.sourceX) * 2);
        // Values run from 1 to 250 and are never 0, so a 0 in the result can only be padding. Both
        // rows are the same.
        for (int x = 0; x < c.sourceX; ++x)
            source[size_t(x)] = source[size_t(x + c.sourceX)] = (unsigned char)(x % 250 + 1);
        // The returned array belongs to the caller, and the unique_ptr releases it with delete[].
        std::unique_ptr<unsigned char[]> out(doc.frameVMRInDims(source.data(), c.sourceX, 2, 1, c.targetX, 2, 1));
        ASSERT_TRUE(out);
        auto expect = [](int s) { return s < 0 ? 0 : s % 250 + 1; };
        EXPECT_EQ(out[0], expect(c.firstSource)) << c.sourceX;
        EXPECT_EQ(out[size_t(c.targetX - 1)], expect(c.lastSource)) << c.sourceX;
    }
}

} // namespace
