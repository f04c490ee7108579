/*
 * Turns an anatomical volume, a time course, a set of maps or a functional project into ANALYZE
 * header, image and orientation files. exportToAnalyze picks a branch by the source's extension,
 * loads a plain record and hands it to the exporter of that kind. Each exporter checks its counts,
 * describes grid and type in an AnalyzeVolume, places the grid by an affine, and passes
 * writeAnalyzeVolumes a callback that builds one image at a time. That writer turns the voxels
 * into the stored axis order where an affine is known. The affine functions keep three rows of
 * four values, in millimetres to right, anterior and superior, with voxel indices counted from 0.
 */
#include "import/headers/analyze_export.h"

#include "document/vmr_file.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Zero fills the field before copying, so a shorter text leaves no stale bytes behind it. A text
// of N bytes or more is cut to N and then has no closing zero, so callers that need one must pass
// at most N - 1 bytes.
template <size_t N>
void setChars(std::array<char, N>& field, const QByteArray& text)
{
    field.fill(0);
    std::memcpy(field.data(), text.constData(), std::min<size_t>(size_t(text.size()), N));
}

// Base "run" with number 1 gives "run_0001"; the writer adds the extension afterwards, so the
// files of one pair share this name.
QString numberedBase(const QString& base, int number)
{
    return base + QLatin1Char('_') + getZeroPaddedNumber(number, 4);
}

// Goes through qToLittleEndian rather than copying memory, so the bytes come out the same on a
// host of either byte order. The number of bytes follows from T, so the type of the argument
// decides the file layout.
template <typename T>
void appendLittleEndian(QByteArray& out, T value)
{
    char b[sizeof(T)];
    qToLittleEndian(value, b);
    out.append(b, qsizetype(sizeof(T)));
}

// Box dimension (end - start) / resolution, with "+1" for anatomical-resolution maps.
int boxDim(int start, int end, int resolution, bool plusOne)
{
    // A resolution of zero or less counts as 1, which keeps the division below defined.
    const int r = resolution > 0 ? resolution : 1;
    // Without the extra one the end lies outside the box: 57 to 231 at resolution 3 gives 174 / 3
    // = 58 voxels. With it the end belongs to the box: 57 to 231 at resolution 1 gives 175.
    return (end - start) / r + (plusOne ? 1 : 0);
}

// Every exporter calls this before it builds an image. The limit of 32767 is the largest value of
// the header's 16-bit dimensions, and it also keeps the product of three sides well within 64
// bits. On failure n is left as it was and why is filled.
bool checkedCount(qint64 a, qint64 b, qint64 c, qint64& n, QString& why)
{
    if (a <= 0 || b <= 0 || c <= 0 || a > 32767 || b > 32767 || c > 32767) {
        why = QStringLiteral("the volume of %1 x %2 x %3 voxels can not be exported").arg(a).arg(b).arg(c);
        return false;
    }
    n = a * b * c;
    return true;
}

}  // namespace

// A box starting at 57 with step 3 in a 256 voxel volume of 1 mm has voxel 0 over anatomical
// voxels 57 to 59. Its centre is 57 + 1 - 127.5 = -69.5 mm along the program's axis, and each
// further voxel adds 3 mm.
AnalyzeAffine programAxesAffine(const AnalyzeGridPlacement& g)
{
    // Millimetres along the program's axes: q = size x (start + step x index
    // + (step - 1) / 2 - (dim - 1) / 2), the voxel's centre.
    double scale[3], offset[3];
    for (int a = 0; a < 3; ++a) {
        scale[a] = g.voxelSize[size_t(a)] * g.step;
        offset[a] = g.voxelSize[size_t(a)] *
                    (g.start[size_t(a)] + (g.step - 1.0) * 0.5 - (g.volumeDim[size_t(a)] - 1.0) * 0.5);
    }
    // Posterior, inferior, left: R = -q_z, A = -q_x, S = -q_y.
    AnalyzeAffine m{};
    // Each program axis fills one column and lands in a single row: z in the right row, x in the
    // anterior row, y in the superior row. The minus signs turn left, posterior and inferior
    // round, and the offsets must change sign with their columns.
    m[0 * 4 + 2] = -scale[2], m[0 * 4 + 3] = -offset[2];
    m[1 * 4 + 0] = -scale[0], m[1 * 4 + 3] = -offset[0];
    m[2 * 4 + 1] = -scale[1], m[2 * 4 + 3] = -offset[1];
    return m;
}

