// Preset and read-back of the transformation option windows' values.
#include "spatial/spatial_transformation_options.h"
#include "spatial/transformation_state.h"

#include <gtest/gtest.h>

namespace {

using TI = TransformInterpolation;

// Sizes outside the four supported ones become 256 and are not rounded to the nearest: 2048 gives
// 256, not 1024. The preset is checked too, since it has to apply the same rule.
TEST(SpatialTransformationOptions, CubeSizeNormalised)
{
    const struct { int in, out; } cases[] = {{256, 256}, {384, 384}, {512, 512}, {1024, 1024},
                                            {0, 256},   {300, 256}, {2048, 256}, {-1, 256}};
    for (const auto& c : cases) {
        EXPECT_EQ(normalizedTransformCubeSize(c.in), c.out) << c.in;
        TransformationState s;
        EXPECT_EQ(presetSpatialTransformationChoice(s, c.in, false, false, {}).cubeSize, c.out) << c.in;
    }
}

// The switches can contradict each other, so their precedence matters: a nonzero sinc value wins
// (2 counts as on), then cubic spline, then trilinear, and nearest neighbor if nothing is set. For
// maps, cubic spline turns into trilinear even when the trilinear switch is off.
TEST(SpatialTransformationOptions, PresetInterpolationFromSwitches)
{
    const struct {
        bool tri, cubic;
        int sinc;
        bool maps;
        TI expected;
    } cases[] = {
        {false, false, 0, false, TI::NearestNeighbor}, {true, false, 0, false, TI::Trilinear},
        {false, true, 0, false, TI::CubicSpline},      {false, false, 2, false, TI::Sinc},
        {false, true, 1, false, TI::Sinc},             {false, true, 0, true, TI::Trilinear},
        {false, false, 0, true, TI::NearestNeighbor},  {false, false, 1, true, TI::Sinc},
    };
    for (const auto& c : cases) {
        TransformationState s;
        s.trilinearInterpolation = c.tri;
        s.cubicSplineInterpolation = c.cubic;
        s.sincInterpolation = c.sinc;
        s.sincKernelSize = 5;
        const auto choice = presetSpatialTransformationChoice(s, 256, true, c.maps, {});
        EXPECT_EQ(choice.interpolation, c.expected) << c.tri << c.cubic << c.sinc << c.maps;
        EXPECT_EQ(choice.sincRadius, 5);
    }
}

// The proposed path is split into folder and file name, and the name keeps its extension. A
// secondary volume is offered only when one exists and the target is not maps.
TEST(SpatialTransformationOptions, PresetVolumeAndProposedFile)
{
    TransformationState s;
    auto c = presetSpatialTransformationChoice(s, 256, false, false, "/data/sub/anat_TAL.vmr");
    EXPECT_EQ(c.volume, 1);
    EXPECT_FALSE(c.backward);
    EXPECT_FALSE(c.secondaryAvailable);
    EXPECT_EQ(c.folder, "/data/sub");
    EXPECT_EQ(c.fileName, "anat_TAL.vmr");
    EXPECT_TRUE(presetSpatialTransformationChoice(s, 256, true, false, {}).secondaryAvailable);
    EXPECT_FALSE(presetSpatialTransformationChoice(s, 256, true, true, {}).secondaryAvailable);
}

TEST(SpatialTransformationOptions, ReadBackWritesSwitches)
{
    const struct { TI in; bool tri, cubic; int sinc; } cases[] = {
        {TI::NearestNeighbor, false, false, 0}, {TI::Trilinear, true, false, 0},
        {TI::CubicSpline, false, true, 0},      {TI::Sinc, false, false, 1},
    };
    for (const auto& c : cases) {
        TransformationState s;
        // All three switches start out set, so a read-back that only turned on the chosen one
        // would fail. The sinc value 2 must likewise become 1 or 0.
        s.trilinearInterpolation = true;
        s.cubicSplineInterpolation = true;
        s.sincInterpolation = 2;
        SpatialTransformationChoice choice;
        choice.interpolation = c.in;
        // The radius is stored for each method, not just for sinc, so 7 is expected in all four
        // cases.
        choice.sincRadius = 7;
        choice.folder = "/tmp/x";
        choice.fileName = "a";
        readBackSpatialTransformationChoice(choice, false, s);
        EXPECT_EQ(s.trilinearInterpolation, c.tri);
        EXPECT_EQ(s.cubicSplineInterpolation, c.cubic);
        EXPECT_EQ(s.sincInterpolation, c.sinc);
        EXPECT_EQ(s.sincKernelSize, 7);
    }
}

// A suffix is added unless the name already ends in the right one, compared without regard to case
// and kept as typed: out.VMR stays for a volume but becomes out.VMR.vmp for maps. Empty names,
// "..", and names with a slash or backslash give an empty path, so the result stays in the chosen
// folder.
TEST(SpatialTransformationOptions, OutputFileNames)
{
    const struct { const char* name; const char* vmr; const char* vmp; } cases[] = {
        {"out", "/d/out.vmr", "/d/out.vmp"},
        {"out.VMR", "/d/out.VMR", "/d/out.VMR.vmp"},
        {"out.vmp", "/d/out.vmp.vmr", "/d/out.vmp"},
        {"out.txt", "/d/out.txt.vmr", "/d/out.txt.vmp"},
        {"", "", ""},
        {"../out", "", ""},
        {"sub/out", "", ""},
        {"..", "", ""},
        {"a\\b", "", ""},
    };
    for (const auto& c : cases) {
        SpatialTransformationChoice choice;
        choice.folder = "/d";
        choice.fileName = c.name;
        TransformationState s;
        EXPECT_EQ(readBackSpatialTransformationChoice(choice, false, s), QString(c.vmr)) << c.name;
        EXPECT_EQ(readBackSpatialTransformationChoice(choice, true, s), QString(c.vmp)) << c.name;
    }
}

} // namespace
