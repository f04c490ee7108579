// The slice geometry: every voxel drawn at a widget pixel is the voxel the
// mouse mapping gives back there, for every layout, zoom and volume shape.
#include "views/slice/slice_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <tuple>
#include <vector>

namespace {

// One volume shape with one arrangement of the planes. The name becomes part of the test name, so
// it may hold letters, digits and underscores and has to be unique.
struct LayoutCase {
    const char* name;
    int dimX, dimY, dimZ;
    bool twoRow;
    bool arrangement2;
    SinglePlane single;
};

// The shapes are chosen for the centring of planes in their tiles: cubes need none, 20 - 11 = 9
// does not halve evenly, and 25 slices exceed the in-plane size of 12 x 10.
const LayoutCase kLayouts[] = {
    {"CubicDefault", 16, 16, 16, false, false, SinglePlane::None},
    {"CubicArrangement2", 16, 16, 16, false, true, SinglePlane::None},
    {"FlatSlabDefault", 20, 14, 9, false, false, SinglePlane::None},
    {"OddDifferenceDefault", 20, 14, 11, false, false, SinglePlane::None},
    {"OddDifferenceArrangement2", 20, 14, 11, false, true, SinglePlane::None},
    {"MoreSlicesThanInPlane", 12, 10, 25, false, false, SinglePlane::None},
    {"MoreSlicesArrangement2", 12, 10, 25, false, true, SinglePlane::None},
    {"TwoRow", 20, 14, 11, true, true, SinglePlane::None},
    {"SingleSagittal", 20, 14, 11, false, false, SinglePlane::Sagittal},
    {"SingleCoronal", 20, 14, 11, false, false, SinglePlane::Coronal},
    {"SingleTransversal", 20, 14, 11, false, false, SinglePlane::Transversal},
    {"SingleTransversalArrangement2", 12, 10, 25, false, true, SinglePlane::Transversal},
};

// GoogleTest finds this by the type of its argument and shows the name in messages; without it the
// parameter would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

// All at least 1, so no two voxels fall on the same widget pixel and the way back is unique.
// Smaller scales have a test of their own with a tolerance.
const float kZooms[] = {1.0f, 1.5f, 2.0f, 3.7f};

class SliceGeometryRoundTrip : public testing::TestWithParam<std::tuple<LayoutCase, float>>
{
};

// Finds the tiles that show a plane by asking tileContent for two rows of three columns, which
// covers the two-row layout as well. Rendering and unused tiles drop out. A single plane fills the
// whole picture and counts as tile (0, 0).
std::vector<std::pair<int, int>> planeTiles(const SliceLayout& l)
{
    if (l.single != SinglePlane::None)
        return {{0, 0}};
    std::vector<std::pair<int, int>> tiles;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            const TileContent c = tileContent(l, column, row);
            if (c == TileContent::Sagittal || c == TileContent::Coronal || c == TileContent::Transversal)
                tiles.emplace_back(column, row);
        }
    return tiles;
}

}  // namespace

TEST_P(SliceGeometryRoundTrip, VoxelToWidgetPixelToVoxel)
{
    const auto& [c, zoom] = GetParam();
    const SliceLayout l{c.dimX, c.dimY, c.dimZ, c.twoRow, c.arrangement2, c.single};
    // Both points lie inside the smallest extents used (12, 10 and 9), and their coordinates all
    // differ, so a swapped axis or the wrong point gives another voxel.
    const VoxelPoint cross{5.0f, 6.0f, 7.0f};
    const VoxelPoint second{3.0f, 2.0f, 4.0f};
    const auto tiles = planeTiles(l);
    ASSERT_FALSE(tiles.empty());
    int checked = 0;
    for (const auto& [column, row] : tiles) {
        // In the two-row layout the lower row shows the planes through the second point, so its
        // fixed coordinate comes from there.
        const VoxelPoint& fixed = (l.twoRowLayout && row == 1) ? second : cross;
        for (int z = 0; z < c.dimZ; ++z)
            for (int y = 0; y < c.dimY; ++y)
                for (int x = 0; x < c.dimX; ++x) {
                    // Only voxels on the tile's plane are drawn there.
                    const TileContent content = tileContent(l, column, row);
                    // A sagittal plane has a fixed z, a coronal one a fixed x and a transversal
                    // one a fixed y. Voxels off the plane have no pixel of their own and would
                    // come back with the plane's coordinate instead.
                    if ((content == TileContent::Sagittal && z != int(fixed.z)) ||
                        (content == TileContent::Coronal && x != int(fixed.x)) ||
                        (content == TileContent::Transversal && y != int(fixed.y)))
                        continue;
                    const QPointF p = picturePointOfVoxel(l, column, row, VoxelPoint{float(x), float(y), float(z)});
                    // The picture point is scaled and rounded to a whole widget pixel, as a mouse
                    // position would be, before it is mapped back.
                    const QPointF widget(roundPixel(float(p.x()) * zoom), roundPixel(float(p.y()) * zoom));
                    const VoxelHit hit = voxelUnderMouse(l, zoom, widget, cross, second);
                    ASSERT_TRUE(hit.valid) << c.name << " tile " << column << "," << row << " voxel " << x << ","
                                           << y << "," << z;
                    ASSERT_EQ(std::make_tuple(hit.x, hit.y, hit.z), std::make_tuple(x, y, z))
                        << c.name << " tile " << column << "," << row;
                    ++checked;
                }
    }
    // The loops skip voxels that are not on a plane, so a run that skipped all of them would
    // otherwise pass.
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndZooms, SliceGeometryRoundTrip,
                         testing::Combine(testing::ValuesIn(kLayouts), testing::ValuesIn(kZooms)),
                         [](const auto& info) {
                             // Test names may not contain a dot, so the zoom is written times ten:
                             // 1.5 becomes 15. Twelve layouts and four zooms give 48 tests.
                             return std::string(std::get<0>(info.param).name) + "_zoom" +
                                    std::to_string(int(std::get<1>(info.param) * 10));
                         });

