// Ball dilation and erosion against scipy's binary morphology with the same
// ball (the outer r + 1 layers stay), identical on one thread and on a pool;
// the largest component against ndimage.label and bincount on a volume full
// of intensity-1 voxels; erosion marks and their undo; dilation maxima; masks
// placed by offsets.

#include "anatomy/segmentation/morphology.h"
#include "tests/anatomy/segmentation/segmentation_test_support.h"
#include "document/cerebrix_zn_doc.h"
#include "preprocessing/worker_pool.h"

#include <gtest/gtest.h>

namespace {

TEST(BallMorphology, BallSizesAndOrder)
{
    EXPECT_EQ(ballOffsets(0).size(), 1u);
    EXPECT_EQ(ballOffsets(1).size(), 7u);
    EXPECT_EQ(ballOffsets(2).size(), 33u);
    const auto b = ballOffsets(1);
    EXPECT_EQ(b.front().dx, -1);   // dx outermost
    EXPECT_EQ(b.back().dx, 1);
}

TEST(BallMorphology, MatchesScipyWithTheBallOnOneThreadAndOnAPool)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const char* script = R"(
value, thr, r, dilate = args
m = r + 1
inside = vol >= thr
hit = ndimage.binary_dilation(inside, structure=ball(r)) if dilate else ~ndimage.binary_erosion(inside, structure=ball(r))
out = vol.copy()
core = np.zeros_like(inside)
core[m:nz - m, m:ny - m, m:nx - m] = True
out[core & hit] = value
save(out)
)";
    struct Case {
        int value, threshold, radius;
        bool dilate;
    };
    const Case cases[] = {{240, 100, 1, true}, {240, 100, 2, true}, {0, 100, 1, false}, {7, 100, 2, false},
                          {250, 240, 3, true}};
    WorkerPool pool(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " r " << c.radius << " dilate " << c.dilate);
        TestVolume v = blobVolume(23, 19, 17, 77u + unsigned(c.radius), 12);
        const auto expected = pythonVolume(v, QString(kPythonPrologue) + script,
                                           {QString::number(c.value), QString::number(c.threshold),
                                            QString::number(c.radius), QString::number(int(c.dilate))});
        TestVolume one = v, many = v;
        if (c.dilate) {
            dilateVolume(one.view(), c.value, c.threshold, c.radius, nullptr);
            dilateVolume(many.view(), c.value, c.threshold, c.radius, &pool);
        } else {
            erodeVolume(one.view(), c.value, c.threshold, c.radius, nullptr, 0, nullptr);
            erodeVolume(many.view(), c.value, c.threshold, c.radius, nullptr, 0, &pool);
        }
        EXPECT_EQ(countDifferences(one.data, expected), 0u);
        EXPECT_EQ(one.data, many.data);
    }
}

TEST(BallMorphology, EdgeCasesOfTheDocumentCalls)
{
    CerebrixZnDoc doc;
    // An isolated 240 voxel: radius 1 reaches its six face neighbours only.
    TestVolume v{9, 9, 9, std::vector<unsigned char>(729, 50)};
    v.data[v.at(4, 4, 4)] = 240;
    doc.dilateVMR(v.data.data(), 240, 240, 9, 9, 9, 1);
    EXPECT_EQ(std::count(v.data.begin(), v.data.end(), 240), 7);
    EXPECT_EQ(v.data[v.at(5, 4, 4)], 240);
    EXPECT_EQ(v.data[v.at(5, 5, 4)], 50);
    // Radius 0 relabels the inside and nothing else.
    doc.dilateVMR(v.data.data(), 230, 240, 9, 9, 9, 0);
    EXPECT_EQ(std::count(v.data.begin(), v.data.end(), 230), 7);
    // Smaller than 2r + 3 along one axis: unchanged.
    TestVolume thin{9, 9, 4, std::vector<unsigned char>(324, 250)};
    const auto before = thin.data;
    doc.erodeVMR(thin.data.data(), 0, 100, 9, 9, 4, 1);
    EXPECT_EQ(thin.data, before);
}

TEST(BallMorphology, ErosionMarksAndItsUndoRestoreOneLayerNextToTheSegment)
{
    // A 7-voxel-wide cube of 240: erosion by 1 marks its skin; one undo step
    // brings back the skin voxels that touch the kept core.
    TestVolume v{13, 13, 13, std::vector<unsigned char>(13 * 13 * 13, 0)};
    for (int z = 3; z <= 9; ++z)
        for (int y = 3; y <= 9; ++y)
            for (int x = 3; x <= 9; ++x)
                v.data[v.at(x, y, z)] = 240;
    const auto original = v.data;
    std::vector<unsigned char> marks(v.data.size(), 0);
    erodeVolume(v.view(), 0, 100, 1, marks.data(), 5, nullptr);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 5), 7 * 7 * 7 - 5 * 5 * 5);
    EXPECT_EQ(std::count(v.data.begin(), v.data.end(), 240), 5 * 5 * 5);
    undoErosionForSegment(v.view(), 240, marks.data(), 5);
    EXPECT_EQ(v.data, original);
}

