/*
 * Turns the position values of a slice stack into a consistent geometry and writes that geometry
 * out as text or as a record. The functions share no state: they work on a ScanParams array
 * indexed by the scanpos names, which the caller passes from one step to the next. Centres,
 * thickness and gap are completed first, from a PAR header or from the centres themselves, and the
 * output functions then copy what they are given without checking it. Distances count centre to
 * centre, so n slices span n - 1 steps.
 */
#include "import/creation/slice_positions.h"

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/3dmath/c3d_vector.h"
#include "import/headers/philips_par.h"
#include "import/loaders/scanner_image.h"

#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// Reads up to three numbers from a fixed text field, which need not end in a null character as the
// length is bounded by the array. Reading stops at the first word that is no number and the rest
// stay 0: "1.5 2" gives 1.5, 2, 0.
std::array<float, 3> threeNumbers(const std::array<char, 51>& text)
{
    QString t = QString::fromLatin1(text.data(), qsizetype(qstrnlen(text.data(), text.size())));
    QTextStream in(&t);
    std::array<float, 3> v{0.0f, 0.0f, 0.0f};
    for (float& x : v) {
        float value = 0.0f;
        in >> value;
        if (in.status() != QTextStream::Ok)
            break;
        x = value;
    }
    return v;
}

// Rounds to float before printing, so the file shows the precision of the float position record:
// 123.456789 is written as 123.456787.
QByteArray line(const char* format, double value)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, double(float(value)));
    return QByteArray(buffer);
}

}  // namespace

// Removes rounding noise that would otherwise print with a sign, such as -1e-7 as "-0.000000". The
// three slice normal values are left as they are.
void setSmallScanParamsToZero(ScanParams& p)
{
    using namespace scanpos;
    for (int k : {Slice1CenterX, Slice1CenterY, Slice1CenterZ, SliceNCenterX, SliceNCenterY, SliceNCenterZ, RowDirX,
                  RowDirY, RowDirZ, ColDirX, ColDirY, ColDirZ, headerSliceThickness, headerGapThickness})
        if (std::fabs(p[size_t(k)]) < 1e-6)
            p[size_t(k)] = 0.0;
}

// The mosaic branch needs thickness, gap and slice normal to be set already. With 5 slices,
// thickness 3, gap 1 and normal (0, 0, 1), a first centre at z = 10 puts the last one at z = 10 +
// 4 * 4 = 26.
void completeSlicePositions(ScanParams& p, int n, bool imaMosaic)
{
    using namespace scanpos;
    if (imaMosaic) {
        // The first centre has to be copied out before the SliceN values are overwritten below.
        p[Slice1CenterX] = p[SliceNCenterX];
        p[Slice1CenterY] = p[SliceNCenterY];
        p[Slice1CenterZ] = p[SliceNCenterZ];
        const double d = double(float(n - 1)) * (p[headerSliceThickness] + p[headerGapThickness]);
        p[SliceNCenterX] = p[Slice1CenterX] + d * p[sliceNormalX];
        p[SliceNCenterY] = p[Slice1CenterY] + d * p[sliceNormalY];
        p[SliceNCenterZ] = p[Slice1CenterZ] + d * p[sliceNormalZ];
    } else if (n == 1) {
        p[headerGapThickness] = 0.0;
    } else {
        const double dx = p[SliceNCenterX] - p[Slice1CenterX];
        const double dy = p[SliceNCenterY] - p[Slice1CenterY];
        const double dz = p[SliceNCenterZ] - p[Slice1CenterZ];
        const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A gap of 0 or more comes from the header and is kept. Centres 40 apart with 11 slices of
        // thickness 3 give (40 - 30) / 10 = 1; slices that overlap give a negative gap.
        if (p[headerGapThickness] < 0.0)
            p[headerGapThickness] = (l - (n - 1) * p[headerSliceThickness]) / (n - 1);
    }
    setSmallScanParamsToZero(p);
}

double sliceDistanceFromPositions(const ScanParams& p, int n)
{
    using namespace scanpos;
    double distance = 0.0;
    if (n > 1) {
        const double rx = p[RowDirX], ry = p[RowDirY], rz = p[RowDirZ];
        const double cx = p[ColDirX], cy = p[ColDirY], cz = p[ColDirZ];
        const double d[3] = {p[SliceNCenterX] - p[Slice1CenterX], p[SliceNCenterY] - p[Slice1CenterY],
                             p[SliceNCenterZ] - p[Slice1CenterZ]};
        // The normal is the cross product of row and column direction. Only the part of the centre
        // shift along it counts, so a sideways shift within the slice plane does not widen the
        // spacing: a shift of (3, 0, 40) with normal z and 11 slices gives 4, not 4.01.
        const double nx = ry * cz - rz * cy;
        const double ny = rz * cx - rx * cz;
        const double nz = rx * cy - ry * cx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // Dividing by the length allows directions that are not unit vectors, and the absolute
        // value makes the slice order irrelevant. Missing or parallel directions have no normal,
        // so the straight distance is used.
        const double along = length > 0.0 ? std::fabs(d[0] * nx + d[1] * ny + d[2] * nz) / length
                                           : std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        distance = along / (n - 1);
    }
    return distance;
}