// Only the direction between the two centres is used, never their distance: the spacing comes from
// size[2]. A caller must therefore check that both agree, as exportVmrToAnalyze does.
std::optional<AnalyzeAffine> scannerSliceAffine(const ScannerSliceStack& st)
{
    using V = std::array<double, 3>;
    const auto norm = [](const V& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); };
    const auto unit = [&](const V& a) {
        const double l = norm(a);
        return V{a[0] / l, a[1] / l, a[2] / l};
    };
    const auto finite = [](const V& a) { return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]); };
    for (const V* a : {&st.firstCentre, &st.lastCentre, &st.rowDir, &st.colDir})
        if (!finite(*a))
            return std::nullopt;
    // Written as a negated comparison so that a NaN length is refused too. A direction of no
    // length could not be made a unit vector below.
    if (!(norm(st.rowDir) > 1e-6) || !(norm(st.colDir) > 1e-6))
        return std::nullopt;
    const V r = unit(st.rowDir), c = unit(st.colDir);
    // For unit vectors this is the cosine of the angle between them, so 1e-3 allows about 0.06
    // degrees off a right angle.
    if (std::abs(r[0] * c[0] + r[1] * c[1] + r[2] * c[2]) > 1e-3)
        return std::nullopt;
    // Slices run from the first centre to the last; a single slice (or one
    // place for all) along the normal.
    const V step{st.lastCentre[0] - st.firstCentre[0], st.lastCentre[1] - st.firstCentre[1],
                 st.lastCentre[2] - st.firstCentre[2]};
    const V normal{r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2], r[0] * c[1] - r[1] * c[0]};
    // The cross product of row and column may point against the real slice order, so it serves
    // only where the centres give no direction.
    V s = st.slices > 1 && norm(step) > 1e-6 ? unit(step) : normal;
    // A sheared stack (each slice moved in its plane too): the slice axis
    // follows the centres, `size` apart along the normal.
    const double alongNormal = step[0] * normal[0] + step[1] * normal[1] + step[2] * normal[2];
    // With a normal of (0, 0, 1) and centres (0, 3, 30) apart, alongNormal is 30 and s becomes (0,
    // 0.1, 1). At a size of 3 mm each slice then moves 3 mm along the normal and 0.3 mm in its
    // plane. Dividing by the absolute value keeps s pointing from the first slice to the last.
    if (st.slices > 1 && std::abs(alongNormal) > 1e-6 &&
        norm(V{step[0] - alongNormal * normal[0], step[1] - alongNormal * normal[1],
               step[2] - alongNormal * normal[2]}) > 1e-4 * norm(step))
        s = V{step[0] / std::abs(alongNormal), step[1] / std::abs(alongNormal), step[2] / std::abs(alongNormal)};
    // Voxel 0 lies half the slice image before its centre along rows and columns.
    const double ci = (st.columns - 1) * 0.5 * st.size[0], cj = (st.rows - 1) * 0.5 * st.size[1];
    AnalyzeAffine m{};
    for (int a = 0; a < 3; ++a) {
        // Patient coordinates run to left and posterior: R = -x, A = -y, S = z.
        const double sign = a < 2 ? -1.0 : 1.0;
        // The directions have length 1, so the voxel size alone sets the length of each in-plane
        // column; scannerSliceStackOf reads the size back from that length.
        m[size_t(a * 4 + 0)] = sign * r[size_t(a)] * st.size[0];
        m[size_t(a * 4 + 1)] = sign * c[size_t(a)] * st.size[1];
        m[size_t(a * 4 + 2)] = sign * s[size_t(a)] * st.size[2];
        m[size_t(a * 4 + 3)] = sign * (st.firstCentre[size_t(a)] - ci * r[size_t(a)] - cj * c[size_t(a)]);
    }
    return m;
}

// Columns 0 and 1 are split into a length, the voxel size, and a unit direction. The slice axis
// gives only its length here; its direction is carried by the two centres. A zero or non-finite
// column ends the search with no stack, which also keeps the division by length defined.
std::optional<ScannerSliceStack> scannerSliceStackOf(const AnalyzeAffine& a, const std::array<int, 3>& dims)
{
    ScannerSliceStack st;
    st.columns = dims[0], st.rows = dims[1], st.slices = dims[2];
    std::array<double, 3>* axes[2] = {&st.rowDir, &st.colDir};
    for (int k = 0; k < 3; ++k) {
        const double length = std::sqrt(a[size_t(k)] * a[size_t(k)] + a[size_t(4 + k)] * a[size_t(4 + k)] +
                                        a[size_t(8 + k)] * a[size_t(8 + k)]);
        if (!(length > 0.0) || !std::isfinite(length))
            return std::nullopt;
        st.size[size_t(k)] = length;
        for (int r = 0; k < 2 && r < 3; ++r)   // patient coordinates run to left and posterior
            (*axes[k])[size_t(r)] = (r < 2 ? -1.0 : 1.0) * a[size_t(r * 4 + k)] / length;
    }
    const std::array<double, 3>&rd = st.rowDir, &cd = st.colDir;
    if (std::abs(rd[0] * cd[0] + rd[1] * cd[1] + rd[2] * cd[2]) > 1e-3)
        return std::nullopt;
    // These are counted in voxels, not millimetres, because the affine's columns already hold the
    // voxel size. Four columns give 1.5, the point midway between voxels 1 and 2.
    const double ci = (dims[0] - 1) * 0.5, cj = (dims[1] - 1) * 0.5;
    for (int r = 0; r < 3; ++r) {
        const double sign = r < 2 ? -1.0 : 1.0;
        const double centre = a[size_t(r * 4 + 3)] + a[size_t(r * 4)] * ci + a[size_t(r * 4 + 1)] * cj;
        st.firstCentre[size_t(r)] = sign * centre;
        st.lastCentre[size_t(r)] = sign * (centre + a[size_t(r * 4 + 2)] * (dims[2] - 1));
    }
    return st;
}