TEST(BallMorphology, DilationMaximaAreRemovedUnlessFiveNeighboursAreZero)
{
    CerebrixZnDoc doc;
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 7;
    doc.VMRData.assign(343, 0);
    auto at = [](int x, int y, int z) { return size_t((z * 7 + y) * 7 + x); };
    // A 3x3 plate of 236 at z = 3 with a 240 peak: the peak has 8 non-zero
    // neighbours (18 zeros); a full 3x3x3 block's centre has none.
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x)
            doc.VMRData[at(x, y, 3)] = 236;
    doc.VMRData[at(3, 3, 3)] = 240;
    doc.removeMaxDilatedVMR(236, 0, 6, 0, 6, 0, 6);
    EXPECT_EQ(doc.VMRData[at(3, 3, 3)], 240);   // many zero neighbours: kept
    doc.VMRData.assign(343, 0);
    for (int z = 2; z <= 4; ++z)
        for (int y = 2; y <= 4; ++y)
            for (int x = 2; x <= 4; ++x)
                doc.VMRData[at(x, y, z)] = 236;
    doc.VMRData[at(3, 3, 3)] = 240;
    doc.removeMaxDilatedVMR(236, 0, 6, 0, 6, 0, 6);
    EXPECT_EQ(doc.VMRData[at(3, 3, 3)], 0);
    EXPECT_EQ(doc.VMRData[at(2, 2, 2)], 236);   // corner: 19 zero neighbours
}

TEST(Components, LargestComponentMatchesNdimageOnIntensityOneVoxels)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const char* script = R"(
value = args[0]
lab, n = ndimage.label(vol == value, structure=ndimage.generate_binary_structure(3, 1))
out = np.zeros_like(vol)
if n:
    counts = np.bincount(lab.ravel())
    counts[0] = 0
    out[lab == int(np.argmax(counts))] = value
save(out)
)";
    // Blobs of 1 on noise that holds many 1s, and a case of two equal largest
    // components where the first in scan order must win.
    TestVolume noisy = blobVolume(21, 18, 15, 4242u, 9, 1);
    for (size_t i = 0; i < noisy.data.size(); i += 7)
        if (noisy.data[i] != 1)
            noisy.data[i] = (unsigned char)(i % 3);   // many isolated 1s
    TestVolume ties{10, 6, 6, std::vector<unsigned char>(360, 9)};
    for (int x : {1, 2, 6, 7})
        ties.data[ties.at(x, 2, 2)] = 1;
    for (TestVolume* v : {&noisy, &ties}) {
        const auto expected = pythonVolume(*v, QString(kPythonPrologue) + script, {"1"});
        TestVolume ours = *v;
        const std::int64_t kept = keepLargestComponent(ours.view(), 1);
        EXPECT_EQ(countDifferences(ours.data, expected), 0u);
        EXPECT_EQ(kept, std::count(expected.begin(), expected.end(), 1));
    }
    EXPECT_EQ(ties.data.size(), 360u);
}

TEST(Components, LabelsAreZeroOutsideTheValueAndNumberedFromOne)
{
    TestVolume v{5, 3, 3, std::vector<unsigned char>(45, 2)};   // 2 everywhere: the label number of the 2nd component
    v.data[v.at(0, 1, 1)] = 1;
    v.data[v.at(2, 1, 1)] = 1;
    v.data[v.at(3, 1, 1)] = 1;
    std::vector<std::int32_t> labels(45, -7);
    CerebrixZnDoc doc;
    EXPECT_EQ(doc.labelComponents(v.data.data(), labels.data(), 1, 5, 3, 3), 2);
    EXPECT_EQ(labels[v.at(0, 1, 1)], 1);
    EXPECT_EQ(labels[v.at(3, 1, 1)], 2);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), 0), 42);
    // Keeping component 2 keeps its two voxels only, not the 2-valued background.
    EXPECT_EQ(doc.labelLargestComponentInVMR(v.data.data(), 1, 5, 3, 3), 2);
    EXPECT_EQ(std::count(v.data.begin(), v.data.end(), 1), 2);
    EXPECT_EQ(std::count(v.data.begin(), v.data.end(), 0), 43);
    // No voxel holds the value: -1 and nothing changes.
    const auto before = v.data;
    EXPECT_EQ(doc.labelLargestComponentInVMR(v.data.data(), 77, 5, 3, 3), -1);
    EXPECT_EQ(v.data, before);
}

TEST(Masks, MaskVoxelsArePlacedByTheOffsets)
{
    // Mask offsets (10, 0, 0) beyond the document's: anatomical x reads mask x - 10.
    TestVolume anatomy{16, 2, 2, std::vector<unsigned char>(64, 100)};
    TestVolume mask{6, 2, 2, std::vector<unsigned char>(24, 0)};
    for (int x = 0; x < 6; ++x)
        mask.data[mask.at(x, 1, 1)] = (unsigned char)(230 + x);
    struct Case {
        bool intersect;
        int low, high;
        unsigned char at9, at11, at12_y0, at15;
    };
    const Case cases[] = {
        {false, 231, 255, 100, 231, 100, 235},   // merge takes mask values in range
        {false, 0, 255, 0, 231, 0, 235},         // low 0: outside the mask becomes 0 too
        {true, 231, 255, 0, 100, 0, 100},        // intersect erases outside the range
    };
    for (const Case& c : cases) {
        TestVolume a = anatomy;
        combineWithMask({a.view(), {5, 0, 0}}, {mask.view(), {15, 0, 0}}, c.low, c.high, c.intersect);
        EXPECT_EQ(a.data[a.at(9, 1, 1)], c.at9);
        EXPECT_EQ(a.data[a.at(11, 1, 1)], c.at11);
        EXPECT_EQ(a.data[a.at(12, 0, 1)], c.at12_y0);
        EXPECT_EQ(a.data[a.at(15, 1, 1)], c.at15);
    }
}

} // namespace
