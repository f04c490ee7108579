// Document-window size arithmetic: content sizes, the square rules, the
// corner-drag limit and the placement of the segmentation dialog on a fake desktop.

#include "app/window_sizing.h"

#include <gtest/gtest.h>

namespace {

// Checks the free functions of window_sizing.h by value, without opening a window. The two
// builders make a SizingDocument of the anatomical or the slice-project kind, and a
// default-constructed one stands for a type without sizing rules. Tests with several inputs keep
// them in a table and name each row in the failure trace. Expected sizes are pixel values worked
// out by hand from panels, tiles and zoom.
SizingDocument anatomical(bool threeColumns = false, int zoom = 1)
{
    SizingDocument d;
    d.kind = SizingDocument::Anatomical;
    d.threeColumns = threeColumns;
    d.zoom = zoom;
    return d;
}

// Columns and rows count the tiles of the mosaic, and resX and resY are the pixels of one tile.
// The zoomedSlice flag makes squaring use the larger scale.
SizingDocument project(int columns, int rows, int resX, int resY, int zoom = 1, bool zoomedSlice = false)
{
    SizingDocument d;
    d.kind = SizingDocument::SliceProject;
    d.columns = columns;
    d.rows = rows;
    d.resolutionX = resX;
    d.resolutionY = resY;
    d.zoom = zoom;
    d.zoomedSlice = zoomedSlice;
    return d;
}

}  // namespace

TEST(WindowSizing, ContentSizeFollowsTypeLayoutAndZoom)
{
    EXPECT_EQ(contentSize(anatomical(false, 1)), QSize(512, 512));
    EXPECT_EQ(contentSize(anatomical(false, 2)), QSize(1024, 1024));
    EXPECT_EQ(contentSize(anatomical(true, 1)), QSize(768, 512));
    // Tiles times resolution times zoom: 4 * 64 * 2 = 512 wide and 3 * 64 * 2 = 384 high.
    EXPECT_EQ(contentSize(project(4, 3, 64, 64, 2)), QSize(512, 384));
    EXPECT_EQ(contentSize(project(5, 2, 80, 48, 1)), QSize(400, 96));
    EXPECT_FALSE(contentSize(SizingDocument{}).has_value());
}

TEST(WindowSizing, SquaringKeepsTheContentProportions)
{
    struct Case {
        const char* name;
        SizingDocument doc;
        QSize view;
        int mode;
        std::optional<QSize> expected;
    };
    // Three panels of 256 side by side, 200 high, give the 768 x 400 that the rows below scale.
    // For 900 x 400 the scales are 1.17 and 1, so the larger gives 900 x 468.75, rounded to 469.
    SizingDocument wide = anatomical(true);
    wide.dimX = 256;
    wide.dimY = 200;
    const Case cases[] = {
        {"volume 600x500, both sides", anatomical(), {600, 500}, 0, QSize(500, 500)},
        {"volume 600x500, keep width", anatomical(), {600, 500}, 1, QSize(600, 600)},
        {"volume 600x500, keep height", anatomical(), {600, 500}, 2, QSize(500, 500)},
        {"volume already square", anatomical(), {410, 410}, 0, std::nullopt},
        // three panels: 768 x 400 at scale 1; the larger scale wins in mode 0
        {"three panels, both sides", wide, {900, 400}, 0, QSize(900, 469)},
        {"three panels, keep height", wide, {900, 400}, 2, QSize(768, 400)},
        {"three panels, already in proportion", wide, {900, 450}, 0, std::nullopt},
        // mosaic 4 x 3 of 64 x 64: the smaller scale while the mosaic shows
        {"mosaic, both sides", project(4, 3, 64, 64), {600, 400}, 0, QSize(533, 400)},
        {"mosaic, keep width", project(4, 3, 64, 64), {600, 400}, 1, QSize(600, 450)},
        {"one slice zoomed takes the larger scale", project(4, 3, 64, 64, 1, true), {600, 400}, 0, QSize(600, 450)},
        {"other type", SizingDocument{}, {600, 400}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No value means nothing to resize: the view already fits, as 900 - 900 / 2 = 450 does for
        // three panels, or the type has no rule.
        EXPECT_EQ(squaredViewSize(c.doc, c.view, c.mode), c.expected);
    }
    EXPECT_TRUE(isSquareView(anatomical(), QSize(500, 500)));
    // The exact width for height 400 is 533.33, so the check has to accept the rounded size that
    // squaring itself returns.
    EXPECT_TRUE(isSquareView(project(4, 3, 64, 64), QSize(533, 400)));
    EXPECT_FALSE(isSquareView(anatomical(), QSize(600, 500)));
    EXPECT_TRUE(isSquareView(anatomical(true), QSize(769, 385)));   // 769 - 769 / 2
    EXPECT_FALSE(isSquareView(project(4, 3, 64, 64), QSize(512, 576)));
    EXPECT_FALSE(isSquareView(SizingDocument{}, QSize(10, 10)));
}

TEST(WindowSizing, CornerDragIsHeldToTheProportionsAndThePointerToSixteenPixels)
{
    // The shorter side limits the drag: 430 high allows 430 * 4 / 3 = 573 for the mosaic.
    EXPECT_EQ(allowedDragSize(anatomical(), QSize(700, 430)), QSize(430, 430));
    EXPECT_EQ(allowedDragSize(project(4, 3, 64, 64), QSize(700, 430)), QSize(573, 430));
    EXPECT_FALSE(allowedDragSize(SizingDocument{}, QSize(700, 430)).has_value());
    // Fifteen pixels on both axes together are still tolerated; sixteen on one axis, in either
    // direction, are not.
    EXPECT_FALSE(pointerNeedsMove(QPoint(100, 100), QPoint(115, 85)));
    EXPECT_TRUE(pointerNeedsMove(QPoint(100, 100), QPoint(116, 100)));
    EXPECT_TRUE(pointerNeedsMove(QPoint(100, 100), QPoint(100, 84)));
}

TEST(WindowSizing, ZoomAndMosaicStayInRange)
{
    EXPECT_EQ(zoomedIn(9), 10);
    EXPECT_EQ(zoomedIn(10), 10);
    EXPECT_EQ(zoomedOut(2), 1);
    EXPECT_EQ(zoomedOut(1), 1);
    EXPECT_EQ(fewerTiles(1), 1);
    EXPECT_EQ(fewerTiles(4), 3);
    EXPECT_EQ(roundHalfUp(2.5), 3);
    // Halves go up, not away from zero, so -2.5 becomes -2.
    EXPECT_EQ(roundHalfUp(-2.5), -2);
}

TEST(WindowSizing, SegmentationDialogStaysOnAFakeDesktop)
{
    struct Case {
        const char* name;
        QPoint topRight;
        int dialogWidth, screenWidth, toolsHeight;
        QPoint expected;
    };
    // A tools height of -1 adds no offset; 250 moves the dialog down by 250 plus a gap of 30, from
    // 100 to 380. In the last row 1800 + 300 passes the screen's 1920, so x falls back to 1920 -
    // 300 = 1620 and the negative y is raised to 0.
    const Case cases[] = {
        {"room beside the window", {800, 100}, 300, 1920, -1, {800, 100}},
        {"below the volume tools", {800, 100}, 300, 1920, 250, {800, 380}},
        {"pushed back onto the screen", {1800, -20}, 300, 1920, -1, {1620, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segmentationDialogPosition(c.topRight, c.dialogWidth, c.screenWidth, c.toolsHeight), c.expected);
    }
}
