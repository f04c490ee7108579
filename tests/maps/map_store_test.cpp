// The two map stores: defaults by index, appending, deleting, releasing.
#include "maps/map_store_ops.h"

#include <gtest/gtest.h>

namespace {

// Both ends of the box are inclusive, hence the - 1: nx = 2 gives x from 5 to 6. At resolution 1 a
// map then holds nx * ny * nz values. The starts are not zero, so a size taken from the ends alone
// would come out wrong.
MapStoreAR arBox(int nx, int ny, int nz)
{
    MapStoreAR s;
    s.vmpXStart = 5, s.vmpXEnd = 5 + nx - 1;
    s.vmpYStart = 7, s.vmpYEnd = 7 + ny - 1;
    s.vmpZStart = 9, s.vmpZEnd = 9 + nz - 1;
    s.vmpResolution = 1;
    return s;
}

}  // namespace

TEST(MapStore, NewMapsTakeTheirColoursByIndex)
{
    MapStoreAR ar = arBox(2, 3, 1);
    // The count of this store is set by the caller before the two allocation steps; the native
    // store below gets its count from allocateCMPsMemory1.
    ar.vmpNrOfMaps = 7;
    allocateVMPMemory1(ar, 7);
    allocateVMPMemory2(ar, 7);
    MapStoreNR nr;
    allocateCMPsMemory1(nr, 7, 0, 0);
    allocateCMPsMemory2(nr);
    // The two stores differ past index 4: the first holds its last colour, while the second
    // repeats with a period of five, so index 5 has the colours of index 0 again.
    const struct {
        int index;
        MapColor arMin, arMax, nrMin, nrMax;
    } rows[] = {
        {0, {0, 0, 100}, {0, 0, 255}, {0, 0, 100}, {0, 0, 255}},
        {2, {100, 0, 0}, {255, 0, 0}, {100, 0, 0}, {255, 0, 0}},
        {4, {0, 100, 100}, {0, 255, 255}, {0, 100, 100}, {0, 255, 255}},
        {5, {100, 100, 0}, {255, 255, 0}, {0, 0, 100}, {0, 0, 255}},     // AR stays yellow, NR starts again
        {6, {100, 100, 0}, {255, 255, 0}, {0, 100, 0}, {0, 255, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        const VolumeMapAR& a = ar.VMPs[size_t(r.index)];
        const VolumeMapNR& c = nr.CMPs[size_t(r.index)];
        EXPECT_EQ(a.vmpColorPosMin, r.arMin);
        EXPECT_EQ(a.vmpColorPosMax, r.arMax);
        EXPECT_EQ(c.cmpColorPosMin, r.nrMin);
        EXPECT_EQ(c.cmpColorPosMax, r.nrMax);
        // The box of 2 x 3 x 1 voxels gives 6 values.
        EXPECT_EQ(a.vmpData.size(), 6u);
        // Names count from one, indices from zero: index 4 is "Component 5".
        EXPECT_EQ(c.cmpMapName, QStringLiteral("Component %1").arg(r.index + 1));
        EXPECT_EQ(a.vmpColorNegMin, (MapColor{100, 100, 50}));
    }
    EXPECT_EQ(ar.vmpFileName, "untitled.vmp");
    EXPECT_EQ(ar.vmpNrOfShownMaps, 0);
    // The constructed native box at resolution 3: 58 x 40 x 46 voxels.
    EXPECT_EQ(nr.CMPs[0].cmpData.size(), 106720u);
    // Zero time points and zero parameters were asked for above, so both arrays stay empty.
    EXPECT_TRUE(nr.CMPs[0].cmpTimeCourses.empty());
    EXPECT_TRUE(nr.CMPs[0].cmpComponentParams.empty());
}

TEST(MapStore, AppendingKeepsTheMapsHeldAndCountsOnIndex)
{
    MapStoreAR ar = arBox(1, 1, 1);
    reallocateVMPMemory(ar, 3);   // empty: nothing
    EXPECT_TRUE(ar.VMPs.empty());
    ar.vmpNrOfMaps = 2;
    allocateVMPMemory1(ar, 2);
    allocateVMPMemory2(ar, 2);
    ar.VMPs[1].vmpData[0] = 4.5f;
    ar.VMPs[1].vmpMapName = "kept";
    reallocateVMPMemory(ar, 1);
    EXPECT_EQ(ar.vmpNrOfMaps, 2);   // the caller raises the count
    // Stops the test here if the map was not added, because VMPs[2] is read below.
    ASSERT_EQ(ar.VMPs.size(), 3u);
    EXPECT_EQ(ar.VMPs[1].vmpData[0], 4.5f);
    EXPECT_EQ(ar.VMPs[1].vmpMapName, "kept");
    // The colour follows the place in the whole store, not in the appended batch: the new map is
    // at index 2 and gets red, where a batch index of 0 would give blue.
    EXPECT_EQ(ar.VMPs[2].vmpColorPosMax, (MapColor{255, 0, 0}));
    EXPECT_EQ(ar.VMPs[2].vmpData.size(), 1u);

    MapStoreNR nr;
    reallocateCMPMemory(nr, 1);
    EXPECT_EQ(nr.cmpNrOfMaps, 0);
    // Three maps, each with 4 time points and 2 component parameters.
    allocateCMPsMemory1(nr, 3, 4, 2);
    allocateCMPsMemory2(nr);
    nr.cmpNrOfShownMaps = 1;
    // Unlike reallocateVMPMemory, this call raises the count itself, from 3 to 5.
    reallocateCMPMemory(nr, 2);
    ASSERT_EQ(nr.cmpNrOfMaps, 5);
    EXPECT_EQ(nr.CMPs[3].cmpMapName, "Component 4");
    EXPECT_EQ(nr.CMPs[4].cmpMapName, "Component 5");
    EXPECT_EQ(nr.CMPs[3].cmpColorPosMax, (MapColor{255, 0, 255}));
    EXPECT_EQ(nr.CMPs[4].cmpColorPosMax, (MapColor{0, 255, 255}));
    // Appended maps take their time course and parameter sizes from the store, as the call passes
    // only a number of maps.
    EXPECT_EQ(nr.CMPs[4].cmpTimeCourses.size(), 4u);
    EXPECT_EQ(nr.CMPs[4].cmpComponentParams.size(), 2u);
    // Appending also drops the selection of shown maps, which was 1 before the call.
    EXPECT_EQ(nr.cmpNrOfShownMaps, 0);
    EXPECT_EQ(nr.cmpComponentParamNames, (QStringList{"Param 1", "Param 2"}));
    EXPECT_EQ(nr.cmpShowParamsTo, 2);
}

TEST(MapStore, DeletingMovesEveryMemberOfTheLaterMaps)
{
    MapStoreNR nr;
    nr.cmpXStart = 0, nr.cmpXEnd = 6, nr.cmpYStart = 0, nr.cmpYEnd = 3, nr.cmpZStart = 0, nr.cmpZEnd = 3;
    allocateCMPsMemory1(nr, 3, 2, 1);
    allocateCMPsMemory2(nr);
    // Every value is derived from m, so it tells later which map it came from: map 1 holds 11 in
    // its time course, 21 as parameter and "l1" as table name. A member left behind in a move
    // would show the wrong number.
    for (int m = 0; m < 3; ++m) {
        VolumeMapNR& c = nr.CMPs[size_t(m)];
        c.cmpData[1] = float(m);
        c.cmpTimeCourses[1] = 10.0f + m;
        c.cmpComponentParams[0] = 20.0f + m;
        c.cmpThreshMin = 1.0f + m;
        c.cmpColorNegMax = {quint8(m), 1, 2};
        c.cmpLUTFileName = QStringLiteral("l%1").arg(m);
        c.cmpFDRTable.assign(3, float(m));
        c.cmpFDRLevelIndex = m;
        c.cmpUseFDR = m == 2;
        c.cmpLagMax = 30 + m;
    }
    nr.cmpNrOfShownMaps = 2;
    // Maps 1 and 2 move down to places 0 and 1.
    deleteCMP(nr, 0);
    ASSERT_EQ(nr.cmpNrOfMaps, 2);
    ASSERT_EQ(nr.CMPs.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const VolumeMapNR& c = nr.CMPs[size_t(k)];
        const int was = k + 1;
        EXPECT_EQ(c.cmpData[1], float(was));
        EXPECT_EQ(c.cmpTimeCourses[1], 10.0f + was);
        EXPECT_EQ(c.cmpComponentParams[0], 20.0f + was);
        EXPECT_EQ(c.cmpThreshMin, 1.0f + was);
        EXPECT_EQ(c.cmpColorNegMax.r, was);
        EXPECT_EQ(c.cmpLUTFileName, QStringLiteral("l%1").arg(was));
        EXPECT_EQ(c.cmpFDRTable, std::vector<float>(3, float(was)));
        EXPECT_EQ(c.cmpFDRLevelIndex, was);
        EXPECT_EQ(c.cmpUseFDR, was == 2);
        EXPECT_EQ(c.cmpLagMax, 30 + was);
        // The name moves with its map and is not renumbered: place 0 now holds "Component 2".
        EXPECT_EQ(c.cmpMapName, QStringLiteral("Component %1").arg(was + 1));
    }
    EXPECT_EQ(nr.cmpNrOfShownMaps, 0);
    deleteCMP(nr, 5);   // no such map
    EXPECT_EQ(nr.cmpNrOfMaps, 2);
    // The higher index goes first, so index 0 is still valid for the second call.
    deleteCMP(nr, 1);
    deleteCMP(nr, 0);   // the last map frees the store
    EXPECT_EQ(nr.cmpNrOfMaps, 0);
    EXPECT_TRUE(nr.CMPs.empty());
    EXPECT_TRUE(nr.cmpFileName.isEmpty());
    EXPECT_EQ(nr.cmpNrOfTimePoints, 0);
    EXPECT_EQ(nr.cmpXEnd, 6);   // the grid stays
}

TEST(MapStore, ReleasingTwiceIsHarmless)
{
    MapStoreAR ar = arBox(2, 2, 2);
    ar.vmpNrOfMaps = 1;
    allocateVMPMemory1(ar, 1);
    // A value other than -1, so that the check below can tell a reset from a field never touched.
    ar.vmpFileVMRDimX = 256;
    // The first pass releases an allocated map, the second an already empty store; both must end
    // in the same state.
    for (int i = 0; i < 2; ++i) {
        freeVMPMemory(ar);
        EXPECT_EQ(ar.vmpNrOfMaps, 0);
        EXPECT_TRUE(ar.vmpFileName.isEmpty());
        EXPECT_EQ(ar.vmpFileVMRDimX, -1);
        EXPECT_EQ(ar.vmpXEnd, 6);   // the box stays
    }
}
