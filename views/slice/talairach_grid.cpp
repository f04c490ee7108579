/*
 * Computes the lines and labels of a landmark grid for up to three planes of a volume, then paints
 * them. talairachGrid checks the input, fills a Builder with font metrics and scale, and lets one
 * function per plane append to the shared grid. Each plane function maps landmarks to the screen
 * through a PlaneMap for its tile, adds the box lines, and goes on to subdivisions and labels only
 * when the full grid is asked for. The metrics must be measured beforehand with the label font,
 * whose size talairachGridPointSize gives without reading them.
 */
#include "views/slice/talairach_grid.h"

#include <QPainter>

#include <cmath>

namespace {

// Converts framing-cube units to voxels: size 2 gives 0.5. The size must not be 0, which
// talairachGrid rules out first.
float axisFactor(float voxelSize)
{
    return voxelSize < 0.0f ? 1.0f : 1.0f / voxelSize;
}

int cut(double v)
{
    return int(v);
}

// Screen positions of landmark coordinates on one plane tile.
class PlaneMap
{
public:
    PlaneMap(const TalairachGridInput& in, int column, int row) : m_in(in), m_column(column), m_row(row) {}

    // Screen point of the voxel-centre of framing-cube coordinates (x, y, z).
    QPointF at(float x, float y, float z) const
    {
        // The offset is subtracted after scaling, so it counts in volume voxels: coordinate 100
        // with voxel size 2 and offset 20 gives 30.5.
        const VoxelPoint v{x * axisFactor(m_in.voxelSizeX) - float(m_in.offsetX) + 0.5f,
                           y * axisFactor(m_in.voxelSizeY) - float(m_in.offsetY) + 0.5f,
                           z * axisFactor(m_in.voxelSizeZ) - float(m_in.offsetZ) + 0.5f};
        return picturePointOfVoxel(m_in.layout, m_column, m_row, v) * double(m_in.scale);
    }

private:
    const TalairachGridInput& m_in;
    int m_column;
    int m_row;
};

const char* const kLetters[] = {"A", "B", "C", "D"};
const char* const kLettersAfterE[] = {"F", "G", "H", "I"};
const char* const kSides[] = {"d", "c", "b", "a", "a", "b", "c", "d"};

enum class Parts { Rows, Columns };

// talairachGrid initialises grid and in by position, so they must stay the first two members.
struct Builder {
    TalairachGrid grid;
    const TalairachGridInput& in;
    double h = 0, h2 = 0, wA = 0, wa = 0, sc = 1;