TEST(SliceGeometry, WidgetPixelsBelowOneToOneMapBackWithinHalfAVoxel)
{
    // Zoomed out, several voxels share a widget pixel: pixel -> voxel -> pixel
    // lands within half a picture pixel of where it started.
    const SliceLayout l{40, 30, 24, false, false, SinglePlane::None};
    // The picture is 2 * 40 = 80 pixels wide and shrinks to 48, so one widget pixel stands for
    // about 1.67 picture pixels.
    const float s = 0.6f;
    const VoxelPoint cross{10, 10, 10};
    for (int wy = 0; wy < int(80 * s); ++wy)
        for (int wx = 0; wx < int(80 * s); ++wx) {
            const VoxelHit hit = voxelUnderMouse(l, s, QPointF(wx, wy), cross);
            // Positions beside a plane and in the rendering quadrant, for which no lookup is
            // passed, have no voxel to map back.
            if (!hit.valid)
                continue;
            const QPointF p = picturePointOfVoxel(l, hit.column, hit.row,
                                                  VoxelPoint{float(hit.x), float(hit.y), float(hit.z)});
            // Half a picture pixel is 0.3 widget pixels at this scale; the small extra allows for
            // float rounding.
            EXPECT_LE(std::fabs(p.x() * s - wx), 0.5 * s + 1e-4) << wx << "," << wy;
            EXPECT_LE(std::fabs(p.y() * s - wy), 0.5 * s + 1e-4) << wx << "," << wy;
        }
}

TEST(SliceGeometry, MouseCasesOfTheThreePlaneLayout)
{
    // The fractions show that the fixed coordinate is cut off, not rounded: 90.2 gives 90, and
    // 80.9 gives 80.
    const VoxelPoint cross{100.7f, 90.2f, 80.9f};
    struct Case {
        const char* what;
        SliceLayout layout;
        QSize widget;
        QPointF mouse;
        int x, y, z, column, row;
        bool valid;
    };
    const SliceLayout cube{256, 256, 256};
    const SliceLayout slab{256, 256, 160};
    // The numbers follow from the tile size 256. In the cube, x = 300 lies 300 - 256 = 44 pixels
    // into the second tile, so z is 44. The slab's 160 slices are centred with (256 - 160) / 2 =
    // 48 pixels on either side, so slice 0 starts at 256 + 48 and the first pixel past the last
    // slice is 256 + 208.
    const Case cases[] = {
        {"coronal tile of a cube", cube, {512, 512}, {300, 100}, 100, 100, 44, 1, 0, true},
        {"coronal left of the centred slab", slab, {512, 512}, {256 + 47, 100}, 100, 100, -1, 1, 0, false},
        {"coronal first slice of the slab", slab, {512, 512}, {256 + 48, 100}, 100, 100, 0, 1, 0, true},
        {"coronal right of the centred slab", slab, {512, 512}, {256 + 208, 100}, 100, 100, 160, 1, 0, false},
        // Lower-left transversal: the top row of the plane is the last slice,
        // the bottom row slice 0, as drawn.
        {"transversal top row", slab, {512, 512}, {10, 256 + 48}, 10, 90, 159, 0, 1, true},
        {"transversal bottom row", slab, {512, 512}, {10, 256 + 48 + 159}, 10, 90, 0, 0, 1, true},
        {"transversal above the plane", slab, {512, 512}, {10, 256 + 47}, 10, 90, 160, 0, 1, false},
        {"halfway between pixels goes right", cube, {1024, 1024}, {2 * 20 + 1, 2 * 30}, 21, 30, 80, 0, 0, true},
        {"left of the widget", cube, {512, 512}, {-3, 10}, 0, 0, 0, 0, 0, false},
        {"right of the picture in a wide widget", cube, {1024, 512}, {700, 10}, 0, 0, 0, 2, 0, false},
    };
    for (const Case& c : cases) {
        // The scale comes from the widget as in the view: 512 gives 1 and 1024 gives 2, while 1024
        // x 512 stays at 1 because the height limits it.
        const float s = viewScale(pictureSize(c.layout), c.widget);
        const VoxelHit hit = voxelUnderMouse(c.layout, s, c.mouse, cross);
        EXPECT_EQ(hit.valid, c.valid) << c.what;
        EXPECT_EQ(hit.column, c.column) << c.what;
        EXPECT_EQ(hit.row, c.row) << c.what;
        // For a hit outside, z = 0 in the table means that the voxel is not compared. The rows
        // with -1 or 160 do compare it, since the position just past the volume is reported
        // although the hit is invalid.
        if (c.valid || c.z != 0)
            EXPECT_EQ(std::make_tuple(hit.x, hit.y, hit.z), std::make_tuple(c.x, c.y, c.z)) << c.what;
    }
}

