// Layout values from the dialog's spin boxes: clamps, the slice count per
// project type, and the enlarged slice keeping the mosaic aside.
#include "document/cerebrix_zn_doc.h"
#include "views/slice/layout_rules.h"

#include <gtest/gtest.h>

TEST(LayoutRules, ClampsRowsColumnsZoomAndFirstSlice)
{
    struct Case {
        int value, n, count, first;
    } cases[] = {
        {0, 12, 1, 0}, {1, 12, 1, 0}, {2, 12, 2, 1}, {12, 12, 12, 11}, {40, 12, 12, 11}, {5, 1, 1, 0}, {-3, 12, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clampLayoutCount(c.value, c.n), c.count) << c.value << " of " << c.n;
        EXPECT_EQ(clampFirstDisplaySlice(c.value, c.n), c.first) << c.value << " of " << c.n;
    }
    EXPECT_EQ(clampZoomLevel(0), 1);
    EXPECT_EQ(clampZoomLevel(4), 4);
    EXPECT_EQ(clampZoomLevel(11), 10);
}

TEST(LayoutRules, SliceCountFollowsTheProjectType)
{
    CerebrixZnDoc doc;
    doc.NrOfSlices = 25;
    doc.NrOfImages = 50;
    doc.TypeExtension = QStringLiteral(".fmr");
    EXPECT_EQ(layoutSliceCount(doc), 25);
    setLayoutColumns(doc, 30);
    EXPECT_EQ(doc.LayoutNColumns, 25);
    doc.TypeExtension = QStringLiteral(".dmr");
    EXPECT_EQ(layoutSliceCount(doc), 50);
    doc.TypeExtension = QStringLiteral(".amr");
    setLayoutRows(doc, 60);
    EXPECT_EQ(doc.LayoutNRows, 50);
}

TEST(LayoutRules, ZoomedSingleSliceKeepsAndRestoresTheMosaic)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.NrOfSlices = 12;
    doc.LayoutNColumns = 4;
    doc.LayoutNRows = 3;
    setZoomedSingleSlice(doc, true, 6);
    EXPECT_EQ(doc.EnlargedSlice, 5);
    EXPECT_EQ(doc.firstDisplaySlice, 5);
    EXPECT_EQ(doc.LayoutNColumns, 1);
    EXPECT_EQ(doc.LayoutNRows, 1);
    EXPECT_EQ(doc.SavedLayoutNColumns, 4);
    EXPECT_EQ(doc.SavedLayoutNRows, 3);
    // Moving the first slice leaves the enlarged slice where it was switched on.
    setFirstDisplaySlice(doc, 9);
    EXPECT_EQ(doc.firstDisplaySlice, 8);
    EXPECT_EQ(doc.EnlargedSlice, 5);
    // A second switch-on does not save the 1 x 1 layout over the mosaic.
    setZoomedSingleSlice(doc, true, 2);
    EXPECT_EQ(doc.SavedLayoutNColumns, 4);
    setZoomedSingleSlice(doc, false, 9);
    EXPECT_EQ(doc.EnlargedSlice, -1);
    EXPECT_EQ(doc.firstDisplaySlice, 0);
    EXPECT_EQ(doc.LayoutNColumns, 4);
    EXPECT_EQ(doc.LayoutNRows, 3);
}