// Fills only centres and directions; the caller must still set columns, rows, slices and size
// before scannerSliceAffine can use the stack. An unverified record leaves the stack untouched.
bool scannerStackFromPosition(const PositionBlock& p, ScannerSliceStack& stack)
{
    if (p.PosInfosVerified == 0)
        return false;
    // The same signs apply to centres and directions. Changing two axes together is a half turn
    // about x, so the handedness of the stack is kept.
    const double flip = p.CoordinateSystem == 2 ? -1.0 : 1.0;
    const auto patient = [flip](float x, float y, float z) {
        return std::array<double, 3>{double(x), flip * double(y), flip * double(z)};
    };
    stack.firstCentre = patient(p.Slice1CenterX, p.Slice1CenterY, p.Slice1CenterZ);
    stack.lastCentre = patient(p.SliceNCenterX, p.SliceNCenterY, p.SliceNCenterZ);
    stack.rowDir = patient(p.RowDirX, p.RowDirY, p.RowDirZ);
    stack.colDir = patient(p.ColDirX, p.ColDirY, p.ColDirZ);
    return true;
}

// Compares the three direction columns and ignores the offsets, so a shifted grid with the same
// axes still matches. In the result, from[k] is the stored axis that holds source axis k.
std::optional<AnalyzeAxisOrder> analyzeAxisOrderOnto(const AnalyzeAffine& stored, const AnalyzeAffine& source)
{
    AnalyzeAxisOrder order;
    std::array<bool, 3> used{false, false, false};
    for (int k = 0; k < 3; ++k) {
        double length = 0.0;
        for (int r = 0; r < 3; ++r)
            length += source[size_t(r * 4 + k)] * source[size_t(r * 4 + k)];
        // The tolerance grows with the column: a 3 mm axis may differ by about 3e-6 in each row.
        // The small constant covers rounding where the column is very short.
        const double tolerance = 1e-6 * std::sqrt(length) + 1e-9;
        int found = -1;
        for (int c = 0; c < 3 && found < 0; ++c)
            for (const bool back : {false, true}) {
                // A stored axis may serve one source axis only; otherwise two equal columns could
                // be matched to the same axis and voxels would be lost.
                if (used[size_t(c)])
                    break;
                bool same = true;
                for (int r = 0; r < 3; ++r) {
                    const double s = stored[size_t(r * 4 + c)];
                    same = same && std::abs((back ? -s : s) - source[size_t(r * 4 + k)]) <= tolerance;
                }
                if (same) {
                    found = c;
                    order.reversed[size_t(k)] = back;
                    break;
                }
            }
        if (found < 0)
            return std::nullopt;
        used[size_t(found)] = true;
        order.from[size_t(k)] = found;
    }
    return order;
}

// Pairs rows and axes greedily, the largest entry first, so an oblique grid still gets each axis
// exactly once. For the grid of programAxesAffine and kAnalyzeStoredAxes the result is from {2, 0,
// 1}, reversed {false, true, true}.
AnalyzeAxisOrder analyzeAxisOrderToward(const AnalyzeAffine& a, const AnalyzeAxisDirections& target)
{
    std::array<int, 3> axisOfRow{-1, -1, -1};
    std::array<bool, 3> usedAxis{false, false, false};
    for (int step = 0; step < 3; ++step) {
        int bestRow = -1, bestAxis = -1;
        // Starting below zero lets an entry of 0 be chosen, so finite values give a pair in each
        // of the three passes. Equal entries go to the first one met.
        double best = -1.0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (axisOfRow[size_t(r)] < 0 && !usedAxis[size_t(c)] && std::abs(a[size_t(r * 4 + c)]) > best) {
                    best = std::abs(a[size_t(r * 4 + c)]);
                    bestRow = r;
                    bestAxis = c;
                }
        axisOfRow[size_t(bestRow)] = bestAxis;
        usedAxis[size_t(bestAxis)] = true;
    }
    AnalyzeAxisOrder order;
    for (int k = 0; k < 3; ++k) {
        const int row = target.rows[size_t(k)];
        order.from[size_t(k)] = axisOfRow[size_t(row)];
        const double along = a[size_t(row * 4 + order.from[size_t(k)])];
        // An axis is reversed when its sign along the row differs from the wanted one. An axis
        // running to the left with a target of left stays as it is; one running to posterior with
        // a target of anterior is turned.
        order.reversed[size_t(k)] = (along < 0.0) != (target.signs[size_t(k)] < 0);
    }
    return order;
}

