// The document's searchlight maps: the appended native-resolution map with
// its settings and thresholds, the shown-map rule, and the slice maps.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "multivariate/searchlight.h"
#include "multivariate/searchlight_maps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the two searchlight functions that work on a document and compares their maps with a direct
// call of searchlightMeanOfSquares on the same values. The anatomical one appends its result as a
// new map and makes it the shown one, while the slice one overwrites the slice maps. addMaps
// supplies the input for the first, a 5 x 4 x 3 grid with negative values only.
void addMaps(CerebrixZnDoc& doc, int n)
{
    doc.cmpResolution = 2;
    doc.cmpXStart = 0;
    doc.cmpXEnd = 10;
    doc.cmpYStart = 0;
    doc.cmpYEnd = 8;
    doc.cmpZStart = 0;
    doc.cmpZEnd = 6;   // 5 x 4 x 3
    doc.cmpNrOfMaps = n;
    EXPECT_TRUE(doc.allocateCMPsMemory1(n, 0, 0));
    doc.allocateCMPsMemory2();
    doc.cmpNrOfMaps = n;
    // The values run from -1 to -5 in a pattern shifted by the map index: voxel 0 of map 1 holds
    // -1 - (0 + 1) % 5 = -2.
    for (int m = 0; m < n; ++m)
        for (size_t i = 0; i < doc.CMPs[size_t(m)].cmpData.size(); ++i)
            doc.CMPs[size_t(m)].cmpData[i] = -1.0f - float((i * 7 + size_t(m)) % 5);
}

TEST(SearchlightMaps, AnatomicalMapIsAppendedWithTheSourceSettings)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    addMaps(doc, 2);
    ASSERT_EQ(doc.CMPs[1].cmpData.size(), 60u);
    doc.CMPs[1].cmpMapType = 1;
    doc.CMPs[1].cmpDF1 = 57;
    doc.CMPs[1].cmpClusterSize = 4;
    doc.cmpShownMaps = {0, 1};
    doc.cmpNrOfShownMaps = 2;
    simpleMultivariateSearchlightVMR(doc, 1, 2.0f);
    EXPECT_EQ(doc.cmpNrOfMaps, 2);   // two shown maps: nothing

    doc.cmpShownMaps = {1};
    doc.cmpNrOfShownMaps = 1;
    simpleMultivariateSearchlightVMR(doc, 1, 1.0f);
    ASSERT_EQ(doc.cmpNrOfMaps, 3);
    // Bound only after the call, since appending a map may move the others in memory.
    const VolumeMapNR& out = doc.CMPs[2];
    EXPECT_EQ(out.cmpMapName, QStringLiteral("Searchlight Map"));
    EXPECT_EQ(out.cmpMapType, 1);
    EXPECT_EQ(out.cmpDF1, 57);
    EXPECT_EQ(out.cmpClusterSize, 4);
    std::vector<float> expected(60);
    searchlightMeanOfSquares(doc.CMPs[1].cmpData.data(), expected.data(), 5, 4, 3, 1.0f, 1);
    EXPECT_EQ(out.cmpData, expected);
    // All-negative input: all values positive, upper threshold the largest, lower half of it.
    const float maximum = *std::max_element(expected.begin(), expected.end());
    EXPECT_GT(*std::min_element(out.cmpData.begin(), out.cmpData.end()), 0.0f);
    EXPECT_EQ(out.cmpThreshMax, maximum);
    EXPECT_EQ(out.cmpThreshMin, maximum / 2.0f);
    EXPECT_EQ(doc.cmpNrOfShownMaps, 1);
    EXPECT_EQ(doc.cmpShownMaps[0], 2);
    // The input map stays as it was.
    EXPECT_EQ(doc.CMPs[1].cmpData[0], -2.0f);
}

TEST(SearchlightMaps, SliceMapsInPlaceAndRefusedWithoutThem)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.ResolutionX = 4;
    doc.ResolutionY = 3;
    doc.NrOfSlices = 2;
    EXPECT_FALSE(simpleMultivariateSearchlightFMR(doc, 2.0f));
    EXPECT_FALSE(rec.lastMessageText().isEmpty());
    doc.sliceMaps.assign(2, std::vector<float>(12, 0.0f));
    std::vector<float> all(24);
    for (int i = 0; i < 24; ++i) {
        all[size_t(i)] = float(i % 5) - 2.0f;
        // Each slice has 4 x 3 = 12 pixels, so value 17 goes to slice 1, pixel 5.
        doc.sliceMaps[size_t(i / 12)][size_t(i % 12)] = all[size_t(i)];
    }
    std::vector<float> expected(24);
    // Computed from the separate copy, because the call below replaces its own input. Both slices
    // form one 4 x 3 x 2 volume here, so the ball also reaches across slices.
    searchlightMeanOfSquares(all.data(), expected.data(), 4, 3, 2, 2.0f, 1);
    ASSERT_TRUE(simpleMultivariateSearchlightFMR(doc, 2.0f));
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(doc.sliceMaps[size_t(i / 12)][size_t(i % 12)], expected[size_t(i)]) << i;
}

} // namespace