TEST(SliceGeometry, RenderingTileGivesItsStoredVoxelOrNothing)
{
    const SliceLayout l{8, 8, 8, false, false, SinglePlane::None};
    const VoxelPoint cross{1, 1, 1};
    // Plays the part of a finished rendering: u and v are pixels within its tile, and a false
    // return means background. The z of 7 differs from the cross at 1, so it can come from nothing
    // but this function.
    const RenderingLookup lookup = [](int u, int v, int& x, int& y, int& z) {
        if (u == 0 && v == 0)
            return false;   // background of the rendering
        x = u % 8;
        y = v % 8;
        z = 7;
        return true;
    };
    // The rendering lies in the quadrant that holds no plane.
    EXPECT_EQ(renderingQuadrantOrigin(l), QPoint(8, 8));
    EXPECT_EQ(tileContent(l, 1, 1), TileContent::Rendering);
    // The tile starts at (8, 8), so this position is u = 3, v = 5 and the lookup gives (3, 5, 7).
    VoxelHit hit = voxelUnderMouse(l, 1.0f, QPointF(8 + 3, 8 + 5), cross, {}, lookup);
    EXPECT_TRUE(hit.valid);
    EXPECT_EQ(std::make_tuple(hit.x, hit.y, hit.z), std::make_tuple(3, 5, 7));
    // The tile's first pixel is u = v = 0, which the lookup reports as background, so there is no
    // valid voxel.
    EXPECT_FALSE(voxelUnderMouse(l, 1.0f, QPointF(8, 8), cross, {}, lookup).valid);
    EXPECT_FALSE(voxelUnderMouse(l, 1.0f, QPointF(8 + 3, 8 + 5), cross).valid);   // nothing rendered yet

    // The second arrangement swaps the two lower tiles, so the rendering moves to the left and the
    // transversal plane to the right.
    SliceLayout flipped = l;
    flipped.arrangement2 = true;
    EXPECT_EQ(renderingQuadrantOrigin(flipped), QPoint(0, 8));
    EXPECT_EQ(tileContent(flipped, 0, 1), TileContent::Rendering);
    EXPECT_EQ(tileContent(flipped, 1, 1), TileContent::Transversal);
}

TEST(SliceGeometry, MosaicPixelAndTile)
{
    // 4 x 3 tiles of 64 x 64 images in a 256 x 192 widget.
    const float s = viewScale(mosaicPictureSize(64, 64, 4, 3), QSize(256, 192));
    const SlicePixelHit hit = slicePixelUnderMouse(64, 64, s, QPointF(130, 70));
    EXPECT_TRUE(hit.valid);
    // 130 = 2 * 64 + 2 and 70 = 64 + 6: pixel (2, 6) in column 2, row 1, both counted from 0.
    EXPECT_EQ(std::make_tuple(hit.x, hit.y, hit.column, hit.row), std::make_tuple(2, 6, 2, 1));
    EXPECT_FALSE(slicePixelUnderMouse(64, 64, s, QPointF(-5, 10)).valid);
}
