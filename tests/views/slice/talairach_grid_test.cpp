// Talairach grid geometry: landmarks of a 256^3 volume in a 1024-pixel picture
// (scale 2) land at 2 v + 1, the partial grid has only the box, the quadrant
// arrangement decides the transversal grid, voxel sizes scale it; the full
// grid's edges, parts and labels on each plane.
#include "views/slice/talairach_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TalairachGridInput input(bool full, bool arrangement2)
{
    TalairachGridInput in;   // default landmarks: the reference box
    in.layout = SliceLayout{256, 256, 256, false, arrangement2, SinglePlane::None};
    in.scale = 2.0f;
    in.full = full;
    in.metrics = GridFontMetrics{10, 7, 6};
    return in;
}

bool hasLine(const TalairachGrid& g, QLineF l, GridPen pen)
{
    return std::any_of(g.lines.begin(), g.lines.end(), [&](const GridLine& x) {
        return x.pen == pen && std::abs(x.line.x1() - l.x1()) < 1e-3 && std::abs(x.line.y1() - l.y1()) < 1e-3 &&
               std::abs(x.line.x2() - l.x2()) < 1e-3 && std::abs(x.line.y2() - l.y2()) < 1e-3;
    });
}

bool hasLabel(const TalairachGrid& g, const QString& text, QPoint at)
{
    return std::any_of(g.labels.begin(), g.labels.end(),
                       [&](const GridLabel& x) { return x.text == text && x.position == at; });
}

int count(const TalairachGrid& g, GridPen pen)
{
    return int(std::count_if(g.lines.begin(), g.lines.end(), [pen](const GridLine& l) { return l.pen == pen; }));
}

double P(int v)
{
    return 2.0 * v + 1.0;
}

}  // namespace

TEST(TalairachGrid, LandmarksLandAtTwiceVPlusOne)
{
    const TalairachGrid g = talairachGrid(input(false, true));
    const TalairachLandmarks l;
    // Sagittal: the AC-PC line and the commissure verticals.
    EXPECT_TRUE(hasLine(g, QLineF(P(l.talAP.x), P(l.talAC.y), P(l.talPP.x), P(l.talAC.y)), GridPen::Box));
    EXPECT_TRUE(hasLine(g, QLineF(P(l.talPC.x), P(l.talIP.y), P(l.talPC.x), P(l.talSP.y)), GridPen::Box));
    // Coronal, one quadrant to the right.
    EXPECT_TRUE(hasLine(g, QLineF(512 + P(l.talRP.z), P(l.talAC.y), 512 + P(l.talLP.z), P(l.talAC.y)), GridPen::Box));
    EXPECT_TRUE(hasLine(g, QLineF(512 + P(l.talAC.z), P(l.talSP.y), 512 + P(l.talAC.z), P(l.talIP.y)), GridPen::Box));
    // Transversal in the lower-right quadrant, z across and x down.
    EXPECT_TRUE(
        hasLine(g, QLineF(512 + P(l.talRP.z), 512 + P(l.talAC.x), 512 + P(l.talLP.z), 512 + P(l.talAC.x)), GridPen::Box));
    EXPECT_TRUE(
        hasLine(g, QLineF(512 + P(l.talAC.z), 512 + P(l.talAP.x), 512 + P(l.talAC.z), 512 + P(l.talPP.x)), GridPen::Box));
    // Partial: the box only.
    EXPECT_EQ(count(g, GridPen::Box), 7 + 7 + 6);
    EXPECT_EQ(count(g, GridPen::Grid), 0);
    EXPECT_TRUE(g.labels.empty());
    EXPECT_EQ(g.pointSize, 16);
}

TEST(TalairachGrid, FullGridAddsSubdivisionsAndLabels)
{
    const TalairachGrid g = talairachGrid(input(true, true));
    EXPECT_EQ(count(g, GridPen::Grid), (7 + 3 + 3 + 3) + (7 + 3 + 3) + (7 + 7 + 3));
    EXPECT_EQ(g.labels.size(), size_t((8 + 4 + 4 + 1 + 4) + (8 + 4 + 1 + 4) + (8 + 8 + 4)));
    const TalairachLandmarks l;
    // Sagittal rows between SP and AC in eighths; label "1" beside the box.
    const double sp = P(l.talSP.y), ac = P(l.talAC.y);
    EXPECT_TRUE(hasLine(g, QLineF(P(l.talAP.x), sp + (ac - sp) / 8, P(l.talPP.x), sp + (ac - sp) / 8), GridPen::Grid));
    const auto one = std::find_if(g.labels.begin(), g.labels.end(), [](const GridLabel& x) { return x.text == "1"; });
    ASSERT_NE(one, g.labels.end());
    EXPECT_EQ(one->position, QPoint(int(P(l.talPP.x) + 5), int(sp + 0.5 * (ac - sp) / 8 + 5)));
    const auto a = std::find_if(g.labels.begin(), g.labels.end(), [](const GridLabel& x) { return x.text == "A"; });
    ASSERT_NE(a, g.labels.end());
    const double ap = P(l.talAP.x), acx = P(l.talAC.x);
    EXPECT_EQ(a->position, QPoint(int(ap + 0.5 * (acx - ap) / 4 - 3.5), int(sp - 5 + 6)));
}