void sliceGapFromPositions(ScanParams& p, int n, float& thickness, float& gap)
{
    using namespace scanpos;
    const double distance = sliceDistanceFromPositions(p, n);
    // The thickness must be settled before the gap is taken from it. For a distance of 4,
    // thickness 3 gives gap 1, while thickness 0 becomes 4 and gives gap 0. The negated test also
    // treats NaN as missing.
    if (!(thickness > 0.0f) && distance > 0.0)
        thickness = float(distance);
    gap = n > 1 && distance > 0.0 ? float(distance) - thickness : 0.0f;
    if (std::fabs(gap) < 1e-4f)
        gap = 0.0f;
    p[headerSliceThickness] = thickness;
    p[headerGapThickness] = gap;
}

// Starts from a copy of the current values, so the slice normal, which is not set here, passes
// through unchanged.
PhilipsGeometry philipsGeometry(const philipshdr& par, const ScanParams& current)
{
    using namespace scanpos;
    PhilipsGeometry g;
    g.params = current;
    ScanParams& p = g.params;
    const auto o = threeNumbers(par.OffCentreMidslice);
    const float m1 = (par.FirstSliceOffcentreAP + par.LastSliceOffcentreAP) * 0.5f;
    const float m2 = (par.FirstSliceOffcentreFH + par.LastSliceOffcentreFH) * 0.5f;
    const float m3 = (par.FirstSliceOffcentreRL + par.LastSliceOffcentreRL) * 0.5f;
    // The midslice text is compared, in its own order, with the means of the first and last AP, FH
    // and RL fields. Agreement of all three within 0.1 selects the other assignment of fields to
    // x, y and z below; one mismatch is enough to keep the plain one.
    g.offcentresPermuted = std::fabs(o[0] - m1) < 0.1f && std::fabs(o[1] - m2) < 0.1f && std::fabs(o[2] - m3) < 0.1f;
    if (!g.offcentresPermuted) {
        p[Slice1CenterX] = par.FirstSliceOffcentreAP, p[Slice1CenterY] = par.FirstSliceOffcentreFH;
        p[Slice1CenterZ] = par.FirstSliceOffcentreRL;
        p[SliceNCenterX] = par.LastSliceOffcentreAP, p[SliceNCenterY] = par.LastSliceOffcentreFH;
        p[SliceNCenterZ] = par.LastSliceOffcentreRL;
    } else {
        p[Slice1CenterX] = par.FirstSliceOffcentreRL, p[Slice1CenterY] = par.FirstSliceOffcentreAP;
        p[Slice1CenterZ] = par.FirstSliceOffcentreFH;
        p[SliceNCenterX] = par.LastSliceOffcentreRL, p[SliceNCenterY] = par.LastSliceOffcentreAP;
        p[SliceNCenterZ] = par.LastSliceOffcentreFH;
    }
    const auto a = threeNumbers(par.AngulationMidslice);
    // The scanner turns about RL, then AP, then FH: M = Rz(rl) Rx(ap) Ry(fh),
    // so the slice normal runs through the file's own slice off-centres.
    C3dMatrix m;
    // The third number of the text turns first, then the first, then the second. Rotations do not
    // commute, so another order tilts the slices differently when more than one angle is set.
    m.Rotate(0.0f, 0.0f, a[2]);
    m.Rotate(a[0], 0.0f, 0.0f);
    m.Rotate(0.0f, a[1], 0.0f);
    C3dVector r, c;   // (1, 1, 1) for an unknown orientation
    switch (par.SliceOrientation) {
    case 1: r = C3dVector(0, 0, 1), c = C3dVector(1, 0, 0); break;
    case 2: r = C3dVector(1, 0, 0), c = C3dVector(0, -1, 0); break;
    case 3: r = C3dVector(0, 0, 1), c = C3dVector(0, -1, 0); break;
    default: break;
    }
    // With no angulation, orientation 1 has r = (0, 0, 1) and c = (1, 0, 0), which the reordering
    // below turns into row direction (1, 0, 0) and column direction (0, 1, 0).
    const C3dVector rr = m * r;
    const C3dVector cc = m * c;
    // The third component becomes x, the first y and the second z.
    p[RowDirX] = rr.z, p[RowDirY] = rr.x, p[RowDirZ] = rr.y;
    p[ColDirX] = cc.z, p[ColDirY] = cc.x, p[ColDirZ] = cc.y;
    p[headerSliceThickness] = par.SliceThickness;
    p[headerGapThickness] = par.SliceGap;
    g.InplaneResolutionX = par.PixelSpacingX;
    g.InplaneResolutionY = par.PixelSpacingY;
    g.SliceThickness = par.SliceThickness;
    g.SliceGap = par.SliceGap;
    g.FoVCols = par.FoVX;
    g.FoVRows = par.FoVY;
    return g;
}