    void line(double x1, double y1, double x2, double y2, GridPen pen)
    {
        grid.lines.push_back(GridLine{QLineF(x1, y1, x2, y2), pen});
    }
    void label(const QString& t, int x, int y) { grid.labels.push_back(GridLabel{t, QPoint(x, y)}); }
    // Baseline of a label row above the top edge.
    int above(double top) const { return cut(top - h / 2 + 3 * sc); }
    // Lines at u + i (v - u) / k, i = 1 .. k - 1, across from a to b.
    void parts(Parts kind, double u, double v, int k, double a, double b)
    {
        // The ends are left out because the box draws them: 0 to 80 in 4 parts gives lines at 20,
        // 40 and 60. The step is signed, so v may be smaller than u.
        for (int i = 1; i < k; ++i) {
            const double t = u + i * (v - u) / k;
            if (kind == Parts::Rows)
                line(a, t, b, t, GridPen::Grid);
            else
                line(t, a, t, b, GridPen::Grid);
        }
    }
    // The box of a plane with z across, from the RP to the LP column: top,
    // bottom, RP and LP edges.
    void zBox(double rp, double lp, double top, double bottom)
    {
        line(rp, top, lp, top, GridPen::Box);
        line(rp, bottom, lp, bottom, GridPen::Box);
        line(rp, top, rp, bottom, GridPen::Box);
        line(lp, top, lp, bottom, GridPen::Box);
    }
    // Rows across from a to b: eighths from top to the AC line numbered 1 to
    // 8, quarters from there to the bottom numbered 9 to 12 from the PC line
    // down; the numbers stand at b + 5.
    void numberedRows(double top, double ac, double bottom, double pc, double a, double b)
    {
        // With top 0 and the AC line at 80, d is 10 and number 1 stands at 5 plus h2, which lowers
        // the baseline to centre the digit in its row.
        double d = (ac - top) / 8;
        parts(Parts::Rows, top, ac, 8, a, b);
        for (int i = 0; i < 8; ++i)
            label(QString::number(i + 1), cut(b + 5), cut(top + (i + 0.5) * d + h2));
        d = (bottom - ac) / 4;
        parts(Parts::Rows, ac, bottom, 4, a, b);
        for (int i = 0; i < 4; ++i)
            label(QString::number(i + 9), cut(b + 5), cut(pc + (i + 0.5) * d + h2));
    }
    // Eighths from the LP to the RP column lettered d c b a a b c d above
    // the top edge.
    void sideColumns(double lp, double rp, double top, double bottom)
    {
        // d is negative when RP lies left of LP; lines and letters still agree, since both start
        // from LP.
        const double d = (rp - lp) / 8;
        parts(Parts::Columns, lp, rp, 8, top, bottom);
        for (int i = 0; i < 8; ++i)
            label(QLatin1String(kSides[i]), cut(lp + (i + 0.5) * d - wa / 2), above(top));
    }
};


void sagittal(Builder& b, const PlaneMap& p, const TalairachLandmarks& l)
{
    // Horizontal axis x, vertical axis y. The other coordinates are 0 because only one screen
    // coordinate of each point is read.
    auto X = [&](int v) { return p.at(float(v), 0, 0).x(); };
    auto Y = [&](int v) { return p.at(0, float(v), 0).y(); };
    const double ACx = X(l.talAC.x), PCx = X(l.talPC.x), APx = X(l.talAP.x), PPx = X(l.talPP.x);
    const double ACy = Y(l.talAC.y), PCy = Y(l.talPC.y), SPy = Y(l.talSP.y), IPy = Y(l.talIP.y);
    b.line(APx, ACy, PPx, ACy, GridPen::Box);
    b.line(APx, SPy, PPx, SPy, GridPen::Box);
    b.line(PPx, SPy, PPx, IPy, GridPen::Box);
    b.line(PPx, IPy, APx, IPy, GridPen::Box);
    b.line(APx, IPy, APx, SPy, GridPen::Box);
    b.line(ACx, IPy, ACx, SPy, GridPen::Box);
    b.line(PCx, IPy, PCx, SPy, GridPen::Box);
    if (!b.in.full)
        return;
    // The last argument is the edge that gets the numbers, here PP.
    b.numberedRows(SPy, ACy, IPy, PCy, APx, PPx);
    const int top = b.above(SPy);
    double d = (ACx - APx) / 4;
    b.parts(Parts::Columns, APx, ACx, 4, SPy, IPy);
    for (int i = 0; i < 4; ++i)
        b.label(QLatin1String(kLetters[i]), cut(APx + (i + 0.5) * d - b.wA / 2), top);
    // E labels the single undivided column between AC and PC.
    b.label(QStringLiteral("E"), cut(ACx + (PCx - ACx) / 2 - b.wA / 2), top);
    d = (PPx - PCx) / 4;
    b.parts(Parts::Columns, PCx, PPx, 4, SPy, IPy);
    // The half step is cut before it is added: with d 15 the second letter centres on PCx + 15 +
    // 7, not on 22.5.
    for (int i = 0; i < 4; ++i)
        b.label(QLatin1String(kLettersAfterE[i]), cut(PCx + i * d + cut(d / 2) - b.wA / 2), top);
}

void transversal(Builder& b, const PlaneMap& p, const TalairachLandmarks& l)
{
    // Horizontal axis z, vertical axis x.
    auto Z = [&](int v) { return p.at(0, 0, float(v)).x(); };
    auto X = [&](int v) { return p.at(float(v), 0, 0).y(); };
    const double RPz = Z(l.talRP.z), LPz = Z(l.talLP.z), ACz = Z(l.talAC.z);
    // The x landmarks that give columns in the sagittal plane give rows here.
    const double APx = X(l.talAP.x), PPx = X(l.talPP.x), ACx = X(l.talAC.x), PCx = X(l.talPC.x);
    b.zBox(RPz, LPz, APx, PPx);
    b.line(RPz, ACx, LPz, ACx, GridPen::Box);
    b.line(RPz, PCx, LPz, PCx, GridPen::Box);
    b.line(ACz, APx, ACz, PPx, GridPen::Box);
    if (!b.in.full)
        return;
    b.sideColumns(LPz, RPz, APx, PPx);
    double d = (ACx - APx) / 4;
    b.parts(Parts::Rows, APx, ACx, 4, LPz, RPz);
    // Letters stand 5 pixels beyond the RP column, lowered by h2 to sit in the middle of their
    // rows.
    for (int i = 0; i < 4; ++i)
        b.label(QLatin1String(kLetters[i]), cut(RPz + 5), cut(APx + i * d + cut(d / 2) + b.h2));
    b.label(QStringLiteral("E"), cut(RPz + 5), cut(ACx + (PCx - ACx) / 2 + b.h2));
    d = (PPx - PCx) / 4;
    b.parts(Parts::Rows, PCx, PPx, 4, LPz, RPz);
    for (int i = 0; i < 4; ++i)
        b.label(QLatin1String(kLettersAfterE[i]), cut(RPz + 5), cut(PCx + i * d + cut(d / 2) + b.h2));
}

void coronal(Builder& b, const PlaneMap& p, const TalairachLandmarks& l)
{
    // Horizontal axis z, vertical axis y.
    auto Z = [&](int v) { return p.at(0, 0, float(v)).x(); };
    auto Y = [&](int v) { return p.at(0, float(v), 0).y(); };
    const double RPz = Z(l.talRP.z), LPz = Z(l.talLP.z), ACz = Z(l.talAC.z);
    // PC draws no line in this plane; it only places the numbers 9 to 12.
    const double SPy = Y(l.talSP.y), IPy = Y(l.talIP.y), ACy = Y(l.talAC.y), PCy = Y(l.talPC.y);
    b.zBox(RPz, LPz, SPy, IPy);
    b.line(RPz, ACy, LPz, ACy, GridPen::Box);
    b.line(ACz, SPy, ACz, IPy, GridPen::Box);
    if (!b.in.full)
        return;
    b.sideColumns(LPz, RPz, SPy, IPy);
    b.numberedRows(SPy, ACy, IPy, PCy, LPz, RPz);
}

float planeScale(const TalairachGridInput& in)
{
    // Serves the font size and label spacing only. PlaneMap multiplies by the plain scale, because
    // the layout does the doubling for a single plane.
    return in.layout.single == SinglePlane::None ? in.scale : 2.0f * in.scale;
}

}  // namespace