// Sides 10, 20, 30 with from {2, 0, 1} become 30, 10, 20. Reversal does not change a side.
std::array<int, 3> reorderedDims(const std::array<int, 3>& dims, const AnalyzeAxisOrder& order)
{
    return {dims[size_t(order.from[0])], dims[size_t(order.from[1])], dims[size_t(order.from[2])]};
}

// Keeps every voxel at its place in space while its index changes. The dims are those of the old
// grid, before reorderedDims.
AnalyzeAffine reorderedAffine(const AnalyzeAffine& a, const std::array<int, 3>& dims, const AnalyzeAxisOrder& order)
{
    AnalyzeAffine m{};
    for (int r = 0; r < 3; ++r) {
        double offset = a[size_t(r * 4 + 3)];
        for (int k = 0; k < 3; ++k) {
            const int c = order.from[size_t(k)];
            const double column = a[size_t(r * 4 + c)];
            m[size_t(r * 4 + k)] = order.reversed[size_t(k)] ? -column : column;
            // On a reversed axis new voxel 0 is the old last one, so the offset moves there. A
            // column of -1 with 256 voxels and offset 127.5 becomes +1 with offset 127.5 - 255 =
            // -127.5.
            if (order.reversed[size_t(k)])
                offset += column * double(dims[size_t(c)] - 1);
        }
        m[size_t(r * 4 + 3)] = offset;
    }
    return m;
}

// Walks the output in order and computes where each voxel comes from. The two buffers must not
// overlap, as later reads would meet voxels already overwritten.
void reorderVoxels(const void* in, void* out, const std::array<int, 3>& dims, int elementBytes,
                   const AnalyzeAxisOrder& order)
{
    // Strides count voxels, not bytes; the element size enters only at the copy. A 4 x 3 x 2 grid
    // has strides 1, 4, 12, and reversing its first axis gives start 3 and step -1, so the first
    // row is read as 3, 2, 1, 0.
    const qint64 stride[3] = {1, qint64(dims[0]), qint64(dims[0]) * dims[1]};
    qint64 start = 0, step[3];
    for (int k = 0; k < 3; ++k) {
        const int c = order.from[size_t(k)];
        step[k] = order.reversed[size_t(k)] ? -stride[c] : stride[c];
        if (order.reversed[size_t(k)])
            start += stride[c] * (dims[size_t(c)] - 1);
    }
    const std::array<int, 3> n = reorderedDims(dims, order);
    const auto* src = static_cast<const unsigned char*>(in);
    auto* dst = static_cast<unsigned char*>(out);
    const size_t e = size_t(elementBytes);
    for (int k = 0; k < n[2]; ++k)
        for (int j = 0; j < n[1]; ++j) {
            qint64 at = start + k * step[2] + j * step[1];
            // The position is kept as a signed number because steps may be negative and the last
            // addition can leave the grid; a pointer is formed only for voxels inside it.
            for (int i = 0; i < n[0]; ++i, at += step[0], dst += e)
                std::memcpy(dst, src + at * qint64(e), e);
        }
}

QByteArray spmOrientationFileBytes(const AnalyzeAffine& affine, const std::optional<AnalyzeAffine>& source)
{
    // Level 4: type 0 (little-endian doubles, full numeric matrix), rows,
    // columns, no imaginary part, the name's length with its zero; the
    // name; the values column after column.
    QByteArray out;
    const auto append = [&out](const char* name, const AnalyzeAffine& a) {
        // The count includes the closing zero, and the append below copies that zero from the
        // literal, so length and bytes must stay in step. "mat" gives 4.
        const qint32 nameLength = qint32(std::strlen(name)) + 1;
        for (qint32 v : {0, 4, 4, 0, nameLength})
            appendLittleEndian(out, v);
        out.append(name, nameLength);
        double m[4][4] = {};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c)
                m[r][c] = a[size_t(r * 4 + c)];
            // Moves the origin by one voxel on each axis, so that index 1 lands where index 0 did.
            // With a single column of -1 and offset 127.5 the stored offset is 128.5, and index 1
            // gives 127.5 again.
            m[r][3] -= a[size_t(r * 4)] + a[size_t(r * 4 + 1)] + a[size_t(r * 4 + 2)];   // indices from 1
        }
        m[3][3] = 1.0;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                appendLittleEndian(out, m[r][c]);
    };
    append("mat", affine);
    if (source)
        append("source_mat", *source);
    return out;
}

