// Selection by a sphere (strict radius, end-point and all-point rules),
// rotation orders against scipy's Rotation, forward and backward
// transformations and the origin request, and the projection of the visible
// groups into a volume with a fake VOI list.

#include "emeg/fibres/fiber_selection.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// All points share one colour, since selection is checked on the colour of the group and
// projection on the group colour too.
Fiber fibre(std::vector<std::array<float, 3>> points)
{
    Fiber f;
    for (const auto& p : points)
        f.append({p[0], p[1], p[2]}, {1, 2, 3});
    return f;
}

// The default colour is the one the selection test calls untouched, so a group that changes colour
// has been selected.
FiberGroup group(std::vector<Fiber> fibres, ColorRGB color = {10, 20, 30}, int visible = 1)
{
    FiberGroup g;
    g.fibers = std::move(fibres);
    g.color = color;
    g.visible = visible;
    g.name = "g";
    return g;
}

}  // namespace

// Relies on the defaults of a new store: a sphere of radius 6 around (128, 128, 128), the
// end-point rule and red as the selection colour.
TEST(FiberSelection, EndPointsStrictlyInsideTheSphereColourAndShowGroups)
{
    // Has to exist before the calls, so that the refusal at the end is recorded.
    RecordingFeedback rec;
    FiberStore store;
    store.fiberGroups = {
        group({fibre({{128, 128, 122}, {128, 128, 100}})}),                 // end at distance 6: out
        group({fibre({{120, 128, 128}, {128, 128, 122.01f}})}),             // 5.99: in
        group({fibre({{128, 128, 128}, {128, 128, 122.01f}})}, {7, 7, 7}, 0), // hidden: shown, own colour
        group({fibre({{128, 128, 128}})}),                                   // one point: never
        group({fibre({{0, 0, 0}, {128, 128, 128}, {0, 0, 0}})}),            // middle point only
    };
    // Both caches are marked valid first; only then does the later check show that selecting
    // invalidates them.
    store.fiberLinesValid = store.fiberTubesValid = true;
    ASSERT_TRUE(applyROIFiberSelection(store));
    const ColorRGB untouched{10, 20, 30}, red{255, 0, 0};
    EXPECT_EQ(store.fiberGroups[0].color, untouched);
    EXPECT_EQ(store.fiberGroups[1].color, red);
    // Under the end-point rule a selected hidden group is only made visible. Its colour stays,
    // unlike that of a visible group.
    EXPECT_EQ(store.fiberGroups[2].color, (ColorRGB{7, 7, 7}));
    EXPECT_EQ(store.fiberGroups[2].visible, 1);
    EXPECT_EQ(store.fiberGroups[3].color, untouched);
    EXPECT_EQ(store.fiberGroups[4].color, untouched);
    EXPECT_FALSE(store.fiberLinesValid || store.fiberTubesValid);

    // All points: any point inside gives the selection colour.
    store.fiberROIEndPointsOnly = false;
    store.fiberSelectionColor = {0, 9, 0};
    store.fiberGroups[4].visible = 0;
    ASSERT_TRUE(applyROIFiberSelection(store));
    EXPECT_EQ(store.fiberGroups[4].color, (ColorRGB{0, 9, 0}));
    EXPECT_EQ(store.fiberGroups[4].visible, 1);
    EXPECT_EQ(store.fiberGroups[0].color, untouched);

    // From a voxel: the sphere moves there and takes the radius.
    store.fiberROIRadius = 2;
    EXPECT_TRUE(selectFibersFromVoxel(store, 1, 1, 1));
    EXPECT_EQ(store.nrOfFiberROIs, 1);
    EXPECT_EQ(store.fiberROI.center, (std::array<float, 3>{1, 1, 1}));
    EXPECT_FLOAT_EQ(store.fiberROI.radius, 2);
    EXPECT_EQ(store.fiberGroups[0].color, untouched);

    // Coordinate type 3 is refused with a message; the sphere selection does not run on it.
    store.fiberCoordsType = 3;
    store.fiberGroups[0].color = untouched;
    EXPECT_FALSE(applyROIFiberSelection(store));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("currently available only")));
}