TEST(TalairachGrid, ArrangementVoxelSizeAndSinglePlane)
{
    // Transversal plane lower left: no grid there.
    EXPECT_EQ(count(talairachGrid(input(false, false)), GridPen::Box), 7 + 6);

    // Voxel size 2 halves the landmark positions and the font.
    TalairachGridInput in = input(false, true);
    in.voxelSizeX = in.voxelSizeY = in.voxelSizeZ = 2.0f;
    TalairachGrid g = talairachGrid(in);
    const TalairachLandmarks l;
    EXPECT_TRUE(hasLine(g, QLineF(2.0 * (l.talAP.x / 2.0 + 0.5), 2.0 * (l.talAC.y / 2.0 + 0.5),
                              2.0 * (l.talPP.x / 2.0 + 0.5), 2.0 * (l.talAC.y / 2.0 + 0.5)),
                        GridPen::Box));
    EXPECT_EQ(g.pointSize, 8);

    // Offsets in the framing cube and centring of a smaller volume.
    in = input(false, true);
    in.layout = SliceLayout{200, 256, 180, false, true, SinglePlane::None};
    in.offsetX = 20, in.offsetZ = 10;
    g = talairachGrid(in);
    EXPECT_TRUE(hasLine(g, QLineF(2.0 * (l.talAP.x - 20 + 28 + 0.5), P(l.talAC.y), 2.0 * (l.talPP.x - 20 + 28 + 0.5),
                              P(l.talAC.y)),
                        GridPen::Box));
    EXPECT_TRUE(hasLine(g, QLineF(512 + 2.0 * (l.talAC.z - 10 + 38 + 0.5), P(l.talSP.y),
                              512 + 2.0 * (l.talAC.z - 10 + 38 + 0.5), P(l.talIP.y)),
                        GridPen::Box));

    // The coronal plane alone: no offset, twice the scale.
    in = input(false, true);
    in.layout.single = SinglePlane::Coronal;
    g = talairachGrid(in);
    EXPECT_EQ(count(g, GridPen::Box), 6);
    EXPECT_TRUE(hasLine(g, QLineF(4.0 * (l.talRP.z + 0.5), 4.0 * (l.talAC.y + 0.5), 4.0 * (l.talLP.z + 0.5),
                              4.0 * (l.talAC.y + 0.5)),
                        GridPen::Box));

    // A voxel size of 0 gives no grid; a negative one counts as 1.
    in = input(true, true);
    in.voxelSizeY = 0.0f;
    EXPECT_TRUE(talairachGrid(in).lines.empty());
    in.voxelSizeY = -1.0f;
    EXPECT_EQ(talairachGrid(in).lines.size(), talairachGrid(input(true, true)).lines.size());
}