// The casts to 16 bits rely on the exporters having passed their sides through checkedCount.
dsr makeAnalyzeExportHeader(const QString& analyzeName, const AnalyzeVolume& v)
{
    dsr h;
    h.hk.sizeof_hdr = 348;
    setChars(h.hk.data_type, "dsr");
    // The name field of the format has 18 bytes, so cutting to 17 leaves a closing zero.
    setChars(h.hk.db_name, (getFileNameFromFullFileName(analyzeName) + QStringLiteral(".hdr")).toLatin1().left(17));
    h.hk.regular = 'r';
    h.hk.hkey_un0 = 'O';
    // Four axes are declared with a fourth side of 1, since each pair holds a single volume even
    // when it belongs to a series; pixdim[4] can then still carry the repetition time.
    h.dime.dim = {4, qint16(v.dimX), qint16(v.dimY), qint16(v.dimZ), 1, 0, 0, 0};
    setChars(h.dime.vox_units, "mm");
    h.dime.datatype = v.datatype;
    h.dime.bitpix = v.bitpix;
    h.dime.pixdim = {0.0f, v.pixdimX, v.pixdimY, v.pixdimZ, v.pixdimT, 0.0f, 0.0f, 0.0f};
    h.dime.glmax = v.glmax;
    setChars(h.hist.descrip, "Created by Cerebrix ZN");
    setChars(h.hist.aux_file, "none");
    return h;
}

// Header and orientation bytes are made once and shared by all pairs, while images are requested
// one after another, so only the current one is held here. The first failure ends the run and
// leaves the pairs already written in place. A count of zero writes nothing and returns true.
bool writeAnalyzeVolumes(const QString& analyzePath, const AnalyzeVolume& given, int count, bool numbered,
                         const std::function<QByteArray(int)>& imageOf, QString& why)
{
    AnalyzeVolume v = given;
    const std::array<int, 3> dims{given.dimX, given.dimY, given.dimZ};
    std::optional<AnalyzeAxisOrder> order;
    // Without an affine there is no telling which way the axes run, so the voxels then stay in the
    // given order even with storedAxes set.
    if (given.storedAxes && given.affine) {
        order = analyzeAxisOrderToward(*given.affine, kAnalyzeStoredAxes);
        const std::array<int, 3> n = reorderedDims(dims, *order);
        const float sizes[3] = {given.pixdimX, given.pixdimY, given.pixdimZ};
        v.dimX = n[0], v.dimY = n[1], v.dimZ = n[2];
        // Sizes must follow their axes through the same order as the sides, or voxels of unequal
        // size would be stretched along the wrong direction. The affine is likewise computed from
        // the given grid, not from the sides just replaced in v.
        v.pixdimX = sizes[order->from[0]], v.pixdimY = sizes[order->from[1]], v.pixdimZ = sizes[order->from[2]];
        v.affine = reorderedAffine(*given.affine, dims, *order);
    }
    const auto image = [&](int t) {
        QByteArray in = imageOf(t);
        if (!order)
            return in;
        const int e = std::max(1, v.bitpix / 8);
        // reorderVoxels trusts the dimensions and would read past the end of a shorter buffer.
        if (in.size() < qint64(dims[0]) * dims[1] * dims[2] * e)
            return in;   // the writers give whole images
        QByteArray out(in.size(), Qt::Uninitialized);
        reorderVoxels(in.constData(), out.data(), dims, e, *order);
        return out;
    };
    const dsr header = makeAnalyzeExportHeader(analyzePath, v);   // db_name without the number
    const QByteArray headerBytes = analyzeHeaderBytes(header);
    const QByteArray orientation =
        v.affine ? spmOrientationFileBytes(*v.affine, order ? given.affine : std::nullopt) : QByteArray();
    for (int t = 0; t < count; ++t) {
        const QString base = numbered ? numberedBase(analyzePath, t + 1) : analyzePath;
        if (!saveBytesSafely(base + QStringLiteral(".hdr"), headerBytes, why) ||
            !saveBytesSafely(base + QStringLiteral(".img"), image(t), why))
            return false;
        const QString mat = base + QStringLiteral(".mat");
        // The condition is true on failure in both cases. A former orientation file has to go when
        // this volume has none, because readers would otherwise apply it to the new voxels.
        if (v.affine ? !saveBytesSafely(mat, orientation, why) : (QFile::exists(mat) && !QFile::remove(mat))) {
            if (!v.affine)
                why = QStringLiteral("the former orientation file \"%1\" can not be removed").arg(mat);
            return false;
        }
    }
    return true;
}

