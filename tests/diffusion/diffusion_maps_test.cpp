// Diffusion maps: the value table, direction modes with ties, the map store
// state after each operation, DMR slice maps, and MD and colours against dipy.

#include "diffusion/diffusion_maps.h"
#include "maps/map_store_ops.h"
#include "maps/map_resampling.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

namespace {

// Builds a record from the principal direction and the three eigenvalues, largest first. Only
// eigenvector 0 is filled, so a test that uses this helper must not rely on the second or third
// direction. The direction is stored as given, without being normalised.
DiagonalizedTensor tensor(std::array<float, 3> e1, std::array<float, 3> l)
{
    DiagonalizedTensor t;
    for (int k = 0; k < 3; ++k) {
        t.eigenvector[0][k] = e1[size_t(k)];
        t.eigenvalue[k] = l[size_t(k)];
    }
    return t;
}

// A 3 x 2 x 2 grid with 3.0 voxels, so 12 records. Four are set by hand and the tests below find
// them again by index, so moving one means changing the expected indices too. The fractional start
// 59.7 is there to show how the map's box is rounded.
std::shared_ptr<TensorVolume> sampleTensors()
{
    auto tv = std::make_shared<TensorVolume>(3, 2, 2, 3.0, 3.0, 3.0, 0, 0, 0, 59.7, 52, 57);
    tv->record(0, 0, 0) = tensor({1, 0, 0}, {0.0017f, 0.0003f, 0.0002f});
    tv->record(1, 0, 0) = tensor({0, 0, 1}, {0.0007f, 0.0007f, 0.0007f});
    tv->record(2, 1, 1) = tensor({0.62f, 0.62f, 0.48f}, {0.0015f, 0.0004f, 0.0003f});
    tv->record(0, 1, 0) = tensor({0, 1, 0}, {-0.001f, -0.002f, -0.003f});   // invalid
    return tv;
}

}  // namespace