// Scale 2, font height 10 (half 5), "A" 7 and "a" 6 wide. Sagittal upper
// left, coronal upper right (x + 512), transversal lower right (x and y + 512)
// with z across and x down. Labels stand at the truncated positions: numbers
// 5 right of the row end and half a row below its middle edge plus 5; letters
// above the top edge at top - 5 + 6, centred on their column.
TEST(TalairachGrid, FullGridOnEachPlane)
{
    const TalairachGrid g = talairachGrid(input(true, true));
    const TalairachLandmarks l;
    const double ap = P(l.talAP.x), ac = P(l.talAC.x), pc = P(l.talPC.x), pp = P(l.talPP.x);
    const double sp = P(l.talSP.y), acY = P(l.talAC.y), pcY = P(l.talPC.y), ip = P(l.talIP.y);
    const double rp = 512 + P(l.talRP.z), lp = 512 + P(l.talLP.z);
    const double eighthZ = (rp - lp) / 8;   // from LP towards RP

    struct LineCase {
        const char* what;
        QLineF line;
        GridPen pen;
    };
    const LineCase lines[] = {
        {"coronal top edge", QLineF(rp, sp, lp, sp), GridPen::Box},
        {"coronal LP edge", QLineF(lp, sp, lp, ip), GridPen::Box},
        {"coronal first side column", QLineF(lp + eighthZ, sp, lp + eighthZ, ip), GridPen::Grid},
        {"coronal row 1 | 2", QLineF(lp, sp + (acY - sp) / 8, rp, sp + (acY - sp) / 8), GridPen::Grid},
        {"coronal row 9 | 10", QLineF(lp, acY + (ip - acY) / 4, rp, acY + (ip - acY) / 4), GridPen::Grid},
        {"sagittal row 9 | 10", QLineF(ap, acY + (ip - acY) / 4, pp, acY + (ip - acY) / 4), GridPen::Grid},
        {"transversal top edge", QLineF(rp, 512 + ap, lp, 512 + ap), GridPen::Box},
        {"transversal RP edge", QLineF(rp, 512 + ap, rp, 512 + pp), GridPen::Box},
        {"transversal bottom edge", QLineF(rp, 512 + pp, lp, 512 + pp), GridPen::Box},
        {"transversal last side column", QLineF(lp + 7 * eighthZ, 512 + ap, lp + 7 * eighthZ, 512 + pp),
         GridPen::Grid},
        {"transversal row A | B", QLineF(lp, 512 + ap + (ac - ap) / 4, rp, 512 + ap + (ac - ap) / 4), GridPen::Grid},
    };
    for (const LineCase& c : lines)
        EXPECT_TRUE(hasLine(g, c.line, c.pen)) << c.what;

    const double quarterPC = (pp - pc) / 4;   // fractional: 39.5
    struct LabelCase {
        const char* text;
        double x;
        double y;
    };
    const LabelCase labels[] = {
        // coronal: side letters above, numbers beside the RP end
        {"d", lp + 0.5 * eighthZ - 3, sp - 5 + 6},
        {"a", lp + 3.5 * eighthZ - 3, sp - 5 + 6},
        {"d", lp + 7.5 * eighthZ - 3, sp - 5 + 6},
        {"1", rp + 5, sp + 0.5 * (acY - sp) / 8 + 5},
        {"8", rp + 5, sp + 7.5 * (acY - sp) / 8 + 5},
        {"9", rp + 5, pcY + 0.5 * (ip - acY) / 4 + 5},
        {"12", rp + 5, pcY + 3.5 * (ip - acY) / 4 + 5},
        // sagittal: numbers beside PP, letters A-D, E and F-I above
        {"9", pp + 5, pcY + 0.5 * (ip - acY) / 4 + 5},
        {"D", ap + 3.5 * (ac - ap) / 4 - 3.5, sp - 5 + 6},
        {"E", ac + (pc - ac) / 2 - 3.5, sp - 5 + 6},
        {"F", pc + int(quarterPC / 2) - 3.5, sp - 5 + 6},
        // transversal: side letters above the AP edge, letters beside RP
        {"a", lp + 3.5 * eighthZ - 3, 512 + ap - 5 + 6},
        {"b", lp + 5.5 * eighthZ - 3, 512 + ap - 5 + 6},
        {"A", rp + 5, 512 + ap + int((ac - ap) / 4 / 2) + 5},
        {"E", rp + 5, 512 + ac + (pc - ac) / 2 + 5},
        {"I", rp + 5, 512 + pc + 3 * quarterPC + int(quarterPC / 2) + 5},
    };
    for (const LabelCase& c : labels) {
        ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y)) << c.text;
        EXPECT_TRUE(hasLabel(g, QString::fromLatin1(c.text), QPoint(int(c.x), int(c.y))))
            << c.text << " at " << int(c.x) << ", " << int(c.y);
    }

    // Numbers 9 to 12 stand from the PC line down, the rows from the AC line.
    TalairachGridInput in = input(true, true);
    in.landmarks.talPC.y = 140;
    const TalairachGrid tilted = talairachGrid(in);
    const double pcLow = P(140), quarter = (ip - acY) / 4;
    EXPECT_TRUE(hasLine(tilted, QLineF(ap, acY + quarter, pp, acY + quarter), GridPen::Grid));
    for (const QPoint at : {QPoint(int(pp + 5), int(pcLow + 0.5 * quarter + 5)),
                            QPoint(int(rp + 5), int(pcLow + 0.5 * quarter + 5))})
        EXPECT_TRUE(hasLabel(tilted, QStringLiteral("9"), at)) << at.x() << ", " << at.y();
}