bool exportVmrToAnalyze(const VmrFileRecord& vmr, const QString& analyzePath, QString& why)
{
    qint64 n = 0;
    if (!checkedCount(vmr.dimX, vmr.dimY, vmr.dimZ, n, why))
        return false;
    if (qint64(vmr.voxels.size()) < n) {
        why = QStringLiteral("the volume holds fewer voxels than its dimensions");
        return false;
    }
    AnalyzeVolume v;
    v.dimX = vmr.dimX;
    v.dimY = vmr.dimY;
    v.dimZ = vmr.dimZ;
    // The volume's own voxel size; 1 mm where the file gives none.
    const auto side = [](float s) { return std::isfinite(s) && s > 0.0f ? s : 1.0f; };
    v.pixdimX = side(vmr.voxelSizeX);
    v.pixdimY = side(vmr.voxelSizeY);
    v.pixdimZ = side(vmr.voxelSizeZ);
    // Placed by the slice positions it was made from where they describe
    // this grid (its rows, columns and slice distance), else in the
    // program's axes.
    ScannerSliceStack stack;
    const PositionBlock& p = vmr.position;
    // The stack is filled before the column and row counts are compared, so its contents count
    // only inside this branch.
    if (scannerStackFromPosition(p, stack) && p.NCols == vmr.dimX && p.NRows == vmr.dimY) {
        stack.columns = vmr.dimX;
        stack.rows = vmr.dimY;
        stack.slices = vmr.dimZ;
        stack.size = {v.pixdimX, v.pixdimY, v.pixdimZ};
        // The slice distance along the normal (a sheared stack's centres lie further apart).
        const auto& r = stack.rowDir;
        const auto& c = stack.colDir;
        const double normal[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2], r[0] * c[1] - r[1] * c[0]};
        const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        double along = 0.0;
        for (int a = 0; a < 3; ++a)
            along += (stack.lastCentre[size_t(a)] - stack.firstCentre[size_t(a)]) * normal[a];
        // The row and column directions need not have unit length here, hence the division by
        // length. Centres 175 mm apart along the normal with 176 slices give 1 mm. A single slice
        // has no distance to test and takes its own voxel size.
        const double distance = vmr.dimZ > 1 && length > 0.0 ? std::abs(along) / length / double(vmr.dimZ - 1)
                                                            : double(v.pixdimZ);
        // Allows 0.02 mm at a size of 1 mm and 0.04 mm at 3 mm. Outside that, or where
        // scannerSliceAffine refuses the directions, the affine stays empty and the program's axes
        // are used below.
        if (std::abs(distance - double(v.pixdimZ)) <= 0.01 + 0.01 * double(v.pixdimZ))
            v.affine = scannerSliceAffine(stack);
    }
    if (!v.affine) {
        AnalyzeGridPlacement place;
        place.volumeDim = {double(vmr.dimX), double(vmr.dimY), double(vmr.dimZ)};
        place.voxelSize = {v.pixdimX, v.pixdimY, v.pixdimZ};
        v.affine = programAxesAffine(place);
    }
    v.storedAxes = true;
    return writeAnalyzeVolumes(analyzePath, v, 1, false, [&](int) {
        // One byte per voxel matches the record's default type; taking n bytes drops any voxels
        // beyond the dimensions.
        return QByteArray(reinterpret_cast<const char*>(vmr.voxels.data()), qsizetype(n));
    }, why);
}