int talairachGridPointSize(const TalairachGridInput& in)
{
    // Scale 1 and voxel size 1 give 8, a single plane 16; voxel size 2 halves either.
    return int(8.0f * planeScale(in) * axisFactor(in.voxelSizeX));
}

TalairachGrid talairachGrid(const TalairachGridInput& in)
{
    if (in.voxelSizeX == 0.0f || in.voxelSizeY == 0.0f || in.voxelSizeZ == 0.0f || largestDimension(in.layout) <= 0)
        return TalairachGrid{};
    Builder b{TalairachGrid{}, in};
    b.grid.pointSize = talairachGridPointSize(in);
    b.h = in.metrics.height;
    b.h2 = cut(in.metrics.height / 2);
    b.wA = in.metrics.widthOfA;
    b.wa = in.metrics.widthOfa;
    b.sc = planeScale(in);
    const SinglePlane single = in.layout.single;
    if (single == SinglePlane::None || single == SinglePlane::Sagittal)
        sagittal(b, PlaneMap(in, 0, 0), in.landmarks);
    // The transversal tile ends the first row in the two-row layout and otherwise lies below the
    // coronal one. Without arrangement2 it is not drawn, so a single transversal plane then yields
    // no lines.
    if (in.layout.arrangement2 && (single == SinglePlane::None || single == SinglePlane::Transversal))
        transversal(b, PlaneMap(in, in.layout.twoRowLayout ? 2 : 1, in.layout.twoRowLayout ? 0 : 1), in.landmarks);
    if (single == SinglePlane::None || single == SinglePlane::Coronal)
        coronal(b, PlaneMap(in, 1, 0), in.landmarks);
    return b.grid;
}

void paintTalairachGrid(QImage& target, const TalairachGrid& grid, const QFont& labelFont)
{
    if (target.isNull() || grid.lines.empty())
        return;
    QPainter p(&target);
    const QPen box(QColor(180, 255, 180), 2, Qt::SolidLine);
    const QPen dotted(QColor(225, 225, 255), 1, Qt::DotLine);
    // Each plane's dotted lines follow its box lines in the list, so they are painted over them.
    for (const GridLine& l : grid.lines) {
        p.setPen(l.pen == GridPen::Box ? box : dotted);
        const QLineF& q = l.line;
        // Both ends are truncated to whole pixels, the same rounding the labels get from cut().
        p.drawLine(QLine(int(q.x1()), int(q.y1()), int(q.x2()), int(q.y2())));
    }
    if (grid.labels.empty())
        return;
    p.setFont(labelFont);
    p.setPen(QPen(QColor(255, 255, 200), 1, Qt::SolidLine));
    for (const GridLabel& l : grid.labels)
        p.drawText(l.position, l.text);
}