// Checks the per-voxel functions alone, without a document, so a failure here explains a failure
// in the map tests below.
TEST(DiffusionMaps, ValuesAndDirectionModes)
{
    const DiagonalizedTensor iso = tensor({0, 0, 1}, {0.0007f, 0.0007f, 0.0007f});
    // The value is the mean eigenvalue times 300: 0.0007 * 300 = 0.21.
    EXPECT_NEAR(meanDiffusivityValue(iso), 0.21f, 1e-6);
    EXPECT_FLOAT_EQ(fractionalAnisotropyValue(iso), 0.0f);
    // A largest eigenvalue of exactly 0 already counts as invalid, and each function then returns
    // 0.
    const DiagonalizedTensor invalid = tensor({1, 0, 0}, {0.0f, -1.0f, -2.0f});
    EXPECT_EQ(meanDiffusivityValue(invalid), 0.0f);
    EXPECT_EQ(fractionalAnisotropyValue(invalid), 0.0f);
    EXPECT_EQ(directionColorValues(invalid, 3, false), (std::array<float, 3>{0, 0, 0}));

    // Mode 1 keeps the largest component by magnitude, mode 2 drops the smallest and mode 3 keeps
    // all three. Signs are lost: (0, 0, -1) gives 1 in map X. Results are ordered third, first,
    // second component, so (0.8, 0.5, 0.3) in mode 3 becomes (0.3, 0.8, 0.5).
    const struct {
        std::array<float, 3> e;
        int mode;
        std::array<float, 3> xyz;   // maps X (third component), Y (first), Z (second)
    } cases[] = {
        {{1, 0, 0}, 1, {0, 1, 0}},
        {{0, 1, 0}, 1, {0, 0, 1}},
        {{0, 0, -1}, 1, {1, 0, 0}},
        {{0.62f, 0.62f, 0.48f}, 1, {0, 0.62f, 0}},        // a tie keeps a largest one
        {{0.48f, -0.62f, 0.62f}, 1, {0, 0, 0.62f}},
        {{0.8f, 0.5f, 0.3f}, 2, {0, 0.8f, 0.5f}},
        {{0.5f, 0.5f, 0.8f}, 2, {0.8f, 0, 0.5f}},          // a tie drops one smallest
        {{0.3f, 0.8f, 0.5f}, 2, {0.5f, 0, 0.8f}},
        {{0.8f, 0.5f, 0.3f}, 3, {0.3f, 0.8f, 0.5f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(directionColorValues(tensor(c.e, {0.002f, 0.001f, 0.001f}), c.mode, false), c.xyz)
            << c.e[0] << " " << c.e[1] << " " << c.e[2] << " mode " << c.mode;
    // With the last argument true each component is multiplied by FA. FA depends only on the
    // ratios of the eigenvalues, so 2, 1, 1 will do: sqrt(2 / 12) is about 0.408, and 0.8 * 0.408
    // is about 0.327.
    const DiagonalizedTensor t = tensor({0.8f, 0.5f, 0.3f}, {2, 1, 1});
    const std::array<float, 3> w = directionColorValues(t, 3, true);
    EXPECT_NEAR(w[1], 0.8f * TensorVolume::getFA(2, 1, 1), 1e-6);
}

// The steps share one document and build on each other: each operation starts from the maps and
// saved stamp the previous one left, so their order matters.
TEST(DiffusionMaps, DocumentStoresAfterEachOperation)
{
    RecordingFeedback rec;
    CerebrixZnDoc vmr;
    vmr.TypeExtension = QStringLiteral(".vmr");
    vmr.computeMeanDiffusivityMap();   // no tensors: nothing changes
    vmr.cmpNrOfMaps = 2;
    EXPECT_TRUE(vmr.allocateCMPsMemory1(2, 0, 0));
    vmr.allocateCMPsMemory2();
    // With the stamp equal to the current maps they count as saved, so the diffusivity map can
    // later replace both without a queued answer.
    vmr.cmpSavedStamp = volumeMapsStamp(static_cast<const MapStoreNR&>(vmr));   // maps a file holds
    vmr.computeDirectionColorMap(1, false);
    EXPECT_EQ(vmr.cmpNrOfMaps, 2);

    vmr.tensorVolume = sampleTensors();
    vmr.computeMeanDiffusivityMap();
    ASSERT_EQ(vmr.cmpNrOfMaps, 1);
    ASSERT_EQ(vmr.CMPs.size(), 1u);
    // The start 59.7 is cut to 59, not rounded to 60. The ends follow from size times resolution:
    // 59 + 3 * 3 = 68 and 57 + 2 * 3 = 63.
    EXPECT_EQ(vmr.cmpResolution, 3);
    EXPECT_EQ(vmr.cmpXStart, 59);
    EXPECT_EQ(vmr.cmpXEnd, 68);
    EXPECT_EQ(vmr.cmpZEnd, 63);
    const VolumeMapNR& md = vmr.CMPs[0];
    EXPECT_EQ(md.cmpMapName, QStringLiteral("Mean Diffusivity"));
    EXPECT_EQ(md.cmpMapType, 21);
    EXPECT_FLOAT_EQ(md.cmpThreshMin, 0.1f);
    EXPECT_EQ(md.cmpShowPosNeg, 1);
    EXPECT_EQ(vmr.cmpShownMaps, std::vector<int>{0});
    ASSERT_EQ(md.cmpData.size(), 12u);
    EXPECT_NEAR(md.cmpData[1], 0.21f, 1e-6);   // voxel (1, 0, 0), x fastest
    EXPECT_EQ(md.cmpData[3], 0.0f);            // voxel (0, 1, 0) invalid

    rec.saveChoices = {SaveChoice::Discard};   // the diffusivity map no file holds: asked before it goes
    vmr.computeDirectionColorMap(1, true);
    // An empty queue proves that the question was asked and the answer used.
    EXPECT_TRUE(rec.saveChoices.empty());
    ASSERT_EQ(vmr.cmpNrOfMaps, 3);
    EXPECT_EQ(vmr.CMPs[2].cmpMapName, QStringLiteral("Main Direction Z"));
    EXPECT_EQ(vmr.CMPs[0].cmpColorPosMax, (MapColor{255, 0, 0}));
    EXPECT_EQ(vmr.CMPs[1].cmpColorNegMin, (MapColor{0, 200, 0}));
    EXPECT_TRUE(vmr.CMPs[2].cmpUseMapColors);
    EXPECT_FLOAT_EQ(vmr.currentThreshMin, 0.05f);
    EXPECT_EQ(vmr.colorIntegrationMode, 2);
    EXPECT_EQ(vmr.useMaxSignificanceForBlending, 1);
    EXPECT_EQ(vmr.cmpShownMaps, (std::vector<int>{0, 1, 2}));
    // The three maps are then smoothed (FWHM 2 voxels, options off): the map of
    // the raw values, smoothed alike, is what the document holds.
    std::vector<float> expectedY(12, 0.0f);
    // The loops run z, y, x with x innermost, the same order as the map data, so index i addresses
    // the same voxel in both. Element 1 of the result is map Y, which holds the first eigenvector
    // component.
    const TensorVolume& tv = *vmr.tensorVolume;
    for (int z = 0, i = 0; z < tv.dimZ; ++z)
        for (int y = 0; y < tv.dimY; ++y)
            for (int x = 0; x < tv.dimX; ++x, ++i)
                expectedY[size_t(i)] = directionColorValues(tv.record(x, y, z), 1, true)[1];
    // Checked before smoothing, which changes the array in place: voxel (0, 0, 0) points along (1,
    // 0, 0), so its raw value is FA itself, about 0.836.
    EXPECT_NEAR(expectedY[0], TensorVolume::getFA(0.0017f, 0.0003f, 0.0002f), 1e-6);
    ASSERT_EQ(smoothMapGaussian(expectedY, tv.dimX, tv.dimY, tv.dimZ, MapSmoothing{}), MapSmoothResult::Smoothed);
    ASSERT_EQ(vmr.CMPs[1].cmpData.size(), expectedY.size());
    for (size_t i = 0; i < expectedY.size(); ++i)
        EXPECT_NEAR(vmr.CMPs[1].cmpData[i], expectedY[i], 1e-6) << i;

    // A DMR gets slice maps and no direction maps.
    CerebrixZnDoc dmr;
    dmr.TypeExtension = QStringLiteral(".dmr");
    // The slice size and count match the 3 x 2 x 2 tensor grid.
    dmr.ResolutionX = 3;
    dmr.ResolutionY = 2;
    dmr.NrOfSlices = 2;
    dmr.tensorVolume = sampleTensors();
    dmr.computeDirectionColorMap(3, false);
    EXPECT_EQ(dmr.cmpNrOfMaps, 0);
    dmr.computeFractionalAnisotropyMap();
    ASSERT_EQ(dmr.sliceMaps.size(), 2u);
    ASSERT_EQ(dmr.sliceMaps[1].size(), 6u);
    // Slice 1, pixel 1 * 3 + 2 = 5. The value is the plain FA, about 0.729, with no smoothing
    // applied.
    EXPECT_NEAR(dmr.sliceMaps[1][5], TensorVolume::getFA(0.0015f, 0.0004f, 0.0003f), 1e-6);   // voxel (2, 1, 1)
    EXPECT_EQ(dmr.currentMapType, 22);
    EXPECT_FLOAT_EQ(dmr.currentThreshMax, 0.8f);
    EXPECT_EQ(dmr.currentMapName, QStringLiteral("Fractional Anisotropy"));
    EXPECT_FALSE(dmr.sliceMapShowNegative);
}

TEST(DiffusionMaps, MeanDiffusivityAndColoursAgreeWithDipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "dipy");
    const std::vector<std::array<float, 3>> evals = {
        {0.0017f, 0.0003f, 0.0002f}, {0.0009f, 0.0008f, 0.0001f}, {0.0012f, 0.0012f, 0.0011f}};
    const std::vector<std::array<float, 3>> e1 = {{0.6f, -0.8f, 0.0f}, {0.0f, 0.28f, -0.96f}, {0.48f, 0.6f, 0.64f}};
    // Nine significant digits carry a float through text unchanged, so both sides compute from the
    // same numbers. Python accepts the trailing comma in the list.
    QString list;
    for (size_t i = 0; i < evals.size(); ++i)
        list += QStringLiteral("([%1, %2, %3], [%4, %5, %6]),")
                    .arg(double(evals[i][0]), 0, 'g', 9).arg(double(evals[i][1]), 0, 'g', 9).arg(double(evals[i][2]), 0, 'g', 9)
                    .arg(double(e1[i][0]), 0, 'g', 9).arg(double(e1[i][1]), 0, 'g', 9).arg(double(e1[i][2]), 0, 'g', 9);
    // dipy expects eigenvectors as columns and color_fa reads only the first, so the others may
    // stay zero. Each output line holds the scaled diffusivity, then red, green and blue.
    const std::vector<std::vector<double>> ref = referenceLines(QStringLiteral(R"(
import numpy as np
from dipy.reconst.dti import mean_diffusivity, fractional_anisotropy, color_fa
for ev, e in [%1]:
    ev = np.array(ev); vecs = np.zeros((3, 3)); vecs[:, 0] = e
    print(mean_diffusivity(ev) * 300, *color_fa(fractional_anisotropy(ev), vecs))
)").arg(list));
    ASSERT_EQ(ref.size(), evals.size());
    for (size_t i = 0; i < evals.size(); ++i) {
        const DiagonalizedTensor t = tensor(e1[i], evals[i]);
        EXPECT_NEAR(meanDiffusivityValue(t), ref[i][0], 1e-6);
        const std::array<float, 3> v = directionColorValues(t, 3, true);
        EXPECT_NEAR(v[1], ref[i][1], 1e-5);   // red: first component
        EXPECT_NEAR(v[2], ref[i][2], 1e-5);   // green: second
        EXPECT_NEAR(v[0], ref[i][3], 1e-5);   // blue: third
    }
}