bool exportVtcToAnalyze(const VtcExportSource& vtc, const QString& analyzePath, QString& why)
{
    AnalyzeVolume v;
    v.dimX = boxDim(vtc.xStart, vtc.xEnd, vtc.resolution, false);
    v.dimY = boxDim(vtc.yStart, vtc.yEnd, vtc.resolution, false);
    v.dimZ = boxDim(vtc.zStart, vtc.zEnd, vtc.resolution, false);
    qint64 n = 0;
    if (!checkedCount(v.dimX, v.dimY, v.dimZ, n, why))
        return false;
    if (vtc.volumes <= 0 || qint64(vtc.data.size()) < n * vtc.volumes) {
        why = QStringLiteral("the time course holds fewer values than its box and volume count");
        return false;
    }
    v.datatype = AnalyzeDataType::SignedShort;
    v.bitpix = 16;
    v.pixdimX = v.pixdimY = v.pixdimZ = float(vtc.resolution);
    v.pixdimT = vtc.TR;
    v.glmax = 32767;
    AnalyzeGridPlacement place;
    place.start = {double(vtc.xStart), double(vtc.yStart), double(vtc.zStart)};
    place.step = vtc.resolution > 0 ? vtc.resolution : 1;
    v.affine = programAxesAffine(place);
    v.storedAxes = true;
    return writeAnalyzeVolumes(analyzePath, v, vtc.volumes, true, [&](int t) {
        QByteArray image;
        image.reserve(qsizetype(n * 2));
        // The source keeps all time points of a voxel together, so one image takes every
        // volumes-th value. With 340 volumes, voxel 2 of image 5 is at 2 * 340 + 5 = 685.
        for (qint64 i = 0; i < n; ++i)
            appendLittleEndian(image, vtc.data[size_t(i * vtc.volumes + t)]);
        return image;
    }, why);
}

bool exportMapsToAnalyze(const MapExportSource& m, const QString& analyzePath, bool fullSpace, QString& why)
{
    const bool plusOne = m.anatomicalResolution;
    const int bx = boxDim(m.xStart, m.xEnd, m.resolution, plusOne);
    const int by = boxDim(m.yStart, m.yEnd, m.resolution, plusOne);
    const int bz = boxDim(m.zStart, m.zEnd, m.resolution, plusOne);
    qint64 boxCount = 0;
    if (!checkedCount(bx, by, bz, boxCount, why))
        return false;
    // The full grid is offered only for maps at anatomical resolution; for others the request is
    // ignored and the box is written.
    const bool full = fullSpace && m.anatomicalResolution;
    AnalyzeVolume v;
    v.dimX = full ? m.fullDimX : bx;
    v.dimY = full ? m.fullDimY : by;
    v.dimZ = full ? m.fullDimZ : bz;
    qint64 n = 0;
    if (!checkedCount(v.dimX, v.dimY, v.dimZ, n, why))
        return false;
    v.datatype = AnalyzeDataType::Float;
    v.bitpix = 32;
    v.pixdimX = v.pixdimY = v.pixdimZ = float(m.resolution);
    v.pixdimT = m.TR;
    v.glmax = 32767;
    AnalyzeGridPlacement place;
    place.volumeDim = {double(m.fullDimX), double(m.fullDimY), double(m.fullDimZ)};
    // For the full grid start 0 and step 1 stay as they are, since its voxels are the anatomical
    // voxels themselves.
    if (!full) {
        place.start = {double(m.xStart), double(m.yStart), double(m.zStart)};
        place.step = m.resolution > 0 ? m.resolution : 1;
    }
    v.affine = programAxesAffine(place);
    v.storedAxes = true;
    // All maps are checked before the first file is written, so a short one leaves no partial
    // series.
    for (size_t k = 0; k < m.maps.size(); ++k)
        if (qint64(m.maps[k].size()) < boxCount) {
            why = QStringLiteral("map %1 holds fewer values than its box").arg(k + 1);
            return false;
        }
    return writeAnalyzeVolumes(analyzePath, v, int(m.maps.size()), true, [&](int k) {
        const std::vector<float>& map = m.maps[size_t(k)];
        QByteArray image;
        image.reserve(qsizetype(n * 4));
        if (!full) {
            for (qint64 i = 0; i < boxCount; ++i)
                appendLittleEndian(image, map[size_t(i)]);
        } else {
            for (int z = 0; z < v.dimZ; ++z)
                for (int y = 0; y < v.dimY; ++y)
                    for (int x = 0; x < v.dimX; ++x) {
                        // Shifts the volume position into the box; positions outside it get 0.
                        // With a start of 57 and a side of 175, x = 57 reads index 0, x = 231
                        // reads 174, and x = 232 is outside.
                        const int bxi = x - m.xStart, byi = y - m.yStart, bzi = z - m.zStart;
                        float value = 0.0f;
                        if (bxi >= 0 && bxi < bx && byi >= 0 && byi < by && bzi >= 0 && bzi < bz)
                            value = map[size_t((qint64(bzi) * by + byi) * bx + bxi)];
                        appendLittleEndian(image, value);
                    }
        }
        return image;
    }, why);
}