// Thickness and gap are taken from the fields of v, not from the header values inside its params,
// so the caller must keep both in step. Matrix and field of view are printed without decimals:
// 191.6 becomes 192.
QByteArray slicePositionFileText(const SlicePositionValues& v, bool anatomical)
{
    using namespace scanpos;
    const ScanParams& p = v.params;
    // Lines 5 to 9 have one more blank in the functional variant.
    const char* c1y = anatomical ? "Slice1CenterY:    %10.6f\n" : "Slice1CenterY:     %10.6f\n";
    const char* c1z = anatomical ? "Slice1CenterZ:    %10.6f\n" : "Slice1CenterZ:     %10.6f\n";
    const char* cnx = anatomical ? "SliceNCenterX:    %10.6f\n" : "SliceNCenterX:     %10.6f\n";
    const char* cny = anatomical ? "SliceNCenterY:    %10.6f\n" : "SliceNCenterY:     %10.6f\n";
    const char* cnz = anatomical ? "SliceNCenterZ:    %10.6f\n" : "SliceNCenterZ:     %10.6f\n";
    QByteArray t = "FileVersion:               3\n";
    t += anatomical ? "ProjectType:             VMR\n" : "ProjectType:             FMR\n";
    t += line("NrOfSlices:       %10.0f\n", v.nrOfSlices);
    t += line("Slice1CenterX:    %10.6f\n", p[Slice1CenterX]);
    t += line(c1y, p[Slice1CenterY]);
    t += line(c1z, p[Slice1CenterZ]);
    t += line(cnx, p[SliceNCenterX]);
    t += line(cny, p[SliceNCenterY]);
    t += line(cnz, p[SliceNCenterZ]);
    t += line("RowDirX:          %10.6f\n", p[RowDirX]);
    t += line("RowDirY:          %10.6f\n", p[RowDirY]);
    t += line("RowDirZ:          %10.6f\n", p[RowDirZ]);
    t += line("ColDirX:          %10.6f\n", p[ColDirX]);
    t += line("ColDirY:          %10.6f\n", p[ColDirY]);
    t += line("ColDirZ:          %10.6f\n", p[ColDirZ]);
    t += line("MatrixRows:       %10.0f\n", v.matrixRows);
    t += line("MatrixCols:       %10.0f\n", v.matrixCols);
    t += line("FoVRows:          %10.0f\n", v.fovRows);
    t += line("FoVCols:          %10.0f\n", v.fovCols);
    t += line("SliceThickness:   %10.6f\n", v.sliceThickness);
    t += line("GapThickness:     %10.6f\n", v.gapThickness);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "CoordinateSystem: %10i\n", v.coordinateSystem);
    t += buffer;
    return t;
}

// Takes the same input as the text function and narrows to float in the same way, so file and
// record agree when both get the same v.
PositionBlock positionBlockFrom(const SlicePositionValues& v)
{
    using namespace scanpos;
    const ScanParams& p = v.params;
    PositionBlock b;
    b.PosInfosVerified = 1;
    b.CoordinateSystem = v.coordinateSystem;
    b.Slice1CenterX = float(p[Slice1CenterX]), b.Slice1CenterY = float(p[Slice1CenterY]);
    b.Slice1CenterZ = float(p[Slice1CenterZ]);
    b.SliceNCenterX = float(p[SliceNCenterX]), b.SliceNCenterY = float(p[SliceNCenterY]);
    b.SliceNCenterZ = float(p[SliceNCenterZ]);
    b.RowDirX = float(p[RowDirX]), b.RowDirY = float(p[RowDirY]), b.RowDirZ = float(p[RowDirZ]);
    b.ColDirX = float(p[ColDirX]), b.ColDirY = float(p[ColDirY]), b.ColDirZ = float(p[ColDirZ]);
    b.NRows = v.matrixRows;
    b.NCols = v.matrixCols;
    b.FoVRows = v.fovRows;
    b.FoVCols = v.fovCols;
    b.SliceThickness = float(v.sliceThickness);
    b.GapThickness = float(v.gapThickness);
    return b;
}
