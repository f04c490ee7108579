// Training rows and feature cells of the ROI classifier, and a trained
// machine on planted trial maps.
#include "multivariate/training_data.h"

#include "maps/map_store_ops.h"
#include "multivariate/svm.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A 4 x 3 x 2 grid of resolution 3 starting at (10, 20, 30).
MapStoreNR store(const QStringList& names)
{
    // The ends are exclusive: (22 - 10) / 3 = 4, (29 - 20) / 3 = 3 and (36 - 30) / 3 = 2 cells,
    // which gives the 24 values of each map.
    MapStoreNR s;
    s.cmpResolution = 3;
    s.cmpXStart = 10;
    s.cmpXEnd = 22;
    s.cmpYStart = 20;
    s.cmpYEnd = 29;
    s.cmpZStart = 30;
    s.cmpZEnd = 36;
    s.cmpNrOfMaps = static_cast<int>(names.size());
    s.CMPs.resize(names.size());
    for (int m = 0; m < names.size(); ++m) {
        s.CMPs[static_cast<size_t>(m)].cmpMapName = names[m];
        s.CMPs[static_cast<size_t>(m)].cmpData.assign(24, 0.0f);
        // The value names its own origin: 304 is cell 4 of map 3. With 24 cells per map, two maps
        // can never share a value.
        for (int c = 0; c < 24; ++c)
            s.CMPs[static_cast<size_t>(m)].cmpData[static_cast<size_t>(c)] = 100.0f * m + c;
    }
    return s;
}

TEST(TrainingData, CellsOfTheRegion)
{
    const MapStoreNR s = store({"A_Trial-1"});
    struct Case {
        const char* what;
        TrainingRegion region;
        std::vector<int> cells;
    };
    // A cell index is x + 4 * y + 12 * z. The Talairach point gives X = 128 - 118 = 10, Y = 128 -
    // 108 = 20 and Z = 32 + 2 = 34, which rounds to slice 1 and so cell 12; with the left-right
    // flag Z is 32 - 2 = 30, hence cell 0.
    const Case cases[] = {
        // (10,20,30) is cell 0; (14,20,30) rounds to x 1; (11,21,31) falls into cell 0 again.
        {"system, duplicate cell", {{{10, 20, 30}, {14, 20, 30}, {11, 21, 31}}, false, {}, false}, {0, 1}},
        {"outside the grid skipped", {{{0, 0, 0}, {13, 26, 33}}, false, {}, false}, {1 + 4 * 2 + 12 * 1}},
        // Talairach (a0, a1, a2) -> X = c0 - a1, Y = c1 - a2, Z = c2 +/- a0.
        {"Talairach", {{{2, 118, 108}}, true, {128, 128, 32}, false}, {12 * 1}},
        {"Talairach left-right", {{{2, 118, 108}}, true, {128, 128, 32}, true}, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trainingFeatureCells(s, c.region), c.cells) << c.what;
}

TEST(TrainingData, RowsFollowTheMapOrderWithLabels)
{
    const MapStoreNR s = store({"Face_Trial-1", "House_Trial-1", "Other_Trial-1", "Face_Trial-2"});
    // These voxels are cells 1 and 4, and the columns of the matrix keep their order.
    TrainingRegion region{{{13, 20, 30}, {10, 23, 30}}, false, {}, false};
    NRmatrix<double> data;
    NRvector<double> labels;
    QString why;
    ASSERT_TRUE(fillTrainingData(s, region, "Face", "House", data, labels, why));
    ASSERT_EQ(data.nrows(), 3);
    ASSERT_EQ(data.ncols(), 2);
    const double expectedLabels[] = {1, -1, 1};
    // Map 2 belongs to neither class and gets no row, so the last row comes from map 3. The first
    // class name is labelled +1, the second -1.
    const int mapOfRow[] = {0, 1, 3};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(labels[r], expectedLabels[r]);
        EXPECT_EQ(data[r][0], 100.0 * mapOfRow[r] + 1);
        EXPECT_EQ(data[r][1], 100.0 * mapOfRow[r] + 4);
    }
    // A map without values is refused and leaves the old matrix.
    MapStoreNR broken = s;
    // Map 1 is the House trial, so its values are needed. The check has to come before the matrix
    // is resized or filled, otherwise the three rows of the earlier call would be lost.
    broken.CMPs[1].cmpData.clear();
    EXPECT_FALSE(fillTrainingData(broken, region, "Face", "House", data, labels, why));
    EXPECT_EQ(data.nrows(), 3);
}

TEST(TrainingData, PlantedTrialsAreClassified)
{
    QStringList names;
    // The names alternate, so even maps are A and odd maps B; the sign of the planted values
    // relies on this.
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("A_Trial-%1").arg(i + 1) << QStringLiteral("B_Trial-%1").arg(i + 1);
    MapStoreNR s = store(names);
    // Replaces the store's default values. Cells 0 to 5 hold +2 or -2 and the added pattern stays
    // within 0.6, so it cannot turn the sign; the other cells hold the pattern alone.
    for (int m = 0; m < s.cmpNrOfMaps; ++m)
        for (int c = 0; c < 24; ++c)
            s.CMPs[static_cast<size_t>(m)].cmpData[static_cast<size_t>(c)] =
                (m % 2 == 0 ? 2.0f : -2.0f) * (c < 6 ? 1.0f : 0.0f) + 0.3f * static_cast<float>((m * 7 + c * 3) % 5 - 2);
    TrainingRegion region;
    // Takes in four x and two y positions of the first slice, cells 0 to 7, so two of the eight
    // features carry no class signal.
    for (int x = 10; x < 22; x += 3)
        for (int y = 20; y < 26; y += 3)
            region.voxels.push_back({x, y, 30});
    NRmatrix<double> data;
    NRvector<double> labels;
    QString why;
    ASSERT_TRUE(fillTrainingData(s, region, "A", "B", data, labels, why));
    ASSERT_EQ(data.nrows(), 20);
    for (int kind = 0; kind < 3; ++kind) {
        std::unique_ptr<Svmgenkernel> kernel;
        if (kind == 0)
            kernel = std::make_unique<Svmlinkernel>(data, labels);
        else if (kind == 1)
            kernel = std::make_unique<Svmpolykernel>(data, labels, 1.0, 1.0, 2.0);
        else
            kernel = std::make_unique<Svmgausskernel>(data, labels, 2.0);
        Svm svm(*kernel);
        trainSvmLoop(svm);
        // The machine is asked about its own training rows, and only the side of the decision
        // counts, not its size.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(svm.predict(i) > 0, labels[i] > 0) << "kernel " << kind << " trial " << i;
    }
}

} // namespace