bool exportFmrToAnalyze(const FmrExportSource& f, const QString& analyzePath, QString& why)
{
    qint64 n = 0;
    if (!checkedCount(f.columns, f.rows, f.slices, n, why))
        return false;
    AnalyzeVolume v;
    v.dimX = f.columns;
    v.dimY = f.rows;
    v.dimZ = f.slices;
    v.datatype = AnalyzeDataType::SignedShort;
    v.bitpix = 16;
    if (f.voxelResolutionVerified) {
        v.pixdimX = f.inplaneX;
        v.pixdimY = f.inplaneY;
        v.pixdimZ = f.sliceDistance;
    } else {
        v.pixdimX = v.pixdimY = v.pixdimZ = 3.0f;
    }
    v.pixdimT = f.TR;
    v.glmax = 32767;
    // Without a position, or with directions scannerSliceAffine refuses, the affine stays empty:
    // the voxels keep their scanner order and the writer removes a former orientation file.
    if (f.hasPosition) {
        ScannerSliceStack stack;
        stack.firstCentre = f.firstCentre;
        stack.lastCentre = f.lastCentre;
        stack.rowDir = f.rowDir;
        stack.colDir = f.colDir;
        stack.columns = f.columns;
        stack.rows = f.rows;
        stack.slices = f.slices;
        stack.size = {v.pixdimX, v.pixdimY, v.pixdimZ};
        v.affine = scannerSliceAffine(stack);
    }
    v.storedAxes = true;
    for (size_t t = 0; t < f.volumes.size(); ++t)
        if (qint64(f.volumes[t].size()) < n) {
            why = QStringLiteral("volume %1 holds fewer values than its dimensions").arg(t + 1);
            return false;
        }
    return writeAnalyzeVolumes(analyzePath, v, int(f.volumes.size()), true, [&](int t) {
        QByteArray image;
        image.reserve(qsizetype(n * 2));
        for (qint64 i = 0; i < n; ++i)
            appendLittleEndian(image, f.volumes[size_t(t)][size_t(i)]);
        return image;
    }, why);
}

void exportToAnalyze(const QString& sourceFileIn, const QString& analyzeName, bool saveVMPInFullVMRSpace)
{
    QString sourceFile = sourceFileIn;
    convertWinDirSlashes2UnixSlashes(sourceFile);
    const QString folder = QFileInfo(sourceFile).absolutePath();
    // This changes the directory of the whole process, not just of this call, and it stays changed
    // after a failed export.
    QDir::setCurrent(folder);   // the visible effect: later choosers start here
    const QString out = QFileInfo(analyzeName).isAbsolute() ? analyzeName : QDir(folder).filePath(analyzeName);
    const QString kind = getExtension(sourceFile);
    QString why;
    bool ok = true;
    auto missing = [&](const char* what) {
        showWarningMessageBox(QStringLiteral("ERROR: Export of %1 files is not available: their reader is missing "
                                             "in this build.")
                                  .arg(QLatin1String(what)));
    };
    if (kind == QLatin1String("vmr")) {
        VmrFileRecord vmr;
        QString readWhy;
        if (!readVmrFile(sourceFile, vmr, readWhy)) {
            showWarningMessageBox(QStringLiteral("ERROR: Could not open file: \"%1\".").arg(sourceFile));
            return;
        }
        // Shown only after reading has succeeded, here and in the other branches, so the early
        // returns never leave a busy cursor behind.
        showBusyCursor();
        ok = exportVmrToAnalyze(vmr, out, why);
    } else if (kind == QLatin1String("vtc")) {
        if (!g_AnalyzeExportReaders.readVTC)
            return missing("VTC");
        VtcExportSource vtc;
        // A reader reports its own failure, so a second message here would show the user the same
        // error twice.
        if (!g_AnalyzeExportReaders.readVTC(sourceFile, vtc))
            return;
        showBusyCursor();
        ok = exportVtcToAnalyze(vtc, out, why);
    } else if (kind == QLatin1String("vmp")) {
        if (!g_AnalyzeExportReaders.readVMP)
            return missing("VMP");
        MapExportSource maps;
        if (!g_AnalyzeExportReaders.readVMP(sourceFile, maps))
            return;
        showBusyCursor();
        ok = exportMapsToAnalyze(maps, out, saveVMPInFullVMRSpace, why);
    } else if (kind == QLatin1String("fmr")) {
        if (!g_AnalyzeExportReaders.readFMR)
            return missing("FMR");
        FmrExportSource fmr;
        if (!g_AnalyzeExportReaders.readFMR(sourceFile, fmr))
            return;
        showBusyCursor();
        ok = exportFmrToAnalyze(fmr, out, why);
    } else {
        return;
    }
    // Reached after success and after a failed export alike, and ahead of the warning, so the
    // message box does not appear under a busy cursor.
    hideBusyCursor();
    processPendingEvents();
    if (!ok)
        showWarningMessageBox(QStringLiteral("ERROR: Can not open Analyze file for saving !\n(%1)").arg(why));
}