// Three different angles, one negative, so that a swapped axis, a wrong sign or a wrong order
// changes the matrix. The script repeats the same angles and must be changed together with them.
TEST(FiberTransformation, RotationOrdersAgreeWithScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const std::array<float, 3> angles{30, -50, 70};
    const char* orders[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
    QStringList args;
    for (const char* o : orders)
        args << QString::fromLatin1(o).toLower();
    // Lower-case scipy orders are extrinsic: the first letter's rotation acts first.
    const auto ref = referenceLines(QStringLiteral(R"(
import sys
from scipy.spatial.transform import Rotation
for order in sys.argv[1:]:
    a = {"x": 30.0, "y": -50.0, "z": 70.0}
    m = Rotation.from_euler(order, [a[c] for c in order], degrees=True).as_matrix()
    print(*m.flatten())
)"),
                                    args);
    // One line of nine numbers for each order, in the order of the array; the loop indexes by
    // that.
    ASSERT_EQ(ref.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const C3dMatrix m = fiberRotation(angles, QLatin1String(orders[i]), false);
        const C3dMatrix back = fiberRotation(angles, QLatin1String(orders[i]), true);
        // The backward matrix has to be the inverse, so the product must be the identity.
        const C3dMatrix product = m * back;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // The script flattens its matrix row by row, so element (r, c) is number 3r + c.
                EXPECT_NEAR(m(r, c), ref[i][size_t(3 * r + c)], 1e-5) << orders[i] << " " << r << c;
                EXPECT_NEAR(product(r, c), r == c ? 1.0 : 0.0, 1e-5) << orders[i];
            }
    }
    // Any other text acts as z, then y, then x.
    const C3dMatrix other = fiberRotation(angles, QStringLiteral("abc"), false);
    // Entry 5 is "ZYX", the order that unknown text falls back to.
    EXPECT_NEAR(other(0, 1), ref[5][1], 1e-5);
}

TEST(FiberTransformation, BackwardUndoesForwardAndTheOriginRequestKeepsPositions)
{
    RecordingFeedback rec;
    FiberStore store;
    store.fiberGroups = {group({fibre({{130, 140, 150}, {100, 101, 102}})}, {}, 0)};
    // Reads the store anew on each call and returns a copy, so earlier results can be kept and
    // compared after a transformation.
    const auto point = [&store](size_t k) {
        const Fiber& f = store.fiberGroups[0].fibers[0];
        return std::array<float, 3>{f.x[k], f.y[k], f.z[k]};
    };
    FiberTransformation t;
    t.translation = {1, 0, 0};
    ASSERT_TRUE(applySpatialTransformationToFibers(store, t, QStringLiteral("XYZ"), false));
    EXPECT_EQ(point(0), (std::array<float, 3>{131, 140, 150})) << "hidden groups move too";
    ASSERT_TRUE(applySpatialTransformationToFibers(store, t, QStringLiteral("XYZ"), true));
    EXPECT_EQ(point(0), (std::array<float, 3>{130, 140, 150}));

    // "YXZ" with (90, 90, 0): first about y, then about x.
    FiberTransformation turn;
    turn.rotation = {90, 90, 0};
    ASSERT_TRUE(applySpatialTransformationToFibers(store, turn, QStringLiteral("YXZ"), false));
    C3dMatrix rx, ry;
    rx.Rotate(90, 0, 0);
    ry.Rotate(0, 90, 0);
    // Rotation is about the fibre origin 128, so (130, 140, 150) enters as (2, 12, 22). About y it
    // becomes (22, 12, -2) and then about x (22, 2, 12); the other order would end at (12, -22,
    // -2). The rightmost matrix acts first.
    const C3dVector want = rx * (ry * C3dVector(2, 12, 22));
    EXPECT_NEAR(point(0)[0], 128 + want.x, 1e-4);
    EXPECT_NEAR(point(0)[1], 128 + want.y, 1e-4);
    EXPECT_NEAR(point(0)[2], 128 + want.z, 1e-4);

    // A general rotation with translation and scale 1, then back.
    FiberTransformation general{{3, -2, 5}, {10, 20, -30}, {1, 1, 1}};
    const auto before = point(1);
    ASSERT_TRUE(applySpatialTransformationToFibers(store, general, QStringLiteral("ZXY"), false));
    ASSERT_TRUE(applySpatialTransformationToFibers(store, general, QStringLiteral("ZXY"), true));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(point(1)[size_t(i)], before[size_t(i)], 1e-3);

    // A scale of 0 cannot be undone: refused, nothing moves.
    FiberTransformation flat;
    // Going backward divides by the scale, so a single 0 already makes it impossible.
    flat.scale = {1, 0, 1};
    EXPECT_FALSE(applySpatialTransformationToFibers(store, flat, QStringLiteral("XYZ"), true));
    // Asks for a new origin as well. The refusal has to come before that origin is stored, or
    // points and origin would no longer fit together.
    EXPECT_FALSE(requestFiberTransformation(store, flat, {0, 0, 0}, true, QStringLiteral("XYZ")));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("scale value of 0")));
    EXPECT_EQ(store.fibersOrigin, (std::array<float, 3>{128, 128, 128}));
    EXPECT_EQ(point(1), before);

    // A new origin c with nothing else moves the points by c - o ...
    const auto p0 = point(1);
    store.fiberLinesValid = true;
    // The origin goes from (128, 128, 128) to (130, 128, 120), so the points shift by (2, 0, -8).
    ASSERT_TRUE(requestFiberTransformation(store, {}, {130, 128, 120}, false, QStringLiteral("XYZ")));
    EXPECT_FLOAT_EQ(point(1)[0], p0[0] + 2);
    EXPECT_FLOAT_EQ(point(1)[2], p0[2] - 8);
    EXPECT_FALSE(store.fiberLinesValid);
    // ... and with the translation o - c only the origin changes.
    FiberTransformation undo;
    // The origin is now (130, 128, 120), and moving it back would shift the points by (-2, 0, 8).
    // This translation cancels exactly that.
    undo.translation = {2, 0, -8};
    const auto p1 = point(1);
    ASSERT_TRUE(requestFiberTransformation(store, undo, {128, 128, 128}, false, QStringLiteral("XYZ")));
    EXPECT_EQ(point(1), p1);
    EXPECT_EQ(store.fibersOrigin, (std::array<float, 3>{128, 128, 128}));
}

TEST(FiberProjection, VisibleGroupsBecomeVOIsNumberedAfterTheList)
{
    const int dim = 8;
    std::vector<std::uint8_t> overlay;
    std::array<std::uint8_t, 256> red{}, green{}, blue{};
    std::vector<std::pair<QString, int>> defined;
    // Plays the length of the VOI list, which grows with each definition; new markers start at
    // this number.
    int listSize = 3;
    FiberProjectionTarget target;
    target.overlay = &overlay;
    // The three dimensions differ, so an index computed with two of them swapped lands in another
    // voxel.
    target.dimX = dim;
    target.dimY = dim + 1;
    target.dimZ = dim + 2;
    target.nrOfVOIs = listSize;
    target.red = &red;
    target.green = &green;
    target.blue = &blue;
    target.defineVOI = [&](const QString& name, int marker) {
        defined.push_back({name, marker});
        return listSize++;
    };
    // Coordinates are rounded to the nearest voxel, and (7, 8, 9) is the last voxel of the volume.
    // The value 3e30 does not fit an int, so it has to be ruled out before conversion.
    std::vector<FiberGroup> groups{
        group({fibre({{1.5f, 2.49f, 3}, {7.4f, 8, 9}})}, {1, 1, 1}),   // (2, 2, 3) and (7, 8, 9)
        group({fibre({{4, 4, 4}})}, {2, 2, 2}, 0),                    // hidden
        group({fibre({{50, 0, 0}, {-1, 0, 0}, {3e30f, 0, 0}})}, {3, 3, 3}),   // nothing inside: skipped
        group({fibre({{0, 0, 0}})}, {4, 4, 4}),
    };
    groups[0].name = "first";
    groups[3].name = "last";
    const auto made = projectFibersIntoVolume(groups, target);
    // The group with nothing inside uses up no marker: the last group gets 4, not 5.
    EXPECT_EQ(made, (std::vector<int>{3, 4}));
    ASSERT_EQ(defined.size(), 2u);
    EXPECT_EQ(defined[0], (std::pair<QString, int>{"first", 3}));
    EXPECT_EQ(defined[1], (std::pair<QString, int>{"last", 4}));
    // The colour tables are indexed by marker and receive the colour of the group.
    EXPECT_EQ(red[3], 1);
    EXPECT_EQ(red[4], 4);
    ASSERT_EQ(overlay.size(), size_t(dim * (dim + 1) * (dim + 2)));
    // x runs fastest, then y: (2, 2, 3) is at 2 + 8 * (2 + 9 * 3) = 234.
    const auto at = [dim](int x, int y, int z) { return size_t(x + dim * (y + (dim + 1) * z)); };
    EXPECT_EQ(overlay[at(2, 2, 3)], 3);
    EXPECT_EQ(overlay[at(7, 8, 9)], 3);
    EXPECT_EQ(overlay[at(0, 0, 0)], 4);
    // 255 means that no VOI covers the voxel, which is why it cannot serve as a marker.
    EXPECT_EQ(overlay[at(4, 4, 4)], 255);

    // Past marker 254 nothing more is projected; a refused definition unmarks.
    target.nrOfVOIs = 254;
    listSize = 254;
    defined.clear();
    target.defineVOI = [&](const QString&, int) { return -1; };
    EXPECT_TRUE(projectFibersIntoVolume(groups, target).empty());
    EXPECT_EQ(overlay[at(2, 2, 3)], 255);
}
